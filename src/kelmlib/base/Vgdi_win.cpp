#include "kelmlib/base/Vgdi_win.h"

#include "kelmlib/base/Optimum.h"

namespace {

// -(size * ppi) / 72, truncated toward zero; worked in 64 bits so that no pair of field values
// overflows.
int32_t HeightFromSize(int32_t size, int32_t pixelsPerInch)
{
    return int32_t(-(int64_t(size) * pixelsPerInch) / 72);
}

// Building a pen's handle: record, new pen, old pen deleted.
void BuildPenHandle(vPen& pen)
{
    VPenToVLOGPEN(&pen, &pen.Log);
    HPEN made = CreatePenIndirect(&pen.Log);
    pen.DeleteHandle();
    pen.Handle = made;
}

} // namespace

// ---------------------------------------------------------------------------------------------------

vFont::vFont()
    : Name("Tahoma"), Height(-11), Size(8), Charset(1), PixelsPerInch(99), Pitch(0), Ink(0),
      Paper(0x80000000), Handle(nullptr)
{
    VFontToVLOGFONT(this, &Log);
    CreateHandleFromLog();
}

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
    Height = HeightFromSize(Size, PixelsPerInch);
    Style = other.Style;
    Charset = other.Charset;
    Pitch = other.Pitch;
    VFontToVLOGFONT(this, &Log);
    CreateHandleFromLog();
    return *this;
}

void vFont::FastAssign(const vFont& other)
{
    Ink = other.Ink;
    Paper = other.Paper;
    Log = other.Log;
}

void vFont::CreateHandleFromLog()
{
    DeleteHandle();
    Handle = CreateFontIndirectA(&Log);
}

void vFont::DeleteHandle()
{
    if (Handle) {
        DeleteObject(Handle);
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
        DeleteObject(Handle);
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
    HBRUSH made = CreateBrushIndirect(&Log);
    DeleteHandle();
    Handle = made;
}

void vBrush::DeleteHandle()
{
    if (Handle) {
        DeleteObject(Handle);
        Handle = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------------

void VFontToVLOGFONT(const vFont* font, LOGFONTA* log)
{
    if (!font || !log)
        return;
    VZeroMem(log, sizeof *log);
    // The name's buffer may lack a zero of its own: never read past its count.
    if (font->Name.data) {
        int32_t n = 0;
        while (n < font->Name.count && n < LF_FACESIZE - 1 && font->Name.data[n])
            ++n;
        VCopyMemFromTo(font->Name.data, log->lfFaceName, unsigned(n));
    }
    log->lfHeight = font->Height;
    log->lfWeight = font->Style.Contains(fsBold) ? 700 : 400;
    log->lfItalic = font->Style.Contains(fsItalic) ? 1 : 0;
    log->lfUnderline = font->Style.Contains(fsUnderline) ? 1 : 0;
    log->lfStrikeOut = font->Style.Contains(fsStrikeOut) ? 1 : 0;
    log->lfCharSet = font->Charset;
    log->lfPitchAndFamily = font->Pitch;
}

void VLOGFONTToVFont(const LOGFONTA* log, vFont* font, bool rebuild)
{
    if (!log || !font)
        return;
    // A record from elsewhere may fill all 32 characters without a zero.
    int n = 0;
    while (n < LF_FACESIZE && log->lfFaceName[n])
        ++n;
    font->Name = AnsiString(log->lfFaceName, n);
    font->Height = log->lfHeight;
    font->Charset = log->lfCharSet;
    font->Pitch = log->lfPitchAndFamily;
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
    if (rebuild) {
        VFontToVLOGFONT(font, &font->Log);
        font->CreateHandleFromLog();
    }
}

void VPenToVLOGPEN(const vPen* pen, LOGPEN* log)
{
    if (!pen || !log)
        return;
    VZeroMem(log, sizeof *log);
    log->lopnStyle = UINT(int32_t(pen->Style));
    log->lopnWidth.x = pen->Width;
    log->lopnWidth.y = pen->Width;
    log->lopnColor = pen->Color;
}

void VLOGPENToVPen(const LOGPEN* log, vPen* pen)
{
    if (!log || !pen)
        return;
    pen->Style = int8_t(uint8_t(log->lopnStyle & 0xFF));
    pen->Width = log->lopnWidth.x;
    pen->Color = log->lopnColor;
}

void VBrushToVLOGBRUSH(const vBrush* brush, LOGBRUSH* log)
{
    if (!brush || !log)
        return;
    VZeroMem(log, sizeof *log);
    log->lbStyle = UINT(int32_t(brush->Style));
    log->lbColor = brush->Color;
    log->lbHatch = 0;
}

void VLOGBRUSHToVBrush(const LOGBRUSH* log, vBrush* brush)
{
    if (!log || !brush)
        return;
    brush->Color = log->lbColor;
    brush->Style = int8_t(uint8_t(log->lbStyle & 0xFF));
    VBrushToVLOGBRUSH(brush, &brush->Log);
    brush->CreateHandleFromLog();
}

// ---------------------------------------------------------------------------------------------------

uint8_t TFontPitchToLogPitch(TFontPitch pitch)
{
    switch (pitch) {
    case fpFixed:
        return FIXED_PITCH;
    case fpVariable:
        return VARIABLE_PITCH;
    default:
        return DEFAULT_PITCH;
    }
}

TFontPitch LogPitchToTFontPitch(uint8_t pitchAndFamily)
{
    switch (pitchAndFamily & 3) {
    case FIXED_PITCH:
        return fpFixed;
    case VARIABLE_PITCH:
        return fpVariable;
    default:
        return fpDefault;
    }
}

void AssignVFont(vFont& target, TFont* source)
{
    if (!source)
        return;
    target.Name = AnsiString(source->Name);
    target.Ink = uint32_t(TColor(source->Color));
    target.Size = source->Size;
    target.Charset = source->Charset;
    target.Pitch = TFontPitchToLogPitch(source->Pitch);
    TFontStyles styles = source->Style;
    for (TFontStyle style : {fsBold, fsItalic, fsUnderline, fsStrikeOut}) {
        if (styles.Contains(style))
            target.Style.Include(style);
        else
            target.Style.Exclude(style);
    }
    target.Height = HeightFromSize(target.Size, target.PixelsPerInch);
    VFontToVLOGFONT(&target, &target.Log);
    target.CreateHandleFromLog();
}

void AssignTFont(TFont* target, const vFont& source)
{
    if (!target)
        return;
    target->Name = source.Name.ToAnsiString();
    target->Color = TColor(source.Ink);
    target->Size = source.Size;
    target->Charset = source.Charset;
    target->Pitch = LogPitchToTFontPitch(source.Pitch);
    for (TFontStyle style : {fsBold, fsItalic, fsUnderline, fsStrikeOut}) {
        TFontStyles styles = target->Style;
        if (source.Style.Contains(style))
            styles << style;
        else
            styles >> style;
        target->Style = styles;
    }
}
