// What the files of the Controls unit share: small helpers of the message dispatch and painting.
#pragma once

#include "classlib/win/Controls.h"

#include <utility>

namespace controls_private {

// Runs a function when the scope ends, however it ends.
template <class F>
class AtExit {
public:
    explicit AtExit(F f) : f_(f) {}
    AtExit(const AtExit&) = delete;
    ~AtExit() { f_(); }

private:
    F f_;
};

inline bool IsClientMouseMessage(UINT msg)
{
    return msg >= WM_MOUSEFIRST && msg <= WM_MBUTTONDBLCLK;
}

// The key messages whose events a control fires (KeyEvents).
inline bool IsKeyEventMessage(UINT msg)
{
    return msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN || msg == WM_KEYUP || msg == WM_SYSKEYUP ||
           msg == WM_CHAR;
}

// A point as two signed 16-bit words, as mouse messages carry it.
inline LPARAM PointParam(const TPoint& p)
{
    return LPARAM(MAKELONG(WORD(int16_t(p.x)), WORD(int16_t(p.y))));
}

inline TPoint ParamPoint(LPARAM lParam)
{
    return TPoint(int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)));
}

// A mouse button message: its button, and whether the button went down, down a second time (a double
// click's second press) or up.
enum class ButtonAction : uint8_t { down, doubleDown, up };
struct ButtonMessage {
    UINT msg;
    TMouseButton button;
    ButtonAction action;
};
inline constexpr ButtonMessage buttonMessages[] = {
    {WM_LBUTTONDOWN, mbLeft, ButtonAction::down},
    {WM_RBUTTONDOWN, mbRight, ButtonAction::down},
    {WM_MBUTTONDOWN, mbMiddle, ButtonAction::down},
    {WM_LBUTTONDBLCLK, mbLeft, ButtonAction::doubleDown},
    {WM_RBUTTONDBLCLK, mbRight, ButtonAction::doubleDown},
    {WM_MBUTTONDBLCLK, mbMiddle, ButtonAction::doubleDown},
    {WM_LBUTTONUP, mbLeft, ButtonAction::up},
    {WM_RBUTTONUP, mbRight, ButtonAction::up},
    {WM_MBUTTONUP, mbMiddle, ButtonAction::up},
};

// The message's entry, or null for a message of no button.
inline const ButtonMessage* FindButtonMessage(UINT msg)
{
    for (const ButtonMessage& b : buttonMessages)
        if (b.msg == msg)
            return &b;
    return nullptr;
}

// A control that goes leaves the drag of its thread: as its source the drag ends without events, as
// the control under the pointer it is forgotten.
void ForgetInDrag(const TControl* control);

inline bool IsWindowless(const TControl* control)
{
    return !dynamic_cast<const TWinControl*>(control);
}

// An event, when it is set.
template <class Event, class... Args>
void Fire(const Event& event, Args&&... args)
{
    if (event)
        event(std::forward<Args>(args)...);
}

// Paint on the canvas over the device context, with the control's font and a brush of its colour;
// the canvas lets go of the device context after, whatever Paint does.
template <class PaintFunction>
void PaintOnCanvas(TCanvas* canvas, HDC dc, TControl* control, PaintFunction paint)
{
    canvas->Handle = dc;
    AtExit release([canvas] { canvas->Handle = nullptr; });
    canvas->Font->Assign(control->Font);
    canvas->Brush->Style = bsSolid;
    canvas->Brush->Color = control->Color;
    paint();
}

} // namespace controls_private
