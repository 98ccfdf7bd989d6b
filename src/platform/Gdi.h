// What the display layer asks of the system's graphics: GDI objects made from their records, a
// window's device context, invalidation of a window's area and the caret. Portable code names the
// objects by opaque handles (void*); the records below have the byte layout of the system's own
// (LOGFONTA, LOGPEN, LOGBRUSH, RECT; Gdi_win.cpp checks that at compile time). Tests put their own
// implementation in through GdiSeam.
#pragma once

#include "platform/Seam.h"

#include <cstdint>

namespace platform {

struct LogFont {
    int32_t lfHeight;
    int32_t lfWidth;
    int32_t lfEscapement;
    int32_t lfOrientation;
    int32_t lfWeight;
    uint8_t lfItalic;
    uint8_t lfUnderline;
    uint8_t lfStrikeOut;
    uint8_t lfCharSet;
    uint8_t lfOutPrecision;
    uint8_t lfClipPrecision;
    uint8_t lfQuality;
    uint8_t lfPitchAndFamily;
    char lfFaceName[32];
};

struct LogPoint {
    int32_t x;
    int32_t y;
};

struct LogPen {
    uint32_t lopnStyle;
    LogPoint lopnWidth;
    uint32_t lopnColor;
};

struct LogBrush {
    uint32_t lbStyle;
    uint32_t lbColor;
    uintptr_t lbHatch;
};

// left, top, right, bottom: the system's rectangle (right and bottom outside it).
struct LogRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

class Gdi {
public:
    virtual ~Gdi() = default;

    // A new object from its record; null when the system refuses one. The caller frees it with
    // FreeObject.
    virtual void* MakeFont(const LogFont& record) = 0;
    virtual void* MakePen(const LogPen& record) = 0;
    virtual void* MakeBrush(const LogBrush& record) = 0;
    virtual void FreeObject(void* object) = 0;

    // The window is a live window of this desktop.
    virtual bool IsWindowHandle(void* window) = 0;
    // The device context of the window's client area (GetDC); null when there is none.
    virtual void* WindowDC(void* window) = 0;
    virtual void ReleaseWindowDC(void* window, void* dc) = 0;
    // Marks the rectangle of the window's client area (null: all of it) for repainting.
    virtual void InvalidateWindowRect(void* window, const LogRect* rect, bool erase) = 0;

    // The thread's caret (one per thread): made for a window with a size, shown, hidden, placed,
    // destroyed. False when the system refused.
    virtual bool MakeCaret(void* window, int32_t width, int32_t height) = 0;
    virtual bool ShowCaretIn(void* window) = 0;
    virtual bool HideCaretIn(void* window) = 0;
    virtual bool PlaceCaret(int32_t x, int32_t y) = 0;
    virtual bool DestroyThreadCaret() = 0;
    // The desktop's caret blink time in milliseconds, and setting it (a setting of the whole desktop).
    virtual uint32_t CaretBlinkTime() = 0;
    virtual bool SetCaretBlinkTimeTo(uint32_t milliseconds) = 0;
};

// The system's implementation. Where there are no windows, objects are plain tokens (counted, so
// that a leak shows), no window exists and every caret call fails.
Gdi& SystemGdi();
// The implementation in use: the system's, or what a test put in with SeamOverride.
extern Seam<Gdi> GdiSeam;

} // namespace platform
