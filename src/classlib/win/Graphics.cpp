#include "classlib/win/Graphics.h"

#include "classlib/core/Exception.h"
#include "classlib/core/WideString.h"

#include <algorithm>
#include <cstring>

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
    if (handle_)
        DeleteObject(handle_);
}

HGDIOBJ TGraphicsObject::HandleObject()
{
    if (!handle_)
        handle_ = MakeHandle();
    return handle_;
}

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

int ScreenPixelsPerInch()
{
    HDC screen = GetDC(nullptr);
    int ppi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen)
        ReleaseDC(nullptr, screen);
    return ppi > 0 ? ppi : 96;
}

} // namespace

TFont::TFont() : name_("MS Sans Serif"), pixelsPerInch_(ScreenPixelsPerInch())
{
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

void TFont::SetPixelsPerInch(const int& value)
{
    if (value <= 0 || value == pixelsPerInch_)
        return;
    int size = GetSize();
    Changing();
    pixelsPerInch_ = value;
    height_ = -MulDiv(size, pixelsPerInch_, 72);
    Changed();
}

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
    static_cast<TGraphicsObject*>(Font)->releaseFromCanvas_ = [this] { Deselect(oldFont_); };
    static_cast<TGraphicsObject*>(Pen)->releaseFromCanvas_ = [this] { Deselect(oldPen_); };
    static_cast<TGraphicsObject*>(Brush)->releaseFromCanvas_ = [this] { Deselect(oldBrush_); };
}

TCanvas::~TCanvas()
{
    ReleaseHandle();
    delete Font;
    delete Pen;
    delete Brush;
}

HDC TCanvas::GetHandle()
{
    if (!dc_)
        CreateHandle();
    return dc_;
}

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

void TCanvas::Deselect(HGDIOBJ& original)
{
    if (dc_ && original)
        SelectObject(dc_, original);
    original = nullptr;
}

void TCanvas::SelectTools(bool font, bool pen, bool brush)
{
    HDC dc = GetHandle();
    if (!dc)
        return;
    auto select = [dc](TGraphicsObject* object, HGDIOBJ& original) {
        HGDIOBJ old = SelectObject(dc, object->HandleObject());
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
    if (font) {
        if (Brush->Style == bsClear) {
            SetBkMode(dc, TRANSPARENT);
        } else {
            SetBkMode(dc, OPAQUE);
            SetBkColor(dc, ColorToRGB(Brush->Color));
        }
    }
}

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

void TCanvas::TextOutA(int x, int y, const AnsiString& text)
{
    SelectTools(true, false, false);
    if (!dc_)
        return;
    WideString wide(text);
    TextOutW(dc_, x, y, wide.c_bstr(), wide.Length());
}

int TCanvas::TextWidth(const AnsiString& text)
{
    SelectTools(true, false, false);
    SIZE size = {0, 0};
    WideString wide(text);
    if (dc_)
        GetTextExtentPoint32W(dc_, wide.c_bstr(), wide.Length(), &size);
    return size.cx;
}

int TCanvas::TextHeight(const AnsiString& text)
{
    SelectTools(true, false, false);
    SIZE size = {0, 0};
    WideString wide(text);
    if (dc_)
        GetTextExtentPoint32W(dc_, wide.c_bstr(), wide.Length(), &size);
    return size.cy;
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
    ~TBitmapCanvas() override { Free(); }

    bool HasHandle() const { return CurrentHandle() != nullptr; }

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

void TBitmap::Resize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == width_ && height == height_)
        return;
    HBITMAP made = nullptr;
    if (width > 0 && height > 0) {
        HDC screen = GetDC(nullptr);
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
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    if (canvas_)
        canvas_->Free();
    if (bitmap_)
        DeleteObject(bitmap_);
    bitmap_ = made;
    width_ = width;
    height_ = height;
    Changed();
}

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
    if (bitmap->bitmap_) {
        Resize(bitmap->width_, bitmap->height_);
        HGDIOBJ oldSource, oldTarget;
        HDC from = bitmap->BeginSource(oldSource);
        HDC to = BeginSource(oldTarget);
        BitBlt(to, 0, 0, width_, height_, from, 0, 0, SRCCOPY);
        EndSource(to, oldTarget);
        bitmap->EndSource(from, oldSource);
    } else {
        width_ = bitmap->width_;
        height_ = bitmap->height_;
    }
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
    HGDIOBJ old;
    HDC source = BeginSource(old);
    if (rect.Width() == width_ && rect.Height() == height_) {
        BitBlt(target, rect.left, rect.top, width_, height_, source, 0, 0, SRCCOPY);
    } else {
        int mode = SetStretchBltMode(target, COLORONCOLOR);
        StretchBlt(target, rect.left, rect.top, rect.Width(), rect.Height(), source, 0, 0, width_, height_,
                   SRCCOPY);
        SetStretchBltMode(target, mode);
    }
    EndSource(source, old);
}

// ---------------------------------------------------------------------------------------------------

TPicture::~TPicture()
{
    delete graphic_;
}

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

void TPicture::SetGraphic(TGraphic* const& value)
{
    if (value == graphic_)
        return;
    Take(value ? value->Clone() : nullptr);
}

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
