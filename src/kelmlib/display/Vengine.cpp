/*
 * Gives the engines their shared state handling and neutral defaults: handlers that only a derived
 * engine can fill do nothing or return an empty value. Geometry is stored in the engine and the
 * offsets are also pushed to the driver. Colours are not stored in the engine at all: each getter
 * and setter looks up a numbered preset through the driver, and a setter rebuilds that preset's
 * GDI object at once. Key events update the shift state and the set of held keys, which outlast
 * the event. A driver must therefore be assigned before colours are set, or the settings are lost.
 */
#include "kelmlib/display/Vengine.h"

#include "platform/Gdi.h"
#include "platform/Syscolor.h"

namespace {

// Virtual-key codes the base keeps track of.
constexpr uint16_t keyShift = 16;
constexpr uint16_t keyControl = 17;

// The colours' presets in the driver.
constexpr int32_t brushBackground = 9;
constexpr int32_t brushFocus = 11;
constexpr int32_t brushMarkedLine = 12;
constexpr int32_t brushOutside = 13;
constexpr int32_t brushSelection = 14;
// Pens are numbered in a table of their own, so pen 7 and brush 7 are unrelated presets.
constexpr int32_t penVGrid = 7;
constexpr int32_t penHGrid = 8;

// What a colour getter gives when there is nothing to read.
constexpr vEngineColor noColour = 1;

// A missing driver and a missing preset both come back as null, so callers need a single test.
vBrush* BrushOf(vDisplayDriver<TCanvas>* driver, int32_t n)
{
    return driver ? driver->BrushAt(n) : nullptr;
}

vPen* PenOf(vDisplayDriver<TCanvas>* driver, int32_t n)
{
    return driver ? driver->PenAt(n) : nullptr;
}

// Serves pens and brushes alike. A preset whose colour really is 1 gives the same result as a
// missing one, so 1 does not prove that the driver is absent.
template <class Preset>
vEngineColor ColourOf(const Preset* preset)
{
    return preset ? vEngineColor(preset->Color) : noColour;
}

// The preset gets the colour and a GDI object made from it; nothing is selected, the preset's next
// application selects the new object.
void SetColour(vBrush* brush, vEngineColor colour)
{
    if (!brush)
        return;
    brush->Color = vInteractiveEngine::ColorToRgb(colour);
    // The log record is refilled after Color changes and before the handle is made, because the
    // handle is built from the record; in another order the brush would keep its former colour.
    VBrushToVLOGBRUSH(brush, &brush->Log);
    brush->CreateHandleFromLog();
}

void SetColour(vPen* pen, vEngineColor colour)
{
    if (!pen)
        return;
    pen->Color = vInteractiveEngine::ColorToRgb(colour);
    VPenToVLOGPEN(pen, &pen->Log);
    // The old GDI object goes before Handle is overwritten; afterwards nothing would refer to it
    // and it would leak.
    pen->DeleteHandle();
    pen->Handle = platform::GdiSeam.Current().MakePen(pen->Log);
}

} // namespace

vInteractiveEngine::~vInteractiveEngine()
{
    // Inside a destructor the virtual call reaches this class's version, not an override in a
    // derived engine.
    DeleteCanvas();
}

bool vInteractiveEngine::IsInvalidRegions()
{
    return false;
}

void vInteractiveEngine::SetInformedObject(vVariableValueSourcer* object)
{
    InformedObject = object;
}

vVariableValueSourcer* vInteractiveEngine::GetInformedObject()
{
    return InformedObject;
}

void vInteractiveEngine::GetCursorPosInPixels(int32_t& x, int32_t& y)
{
    x = 0;
    y = 0;
}

void vInteractiveEngine::MoveCursorToPixPoint(int32_t, int32_t, vBorders*) {}
void vInteractiveEngine::MoveCursorTo(int32_t, int32_t, vBorders*, bool, bool) {}

void vInteractiveEngine::SetFocus(bool focused)
{
    Focused = focused;
}

// The driver receives the offsets only during this call; one assigned later keeps its own until
// the next call.
void vInteractiveEngine::SetXYOffset(int32_t x, int32_t y)
{
    XOffset = x;
    YOffset = y;
    if (Driver) {
        Driver->XOffset = x;
        Driver->YOffset = y;
    }
}

// With XOffset 10 and VisualWidth 100, x from 10 to 110 is inside, which is 101 positions; two
// areas that touch therefore share their common edge.
bool vInteractiveEngine::IsInPixRect(int32_t x, int32_t y)
{
    // The far edges in 64 bits: an area at the end of the coordinate range does not wrap.
    return XOffset <= x && x <= int64_t(XOffset) + VisualWidth && YOffset <= y &&
           y <= int64_t(YOffset) + VisualHeight;
}

// Can be called repeatedly: after an owned driver is deleted the pointer is null and the flag
// false. A lent driver keeps its AttachedEngine, which is left to its owner.
void vInteractiveEngine::DeleteCanvas()
{
    if (OwnsDriver && Driver) {
        Driver->AttachedEngine = nullptr;
        delete Driver;
        Driver = nullptr;
    }
    OwnsDriver = false;
}

// Only stores the size; no repaint is requested here.
void vInteractiveEngine::SetVisualSize(int32_t width, int32_t height)
{
    VisualWidth = width;
    VisualHeight = height;
}

void vInteractiveEngine::Refresh()
{
    // Goes through the virtual call, so an engine that overrides Invalidate changes Refresh as
    // well.
    Invalidate();
}

