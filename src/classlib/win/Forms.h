// The class library's application object and forms.
//
// Application exists in every process the library is linked into, the launcher and every foreign
// process the hooks reach alike; there it has no main form and runs no message loop of its own.
#pragma once

#include "classlib/win/Controls.h"

// A top-level window of our own class; hidden until shown.
class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);

    const char* ClassName() const override { return "TForm"; }

    TProperty<TWinControl, AnsiString, &TWinControl::GetText, &TWinControl::SetText> Caption{this};

    // Showing a form makes its window.
    void SetVisible(const bool& value) override;

protected:
    void CreateParams(TCreateParams& params) override;
};

class TApplication : public TComponent {
public:
    explicit TApplication(TComponent* owner) : TComponent(owner) {}

    const char* ClassName() const override { return "TApplication"; }

    // Shows a modal system message box and answers the identifier of the pressed button. The box
    // is owned by DialogOwner; without one (a foreign process, a thread of its own) it is made
    // modal to all of the thread's windows.
    // Named for the ANSI text it takes: MessageBox is a macro of windows.h.
    int MessageBoxA(const char* text, const char* caption, int flags = MB_OK);

    // The window that owns the boxes and dialogs the calling thread shows: its active window, or
    // else the main form when it belongs to the calling thread; null when there is neither.
    HWND DialogOwner() const;

    // Set by the program that has one; null inside foreign processes.
    TForm* MainForm = nullptr;
};

// Application->... reaches the one application object, made on first use: nothing runs when the
// library loads into a process.
class TApplicationAccess {
public:
    TApplication* operator->() const;
};
inline constexpr TApplicationAccess Application{};
