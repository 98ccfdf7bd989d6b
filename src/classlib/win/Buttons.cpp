/*
 * Paints a button without a window and turns mouse messages into its pressed, down and hot states.
 * MouseDown starts a drag, MouseMove shows the button pressed while the pointer is over it, and
 * the release in MouseMessage ends the drag and toggles a grouped button before the base class
 * sees the message. SetDown and SetGroupIndex bring up the other buttons of the group through
 * ReleaseOthers. Paint draws from this stored state, so a change that shows has to call
 * Invalidate.
 */
#include "classlib/win/Buttons.h"

#include "classlib/win/ControlsPrivate.h"
#include "classlib/win/Published.h"

#include <algorithm>

using namespace controls_private;

namespace {

// Room between the picture and the caption.
const int glyphSpacing = 4;

} // namespace

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner), glyph_(new TBitmap)
{
    SetBounds(0, 0, 23, 22);
    glyph_->Transparent = true;
    // Callers can reach the picture itself through Glyph, so its own change notice has to repaint
    // the button.
    glyph_->OnChange = [this] { Invalidate(); };
}

TSpeedButton::~TSpeedButton()
{
    // Its area is painted without it before the picture goes.
    SetParent(nullptr);
    delete glyph_;
}

const TPublishedTable& TSpeedButton::ClassPublished()
{
    using P = TPublish<TSpeedButton>;
    // Built once, on the first call. The sizes repeat those in the constructor and have to change
    // together with them.
    static const TPublishedProp props[] = {
        P::Int<&TControl::GetWidth, &TControl::SetWidth>("Width").Default(23),
        P::Int<&TControl::GetHeight, &TControl::SetHeight>("Height").Default(22),
        P::Bool<&TSpeedButton::GetAllowAllUp, &TSpeedButton::SetAllowAllUp>("AllowAllUp").Default(false),
        P::Str<&TSpeedButton::GetCaption, &TSpeedButton::SetCaption>("Caption").Default(""),
        P::Bool<&TSpeedButton::GetFlat, &TSpeedButton::SetFlat>("Flat").Default(false),
        // Before Down: only a button of a group goes down.
        P::Int<&TSpeedButton::GetGroupIndex, &TSpeedButton::SetGroupIndex>("GroupIndex").Default(0),
        P::Bool<&TSpeedButton::GetDown, &TSpeedButton::SetDown>("Down").Default(false),
        P::Bool<&TSpeedButton::GetTransparent, &TSpeedButton::SetTransparent>("Transparent").Default(true),
    };
    static const TPublishedTable table{"TSpeedButton", &TControl::ClassPublished, props};
    return table;
}

void TSpeedButton::SetFlat(const bool& value)
{
    if (value == flat_)
        return;
    flat_ = value;
    Invalidate();
}

void TSpeedButton::SetGroupIndex(const int& value)
{
    if (value == groupIndex_)
        return;
    groupIndex_ = value;
    // The new index is already stored here. A down button moved from group 1 to 2 stays down and
    // brings up the one down in group 2; moved to 0 it comes up.
    if (groupIndex_ == 0 && down_) {
        down_ = false;
        Invalidate();
    } else if (down_) {
        ReleaseOthers();
    }
}

void TSpeedButton::SetDown(const bool& value)
{
    if (value == down_ || (value && groupIndex_ == 0))
        return;
    // This also stops the toggle in MouseMessage: a click on the down button asks for false and is
    // refused here.
    if (!value && !allowAllUp_)
        return; // the group's one button down stays so
    down_ = value;
    if (down_)
        ReleaseOthers();
    Invalidate();
}

void TSpeedButton::ReleaseOthers()
{
    TWinControl* parent = GetParent();
    if (!parent || groupIndex_ == 0)
        return;
    for (int i = 0; i < parent->GetControlCount(); ++i) {
        auto* other = dynamic_cast<TSpeedButton*>(parent->GetControl(i));
        if (other && other != this && other->groupIndex_ == groupIndex_ && other->down_) {
            // Written directly, because SetDown(false) would refuse while that button's AllowAllUp
            // is off.
            other->down_ = false;
            other->Invalidate();
        }
    }
}

void TSpeedButton::SetGlyph(TBitmap* const& value)
{
    glyph_->Assign(value);
    // Set again after the copy, so the picture is drawn transparent whatever Assign did to the
    // flag.
    glyph_->Transparent = true;
    Invalidate();
}

