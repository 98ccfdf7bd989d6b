// The class library's application object, forms and scroll box.
//
// Application exists in every process the library is linked into, the launcher and every foreign
// process the hooks reach alike; there it has no main form and runs no message loop of its own.
#pragma once

#include "classlib/win/Controls.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The frame of a form: none, a thin or a sizing border with a caption, a dialog's frame, or a tool
// window's small caption with a thin or a sizing border.
enum TFormBorderStyle : uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

// A top-level window of our own class; hidden until shown.
// While it lives, the thread's visible, enabled top-level windows but one (a modal form's own) are
// disabled; Restore, or the end of the object, enables again those of them still there. A window is
// recorded before it is disabled, so none is left disabled without its record.
class TModalDisable {
public:
    explicit TModalDisable(HWND self);
    ~TModalDisable() { Restore(); }
    TModalDisable(const TModalDisable&) = delete;
    TModalDisable& operator=(const TModalDisable&) = delete;
    void Restore();

private:
    static BOOL CALLBACK Take(HWND window, LPARAM data);

    HWND self_;
    std::vector<HWND> windows_;
};

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);
    // Fires OnDestroy, when the form's own destructor has not (DoDestroy).
    ~TForm() override;

    const char* ClassName() const override { return "TForm"; }
    static const TPublishedTable& ClassPublished();
    const TPublishedTable& Published() const override { return ClassPublished(); }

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

    // Shows the form and takes the thread's messages until the form ends its modal loop: its
    // ModalResult set (a button's CM_MODALRESULT sets it), a close (WM_CLOSE ends the loop with
    // mrCancel and keeps the window), the form hidden or its window gone, or a quit message, which is
    // left for the thread's own loop. Meanwhile the thread's other visible, enabled top-level windows
    // are disabled, and Application->OnIdle runs whenever no message waits. However the loop ends, the
    // windows it disabled are enabled again before the form hides. Answers ModalResult, mrCancel when
    // the loop ended without one; a call while the form is in its loop already answers mrNone at once.
    // The form must outlive its loop.
    int ShowModal();
    // True while the form is in its modal loop.
    bool InModalLoop() const { return modal_; }
    // What ends the modal loop: mrNone (0) while it runs; the values are StdCtrls.h's TModalResult.
    int GetModalResult() const { return modalResult_; }
    void SetModalResult(const int& value) { modalResult_ = value; }
    TProperty<TForm, int, &TForm::GetModalResult, &TForm::SetModalResult> ModalResult{this};

    // The window was shown, by whatever call.
    TNotifyEvent OnShow;
    // The form is going; fired once.
    TNotifyEvent OnDestroy;
    // The form lost the activation (WM_ACTIVATE with WA_INACTIVE), before the window's own processing.
    TNotifyEvent OnDeactivate;

protected:
    void CreateParams(TCreateParams& params) override;
    void HandleCreated() override;
    // WM_ACTIVATE: fires OnDeactivate when the form loses the activation. In the modal loop,
    // WM_CLOSE and CM_MODALRESULT set the result that ends it.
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
    bool modal_ = false;
    int modalResult_ = 0;

    void AdjustSize();
};

class TScrollBox;

// One of a scroll box's two bars: the box's own window scroll bar (WS_HSCROLL or WS_VSCROLL) and the
// scrolled distance along its axis. Belongs to its box and goes with it.
class TControlScrollBar {
public:
    TControlScrollBar(TScrollBox& box, bool vertical);
    TControlScrollBar(const TControlScrollBar&) = delete;
    TControlScrollBar& operator=(const TControlScrollBar&) = delete;

    bool IsVertical() const { return vertical_; }

    // How far the box's controls are scrolled: from 0 to the range less the box's client size, a
    // value outside taken as the nearer end. Setting it moves the controls.
    int GetPosition() const { return position_; }
    void SetPosition(const int& value);
    TProperty<TControlScrollBar, int, &TControlScrollBar::GetPosition, &TControlScrollBar::SetPosition>
        Position{this};
    // The size of what is scrolled over; 0 (to start with) takes it from the far edge of the box's
    // controls while the box scrolls automatically. Negative values are taken as 0.
    int GetRange() const { return range_; }
    void SetRange(const int& value);
    TProperty<TControlScrollBar, int, &TControlScrollBar::GetRange, &TControlScrollBar::SetRange> Range{this};
    // The size scrolled over now: Range, or the one taken from the controls; 0 while the bar is hidden.
    int ScrollRange() const;
    // What one press of an arrow of the bar scrolls; 8 to start with, never below 1.
    int GetIncrement() const { return increment_; }
    void SetIncrement(const int& value);
    TProperty<TControlScrollBar, int, &TControlScrollBar::GetIncrement, &TControlScrollBar::SetIncrement>
        Increment{this};
    // A hidden bar (true to start with) scrolls nothing: its position goes back to 0.
    bool GetVisible() const { return visible_; }
    void SetVisible(const bool& value);
    TProperty<TControlScrollBar, bool, &TControlScrollBar::GetVisible, &TControlScrollBar::SetVisible>
        Visible{this};
    // The controls follow the bar's thumb while it is dragged, not only when it is let go; false to
    // start with.
    bool GetTracking() const { return tracking_; }
    void SetTracking(const bool& value) { tracking_ = value; }
    TProperty<TControlScrollBar, bool, &TControlScrollBar::GetTracking, &TControlScrollBar::SetTracking>
        Tracking{this};

