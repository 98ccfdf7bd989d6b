/*
 * Wraps GDI fonts, pens, brushes, device contexts and bitmaps in objects, and reads bitmap, JPEG
 * and icon files into them. A tool makes its GDI handle on first use and drops it when a property
 * that shapes it changes. The canvas selects its tools just before drawing and remembers what they
 * replaced, so that the context can be handed back as it came. A bitmap lends its pixels to a copy
 * either through its own canvas's context or through a temporary one. A picture owns one graphic,
 * and its file readers check sizes and offsets before the system's decoders see the data.
 */
#include "classlib/win/Graphics.h"

#include "classlib/core/Exception.h"
#include "classlib/core/WideString.h"

#include <ole2.h>
#include <olectl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

// The two named colours are tested first and get fixed values. A value with the top bit set names
// a system colour by its low byte, so 0x80000005 asks GetSysColor for index 5; whatever is left is
// already a COLORREF.
COLORREF ColorToRGB(TColor color)
{
    if (color == clNone)
        return RGB(255, 255, 255);
    if (color == clDefault)
        return RGB(0, 0, 0);
    if (int32_t(color) < 0)
        return GetSysColor(int(color) & 0xFF);
    return COLORREF(color);
}

// ---------------------------------------------------------------------------------------------------

TGraphicsObject::~TGraphicsObject()
{
    // The release callback is not run here. TCanvas deselects its tools before it deletes them, so
    // by then no context of the canvas holds the handle.
    if (handle_)
        DeleteObject(handle_);
}

// Makes the handle on demand. When MakeHandle fails, null is returned and not remembered, so the
// next call tries again.
HGDIOBJ TGraphicsObject::HandleObject()
{
    if (!handle_)
        handle_ = MakeHandle();
    return handle_;
}

// Setters call this before they write a field that goes into the GDI object, and Changed after it.
// The old handle goes here and HandleObject builds a new one from the new fields at the next use,
// so several changes in a row cost one creation.
void TGraphicsObject::Changing()
{
    if (!handle_)
        return;
    // GDI must not delete an object that a device context still holds.
    if (releaseFromCanvas_)
        releaseFromCanvas_();
    DeleteObject(handle_);
    handle_ = nullptr;
}

void TGraphicsObject::Changed()
{
    if (OnChange)
        OnChange();
}

// ---------------------------------------------------------------------------------------------------

namespace {

// The screen's logical pixels per inch, asked once: the system's setting holds for the session, and
// every control's fonts are made with it (a screen device context costs the system a round trip).
int ScreenPixelsPerInch()
{
    static const int ppi = [] {
        HDC screen = GetDC(nullptr);
        // A missing screen context or a zero answer falls back to 96, which also keeps the divisor
        // in GetSize from being zero.
        const int asked = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
        if (screen)
            ReleaseDC(nullptr, screen);
        return asked > 0 ? asked : 96;
    }();
    return ppi;
}

} // namespace

TFont::TFont() : name_("MS Sans Serif"), pixelsPerInch_(ScreenPixelsPerInch())
{
    // A negative height asks GDI for the character height without the internal leading, which is
    // how point sizes are meant. 8 points at 96 pixels per inch give 8 * 96 / 72 = 10.67, which
    // MulDiv rounds to 11, so the height is -11.
    height_ = -MulDiv(8, pixelsPerInch_, 72);
}

void TFont::SetName(const AnsiString& value)
{
    if (name_ == value)
        return;
    Changing();
    name_ = value;
    Changed();
}

void TFont::SetHeight(const int& value)
{
    if (height_ == value)
        return;
    Changing();
    height_ = value;
    Changed();
}

int TFont::GetSize() const
{
    return -MulDiv(height_, 72, pixelsPerInch_);
}

void TFont::SetSize(const int& value)
{
    // Only the height is stored, so the size read back is a rounded one. Going through SetHeight
    // also means that a size giving the same pixel height neither drops the handle nor fires
    // OnChange.
    SetHeight(-MulDiv(value, pixelsPerInch_, 72));
}

void TFont::SetColor(const TColor& value)
{
    // The colour is no part of the GDI font: the handle stays.
    if (color_ == value)
        return;
    color_ = value;
    Changed();
}

void TFont::SetCharset(const TFontCharset& value)
{
    if (charset_ == value)
        return;
    Changing();
    charset_ = value;
    Changed();
}

void TFont::SetPitch(const TFontPitch& value)
{
    if (pitch_ == value)
        return;
    Changing();
    pitch_ = value;
    Changed();
}

void TFont::SetStyle(const TFontStyles& value)
{
    if (style_ == value)
        return;
    Changing();
    style_ = value;
    Changed();
}

// Keeps the point size and recomputes the pixel height: a font of -11 at 96 is 8 points, and at
// 120 becomes -13. Zero and negative values are ignored, since the value is a divisor in GetSize.
void TFont::SetPixelsPerInch(const int& value)
{
    if (value <= 0 || value == pixelsPerInch_)
        return;
    // Read before pixelsPerInch_ is replaced; afterwards the old height would be divided by the
    // new resolution and the size would be wrong.
    int size = GetSize();
    Changing();
    pixelsPerInch_ = value;
    height_ = -MulDiv(size, pixelsPerInch_, 72);
    Changed();
}

// Copies the fields but not the handle, so each font owns its own GDI object. The listeners hear
// of one change for all the fields; a null source leaves the font as it is.
void TFont::Assign(const TFont* source)
{
    if (!source || source == this)
        return;
    Changing();
    name_ = source->name_;
    height_ = source->height_;
    pixelsPerInch_ = source->pixelsPerInch_;
    color_ = source->color_;
    charset_ = source->charset_;
    pitch_ = source->pitch_;
    style_ = source->style_;
    Changed();
}

