#include "kelmlib/display/Vcldriver_win.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

// The driver hands its rectangles to GDI as they are.
static_assert(sizeof(vRect<int32_t>) == sizeof(RECT));
static_assert(offsetof(vRect<int32_t>, left) == offsetof(RECT, left));
static_assert(offsetof(vRect<int32_t>, top) == offsetof(RECT, top));
static_assert(offsetof(vRect<int32_t>, right) == offsetof(RECT, right));
static_assert(offsetof(vRect<int32_t>, bottom) == offsetof(RECT, bottom));
static_assert(sizeof(VLOGFONT) == sizeof(LOGFONTA));
static_assert(sizeof(VLOGBRUSH) == sizeof(LOGBRUSH));
static_assert(sizeof(VLOGPEN) == sizeof(LOGPEN));

namespace {

HDC DcOf(VCLDisplayDriver* driver)
{
    return static_cast<HDC>(driver->GetHandle());
}

RECT* AsRect(vRect<int32_t>* r)
{
    return reinterpret_cast<RECT*>(r);
}

// A coordinate plus an offset, kept inside the 32-bit range instead of wrapping.
int Shift(int32_t value, int32_t offset)
{
    const int64_t sum = int64_t(value) + offset;
    if (sum > INT32_MAX)
        return INT32_MAX;
    if (sum < INT32_MIN)
        return INT32_MIN;
    return int(sum);
}

// Length of the whole text (count < 0) or of at most count characters of it.
int TextLength(const char* text, int32_t count)
{
    if (!text)
        return 0;
    if (count < 0)
        return int(std::strlen(text));
    return count;
}

// The characters of a kl without its terminating zero.
int32_t KlLength(const kl& text)
{
    return text.data && text.count > 0 ? text.count - 1 : 0;
}

// The font selected into the context and its record; false when it has none.
bool SelectedFont(HDC dc, VLOGFONT& log)
{
    if (!dc)
        return false;
    HGDIOBJ font = ::GetCurrentObject(dc, OBJ_FONT);
    return font && ::GetObjectA(font, sizeof log, &log) == sizeof log;
}

int StockFor(UINT kind)
{
    switch (kind) {
    case OBJ_PEN:
        return BLACK_PEN;
    case OBJ_BRUSH:
        return NULL_BRUSH;
    default:
        return SYSTEM_FONT;
    }
}

// Remakes a preset's GDI object with rebuild(). An object selected into the context is never deleted
// while it is selected: a stock object stands in while the old one goes, and the new one takes its
// place.
template <class Rebuild>
void RebuildSelected(HDC dc, UINT kind, void* const& handle, Rebuild rebuild)
{
    const bool selected = dc && handle && ::GetCurrentObject(dc, kind) == handle;
    if (selected)
        ::SelectObject(dc, ::GetStockObject(StockFor(kind)));
    rebuild();
    if (selected && handle)
        ::SelectObject(dc, HGDIOBJ(handle));
}

// Selects the preset's object; false without a context or without such a preset.
template <class Preset>
bool SelectPreset(HDC dc, Preset* preset)
{
    if (!dc || !preset)
        return false;
    ::SelectObject(dc, HGDIOBJ(preset->Handle));
    return true;
}

// Selects the object unless the context holds it already; false without a context.
bool SelectUnlessCurrent(HDC dc, UINT kind, void* handle)
{
    if (!dc)
        return false;
    if (::GetCurrentObject(dc, kind) != handle)
        ::SelectObject(dc, HGDIOBJ(handle));
    return true;
}

void SetStyle(vFont& font, TFontStyle style, bool on)
{
    if (on)
        font.Style.Include(style);
    else
        font.Style.Exclude(style);
}

} // namespace

VCLDisplayDriver::VCLDisplayDriver()
{
    LoadPresets();
}

// A clip region still held when the driver goes is deleted (the context keeps its own copy of the
// region). Presets selected into the context are taken out of it first, so that the base destructor
// never deletes an object a context still holds.
VCLDisplayDriver::~VCLDisplayDriver()
{
    if (ClipRegion)
        ::DeleteObject(HGDIOBJ(ClipRegion));
    ClipRegion = nullptr;
    HDC dc = DcOf(this);
    if (!dc)
        return;
    auto release = [dc](UINT kind, auto& list) {
        HGDIOBJ current = ::GetCurrentObject(dc, kind);
        for (int32_t i = 0; current && i < list.Index.count; ++i)
            if (list.Index[i] && list.Index[i]->Handle == current) {
                ::SelectObject(dc, ::GetStockObject(StockFor(kind)));
                return;
            }
    };
    release(OBJ_PEN, Pens);
    release(OBJ_BRUSH, Brushes);
    release(OBJ_FONT, Fonts);
}

