// A hint shown in a small window of its own: a top-most pop-up without a parent, which never takes
// the activation from the window the user works in, showing a text on its Color inside a thin border.
#pragma once

#include "classlib/win/Controls.h"

class THintWindow : public TCustomControl {
public:
    // Hidden, in clInfoBk, until ActivateHint shows it.
    explicit THintWindow(TComponent* owner);

    const char* ClassName() const override { return "THintWindow"; }

    // The text shown; changing it repaints the window.
    AnsiString GetCaption() { return GetText(); }
    void SetCaption(const AnsiString& value);
    TProperty<THintWindow, AnsiString, &THintWindow::GetCaption, &THintWindow::SetCaption> Caption{this};

    // The size, as a rectangle at (0, 0), that the window needs to show the text in its Font broken
    // into lines no wider than maxWidth pixels (a word longer than that keeps its own width), with the
    // border and the margins around it.
    TRect CalcHintRect(int maxWidth, const AnsiString& text);
    // Shows the text with the window at the rectangle (screen coordinates), above other windows and
    // without activating it; a window already shown moves there.
    void ActivateHint(const TRect& rect, const AnsiString& text);
    // Hides the window and destroys it; the next ActivateHint makes a new one.
    void ReleaseHandle();

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint() override;
};