HGDIOBJ TFont::MakeHandle() const
{
    LOGFONTA log;
    // The zeroes matter: a width of 0 lets GDI choose it from the height, and the last byte of the
    // face name stays the terminator that strncpy does not write for a long name.
    std::memset(&log, 0, sizeof log);
    log.lfHeight = height_;
    log.lfWeight = style_.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    log.lfItalic = style_.Contains(fsItalic);
    log.lfUnderline = style_.Contains(fsUnderline);
    log.lfStrikeOut = style_.Contains(fsStrikeOut);
    log.lfCharSet = charset_;
    log.lfOutPrecision = OUT_DEFAULT_PRECIS;
    log.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    log.lfQuality = DEFAULT_QUALITY;
    log.lfPitchAndFamily = pitch_ == fpFixed      ? FIXED_PITCH
                           : pitch_ == fpVariable ? VARIABLE_PITCH
                                                  : DEFAULT_PITCH;
    // LF_FACESIZE is 32, so at most 31 characters are copied and a longer name is cut.
    std::strncpy(log.lfFaceName, name_.c_str(), LF_FACESIZE - 1);
    return CreateFontIndirectA(&log);
}

// ---------------------------------------------------------------------------------------------------

void TPen::SetColor(const TColor& value)
{
    if (color_ == value)
        return;
    Changing();
    color_ = value;
    Changed();
}

void TPen::SetWidth(const int& value)
{
    if (width_ == value)
        return;
    Changing();
    width_ = value;
    Changed();
}

void TPen::SetStyle(const TPenStyle& value)
{
    if (style_ == value)
        return;
    Changing();
    style_ = value;
    Changed();
}

void TPen::Assign(const TPen* source)
{
    if (!source || source == this)
        return;
    Changing();
    color_ = source->color_;
    width_ = source->width_;
    style_ = source->style_;
    Changed();
}

// The colour is resolved when the pen is made, so a pen with a system colour keeps the shade that
// was in force then until a property change drops its handle.
HGDIOBJ TPen::MakeHandle() const
{
    // The styles are numbered as GDI numbers them.
    return CreatePen(int(style_), width_, ColorToRGB(color_));
}

// ---------------------------------------------------------------------------------------------------

void TBrush::SetColor(const TColor& value)
{
    if (color_ == value)
        return;
    Changing();
    color_ = value;
    Changed();
}

void TBrush::SetStyle(const TBrushStyle& value)
{
    if (style_ == value)
        return;
    Changing();
    style_ = value;
    Changed();
}

void TBrush::Assign(const TBrush* source)
{
    if (!source || source == this)
        return;
    Changing();
    color_ = source->color_;
    style_ = source->style_;
    Changed();
}

HGDIOBJ TBrush::MakeHandle() const
{
    LOGBRUSH log = {BS_SOLID, ColorToRGB(color_), 0};
    // A null brush paints nothing: shapes drawn with it show their outline and leave the inside
    // alone. SelectTools treats the same style as transparent text background.
    if (style_ == bsClear) {
        log.lbStyle = BS_NULL;
    } else if (style_ != bsSolid) {
        // The hatches follow in GDI's order from HS_HORIZONTAL on.
        log.lbStyle = BS_HATCHED;
        log.lbHatch = ULONG_PTR(style_ - bsHorizontal);
    }
    return CreateBrushIndirect(&log);
}

// ---------------------------------------------------------------------------------------------------

TCanvas::TCanvas() : Font(new TFont), Pen(new TPen), Brush(new TBrush)
{
    // These let a tool be changed while its handle sits in the context: Changing calls back,
    // Deselect puts the context's original object in its place, and the handle can then be
    // deleted. The next SelectTools selects the new handle and records the original again. They
    // hold this canvas's address, which is good for as long as the tools live, because the canvas
    // deletes them itself.
    static_cast<TGraphicsObject*>(Font)->releaseFromCanvas_ = [this] { Deselect(oldFont_); };
    static_cast<TGraphicsObject*>(Pen)->releaseFromCanvas_ = [this] { Deselect(oldPen_); };
    static_cast<TGraphicsObject*>(Brush)->releaseFromCanvas_ = [this] { Deselect(oldBrush_); };
}

TCanvas::~TCanvas()
{
    // Must come before the deletes: the tools' destructors delete their handles, which may still
    // be selected into the context.
    ReleaseHandle();
    delete Font;
    delete Pen;
    delete Brush;
}

// CreateHandle is the derived class's chance to supply a context and may leave none, so callers
// have to expect null.
HDC TCanvas::GetHandle()
{
    if (!dc_)
        CreateHandle();
    return dc_;
}

// Puts the old context's original objects back before switching. The canvas does not own the
// context: the old one is neither deleted nor released here, which is left to whoever supplied it.
void TCanvas::SetHandle(const HDC& value)
{
    if (dc_ == value)
        return;
    ReleaseHandle();
    dc_ = value;
}

void TCanvas::ReleaseHandle()
{
    Deselect(oldFont_);
    Deselect(oldPen_);
    Deselect(oldBrush_);
    dc_ = nullptr;
}

// A non-null original means that a tool of ours is selected in its place. It is cleared even
// without a context, so that an object of one context is not later selected into another.
void TCanvas::Deselect(HGDIOBJ& original)
{
    if (dc_ && original)
        SelectObject(dc_, original);
    original = nullptr;
}

// Selects the tools afresh on every call, because a property change since the last one may have
// replaced a handle. It also makes the context through GetHandle, so callers can test dc_
// afterwards; null there means nothing can be drawn.
void TCanvas::SelectTools(bool font, bool pen, bool brush)
{
    HDC dc = GetHandle();
    if (!dc)
        return;
    auto select = [dc](TGraphicsObject* object, HGDIOBJ& original) {
        HGDIOBJ old = SelectObject(dc, object->HandleObject());
        // Just the first selection meets the context's own object. A second one gets our earlier
        // tool back from SelectObject, and recording that would make Deselect leave our tool in
        // the context.
        if (!original)
            original = old;
    };
    if (font) {
        select(Font, oldFont_);
        SetTextColor(dc, ColorToRGB(Font->Color));
    }
    if (pen)
        select(Pen, oldPen_);
    if (brush)
        select(Brush, oldBrush_);
    // The brush decides what lies behind text: a clear brush leaves the background showing, any
    // other style fills the character cells with the brush's colour, hatched ones included.
    if (font) {
        if (Brush->Style == bsClear) {
            SetBkMode(dc, TRANSPARENT);
        } else {
            SetBkMode(dc, OPAQUE);
            SetBkColor(dc, ColorToRGB(Brush->Color));
        }
    }
}