void vInteractiveEngine::Invalidate()
{
    if (!Driver || !Driver->CheckWinHandle())
        return;
    platform::LogRect area{0, 0, VisualWidth, VisualHeight};
    platform::GdiSeam.Current().InvalidateWindowRect(Driver->GetWinHandle(), &area, false);
}

vEngineColor vInteractiveEngine::GetColorOfSelection()
{
    return ColourOf(BrushOf(Driver, brushSelection));
}
void vInteractiveEngine::SetColorOfSelection(vEngineColor colour)
{
    SetColour(BrushOf(Driver, brushSelection), colour);
}
vEngineColor vInteractiveEngine::GetColorOfHGrid()
{
    return ColourOf(PenOf(Driver, penHGrid));
}
void vInteractiveEngine::SetColorOfHGrid(vEngineColor colour)
{
    SetColour(PenOf(Driver, penHGrid), colour);
}
vEngineColor vInteractiveEngine::GetColorOfVGrid()
{
    return ColourOf(PenOf(Driver, penVGrid));
}
void vInteractiveEngine::SetColorOfVGrid(vEngineColor colour)
{
    SetColour(PenOf(Driver, penVGrid), colour);
}
vEngineColor vInteractiveEngine::GetColorOfFocus()
{
    return ColourOf(BrushOf(Driver, brushFocus));
}
void vInteractiveEngine::SetColorOfFocus(vEngineColor colour)
{
    SetColour(BrushOf(Driver, brushFocus), colour);
}
vEngineColor vInteractiveEngine::GetColorOfMarkedLine()
{
    return ColourOf(BrushOf(Driver, brushMarkedLine));
}
void vInteractiveEngine::SetColorOfMarkedLine(vEngineColor colour)
{
    SetColour(BrushOf(Driver, brushMarkedLine), colour);
}
vEngineColor vInteractiveEngine::GetColorOfOutBk()
{
    return ColourOf(BrushOf(Driver, brushOutside));
}
void vInteractiveEngine::SetColorOfOutBk(vEngineColor colour)
{
    SetColour(BrushOf(Driver, brushOutside), colour);
}
vEngineColor vInteractiveEngine::GetColorOfBk()
{
    return ColourOf(BrushOf(Driver, brushBackground));
}
void vInteractiveEngine::SetColorOfBk(vEngineColor colour)
{
    SetColour(BrushOf(Driver, brushBackground), colour);
}
void vInteractiveEngine::LoadDefaultsFromCanvas()
{
    // Without a device context Font and Brush keep their present values.
    if (!Driver || !Driver->IsHandleAssigned())
        return;
    Driver->CopyFontTo(Font);
    Driver->CopyBrushTo(Brush);
}

bool vInteractiveEngine::IsDisplayDriverAssigned()
{
    return Driver != nullptr;
}

vRect<int32_t>* vInteractiveEngine::IsInRects(int32_t x, int32_t y, ObjArray<vRect<int32_t>>& rects)
{
    // Normalising works on the test only: a rectangle stored with left 50 and right 10 can match x
    // = 20, yet the pointer returned leads to the stored, still reversed one. It points into the
    // array's own storage, so use it before the array changes.
    for (int32_t i = 0; i < rects.count; ++i)
        if (rects.data[i].Normalized().Contains(x, y))
            return &rects.data[i];
    return nullptr;
}

void vInteractiveEngine::DoPaint() {}
void vInteractiveEngine::KeyDown(uint16_t& key, vShiftState& shift, vBorders*)
{
    // ShiftState is replaced by what the event reports, while HeldKeys changes only for the Ctrl
    // and Shift keys themselves; other keys leave it alone.
    ShiftState = shift;
    if (key == keyControl)
        HeldKeys.Include(vssCtrl);
    else if (key == keyShift)
        HeldKeys.Include(vssShift);
}

// Each key is removed on its own: after Ctrl and Shift go down and Ctrl comes up, Shift is still
// held.
void vInteractiveEngine::KeyUp(uint16_t& key, vShiftState& shift, vBorders*)
{
    ShiftState = shift;
    if (key == keyControl)
        HeldKeys.Exclude(vssCtrl);
    else if (key == keyShift)
        HeldKeys.Exclude(vssShift);
}
void vInteractiveEngine::MouseDown(int32_t, int32_t, vShiftState&) {}
void vInteractiveEngine::MouseUp(int32_t, int32_t, vShiftState&) {}
void vInteractiveEngine::MouseDblClick(int32_t, int32_t, vShiftState&) {}
void vInteractiveEngine::MouseMove(int32_t, int32_t, vShiftState&) {}

bool vInteractiveEngine::MouseLeave(int32_t, int32_t, vShiftState&)
{
    return true;
}

void vInteractiveEngine::DoChar(uint16_t&, vShiftState&) {}
void vInteractiveEngine::MouseWheel(vShiftState&, int32_t, int32_t, int32_t, bool&) {}

kl vInteractiveEngine::GetText()
{
    return kl();
}

// For example, -16777201 is 0xFF00000F, so system colour 15 is looked up, while 0x0000FF is
// returned unchanged. The lookup happens at the call, so a preset set this way does not follow a
// later change of the system colours.
uint32_t vInteractiveEngine::ColorToRgb(vEngineColor colour)
{
    // A negative colour names a system colour by the index in its low byte.
    return colour < 0 ? platform::SysColor(colour & 0xFF) : uint32_t(colour);
}
