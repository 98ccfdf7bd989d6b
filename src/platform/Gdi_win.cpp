/*
 * Implements the Gdi interface by passing each call to the matching Windows function, with opaque
 * pointers cast back to window, object and device context handles. The records are not copied
 * field by field but reinterpreted in place, so the compile-time layout checks are what make those
 * casts valid. A change to a record in Gdi.h must keep them passing.
 */
#include "platform/Gdi.h"

#include <windows.h>

#include <cstddef>

namespace platform {

// The records are handed to the system as they are.
static_assert(sizeof(LogFont) == sizeof(LOGFONTA) &&
              offsetof(LogFont, lfFaceName) == offsetof(LOGFONTA, lfFaceName) &&
              offsetof(LogFont, lfPitchAndFamily) == offsetof(LOGFONTA, lfPitchAndFamily));
// The colour is the last field, so its offset also fixes the room taken by the style and width
// before it.
static_assert(sizeof(LogPen) == sizeof(LOGPEN) && offsetof(LogPen, lopnColor) == offsetof(LOGPEN, lopnColor));
// The hatch is as wide as a pointer, so the record is 12 bytes in a 32-bit build and 16 in a
// 64-bit one.
static_assert(sizeof(LogBrush) == sizeof(LOGBRUSH) &&
              offsetof(LogBrush, lbHatch) == offsetof(LOGBRUSH, lbHatch));
static_assert(sizeof(LogRect) == sizeof(RECT) && offsetof(LogRect, bottom) == offsetof(RECT, bottom));

namespace {

HWND Window(void* window)
{
    return static_cast<HWND>(window);
}

class WindowsGdi final : public Gdi {
public:
    void* MakeFont(const LogFont& record) override
    {
        return CreateFontIndirectA(reinterpret_cast<const LOGFONTA*>(&record));
    }
    void* MakePen(const LogPen& record) override
    {
        return CreatePenIndirect(reinterpret_cast<const LOGPEN*>(&record));
    }
    void* MakeBrush(const LogBrush& record) override
    {
        return CreateBrushIndirect(reinterpret_cast<const LOGBRUSH*>(&record));
    }
    void FreeObject(void* object) override
    {
        if (object)
            DeleteObject(static_cast<HGDIOBJ>(object));
    }
    bool IsWindowHandle(void* window) override { return window && IsWindow(Window(window)); }
    void* WindowDC(void* window) override { return GetDC(Window(window)); }
    // A context from GetDC goes back through ReleaseDC with the same window, on the thread that
    // got it; a null one from a failed WindowDC is ignored.
    void ReleaseWindowDC(void* window, void* dc) override
    {
        if (dc)
            ReleaseDC(Window(window), static_cast<HDC>(dc));
    }
    void InvalidateWindowRect(void* window, const LogRect* rect, bool erase) override
    {
        InvalidateRect(Window(window), reinterpret_cast<const RECT*>(rect), erase);
    }
    bool MakeCaret(void* window, int32_t width, int32_t height) override
    {
        // The null bitmap asks for a solid caret. A new caret starts hidden, so ShowCaretIn must
        // follow, and it replaces the one made before.
        return CreateCaret(Window(window), nullptr, width, height);
    }
    bool ShowCaretIn(void* window) override { return ShowCaret(Window(window)); }
    // Hiding adds up: after two hides, it takes two shows before the caret is visible again.
    bool HideCaretIn(void* window) override { return HideCaret(Window(window)); }
    bool PlaceCaret(int32_t x, int32_t y) override { return SetCaretPos(x, y); }
    bool DestroyThreadCaret() override { return DestroyCaret(); }
    uint32_t CaretBlinkTime() override { return GetCaretBlinkTime(); }
    bool SetCaretBlinkTimeTo(uint32_t milliseconds) override { return SetCaretBlinkTime(milliseconds); }
};

} // namespace

Gdi& SystemGdi()
{
    // Built on the first call and shared by every later caller.
    static WindowsGdi gdi;
    return gdi;
}

Seam<Gdi> GdiSeam{&SystemGdi};

} // namespace platform
