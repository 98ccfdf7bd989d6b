/*
 * Wraps fonts, pens and brushes as value objects that each own one system handle. Data runs one
 * way to the system: the fields are written into the Log record, and the handle is made from that
 * record. Constructors and assignments go through both steps, so a copy gets a handle of its own
 * and each destructor frees just its own. Code that changes a field directly must repeat both
 * steps before the handle reflects it. The converters at the end also read records back into
 * fields.
 */
#include "kelmlib/base/Vgdi.h"

#include "kelmlib/base/Optimum.h"

namespace {

platform::Gdi& System()
{
    // Looked up at each call, so a handle is freed through whichever Gdi is current at that
    // moment.
    return platform::GdiSeam.Current();
}

// Building a pen's handle: record, new pen, old pen deleted.
void BuildPenHandle(vPen& pen)
{
    VPenToVLOGPEN(&pen, &pen.Log);
    void* made = System().MakePen(pen.Log);
    // Handle is assigned after this call because DeleteHandle frees whatever it holds and sets it
    // to null; assigned earlier, the new pen would be freed and the old one lost.
    pen.DeleteHandle();
    pen.Handle = made;
}

} // namespace

int32_t vFontHeightFromSize(int32_t size, int32_t pixelsPerInch)
{
    // Size 8 at 99 pixels per inch gives -792 / 72 = -11, the constructor's default Height. The
    // product is formed in 64 bits and the division drops the fraction: 10 at 96 gives -13. By GDI
    // convention a negative height measures the characters, not the cell.
    return int32_t(-(int64_t(size) * pixelsPerInch) / 72);
}

// ---------------------------------------------------------------------------------------------------

vFont::vFont()
    : Name("Tahoma"), Height(-11), Size(8), Charset(1), PixelsPerInch(99), Pitch(0), Ink(0),
      Paper(0x80000000), Handle(nullptr)
{
    VFontToVLOGFONT(this, &Log);
    CreateHandleFromLog();
}

// The default constructor runs first so that Handle holds a real value when the assignment frees
// it; otherwise DeleteHandle would read an uninitialised pointer.
vFont::vFont(const vFont& other) : vFont()
{
    *this = other;
}

vFont::~vFont()
{
    DeleteHandle();
}

vFont& vFont::operator=(const vFont& other)
{
    Ink = other.Ink;
    Paper = other.Paper;
    PixelsPerInch = other.PixelsPerInch;
    if (&other != this)
        Name = other.Name;
    Size = other.Size;
    // Worked out anew from Size and PixelsPerInch, so a different Height set directly in other is
    // not carried over.
    Height = vFontHeightFromSize(Size, PixelsPerInch);
    Style = other.Style;
    Charset = other.Charset;
    Pitch = other.Pitch;
    VFontToVLOGFONT(this, &Log);
    CreateHandleFromLog();
    return *this;
}

void vFont::FastAssign(const vFont& other)
{
    // Takes over the colours and the record only. Name, Size, Style and the handle stay as they
    // were; CreateHandleFromLog then makes the handle match the new record.
    Ink = other.Ink;
    Paper = other.Paper;
    Log = other.Log;
}

void vFont::CreateHandleFromLog()
{
    DeleteHandle();
    Handle = System().MakeFont(Log);
}