// Hands the brush to GDI directly, so nothing is selected and oldBrush_ is not touched. GDI leaves
// out the right and bottom edges of the rectangle.
void TCanvas::FillRect(const TRect& rect)
{
    HDC dc = GetHandle();
    if (dc)
        ::FillRect(dc, &rect, Brush->Handle);
}

void TCanvas::Rectangle(int left, int top, int right, int bottom)
{
    SelectTools(false, true, true);
    if (dc_)
        ::Rectangle(dc_, left, top, right, bottom);
}

// The position is kept by the device context, not by the canvas: it is lost when the context is
// released between MoveTo and LineTo.
void TCanvas::MoveTo(int x, int y)
{
    HDC dc = GetHandle();
    if (dc)
        MoveToEx(dc, x, y, nullptr);
}

void TCanvas::LineTo(int x, int y)
{
    SelectTools(false, true, false);
    if (dc_)
        ::LineTo(dc_, x, y);
}

void TCanvas::Polyline(const std::vector<TPoint>& points)
{
    // The points are passed to GDI as they lie in the vector, so TPoint must keep the layout of
    // POINT; the assertion catches a change of its size.
    static_assert(sizeof(TPoint) == sizeof(POINT));
    SelectTools(false, true, false);
    if (dc_ && points.size() >= 2)
        ::Polyline(dc_, reinterpret_cast<const POINT*>(points.data()), int(points.size()));
}

// A canvas without a context answers the same CLR_INVALID that GetPixel gives for a point outside
// the clipping region, so callers have one value to test.
TColor TCanvas::TPixelColumn::operator[](int y) const
{
    HDC dc = canvas_->GetHandle();
    return TColor(dc ? GetPixel(dc, x_, y) : CLR_INVALID);
}

namespace {

// Whether a raster operation takes the pattern (the brush) into its result.
bool UsesBrush(TCopyMode mode)
{
    // The operation's index byte is its truth table: the high four bits are the results with the
    // pattern bit set, the low four with it clear. Equal halves mean the pattern has no say.
    // SRCCOPY has 0xCC, C and C, and needs no brush; PATCOPY has 0xF0, F and 0, and does.
    const DWORD index = mode >> 16 & 0xFF;
    return (index >> 4 & 0x0F) != (index & 0x0F);
}

void StretchCopy(HDC target, const TRect& dest, HDC source, const TRect& from, DWORD rop)
{
    if (dest.Width() == from.Width() && dest.Height() == from.Height()) {
        BitBlt(target, dest.left, dest.top, dest.Width(), dest.Height(), source, from.left, from.top, rop);
        return;
    }
    // COLORONCOLOR drops surplus rows and columns instead of merging their bits, so no new colours
    // arise and a mask shrinks in step with its picture, as TBitmap::Draw needs. The mode is put
    // back because the context may belong to somebody else.
    const int mode = SetStretchBltMode(target, COLORONCOLOR);
    StretchBlt(target, dest.left, dest.top, dest.Width(), dest.Height(), source, from.left, from.top,
               from.Width(), from.Height(), rop);
    SetStretchBltMode(target, mode);
}

} // namespace

// The brush is selected just for the modes that read it; a plain copy leaves the context's tools
// as they are. With no source context nothing is copied.
void TCanvas::Blit(const TRect& dest, HDC source, const TRect& from)
{
    if (UsesBrush(copyMode_))
        SelectTools(false, false, true);
    HDC dc = GetHandle();
    if (dc && source)
        StretchCopy(dc, dest, source, from, copyMode_);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source)
{
    if (canvas)
        Blit(dest, canvas->GetHandle(), source);
}

void TCanvas::TextOutA(int x, int y, const AnsiString& text)
{
    SelectTools(true, false, false);
    if (!dc_)
        return;
    // Drawn as wide characters, so that the selected font's character set does not decide how the
    // bytes are read. TextSize converts the same way, so measured and drawn text agree.
    WideString wide(text);
    TextOutW(dc_, x, y, wide.c_bstr(), wide.Length());
}

SIZE TCanvas::TextSize(const AnsiString& text)
{
    SelectTools(true, false, false);
    SIZE size = {0, 0};
    const WideString wide(text);
    if (dc_) {
        GetTextExtentPoint32W(dc_, wide.c_bstr(), wide.Length(), &size);
        return size;
    }
    // A canvas that is not drawing (a control's between its paints) measures with its font on a
    // device context of the screen's, as its text will come out.
    if (HDC measure = CreateCompatibleDC(nullptr)) {
        // The font cannot be selected in the canvas here, since dc_ is null. It is taken out of
        // the temporary context again before that is deleted, which leaves the font's handle free
        // for later use.
        const HGDIOBJ original = SelectObject(measure, Font->Handle);
        GetTextExtentPoint32W(measure, wide.c_bstr(), wide.Length(), &size);
        SelectObject(measure, original);
        DeleteDC(measure);
    }
    return size;
}

int TCanvas::TextWidth(const AnsiString& text)
{
    return TextSize(text).cx;
}

int TCanvas::TextHeight(const AnsiString& text)
{
    return TextSize(text).cy;
}

void TCanvas::Draw(int x, int y, TGraphic* graphic)
{
    if (graphic && !graphic->Empty)
        graphic->Draw(this, TRect(x, y, x + graphic->Width, y + graphic->Height));
}

void TCanvas::StretchDraw(const TRect& rect, TGraphic* graphic)
{
    if (graphic && !graphic->Empty)
        graphic->Draw(this, rect);
}

// ---------------------------------------------------------------------------------------------------

void TGraphic::Changed()
{
    if (OnChange)
        OnChange();
}

// The canvas of a bitmap: a memory device context with the bitmap selected, made when first drawn
// on and given up whenever the bitmap is replaced (GDI lets a bitmap sit in one context only).
class TBitmapCanvas : public TCanvas {
public:
    explicit TBitmapCanvas(TBitmap* owner) : owner_(owner) {}
    // Free has to run in this destructor: the base class's one puts the tools back and forgets the
    // context, but would neither give up the bitmap nor delete the context.
    ~TBitmapCanvas() override { Free(); }

