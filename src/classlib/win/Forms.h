// The class library's application object and forms.
//
// Application exists in every process the library is linked into, the launcher and every foreign
// process the hooks reach alike; there it has no main form and runs no message loop of its own.
#pragma once

#include "classlib/win/Controls.h"

// The frame of a form: none, a thin or a sizing border with a caption, a dialog's frame, or a tool
// window's small caption with a thin or a sizing border.
enum TFormBorderStyle : uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

// A top-level window of our own class; hidden until shown.
class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);
    // Fires OnDestroy, when the form's own destructor has not (DoDestroy).
    ~TForm() override;

    const char* ClassName() const override { return "TForm"; }

    TProperty<TWinControl, AnsiString, &TWinControl::GetText, &TWinControl::SetText> Caption{this};

    // bsSizeable to start with; a change keeps the window's place and size.
    TFormBorderStyle GetBorderStyle() const { return borderStyle_; }
    void SetBorderStyle(const TFormBorderStyle& value);
    TProperty<TForm, TFormBorderStyle, &TForm::GetBorderStyle, &TForm::SetBorderStyle> BorderStyle{this};
    // The client area reaches to the right and bottom edges of the visible controls that are not
    // aligned, and follows them; false to start with.
    bool GetAutoSize() const { return autoSize_; }
    void SetAutoSize(const bool& value);
    TProperty<TForm, bool, &TForm::GetAutoSize, &TForm::SetAutoSize> AutoSize{this};

    // Showing a form makes its window.
    void SetVisible(const bool& value) override;
    // Shows the form without activating it: the active window (a dialog) keeps the focus.
    void ShowNoActivate();

    // The window was shown, by whatever call.
    TNotifyEvent OnShow;
    // The form is going; fired once.
    TNotifyEvent OnDestroy;
    // The form lost the activation (WM_ACTIVATE with WA_INACTIVE), before the window's own processing.
    TNotifyEvent OnDeactivate;

protected:
    void CreateParams(TCreateParams& params) override;
    void HandleCreated() override;
    // WM_ACTIVATE: fires OnDeactivate when the form loses the activation.
    void Dispatch(TMessage& message) override;
    void SizeMessage(TMessage& message) override;
    void ControlChanged(TControl* control) override;
    // Fires OnShow.
    virtual void DoShow();
    // Fires OnDestroy the first time. A form class whose handler uses the class's own members calls
    // it first thing in its destructor, while they are still there.
    void DoDestroy();

private:
    TFormBorderStyle borderStyle_ = bsSizeable;
    bool autoSize_ = false;
    bool adjusting_ = false;
    bool destroyFired_ = false;

    void AdjustSize();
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

    // Dispatches every message waiting for the calling thread's windows, then returns.
    void ProcessMessages();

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