void vFont::DeleteHandle()
{
    if (Handle) {
        System().FreeObject(Handle);
        Handle = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------------

vPen::vPen() : Color(0), Mode(4), Style(0), Width(1), Handle(nullptr)
{
    BuildPenHandle(*this);
}

vPen::vPen(const vPen& other) : vPen()
{
    *this = other;
}

vPen::~vPen()
{
    DeleteHandle();
}

vPen& vPen::operator=(const vPen& other)
{
    Color = other.Color;
    Mode = other.Mode;
    Style = other.Style;
    Width = other.Width;
    BuildPenHandle(*this);
    return *this;
}

void vPen::DeleteHandle()
{
    if (Handle) {
        System().FreeObject(Handle);
        // Null marks the handle as gone, so a later call or the destructor does not free it again.
        Handle = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------------

vBrush::vBrush() : Color(0), Style(0), Handle(nullptr)
{
    VBrushToVLOGBRUSH(this, &Log);
    CreateHandleFromLog();
}

vBrush::vBrush(const vBrush& other) : vBrush()
{
    *this = other;
}

vBrush::~vBrush()
{
    DeleteHandle();
}

vBrush& vBrush::operator=(const vBrush& other)
{
    Color = other.Color;
    Style = other.Style;
    VBrushToVLOGBRUSH(this, &Log);
    CreateHandleFromLog();
    return *this;
}

void vBrush::CreateHandleFromLog()
{
    void* made = System().MakeBrush(Log);
    DeleteHandle();
    Handle = made;
}

void vBrush::DeleteHandle()
{
    if (Handle) {
        System().FreeObject(Handle);
        Handle = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------------

void VFontToVLOGFONT(const vFont* font, VLOGFONT* log)
{
    if (!font || !log)
        return;
    // Clearing the whole record also supplies the zero that ends the face name, as at most
    // vFaceSize - 1 characters are copied into it.
    VZeroMem(log, sizeof *log);
    // The name's buffer may lack a zero of its own: never read past its count.
    if (font->Name.data) {
        int32_t n = 0;
        while (n < font->Name.count && n < vFaceSize - 1 && font->Name.data[n])
            ++n;
        VCopyMemFromTo(font->Name.data, log->lfFaceName, unsigned(n));
    }
    log->lfHeight = font->Height;
    // A font knows only bold or not. Reading back takes 700 and above as bold, so a weight of 900
    // returns as 700 and one of 600 as 400.
    log->lfWeight = font->Style.Contains(fsBold) ? 700 : 400;
    log->lfItalic = font->Style.Contains(fsItalic) ? 1 : 0;
    log->lfUnderline = font->Style.Contains(fsUnderline) ? 1 : 0;
    log->lfStrikeOut = font->Style.Contains(fsStrikeOut) ? 1 : 0;
    log->lfCharSet = font->Charset;
    log->lfPitchAndFamily = font->Pitch;
}

void VLOGFONTToVFont(const VLOGFONT* log, vFont* font, bool rebuild)
{
    if (!log || !font)
        return;
    // A record from elsewhere may fill all 32 characters without a zero.
    int n = 0;
    while (n < vFaceSize && log->lfFaceName[n])
        ++n;
    font->Name = AnsiString(log->lfFaceName, n);
    font->Height = log->lfHeight;
    font->Charset = log->lfCharSet;
    font->Pitch = log->lfPitchAndFamily;
    // Excluding matters as much as including: a style the font had before must go when the record
    // lacks it.
    auto set = [font](TFontStyle style, bool on) {
        if (on)
            font->Style.Include(style);
        else
            font->Style.Exclude(style);
    };
    set(fsBold, log->lfWeight >= 700);
    set(fsItalic, log->lfItalic != 0);
    set(fsUnderline, log->lfUnderline != 0);
    set(fsStrikeOut, log->lfStrikeOut != 0);
    // Without rebuild only the fields change; Log and Handle still describe the former font. With
    // it, Log is refilled from the fields, so record members that vFont has no field for are not
    // taken over.
    if (rebuild) {
        VFontToVLOGFONT(font, &font->Log);
        font->CreateHandleFromLog();
    }
}

void VPenToVLOGPEN(const vPen* pen, VLOGPEN* log)
{
    if (!pen || !log)
        return;
    VZeroMem(log, sizeof *log);
    // The cast by way of int32_t extends the sign: -1 becomes 0xFFFFFFFF, and VLOGPENToVPen gets
    // -1 back from the low byte.
    log->lopnStyle = uint32_t(int32_t(pen->Style));
    log->lopnWidth.x = pen->Width;
    log->lopnWidth.y = pen->Width;
    log->lopnColor = pen->Color;
}

void VLOGPENToVPen(const VLOGPEN* log, vPen* pen)
{
    if (!log || !pen)
        return;
    // Sets fields only, unlike VLOGBRUSHToVBrush, which also rebuilds the record and the handle.
    pen->Style = int8_t(uint8_t(log->lopnStyle & 0xFF));
    pen->Width = log->lopnWidth.x;
    pen->Color = log->lopnColor;
}

void VBrushToVLOGBRUSH(const vBrush* brush, VLOGBRUSH* log)
{
    if (!brush || !log)
        return;
    VZeroMem(log, sizeof *log);
    log->lbStyle = uint32_t(int32_t(brush->Style));
    log->lbColor = brush->Color;
    log->lbHatch = 0;
}

void VLOGBRUSHToVBrush(const VLOGBRUSH* log, vBrush* brush)
{
    if (!log || !brush)
        return;
    brush->Color = log->lbColor;
    brush->Style = int8_t(uint8_t(log->lbStyle & 0xFF));
    // The fields must be set by now, since the record is filled from them and the handle from the
    // record.
    VBrushToVLOGBRUSH(brush, &brush->Log);
    brush->CreateHandleFromLog();
}

// ---------------------------------------------------------------------------------------------------