    bool HasHandle() const { return CurrentHandle() != nullptr; }

    // The context is kept in a local because ReleaseHandle clears the canvas's copy. First the
    // tools are deselected, then the bitmap, and then the context is deleted; after that the
    // bitmap can be selected elsewhere or deleted.
    void Free()
    {
        HDC dc = CurrentHandle();
        if (!dc)
            return;
        ReleaseHandle();
        SelectObject(dc, oldBitmap_);
        DeleteDC(dc);
        oldBitmap_ = nullptr;
    }

protected:
    void CreateHandle() override
    {
        HDC dc = CreateCompatibleDC(nullptr);
        if (!dc)
            return;
        // Without a bitmap the context's own default one is recorded, so that Free has a valid
        // object to select back in either case.
        oldBitmap_ = owner_->bitmap_ ? SelectObject(dc, owner_->bitmap_) : GetCurrentObject(dc, OBJ_BITMAP);
        Handle = dc;
    }

private:
    TBitmap* owner_;
    HGDIOBJ oldBitmap_ = nullptr;
};

TBitmap::TBitmap() = default;

TBitmap::~TBitmap()
{
    // The canvas goes first, because its context may have the bitmap selected and GDI does not
    // delete a selected bitmap.
    delete canvas_;
    if (bitmap_)
        DeleteObject(bitmap_);
}

TCanvas* TBitmap::GetCanvas()
{
    if (!canvas_)
        canvas_ = new TBitmapCanvas(this);
    return canvas_;
}

// Lends a context with the bitmap selected, for reading or writing. When the canvas already holds
// the bitmap, its context is used and old stays null, which tells EndSource to leave it alone;
// otherwise a temporary one is made and old is what it held. Callers make sure first that there is
// a bitmap, and pair each call with EndSource.
HDC TBitmap::BeginSource(HGDIOBJ& old) const
{
    old = nullptr;
    if (canvas_ && canvas_->HasHandle())
        return canvas_->Handle;
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc)
        old = SelectObject(dc, bitmap_);
    return dc;
}

void TBitmap::EndSource(HDC dc, HGDIOBJ old) const
{
    if (!dc || !old)
        return; // the canvas's context, or none
    SelectObject(dc, old);
    DeleteDC(dc);
}

// Takes ownership of the handle: the bitmap deletes it when it is replaced or destroyed. The
// canvas's context is given up first, since it holds the old bitmap, and is made again with the
// new one at the next drawing.
void TBitmap::SetHandle(const HBITMAP& value)
{
    if (value == bitmap_)
        return;
    if (canvas_)
        canvas_->Free();
    if (bitmap_)
        DeleteObject(bitmap_);
    bitmap_ = value;
    BITMAP info;
    // The size is read from the GDI object itself; a handle that GetObject does not describe
    // counts as 0 by 0.
    if (bitmap_ && GetObjectA(bitmap_, sizeof info, &info) == sizeof info) {
        width_ = info.bmWidth;
        height_ = info.bmHeight;
    } else {
        width_ = height_ = 0;
    }
    Changed();
}

void TBitmap::SetSize(int width, int height)
{
    Resize(width, height);
}

void TBitmap::LoadFromResourceName(HINSTANCE instance, const AnsiString& name)
{
    // A bitmap compatible with the screen, like every other this class holds.
    HANDLE loaded = LoadImageA(instance, name.c_str(), IMAGE_BITMAP, 0, 0, 0);
    if (!loaded)
        throw EResNotFound(AnsiString("Resource ") + name + " not found");
    Handle = HBITMAP(loaded);
}

// Makes a new bitmap and copies over the part both sizes share, from the top left. Growing 10 by
// 10 to 20 by 10 keeps the left half and leaves the right half white. With a zero side there is no
// bitmap at all, but the size is remembered, so 0 by 50 still reports a height of 50. Negative
// sides count as 0.
void TBitmap::Resize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == width_ && height == height_)
        return;
    HBITMAP made = nullptr;
    if (width > 0 && height > 0) {
        HDC screen = GetDC(nullptr);
        // Made to match the screen and not a memory context: a fresh memory context holds a
        // monochrome bitmap, and one compatible with it would be black and white. A failure throws
        // before the old bitmap is touched.
        made = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
        if (!made)
            throw Exception("Out of system resources");
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, made);
        PatBlt(dc, 0, 0, width, height, WHITENESS);
        if (bitmap_) {
            HGDIOBJ oldSource;
            HDC source = BeginSource(oldSource);
            BitBlt(dc, 0, 0, std::min(width, width_), std::min(height, height_), source, 0, 0, SRCCOPY);
            EndSource(source, oldSource);
        }
        // The new bitmap must leave this context before the canvas or BeginSource can select it.
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    // Not earlier: the copy above may have read the old bitmap through the canvas's context. Not
    // later either: the old bitmap can be deleted only once that context has let go of it.
    if (canvas_)
        canvas_->Free();
    if (bitmap_)
        DeleteObject(bitmap_);
    bitmap_ = made;
    width_ = width;
    height_ = height;
    Changed();
}

// The caller owns the copy.
TGraphic* TBitmap::Clone() const
{
    TBitmap* copy = new TBitmap;
    copy->Assign(this);
    return copy;
}

void TBitmap::Assign(const TGraphic* source)
{
    if (source == this)
        return;
    if (!source) {
        SetHandle(nullptr);
        return;
    }
    const TBitmap* bitmap = dynamic_cast<const TBitmap*>(source);
    if (!bitmap)
        throw EConvertError("Cannot assign this graphic to a TBitmap");
    // Start from nothing so the whole picture is copied, not merged with ours.
    if (canvas_)
        canvas_->Free();
    if (bitmap_)
        DeleteObject(bitmap_);
    bitmap_ = nullptr;
    width_ = height_ = 0;
    transparent_ = bitmap->transparent_;
    transparentColor_ = bitmap->transparentColor_;
    if (bitmap->bitmap_) {
        // Resize already fires OnChange, while the new pixels are still white; the Changed at the
        // end tells the listeners again once the picture is complete.
        Resize(bitmap->width_, bitmap->height_);
        HGDIOBJ oldSource, oldTarget;
        HDC from = bitmap->BeginSource(oldSource);
        HDC to = BeginSource(oldTarget);
        BitBlt(to, 0, 0, width_, height_, from, 0, 0, SRCCOPY);
        EndSource(to, oldTarget);
        bitmap->EndSource(from, oldSource);
    } else {
        // A source without pixels can still have a size (see Resize), and the copy takes it over.
        width_ = bitmap->width_;
        height_ = bitmap->height_;
    }
    Changed();
}

