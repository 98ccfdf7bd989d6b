/*
 * Measures, shows and paints the text of a pop-up hint. CalcHintRect gives an outer size for a
 * text, and ActivateHint takes such a rectangle, stores the text and shows the window. Paint then
 * lays the text out with the same font, format flags and margins, so its lines break where they
 * were measured. The two must change together.
 */
#include "classlib/win/HintWindow.h"

namespace {

// The text stands this far from the left and right edges of the client area.
constexpr int textMargin = 2;
// The border (WS_BORDER) on each side.
constexpr int borderWidth = 1;
constexpr UINT textFormat = DT_LEFT | DT_WORDBREAK | DT_NOPREFIX;

} // namespace

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner)
{
    Visible = false;
    Color = clInfoBk;
}

void THintWindow::CreateParams(TCreateParams& params)
{
    TCustomControl::CreateParams(params);
    params.WinClassName = OwnClassNamed(ClassName());
    params.Style = WS_POPUP | WS_BORDER;
    params.ExStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
    params.WndParent = nullptr;
}

void THintWindow::SetCaption(const AnsiString& value)
{
    if (value == GetText())
        return;
    SetText(value);
    Invalidate();
}

TRect THintWindow::CalcHintRect(int maxWidth, const AnsiString& text)
{
    // DT_CALCRECT draws nothing: it shrinks or widens r to the longest line and sets its height.
    // Without a device context r keeps maxWidth and a height of 0.
    RECT r{0, 0, maxWidth > 0 ? maxWidth : 0, 0};
    const std::wstring wide = WideText(text);
    HDC dc = GetDC(nullptr);
    if (dc) {
        HGDIOBJ old = SelectObject(dc, HFONT(GetFont()->Handle));
        DrawTextW(dc, wide.c_str(), int(wide.size()), &r, textFormat | DT_CALCRECT);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
    }
    // A text of 80 by 13 gives 86 by 15. The border leaves a client area of 84 by 13, and Paint's
    // side margins leave 80 for the text again.
    return TRect(0, 0, r.right + 2 * (textMargin + borderWidth), r.bottom + 2 * borderWidth);
}

void THintWindow::ActivateHint(const TRect& rect, const AnsiString& text)
{
    SetCaption(text);
    SetBounds(rect.left, rect.top, rect.Width(), rect.Height());
    // The window reports that it shows (WM_WINDOWPOSCHANGED), which Visible follows.
    SetWindowPos(GetHandle(), HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    Update();
}

void THintWindow::ReleaseHandle()
{
    if (!HandleAllocated())
        return;
    Visible = false;
    DestroyHandle();
}

void THintWindow::Paint()
{
    const TRect client = GetClientRect();
    Canvas->Brush->Color = GetColor();
    Canvas->FillRect(client);
    HDC dc = Canvas->Handle;
    if (!dc)
        return;
    RECT r{client.left + textMargin, client.top, client.right - textMargin, client.bottom};
    const std::wstring wide = WideText(GetText());
    HGDIOBJ old = SelectObject(dc, HFONT(GetFont()->Handle));
    // Keeps the filled background visible behind the letters.
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, ColorToRGB(TColor(GetFont()->Color)));
    DrawTextW(dc, wide.c_str(), int(wide.size()), &r, textFormat);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    SelectObject(dc, old);
}