void VCLDisplayDriver::SetCanvas(void* dc)
{
    if (!Common)
        return;
    if (Common->DC)
        RemoveClippings(false);
    Common->DC = dc;
    if (!dc)
        return;
    GetPenFromCanvas(0);
    GetBrushFromCanvas(0);
    if (vFont* scratch = FontAt(0))
        CopyFontTo(*scratch);
}

void VCLDisplayDriver::BeforePaint(OLDCANVASSTATE& state, bool restore)
{
    HDC dc = DcOf(this);
    if (!dc)
        return;
    if (!restore) {
        state.Brush = ::GetCurrentObject(dc, OBJ_BRUSH);
        state.Pen = ::GetCurrentObject(dc, OBJ_PEN);
        state.Font = ::GetCurrentObject(dc, OBJ_FONT);
        state.Bitmap = ::GetCurrentObject(dc, OBJ_BITMAP);
        return;
    }
    for (void* object : {state.Brush, state.Pen, state.Font, state.Bitmap})
        if (object)
            ::SelectObject(dc, HGDIOBJ(object));
}

vDisplayDriver<TCanvas>* VCLDisplayDriver::CreateCopy()
{
    auto* copy = new VCLDisplayDriver;
    copy->Assign(this);
    return copy;
}

void VCLDisplayDriver::SetClipRect(const vRect<int32_t>& r)
{
    HDC dc = DcOf(this);
    if (!dc)
        return;
    if (ClipActive)
        RemoveClippings(false);
    HRGN region = ::CreateRectRgn(Shift(r.left, XOffset), Shift(r.top, YOffset), Shift(r.right, XOffset),
                                  Shift(r.bottom, YOffset));
    ClipRegion = region;
    ::SelectClipRgn(dc, region);
    ClipActive = true;
}

void VCLDisplayDriver::RemoveClippings(bool force)
{
    if (!IsHandleAssigned() || !(force || ClipActive))
        return;
    ::SelectClipRgn(DcOf(this), nullptr);
    if (ClipRegion)
        ::DeleteObject(HGDIOBJ(ClipRegion));
    ClipRegion = nullptr;
    ClipActive = false;
}

void VCLDisplayDriver::SetTextCharacterExtra(int32_t extra)
{
    if (HDC dc = DcOf(this))
        ::SetTextCharacterExtra(dc, extra);
}

int32_t VCLDisplayDriver::GetTextCharacterExtra()
{
    HDC dc = DcOf(this);
    return dc ? ::GetTextCharacterExtra(dc) : 0;
}

void VCLDisplayDriver::TextExtent(const kl& text, int32_t& width, int32_t& height, int32_t count)
{
    // Never more characters than the text has.
    const int32_t length = KlLength(text);
    if (count < 0 || count > length)
        count = length;
    TextExtent(length ? text.data : "", width, height, count);
}

// Without a device context (or when GDI fails) the text measures 0 x 0.
void VCLDisplayDriver::TextExtent(const char* text, int32_t& width, int32_t& height, int32_t count)
{
    width = 0;
    height = 0;
    HDC dc = DcOf(this);
    if (!dc || !text)
        return;
    SIZE size{};
    if (::GetTextExtentPoint32A(dc, text, TextLength(text, count), &size)) {
        width = size.cx;
        height = size.cy;
    }
}

// The edit painter measures character by character: the widths of all 256 codes of the selected font
// are read at once and kept until another font (or another context) is in use.
int32_t VCLDisplayDriver::GetCharWidthA(char c)
{
    HDC dc = DcOf(this);
    if (!dc)
        return 0;
    void* font = ::GetCurrentObject(dc, OBJ_FONT);
    if (!font)
        return 0;
    if (font != WidthsFont || dc != WidthsDC) {
        INT widths[256];
        if (!::GetCharWidth32A(dc, 0, 255, widths)) {
            WidthsFont = nullptr;
            INT one = 0;
            const UINT code = uint8_t(c);
            return ::GetCharWidth32A(dc, code, code, &one) ? one : 0;
        }
        for (int i = 0; i < 256; ++i)
            Widths[i] = widths[i];
        WidthsFont = font;
        WidthsDC = dc;
    }
    return Widths[uint8_t(c)];
}