void TBitmap::SetTransparent(const bool& value)
{
    if (value == transparent_)
        return;
    transparent_ = value;
    Changed();
}

TColor TBitmap::GetTransparentColor() const
{
    // An explicit colour wins. Otherwise the bottom left pixel is taken, and read anew at each
    // call, so it follows what has been drawn on the bitmap since.
    if (transparentColor_ != clDefault || !bitmap_)
        return transparentColor_;
    HGDIOBJ old;
    HDC source = BeginSource(old);
    const COLORREF pixel = source ? GetPixel(source, 0, height_ - 1) : CLR_INVALID;
    EndSource(source, old);
    return pixel == CLR_INVALID ? clDefault : TColor(pixel & 0xFFFFFF);
}

void TBitmap::SetTransparentColor(const TColor& value)
{
    if (value == transparentColor_)
        return;
    transparentColor_ = value;
    Changed();
}

void TBitmap::Draw(TCanvas* canvas, const TRect& rect)
{
    // A picture is not drawn onto itself.
    if (!bitmap_ || canvas == canvas_)
        return;
    HDC target = canvas->Handle;
    if (!target)
        return;
    const TRect whole(0, 0, width_, height_);
    // Read before the bitmap is selected for the copy: it can be in one device context only.
    const COLORREF key = transparent_ ? ColorToRGB(GetTransparentColor()) : 0;
    HGDIOBJ old;
    HDC source = BeginSource(old);
    // An opaque bitmap goes through the canvas and so obeys its copy mode. The transparent path
    // below uses fixed operations and ignores that mode.
    if (!transparent_) {
        canvas->Blit(rect, source, whole);
        EndSource(source, old);
        return;
    }
    // The mask is white where the source has the transparent colour: the target there goes through
    // two inversions with the source unchanged, and is replaced by the source elsewhere.
    HDC maskDC = CreateCompatibleDC(nullptr);
    HBITMAP mask = CreateBitmap(width_, height_, 1, 1, nullptr);
    if (maskDC && mask) {
        HGDIOBJ oldMask = SelectObject(maskDC, mask);
        // In a copy from colour to monochrome, GDI turns pixels equal to the source context's
        // background colour white and the others black. Setting that colour to the key is what
        // makes the mask.
        const COLORREF sourceBk = SetBkColor(source, key);
        BitBlt(maskDC, 0, 0, width_, height_, source, 0, 0, SRCCOPY);
        SetBkColor(source, sourceBk);
        // In the opposite direction, monochrome to colour, the target's background colour stands
        // for white and its text colour for black. They have to be pure white and pure black for
        // the AND below to keep or clear every bit.
        const COLORREF targetBk = SetBkColor(target, RGB(255, 255, 255));
        const COLORREF targetText = SetTextColor(target, RGB(0, 0, 0));
        // Traced for one byte, with target 0x3C and source 0xF0: the first inversion gives 0xCC.
        // Where the mask is white the AND keeps 0xCC and the second inversion gives back 0x3C, the
        // target; where it is black the AND leaves 0 and the inversion gives 0xF0, the source.
        StretchCopy(target, rect, source, whole, SRCINVERT);
        StretchCopy(target, rect, maskDC, whole, SRCAND);
        StretchCopy(target, rect, source, whole, SRCINVERT);
        SetBkColor(target, targetBk);
        SetTextColor(target, targetText);
        // The mask has to be out of its context before it is deleted below.
        SelectObject(maskDC, oldMask);
    }
    if (mask)
        DeleteObject(mask);
    if (maskDC)
        DeleteDC(maskDC);
    EndSource(source, old);
}

// ---------------------------------------------------------------------------------------------------

TPicture::~TPicture()
{
    delete graphic_;
}

// Becomes the owner of the graphic and deletes the one held before, so it must not be given the
// graphic already held. Changes made to the new graphic from now on reach the picture's own
// OnChange; null empties the picture.
void TPicture::Take(TGraphic* graphic)
{
    delete graphic_;
    graphic_ = graphic;
    if (graphic_)
        graphic_->OnChange = [this] { Changed(); };
    Changed();
}

void TPicture::Changed()
{
    if (OnChange)
        OnChange();
}

// Stores a clone, so the caller keeps its graphic and later changes to that do not show here.
void TPicture::SetGraphic(TGraphic* const& value)
{
    if (value == graphic_)
        return;
    Take(value ? value->Clone() : nullptr);
}

// Reading can change the picture: when it holds no graphic, or one of another kind, that is
// replaced by an empty bitmap and OnChange fires. The picture keeps ownership, so the pointer is
// good until the graphic is next replaced.
TBitmap* TPicture::GetBitmap()
{
    TBitmap* bitmap = dynamic_cast<TBitmap*>(graphic_);
    if (!bitmap) {
        bitmap = new TBitmap;
        Take(bitmap);
    }
    return bitmap;
}

void TPicture::SetBitmap(TBitmap* const& value)
{
    SetGraphic(value);
}

int TPicture::GetWidth() const
{
    return graphic_ ? int(graphic_->Width) : 0;
}

int TPicture::GetHeight() const
{
    return graphic_ ? int(graphic_->Height) : 0;
}

void TPicture::Assign(const TPicture* source)
{
    if (source != this)
        SetGraphic(source ? source->graphic_ : nullptr);
}

// ---------------------------------------------------------------------------------------------------
// Picture files

