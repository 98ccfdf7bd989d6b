// Modal windows in tests: a timer on the test's own thread that looks, from inside whatever modal
// loop is running, for a dialog window ("#32770") of the thread and hands it to a handler, which
// answers it. No test waits for a person: once the bound of ticks has passed, every dialog of the
// thread still open is closed.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

class DialogWatcher {
public:
    // onDialog answers true once it has dealt with the dialog (it then is not called again).
    explicit DialogWatcher(std::function<bool(HWND)> onDialog) : onDialog_(std::move(onDialog))
    {
        current_ = this;
        timer_ = SetTimer(nullptr, 0, 20, &Tick);
    }
    DialogWatcher(const DialogWatcher&) = delete;
    DialogWatcher& operator=(const DialogWatcher&) = delete;
    ~DialogWatcher()
    {
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    bool Handled() const { return handled_; }
    bool GaveUp() const { return gaveUp_; }

    // The window's text as the library's code page bytes.
    static std::string Text(HWND window)
    {
        wchar_t buffer[1024] = {};
        GetWindowTextW(window, buffer, 1024);
        char bytes[2048] = {};
        WideCharToMultiByte(1251, 0, buffer, -1, bytes, sizeof(bytes), nullptr, nullptr);
        return bytes;
    }

private:
    static constexpr int maxTicks = 1500; // 30 seconds

    std::function<bool(HWND)> onDialog_;
    UINT_PTR timer_ = 0;
    int ticks_ = 0;
    bool handled_ = false;
    bool gaveUp_ = false;
    static inline thread_local DialogWatcher* current_ = nullptr;

    static bool IsDialog(HWND w)
    {
        wchar_t name[16] = {};
        GetClassNameW(w, name, 16);
        return std::wstring(name) == L"#32770";
    }
    static BOOL CALLBACK FirstVisibleDialog(HWND w, LPARAM out)
    {
        if (IsDialog(w) && IsWindowVisible(w)) {
            *reinterpret_cast<HWND*>(out) = w;
            return FALSE;
        }
        return TRUE;
    }
    static BOOL CALLBACK EndEveryDialog(HWND w, LPARAM)
    {
        if (IsDialog(w))
            EndDialog(w, IDCANCEL);
        return TRUE;
    }
    static HWND FindDialog()
    {
        HWND found = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), &FirstVisibleDialog, reinterpret_cast<LPARAM>(&found));
        return found;
    }

    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        try {
            DialogWatcher* self = current_;
            if (!self || self->gaveUp_)
                return;
            if (!self->handled_) {
                if (HWND dialog = FindDialog())
                    self->handled_ = self->onDialog_(dialog);
            }
            // Also after the handler's answer: a dialog it did not expect must not wait for a person.
            if (++self->ticks_ > maxTicks) {
                self->gaveUp_ = true;
                EnumThreadWindows(GetCurrentThreadId(), &EndEveryDialog, 0);
            }
        } catch (...) {
        }
    }
};