void TSpeedButton::SetCaption(const AnsiString& value)
{
    if (value == caption_)
        return;
    caption_ = value;
    Invalidate();
}

void TSpeedButton::SetTransparent(const bool& value)
{
    if (value == transparent_)
        return;
    transparent_ = value;
    Invalidate();
}

void TSpeedButton::SetPressed(bool value)
{
    if (value == shownPressed_)
        return;
    shownPressed_ = value;
    Invalidate();
}

void TSpeedButton::MouseMessage(TMessage& message)
{
    // The second press of a double click is a press like the first: it clicks again on its release.
    if (message.Msg == WM_LBUTTONDBLCLK)
        message.Msg = WM_LBUTTONDOWN;
    // Without a press on this button before it, a release toggles nothing.
    if (message.Msg == WM_LBUTTONUP && dragging_) {
        dragging_ = false;
        SetPressed(false);
        const TRect client = GetClientRect();
        const TPoint p = ParamPoint(message.LParam);
        // The state changes before the click (fired by the base with the release) is told.
        if (PtInRect(&client, p) && groupIndex_ != 0)
            SetDown(!down_);
    }
    TGraphicControl::MouseMessage(message);
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft && GetEnabled()) {
        dragging_ = true;
        SetPressed(true);
    }
    TGraphicControl::MouseDown(button, shift, x, y);
}

void TSpeedButton::MouseMove(TShiftState shift, int x, int y)
{
    if (dragging_) {
        const TRect client = GetClientRect();
        // Leaving the button while dragging shows it raised, and coming back shows it pressed
        // again; the drag itself lasts until the release.
        SetPressed(PtInRect(&client, TPoint(x, y)) != FALSE);
    }
    TGraphicControl::MouseMove(shift, x, y);
}

void TSpeedButton::ComponentMessage(TMessage& message)
{
    if (message.Msg == CM_MOUSEENTER || message.Msg == CM_MOUSELEAVE) {
        const bool hot = message.Msg == CM_MOUSEENTER;
        if (hot != hot_) {
            // Tracked for a button that is not flat too, so that the frame is right if Flat is set
            // while the pointer is on it.
            hot_ = hot;
            if (flat_)
                Invalidate();
        }
    }
    TGraphicControl::ComponentMessage(message);
}

void TSpeedButton::Paint()
{
    TRect rect(0, 0, GetWidth(), GetHeight());
    HDC dc = Canvas->Handle;
    const bool sunk = shownPressed_ || down_;
    if (!flat_) {
        DrawFrameControl(dc, &rect, DFC_BUTTON, DFCS_BUTTONPUSH | (sunk ? DFCS_PUSHED : 0));
    } else {
        if (!transparent_)
            Canvas->FillRect(rect);
        if (sunk)
            DrawEdge(dc, &rect, BDR_SUNKENOUTER, BF_RECT);
        else if (hot_ && GetEnabled())
            DrawEdge(dc, &rect, BDR_RAISEDINNER, BF_RECT);
    }

    // The picture and the caption side by side, together in the middle; one pixel on when sunk.
    const int shift = sunk ? 1 : 0;
    const std::wstring text = WideText(caption_);
    SIZE textSize{0, 0};
    if (!text.empty()) {
        Canvas->Brush->Style = bsClear;
        Canvas->Font->Color = GetEnabled() ? GetFont()->Color : TColor(clGrayText);
        textSize.cx = Canvas->TextWidth(caption_); // also puts the font into the device context
        textSize.cy = Canvas->TextHeight(caption_);
    }
    const int glyphWidth = glyph_->Empty ? 0 : int(glyph_->Width);
    const int glyphHeight = glyph_->Empty ? 0 : int(glyph_->Height);
    const int spacing = glyphWidth && textSize.cx ? glyphSpacing : 0;
    // A picture 16 wide without caption on a button 23 wide starts at (23 - 16) / 2 = 3, or at 4
    // when sunk. Content wider than the button starts at its left edge instead of left of it.
    int x = std::max((GetWidth() - glyphWidth - spacing - int(textSize.cx)) / 2, 0) + shift;
    if (glyphWidth) {
        Canvas->Draw(x, (GetHeight() - glyphHeight) / 2 + shift, glyph_);
        x += glyphWidth + spacing;
    }
    if (!text.empty()) {
        const int y = (GetHeight() - int(textSize.cy)) / 2 + shift;
        RECT textRect{x, y, x + textSize.cx, y + textSize.cy};
        DrawTextW(dc, text.c_str(), int(text.size()), &textRect, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    }
}