namespace {

// Larger files and pictures are refused like damaged ones: no picture of ours comes near.
constexpr int64_t maxPictureFileSize = int64_t(256) << 20;
// 67,108,864 pixels: 8192 by 8192 is just allowed.
constexpr int64_t maxPicturePixels = int64_t(1) << 26;

[[noreturn]] void Refuse(const AnsiString& fileName, const char* why)
{
    throw EInvalidGraphic(AnsiString("Cannot read the picture ") + fileName + ": " + why);
}

// Reads the whole file into memory. An empty file gives an empty vector, which LoadFromFile then
// refuses as an unknown kind.
std::vector<uint8_t> ReadPictureFile(const AnsiString& fileName)
{
    const WideString name(fileName);
    HANDLE file = CreateFileW(name.c_bstr(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        Refuse(fileName, "the file cannot be opened");
    // Closes the file on every way out, the exceptions of Refuse included.
    std::unique_ptr<void, decltype(&CloseHandle)> closer(file, &CloseHandle);
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size) || size.QuadPart > maxPictureFileSize)
        Refuse(fileName, "the file is too large");
    std::vector<uint8_t> bytes(size_t(size.QuadPart));
    size_t done = 0;
    // Reads at most 1 MiB at a time. A read that succeeds with no bytes means the file ended
    // before the size asked above, and is refused too; otherwise the loop would not end.
    while (done < bytes.size()) {
        const DWORD chunk = DWORD(std::min<size_t>(bytes.size() - done, 1u << 20));
        DWORD got = 0;
        if (!ReadFile(file, bytes.data() + done, chunk, &got, nullptr) || got == 0)
            Refuse(fileName, "the file cannot be read");
        done += got;
    }
    return bytes;
}

// Reads a little-endian value: bytes 34 12 (hexadecimal) give 0x1234. Like the three readers after
// it, it checks no bounds, so the caller must know that the bytes are there.
uint32_t Le16(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8;
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at)
{
    return Le16(b, at) | Le16(b, at + 2) << 16;
}

uint32_t Be16(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) << 8 | uint32_t(b[at + 1]);
}

uint32_t Be32(const std::vector<uint8_t>& b, size_t at)
{
    return Be16(b, at) << 16 | Be16(b, at + 2);
}

bool StartsWith(const std::vector<uint8_t>& b, std::initializer_list<uint8_t> magic)
{
    return b.size() >= magic.size() && std::equal(magic.begin(), magic.end(), b.begin());
}

// Each side is held to 31 bits before they are multiplied, so the product fits in 64 bits. It also
// lets callers narrow the sides to int afterwards.
bool SizeAllowed(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= INT32_MAX && height <= INT32_MAX &&
           width * height <= maxPicturePixels;
}

// A device-independent bitmap's header as GDI takes it: a plain 40-byte header, the colour masks of
// BI_BITFIELDS and the colour table; and how many bytes its pixels take. Empty when the header is
// damaged or of a kind not read here (only uncompressed and bit-field pixels are).
struct DibLayout {
    std::vector<uint8_t> info;
    int64_t headerBytes = 0; // in the file: the header, the masks and the table
    int32_t width = 0;
    // The height without its sign; the sign, which tells top-down from bottom-up, stays in info
    // for GDI.
    int32_t rows = 0;
    int32_t bits = 0;
    int64_t pixelBytes = 0;
};

// The header at `at`, all of it within `end`; the table follows the header.
bool ReadDibHeader(const std::vector<uint8_t>& b, size_t at, int64_t end, DibLayout& layout)
{
    // Everything read below lies in these 40 bytes, so this test has to come first.
    if (int64_t(at) + 40 > end)
        return false;
    const int64_t headerSize = Le32(b, at);
    const int32_t width = int32_t(Le32(b, at + 4));
    const int32_t height = int32_t(Le32(b, at + 8));
    const uint32_t planes = Le16(b, at + 12);
    const uint32_t bits = Le16(b, at + 14);
    const uint32_t compression = Le32(b, at + 16);
    const int64_t used = Le32(b, at + 32);
    // A negative height marks rows stored top-down. It is negated in 64 bits because the smallest
    // 32-bit value has no positive counterpart.
    const int64_t rows = height < 0 ? -int64_t(height) : int64_t(height);
    if (headerSize < 40 || planes != 1 || !SizeAllowed(width, rows))
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    const bool fields = compression == BI_BITFIELDS;
    if (compression != BI_RGB && !(fields && (bits == 16 || bits == 32)))
        return false;
    // A count of 0 stands for the full table: 16 colours at 4 bits. Deeper pixels get no table
    // here, and a count beyond what the bits can index is refused.
    const int64_t colours = bits <= 8 ? (used ? used : int64_t(1) << bits) : 0;
    if (bits <= 8 && colours > int64_t(1) << bits)
        return false;
    // The masks follow a plain header and are the header's own fields in a longer one.
    const int64_t masksAt = int64_t(at) + 40;
    // With a 40-byte header at 14, masks take 54 to 65 and the table starts at 66. With a 108-byte
    // header the masks are still at 54, but inside the header, and the table starts at 122.
    const int64_t tableAt = int64_t(at) + headerSize + (fields && headerSize == 40 ? 12 : 0);
    const int64_t tableEnd = tableAt + colours * 4;
    if (tableEnd > end || masksAt + (fields ? 12 : 0) > end)
        return false;
    layout.info.assign(b.begin() + ptrdiff_t(at), b.begin() + ptrdiff_t(at) + 40);
    // The copied header is cut to the plain kind, so its size field must say 40 whatever the file
    // said. GDI then looks for the masks and the table directly after it, where they are appended
    // below.
    layout.info[0] = 40;
    layout.info[1] = layout.info[2] = layout.info[3] = 0;
    const uint32_t tableColours = uint32_t(colours); // biClrUsed: the whole table, or none
    std::memcpy(layout.info.data() + 32, &tableColours, 4);
    if (fields)
        layout.info.insert(layout.info.end(), b.begin() + ptrdiff_t(masksAt),
                           b.begin() + ptrdiff_t(masksAt) + 12);
    layout.info.insert(layout.info.end(), b.begin() + ptrdiff_t(tableAt), b.begin() + ptrdiff_t(tableEnd));
    layout.headerBytes = tableEnd - int64_t(at);
    layout.width = width;
    layout.rows = int32_t(rows);
    layout.bits = int32_t(bits);
    // Rows are padded to whole groups of 4 bytes: 3 pixels of 24 bits are 72 bits, which round up
    // to 3 groups, 12 bytes a row.
    layout.pixelBytes = (int64_t(width) * bits + 31) / 32 * 4 * rows;
    return true;
}

