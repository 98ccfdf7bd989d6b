// GDI value classes: vFont, vPen and vBrush describe a font, pen and brush by plain fields, keep
// the GDI record (LOGFONTA, LOGPEN, LOGBRUSH) in step with them and own a GDI handle made from it.
// Free functions convert between the objects and the records, and between vFont and the class
// library's TFont.
//
// Every object holds a handle from its construction on (0 only when GDI refused one); assignment
// makes a new one and the destructor deletes it. Copies never share a handle: a copy is a default
// object that is then assigned to. Colours are stored as they are given; nothing here turns class
// library colours into RGB.
//
// Windows only: the objects exist to be selected into device contexts.
#pragma once

#include "classlib/win/Graphics.h"
#include "kelmlib/base/Vgeom.h"
#include "kelmlib/base/kl.h"

#include <windows.h>

#include <cstdint>

// The elements of vFont::Style are the class library's font styles: 0 bold, 1 italic, 2 underline,
// 3 strike-out; the set takes one byte.
using vFontStyles = vSet<TFontStyle, fsBold, fsStrikeOut>;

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
    LOGFONTA Log;
    HFONT Handle;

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
    LOGPEN Log;
    HPEN Handle;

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
    LOGBRUSH Log;
    HBRUSH Handle;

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
void VFontToVLOGFONT(const vFont* font, LOGFONTA* log);
// The font's Name, Height, Charset, Pitch and Style from the record (bold from weight 700 up);
// Size, PixelsPerInch, Ink and Paper stay. With rebuild, the font's own Log and handle are remade.
void VLOGFONTToVFont(const LOGFONTA* log, vFont* font, bool rebuild);
void VPenToVLOGPEN(const vPen* pen, LOGPEN* log);
// Style, Width and Color only: the pen's Log and handle stay until its handle is built again.
void VLOGPENToVPen(const LOGPEN* log, vPen* pen);
void VBrushToVLOGBRUSH(const vBrush* brush, LOGBRUSH* log);
// Color and Style (the hatch is dropped), then the brush's own Log and a new handle.
void VLOGBRUSHToVBrush(const LOGBRUSH* log, vBrush* brush);

// The class library numbers pitches default 0, variable 1, fixed 2; the record default 0, fixed 1,
// variable 2 (in the low two bits of its pitch-and-family byte).
uint8_t TFontPitchToLogPitch(TFontPitch pitch);
TFontPitch LogPitchToTFontPitch(uint8_t pitchAndFamily);

// Name, colour (as Ink), size, character set, pitch and the four styles of the class-library font,
// Height from Size with the vFont's own PixelsPerInch, then a new Log and handle. Paper and
// PixelsPerInch stay. A null font changes nothing.
void AssignVFont(vFont& target, TFont* source);
// Name, colour, size, character set, pitch and the four styles into the class-library font, which
// works out its height itself. A null font is left alone.
void AssignTFont(TFont* target, const vFont& source);