void VCLDisplayDriver::TextOutA(int32_t x, int32_t y, const char* text, int32_t count)
{
    HDC dc = DcOf(this);
    if (!dc || !text)
        return;
    ::ExtTextOutA(dc, Shift(x, XOffset), Shift(y, YOffset), Common->TextFlags, nullptr, text,
                  UINT(TextLength(text, count)), nullptr);
}

void VCLDisplayDriver::TextOutRect(int32_t x, int32_t y, const char* text, vRect<int32_t>* rect,
                                   int32_t count)
{
    HDC dc = DcOf(this);
    if (!dc || !text)
        return;
    ::ExtTextOutA(dc, Shift(x, XOffset), Shift(y, YOffset), Common->TextFlags | ETO_OPAQUE, AsRect(rect),
                  text, UINT(TextLength(text, count)), nullptr);
}

void VCLDisplayDriver::DrawTextA(vRect<int32_t>& rect, const char* text)
{
    HDC dc = DcOf(this);
    if (!dc || !text)
        return;
    // Without DT_MODIFYSTRING the text is only read.
    ::DrawTextExA(dc, const_cast<char*>(text), -1, AsRect(&rect), DT_NOCLIP, nullptr);
}

// The scratch font (preset 0) rebuilt from its record and selected. The character widths kept for
// the old handle are forgotten: a new font may get a handle value seen before.
void VCLDisplayDriver::SelectScratchFont(vFont& scratch)
{
    HDC dc = DcOf(this);
    VFontToVLOGFONT(&scratch, &scratch.Log);
    RebuildSelected(dc, OBJ_FONT, scratch.Handle, [&scratch] { scratch.CreateHandleFromLog(); });
    WidthsFont = nullptr;
    if (scratch.Handle)
        ::SelectObject(dc, HGDIOBJ(scratch.Handle));
}

void VCLDisplayDriver::ChangeFont(const kl& name)
{
    HDC dc = DcOf(this);
    vFont* scratch = FontAt(0);
    VLOGFONT log;
    if (!scratch || !SelectedFont(dc, log))
        return;
    VLOGFONTToVFont(&log, scratch, false);
    if (scratch->Paper != 0x80000000u)
        scratch->Paper = ::GetBkColor(dc);
    scratch->Name = name;
    SelectScratchFont(*scratch);
    ActiveFont = 0;
}

kl VCLDisplayDriver::GetFontName()
{
    VLOGFONT log;
    if (!SelectedFont(DcOf(this), log))
        return kl();
    size_t n = 0;
    while (n < sizeof log.lfFaceName && log.lfFaceName[n])
        ++n;
    return kl(AnsiString(log.lfFaceName, int(n)));
}

void VCLDisplayDriver::ChangeFontInk(uint32_t colour)
{
    HDC dc = DcOf(this);
    if (!dc)
        return;
    ::SetTextColor(dc, colour);
    ActiveFont = -1;
}

void VCLDisplayDriver::ChangeFontPaper(uint32_t colour)
{
    if (HDC dc = DcOf(this))
        ::SetBkColor(dc, colour);
}

void VCLDisplayDriver::ChangeFontBold(bool on)
{
    vFont* scratch = FontAt(0);
    VLOGFONT log;
    if (!scratch || !SelectedFont(DcOf(this), log))
        return;
    if ((log.lfWeight >= FW_BOLD) == on)
        return;
    VLOGFONTToVFont(&log, scratch, false);
    // The record is made from the style: weight 700 or 400.
    SetStyle(*scratch, fsBold, on);
    SelectScratchFont(*scratch);
    ActiveFont = -1;
}

void VCLDisplayDriver::ChangeFontItalic(bool on)
{
    HDC dc = DcOf(this);
    VLOGFONT log;
    if (!FontAt(0) || !SelectedFont(dc, log))
        return;
    ::SetTextCharacterExtra(dc, 0);
    ChangeFontFlag(log, fsItalic, log.lfItalic != 0, on);
}

void VCLDisplayDriver::ChangeFontUnderline(bool on)
{
    VLOGFONT log;
    if (!FontAt(0) || !SelectedFont(DcOf(this), log))
        return;
    ChangeFontFlag(log, fsUnderline, log.lfUnderline != 0, on);
}