// Expects layout.pixelBytes readable bytes at pixels, which the caller has checked. Answers null
// when GDI takes no rows, leaving the message to the caller.
std::unique_ptr<TBitmap> BitmapOfDib(const DibLayout& layout, const uint8_t* pixels)
{
    auto bitmap = std::make_unique<TBitmap>();
    // The size is set before the canvas's handle is asked for, because Resize gives up the
    // canvas's context.
    bitmap->SetSize(layout.width, layout.rows);
    // Bottom-up or top-down as the header says; the rows land upright either way.
    const int lines = SetDIBitsToDevice(
        bitmap->Canvas->Handle, 0, 0, DWORD(layout.width), DWORD(layout.rows), 0, 0, 0, UINT(layout.rows),
        pixels, reinterpret_cast<const BITMAPINFO*>(layout.info.data()), DIB_RGB_COLORS);
    if (lines <= 0)
        return nullptr;
    return bitmap;
}

std::unique_ptr<TBitmap> ReadBmp(const std::vector<uint8_t>& b, const AnsiString& fileName)
{
    const int64_t size = int64_t(b.size());
    DibLayout layout;
    if (size < 14 || !ReadDibHeader(b, 14, size, layout))
        Refuse(fileName, "the bitmap's header is damaged or of a kind not read");
    // The file header is 14 bytes long and holds the offset of the pixels at byte 10. A gap before
    // the pixels is accepted; pixels that overlap the header or run past the end are not.
    const int64_t pixelsAt = Le32(b, 10);
    if (pixelsAt < 14 + layout.headerBytes || pixelsAt + layout.pixelBytes > size)
        Refuse(fileName, "the bitmap is cut short");
    auto bitmap = BitmapOfDib(layout, b.data() + pixelsAt);
    if (!bitmap)
        Refuse(fileName, "the bitmap's pixels cannot be read");
    return bitmap;
}

// The size of a JPEG's frame from its markers, without decoding it; false when the markers are
// damaged or there is no frame before the scan.
bool JpegFrameSize(const std::vector<uint8_t>& b, int64_t& width, int64_t& height)
{
    size_t at = 2;
    while (at + 4 <= b.size()) {
        if (b[at] != 0xFF)
            return false;
        const uint8_t marker = b[at + 1];
        if (marker == 0xFF) { // fill
            ++at;
            continue;
        }
        // These markers stand alone, without a length field, so the walk steps over their two
        // bytes.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            at += 2;
            continue;
        }
        // The length counts its own two bytes but not the marker's: a segment at 2 with length 16
        // is followed by the next marker at 20.
        const size_t length = Be16(b, at + 2);
        if (length < 2 || at + 2 + length > b.size())
            return false;
        // C0 to CF are frame headers, except C4, C8 and CC, which share the range but carry other
        // things.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Seven bytes are the least that hold the length (2), the precision (1), the height
            // (2) and the width (2).
            if (length < 7)
                return false;
            height = Be16(b, at + 5);
            width = Be16(b, at + 7);
            return true;
        }
        if (marker == 0xDA || marker == 0xD9)
            return false;
        at += 2 + length;
    }
    return false;
}

// COM on this thread for the length of a call, when it had none.
class ComForCall {
public:
    // CoInitializeEx also succeeds when the thread already has COM in this mode, and that too
    // needs its CoUninitialize. When it fails, as on a thread set up in the other mode, there is
    // nothing to undo.
    ComForCall() : started_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ComForCall(const ComForCall&) = delete;
    ComForCall& operator=(const ComForCall&) = delete;
    ~ComForCall()
    {
        if (started_)
            CoUninitialize();
    }

private:
    bool started_;
};

std::unique_ptr<TBitmap> ReadJpeg(const std::vector<uint8_t>& b, const AnsiString& fileName)
{
    int64_t width = 0, height = 0;
    if (!JpegFrameSize(b, width, height) || !SizeAllowed(width, height))
        Refuse(fileName, "the JPEG's frame is damaged or too large");
    // Declared before the library and the picture, so it is destroyed after them: the picture is
    // released first, then the library is let go, and COM ends last.
    ComForCall com;
    // The system's picture decoder is bound for the call: the DLL that every hooked process loads
    // imports no more system DLLs for it.
    HMODULE decoder = LoadLibraryW(L"oleaut32.dll");
    if (!decoder)
        Refuse(fileName, "the system's picture decoder is missing");
    std::unique_ptr<std::remove_pointer_t<HMODULE>, decltype(&FreeLibrary)> unload(decoder, &FreeLibrary);
    using LoadPictureFunction = HRESULT(WINAPI*)(LPSTREAM, LONG, BOOL, REFIID, LPVOID*);
    const auto loadPicture = reinterpret_cast<LoadPictureFunction>(
        reinterpret_cast<void*>(GetProcAddress(decoder, "OleLoadPicture")));
    if (!loadPicture)
        Refuse(fileName, "the system's picture decoder is missing");
    // A stream on global memory needs a movable block. Once the stream exists it owns the block
    // (the TRUE below) and frees it on its last release, so it is freed by hand just when making
    // the stream fails.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, b.size());
    if (!memory)
        Refuse(fileName, "no memory for the JPEG");
    std::memcpy(GlobalLock(memory), b.data(), b.size());
    GlobalUnlock(memory);
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream))) {
        GlobalFree(memory);
        Refuse(fileName, "no stream for the JPEG");
    }
    IPicture* picture = nullptr;
    const HRESULT loaded =
        loadPicture(stream, LONG(b.size()), FALSE, IID_IPicture, reinterpret_cast<void**>(&picture));
    // Released before the result is looked at, so that it goes on success and failure alike.
    stream->Release();
    if (FAILED(loaded) || !picture)
        Refuse(fileName, "the JPEG cannot be decoded");
    std::unique_ptr<IPicture, void (*)(IPicture*)> release(picture, [](IPicture* p) { p->Release(); });
    short type = PICTYPE_NONE;
    OLE_HANDLE handle = 0;
    OLE_XSIZE_HIMETRIC hmWidth = 0;
    OLE_YSIZE_HIMETRIC hmHeight = 0;
    BITMAP info{};
    // The size is checked again on the decoded bitmap, because the one from the markers is merely
    // what the file claims.
    if (FAILED(picture->get_Type(&type)) || type != PICTYPE_BITMAP || FAILED(picture->get_Handle(&handle)) ||
        FAILED(picture->get_Width(&hmWidth)) || FAILED(picture->get_Height(&hmHeight)) ||
        GetObjectA(HBITMAP(UINT_PTR(handle)), sizeof info, &info) != sizeof info ||
        !SizeAllowed(info.bmWidth, info.bmHeight))
        Refuse(fileName, "the JPEG gave no picture");
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(info.bmWidth, info.bmHeight);
    // The source rectangle is in HIMETRIC units with its origin at the bottom left and y going up,
    // so it starts at the full height and runs down by a negative one; otherwise the picture would
    // stand on its head.
    if (FAILED(picture->Render(bitmap->Canvas->Handle, 0, 0, info.bmWidth, info.bmHeight, 0, hmHeight,
                               hmWidth, -hmHeight, nullptr)))
        Refuse(fileName, "the JPEG cannot be drawn");
    return bitmap;
}