    // Increment, Range, Tracking, Visible and Position, for the component stream (Published.h).
    static const TPublishedTable& ClassPublished();

private:
    friend class TScrollBox;
    TScrollBox& box_;
    const bool vertical_;
    int position_ = 0;
    int range_ = 0;
    int increment_ = 8;
    bool visible_ = true;
    bool tracking_ = false;

    // The box's client size along the bar.
    int Page() const;
    // The position clamped to what the range and the page allow now.
    int Clamped(int64_t position) const;
    // Moves to the position (clamped), the controls with it, and shows the bar.
    void MoveTo(int64_t position);
    // The window's bar shows the range, the page and the position (shown only when there is
    // something to scroll).
    void Show();
    // WM_HSCROLL or WM_VSCROLL of the box's own bar.
    void ScrollMessage(WPARAM wParam);
};

// A windowed control whose controls scroll inside it: each bar's range follows the far edge of the
// controls (or its own Range), and the bars show only when the controls reach past the client area.
// Scrolling moves the controls, so their Left and Top are always where they stand in the box's client
// area.
class TScrollBox : public TWinControl {
    TControlScrollBar* GetHorzScrollBar() const { return horz_.get(); }
    TControlScrollBar* GetVertScrollBar() const { return vert_.get(); }

public:
    explicit TScrollBox(TComponent* owner);
    ~TScrollBox() override;

    const char* ClassName() const override { return "TScrollBox"; }
    static const TPublishedTable& ClassPublished();
    const TPublishedTable& Published() const override { return ClassPublished(); }

    TObjectProperty<TScrollBox, TControlScrollBar, &TScrollBox::GetHorzScrollBar> HorzScrollBar{this};
    TObjectProperty<TScrollBox, TControlScrollBar, &TScrollBox::GetVertScrollBar> VertScrollBar{this};

    // The ranges of bars without a Range of their own follow the controls; true to start with. Without
    // it such a bar has nothing to scroll.
    bool GetAutoScroll() const { return autoScroll_; }
    void SetAutoScroll(const bool& value);
    TProperty<TScrollBox, bool, &TScrollBox::GetAutoScroll, &TScrollBox::SetAutoScroll> AutoScroll{this};
    // bsSingle (a sunken edge) to start with, or bsNone; the styles beyond bsSingle are taken as it.
    TFormBorderStyle GetBorderStyle() const { return borderStyle_; }
    void SetBorderStyle(const TFormBorderStyle& value);
    TProperty<TScrollBox, TFormBorderStyle, &TScrollBox::GetBorderStyle, &TScrollBox::SetBorderStyle>
        BorderStyle{this};

protected:
    void CreateParams(TCreateParams& params) override;
    void HandleCreated() override;
    // WM_HSCROLL and WM_VSCROLL of the box's own bars; a child's go to the child.
    void NotifyMessage(TMessage& message) override;
    void ControlChanged(TControl* control) override;
    void Resize() override;

private:
    friend class TControlScrollBar;
    std::unique_ptr<TControlScrollBar> horz_;
    std::unique_ptr<TControlScrollBar> vert_;
    bool autoScroll_ = true;
    TFormBorderStyle borderStyle_ = bsSingle;
    bool scrolling_ = false; // the box is moving its controls
    bool updating_ = false;  // the bars are being brought up to date

    // The far edges of the visible controls without alignment, in scrolled coordinates (0, 0 with
    // none).
    TPoint ControlExtent();
    // Moves every control by the distance.
    void ScrollControls(int dx, int dy);
    // Clamps both positions to their ranges and shows the bars, until the client size stays.
    void UpdateScrollBars();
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

    // Runs in a form's modal loop whenever the thread has no message waiting (TForm::ShowModal), so
    // that the work a program does when idle goes on while the form shows; empty to start with.
    std::function<void()> OnIdle;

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