void VCLDisplayDriver::ChangeFontFlag(const VLOGFONT& log, TFontStyle style, bool was, bool on)
{
    if (was == on)
        return;
    vFont* scratch = FontAt(0);
    VLOGFONTToVFont(&log, scratch, false);
    SetStyle(*scratch, style, on);
    SelectScratchFont(*scratch);
    ActiveFont = -1;
}

void VCLDisplayDriver::ChangeFontSize(int32_t points)
{
    vFont* scratch = FontAt(0);
    VLOGFONT log;
    if (!scratch || !SelectedFont(DcOf(this), log))
        return;
    VLOGFONTToVFont(&log, scratch, false);
    const int32_t height = vFontHeightFromSize(points, scratch->PixelsPerInch);
    scratch->Height = height;
    scratch->Size = points;
    FontHeight = int32_t(-int64_t(height));
    SelectScratchFont(*scratch);
    ActiveFont = -1;
}

int32_t VCLDisplayDriver::GetFontSize()
{
    VLOGFONT log;
    return SelectedFont(DcOf(this), log) ? log.lfHeight : 0;
}

bool VCLDisplayDriver::IsHandleAssigned()
{
    return CheckHandle() != nullptr;
}

void VCLDisplayDriver::GetPenFromCanvas(int32_t n)
{
    HDC dc = DcOf(this);
    vPen* pen = PenAt(n);
    if (!dc || !pen)
        return;
    VLOGPEN log;
    HGDIOBJ current = ::GetCurrentObject(dc, OBJ_PEN);
    if (!current || ::GetObjectA(current, sizeof log, &log) != sizeof log)
        return;
    VLOGPENToVPen(&log, pen);
    // A preset draws what its fields say: its record and handle are made anew.
    RebuildSelected(dc, OBJ_PEN, pen->Handle, [pen] {
        VPenToVLOGPEN(pen, &pen->Log);
        void* made = platform::GdiSeam.Current().MakePen(pen->Log);
        pen->DeleteHandle();
        pen->Handle = made;
    });
}

void VCLDisplayDriver::GetBrushFromCanvas(int32_t n)
{
    if (vBrush* brush = BrushAt(n))
        CopyBrushTo(*brush);
}

void VCLDisplayDriver::CopyFontTo(vFont& font)
{
    HDC dc = DcOf(this);
    if (!dc)
        return;
    VLOGFONT log;
    if (SelectedFont(dc, log)) {
        RebuildSelected(dc, OBJ_FONT, font.Handle, [&] { VLOGFONTToVFont(&log, &font, true); });
        if (font.Paper != 0x80000000u)
            font.Paper = ::GetBkColor(dc);
    }
    font.Ink = ::GetTextColor(dc);
}

void VCLDisplayDriver::CopyBrushTo(vBrush& brush)
{
    HDC dc = DcOf(this);
    if (!dc)
        return;
    VLOGBRUSH log;
    HGDIOBJ current = ::GetCurrentObject(dc, OBJ_BRUSH);
    if (!current || ::GetObjectA(current, sizeof log, &log) != sizeof log)
        return;
    RebuildSelected(dc, OBJ_BRUSH, brush.Handle, [&] { VLOGBRUSHToVBrush(&log, &brush); });
}

void VCLDisplayDriver::TextRect(vRect<int32_t>& rect, int32_t x, int32_t y, const kl& text, bool transparent)
{
    HDC dc = DcOf(this);
    if (!dc)
        return;
    UINT options = ETO_CLIPPED;
    if (transparent)
        ::SetBkMode(dc, TRANSPARENT);
    else
        options |= ETO_OPAQUE;
    const int32_t length = KlLength(text);
    ::ExtTextOutA(dc, Shift(x, XOffset), Shift(y, YOffset), options, AsRect(&rect), length ? text.data : "",
                  UINT(length), nullptr);
}

// The mode is kept in the canvas set even without a device context: it is also the option bits of
// later text output.
void VCLDisplayDriver::SetTextFlags(uint8_t mode)
{
    if (HDC dc = DcOf(this))
        ::SetBkMode(dc, mode);
    vDisplayDriver<TCanvas>::SetTextFlags(mode);
}

void VCLDisplayDriver::MoveTo(int32_t x, int32_t y)
{
    HDC dc = DcOf(this);
    POINT previous{};
    if (dc && ::MoveToEx(dc, Shift(x, XOffset), Shift(y, YOffset), &previous)) {
        LastPoint.x = previous.x;
        LastPoint.y = previous.y;
    }
}

