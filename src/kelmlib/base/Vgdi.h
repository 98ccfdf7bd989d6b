// GDI value classes: vFont, vPen and vBrush describe a font, pen and brush by plain fields, keep
// the GDI record (the layout of LOGFONTA, LOGPEN, LOGBRUSH; platform/Gdi.h) in step with them and own
// a GDI handle made from it through the GDI seam. Free functions convert between the objects and the
// records; Vgdi_win.h converts between vFont and the class library's TFont.
//
// Every object holds a handle from its construction on (0 only when GDI refused one); assignment
// makes a new one and the destructor deletes it. Copies never share a handle: a copy is a default
// object that is then assigned to. Colours are stored as they are given; nothing here turns class
// library colours into RGB.
//
// Portable: where there are no windows the handles are the seam's tokens.
#pragma once

#include "kelmlib/base/Vgeom.h"
#include "kelmlib/base/kl.h"

#include "classlib/core/Fontstyle.h"
#include "platform/Gdi.h"

#include <cstdint>

// The records by the names the library gives them.
using VLOGFONT = platform::LogFont;
using VLOGPEN = platform::LogPen;
using VLOGBRUSH = platform::LogBrush;
constexpr int32_t vFaceSize = 32;

// The elements of vFont::Style are the class library's font styles: 0 bold, 1 italic, 2 underline,
// 3 strike-out; the set takes one byte.
using vFontStyles = vSet<TFontStyle, fsBold, fsStrikeOut>;

// The record's character height for a size in points: -(size * pixelsPerInch) / 72, truncated toward
// zero, worked in 64 bits.
int32_t vFontHeightFromSize(int32_t size, int32_t pixelsPerInch);

class vFont {
public:
    kl Name;
    // GDI character height in device units (negative): -(Size * PixelsPerInch) / 72, truncated.
    int32_t Height;
    // Points.
    int32_t Size;
    uint8_t Charset;
    int32_t PixelsPerInch;
    // GDI's pitch-and-family byte (the record's numbering: default 0, fixed 1, variable 2), written
    // into the record as it is.
    uint8_t Pitch;
    vFontStyles Style;
    uint32_t Ink;
    // 0x80000000: no background colour of its own; whoever draws leaves the device's one.
    uint32_t Paper;
    VLOGFONT Log;
    // The GDI font made from Log; owned.
    void* Handle;

    // "Tahoma", 8 points at 99 pixels per inch (height -11), character set 1, with its handle.
    vFont();
    // A default font that is then assigned the other one (a handle of its own).
    vFont(const vFont& other);
    ~vFont();

    // Everything but Height (worked out from Size with the copied PixelsPerInch), then a new Log
    // and a new handle. Assigning a font to itself keeps the values and makes a fresh handle.
    vFont& operator=(const vFont& other);
    // Only Ink, Paper and the whole Log; the handle matches the new Log after CreateHandleFromLog.
    void FastAssign(const vFont& other);

    // Deletes the handle and makes a new one from Log.
    void CreateHandleFromLog();
    void DeleteHandle();

    // Fonts are ordered by Size alone.
    friend bool operator<(const vFont& a, const vFont& b) { return a.Size < b.Size; }
    friend bool operator>(const vFont& a, const vFont& b) { return a.Size > b.Size; }
};

class vPen {
public:
    uint32_t Color;
    // Kept and copied with the pen; GDI never sees it.
    uint8_t Mode;
    // GDI pen style (0 solid).
    int8_t Style;
    int32_t Width;
    VLOGPEN Log;
    void* Handle;

    // Black, solid, one unit wide, mode 4, with its handle.
    vPen();
    vPen(const vPen& other);
    ~vPen();

    // Color, Mode, Style and Width, then a new Log and a new handle.
    vPen& operator=(const vPen& other);

    void DeleteHandle();
};

class vBrush {
public:
    uint32_t Color;
    // GDI brush style (0 solid); the record's hatch is always 0.
    int8_t Style;
    VLOGBRUSH Log;
    void* Handle;

    // Black, solid, with its handle.
    vBrush();
    vBrush(const vBrush& other);
    ~vBrush();

    // Color and Style, then a new Log and a new handle.
    vBrush& operator=(const vBrush& other);

    // Makes a new handle from Log, then deletes the old one.
    void CreateHandleFromLog();
    void DeleteHandle();
};

// Each conversion does nothing at all when either pointer is null.

// The record from the font: zeroed, then face name (at most 31 characters), height, weight 700 or
// 400, italic, underline, strike-out, character set and the pitch byte.
void VFontToVLOGFONT(const vFont* font, VLOGFONT* log);
// The font's Name, Height, Charset, Pitch and Style from the record (bold from weight 700 up);
// Size, PixelsPerInch, Ink and Paper stay. With rebuild, the font's own Log and handle are remade.
void VLOGFONTToVFont(const VLOGFONT* log, vFont* font, bool rebuild);
void VPenToVLOGPEN(const vPen* pen, VLOGPEN* log);
// Style, Width and Color only: the pen's Log and handle stay until its handle is built again.
void VLOGPENToVPen(const VLOGPEN* log, vPen* pen);
void VBrushToVLOGBRUSH(const vBrush* brush, VLOGBRUSH* log);
// Color and Style (the hatch is dropped), then the brush's own Log and a new handle.
void VLOGBRUSHToVBrush(const VLOGBRUSH* log, vBrush* brush);