// The largest image of an icon file (the first of equal ones), drawn on white.
std::unique_ptr<TBitmap> ReadIcon(const std::vector<uint8_t>& b, const AnsiString& fileName)
{
    const int64_t size = int64_t(b.size());
    // The directory has 6 bytes of header and 16 for each image, so 3 images need 54 bytes.
    const int64_t count = size >= 6 ? Le16(b, 4) : 0;
    if (count == 0 || 6 + 16 * count > size)
        Refuse(fileName, "the icon's directory is damaged");
    int64_t bestArea = -1;
    size_t bestAt = 0, bestBytes = 0;
    for (int64_t i = 0; i < count; ++i) {
        const size_t entry = size_t(6 + 16 * i);
        // A side is stored in one byte, where 0 stands for 256.
        const int64_t w = b[entry] ? b[entry] : 256;
        const int64_t h = b[entry + 1] ? b[entry + 1] : 256;
        const int64_t bytes = Le32(b, entry + 8);
        const int64_t at = Le32(b, entry + 12);
        // Each entry is checked, not just the chosen one. 40 bytes is the plain bitmap header, the
        // least that ReadDibHeader accepts.
        if (bytes < 40 || at + bytes > size)
            Refuse(fileName, "an icon image lies outside the file");
        if (w * h > bestArea) {
            bestArea = w * h;
            bestAt = size_t(at);
            bestBytes = size_t(bytes);
        }
    }
    int64_t width = 0, height = 0;
    const std::vector<uint8_t> image(b.begin() + ptrdiff_t(bestAt),
                                     b.begin() + ptrdiff_t(bestAt + bestBytes));
    if (StartsWith(image, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) {
        // The 8-byte signature is followed by the first chunk's length and type, 4 bytes each, so
        // the width stands at 16 and the height at 20.
        if (image.size() < 24)
            Refuse(fileName, "the icon's PNG image is damaged");
        width = Be32(image, 16);
        height = Be32(image, 20);
    } else {
        // A colour bitmap of twice the height (the picture over its mask) and the mask.
        DibLayout layout;
        if (!ReadDibHeader(image, 0, int64_t(image.size()), layout) || layout.rows % 2 != 0)
            Refuse(fileName, "the icon's bitmap is damaged");
        width = layout.width;
        height = layout.rows / 2;
        // Both parts have rows padded to 4 bytes. A 32 by 32 image of 32 bits takes 128 bytes a
        // row for colour and 4 for the mask, so 132 * 32 = 4224 bytes must follow the headers.
        const int64_t colourRow = (width * layout.bits + 31) / 32 * 4;
        const int64_t maskRow = (width + 31) / 32 * 4;
        if (layout.headerBytes + (colourRow + maskRow) * height > int64_t(image.size()))
            Refuse(fileName, "the icon's bitmap is cut short");
    }
    // Tests the size from the image's own header, which the directory entry need not match, before
    // it is narrowed to int below.
    if (!SizeAllowed(width, height))
        Refuse(fileName, "the icon's image is too large");
    HICON icon = CreateIconFromResourceEx(const_cast<BYTE*>(image.data()), DWORD(image.size()), TRUE,
                                          0x00030000, int(width), int(height), LR_DEFAULTCOLOR);
    if (!icon)
        Refuse(fileName, "the icon's image cannot be read");
    std::unique_ptr<std::remove_pointer_t<HICON>, decltype(&DestroyIcon)> destroy(icon, &DestroyIcon);
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(int(width), int(height)); // white
    if (!DrawIconEx(bitmap->Canvas->Handle, 0, 0, icon, int(width), int(height), 0, nullptr, DI_NORMAL))
        Refuse(fileName, "the icon cannot be drawn");
    return bitmap;
}

} // namespace

// The first bytes decide the kind, not the file name's extension. The new bitmap is finished
// before Take replaces the old graphic, so a file that is refused with an exception leaves the
// picture as it was.
void TPicture::LoadFromFile(const AnsiString& fileName)
{
    const std::vector<uint8_t> bytes = ReadPictureFile(fileName);
    std::unique_ptr<TBitmap> bitmap;
    if (StartsWith(bytes, {'B', 'M'}))
        bitmap = ReadBmp(bytes, fileName);
    else if (StartsWith(bytes, {0xFF, 0xD8, 0xFF}))
        bitmap = ReadJpeg(bytes, fileName);
    else if (StartsWith(bytes, {0, 0, 1, 0}))
        bitmap = ReadIcon(bytes, fileName);
    else
        Refuse(fileName, "the file is of a kind not known");
    Take(bitmap.release());
}