void VCLDisplayDriver::LineTo(int32_t x, int32_t y)
{
    if (HDC dc = DcOf(this))
        ::LineTo(dc, Shift(x, XOffset), Shift(y, YOffset));
}

void VCLDisplayDriver::SetBrushColorAsFontPaper()
{
    HDC dc = DcOf(this);
    vBrush* scratch = BrushAt(0);
    if (!dc || !scratch)
        return;
    if (vBrush* active = ActiveBrush >= 0 ? BrushAt(ActiveBrush) : nullptr)
        scratch->Style = active->Style;
    else {
        VLOGBRUSH log;
        HGDIOBJ current = ::GetCurrentObject(dc, OBJ_BRUSH);
        if (current && ::GetObjectA(current, sizeof log, &log) == sizeof log)
            scratch->Style = int8_t(uint8_t(log.lbStyle & 0xFF));
    }
    const uint32_t colour = ::GetBkColor(dc);
    // The painter asks for this at every change of appearance: a scratch brush that already has the
    // colour and the style is selected as it is, without making a new GDI object.
    if (scratch->Handle && scratch->Color == colour && scratch->Log.lbColor == colour &&
        scratch->Log.lbStyle == uint32_t(int32_t(scratch->Style))) {
        if (::GetCurrentObject(dc, OBJ_BRUSH) != HGDIOBJ(scratch->Handle))
            ::SelectObject(dc, HGDIOBJ(scratch->Handle));
        ActiveBrush = 0;
        return;
    }
    scratch->Color = colour;
    VBrushToVLOGBRUSH(scratch, &scratch->Log);
    RebuildSelected(dc, OBJ_BRUSH, scratch->Handle, [scratch] { scratch->CreateHandleFromLog(); });
    if (scratch->Handle)
        ::SelectObject(dc, HGDIOBJ(scratch->Handle));
    ActiveBrush = 0;
}

void VCLDisplayDriver::ApplyPen(int32_t n)
{
    if (SelectPreset(DcOf(this), PenAt(n)))
        ActivePen = n;
}

void VCLDisplayDriver::ApplyPen(const vPen& pen)
{
    if (SelectUnlessCurrent(DcOf(this), OBJ_PEN, pen.Handle))
        ActivePen = -1;
}

void VCLDisplayDriver::ApplyBrush(int32_t n)
{
    if (SelectPreset(DcOf(this), BrushAt(n)))
        ActiveBrush = n;
}

void VCLDisplayDriver::ApplyBrush(const vBrush& brush)
{
    if (SelectUnlessCurrent(DcOf(this), OBJ_BRUSH, brush.Handle))
        ActiveBrush = -1;
}

void VCLDisplayDriver::ApplyFont(int32_t n)
{
    vFont* font = FontAt(n);
    if (!DcOf(this) || !font)
        return;
    ApplyFont(*font);
    ActiveFont = n;
}

void VCLDisplayDriver::ApplyFont(const vFont& font)
{
    HDC dc = DcOf(this);
    if (!dc)
        return;
    if (::GetCurrentObject(dc, OBJ_FONT) != font.Handle) {
        ::SelectObject(dc, HGDIOBJ(font.Handle));
        FontHeight = int32_t(-int64_t(font.Log.lfHeight));
    }
    ::SetTextColor(dc, font.Ink);
    if (font.Paper != 0x80000000u)
        ::SetBkColor(dc, font.Paper);
    ActiveFont = -1;
}

void VCLDisplayDriver::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    HDC dc = DcOf(this);
    if (!dc)
        return;
    vBrush* active = ActiveBrush >= 0 ? BrushAt(ActiveBrush) : nullptr;
    HBRUSH brush = active ? HBRUSH(active->Handle) : HBRUSH(::GetCurrentObject(dc, OBJ_BRUSH));
    const RECT r{Shift(left, XOffset), Shift(top, YOffset), Shift(right, XOffset), Shift(bottom, YOffset)};
    ::FillRect(dc, &r, brush);
}

void VCLDisplayDriver::InvertRect(const vRect<int32_t>& r)
{
    InvertRect(r.left, r.top, r.right, r.bottom);
}

void VCLDisplayDriver::InvertRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    HDC dc = DcOf(this);
    if (!dc)
        return;
    const RECT r{Shift(left, XOffset), Shift(top, YOffset), Shift(right, XOffset), Shift(bottom, YOffset)};
    ::InvertRect(dc, &r);
}
