// The program's own application: its hidden application window (the one that owns the task-bar
// button), the message loop with idle moments, and hooks that see the application window's messages
// first. Only a program with a message loop of its own uses it; Forms.h's Application serves all.
#pragma once

#include "classlib/win/Forms.h"

#include <functional>
#include <vector>

class TProgramApplication {
public:
    // Answers true when it handled the message (then message.Result is the answer).
    using THook = std::function<bool(TMessage& message)>;

    TProgramApplication() = default;
    TProgramApplication(const TProgramApplication&) = delete;
    TProgramApplication& operator=(const TProgramApplication&) = delete;
    ~TProgramApplication();

    // The hidden application window, made on first use with the title as its text.
    HWND GetHandle();
    AnsiString Title;
    bool ShowMainForm = true;
    // The program's icon (the system's application icon when the module has none).
    HICON Icon();

    std::function<void()> OnIdle;

    // Hooks see every message of the application window before it is processed; the latest first.
    void HookMainWindow(const THook* hook);
    void UnhookMainWindow(const THook* hook);

    // Runs the message loop until Terminate; calls OnIdle whenever the queue has run empty.
    void Run(TForm* mainForm);
    void Terminate();
    void Minimize();
    void Restore();
    // Reports the exception being handled in a message box; for catch blocks only.
    void ShowException();

private:
    HWND handle_ = nullptr;
    std::vector<const THook*> hooks_;
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
};
