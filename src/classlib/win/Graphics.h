// The class library's graphics objects over GDI: colours, TFont, TPen, TBrush, the drawing surface
// TCanvas, the abstract picture TGraphic with its one kind TBitmap, and the picture holder TPicture.
//
// Fonts, pens and brushes keep their attributes and make their GDI object when its handle is first
// asked for; any change of an attribute drops the handle (a canvas that has it selected lets go of
// it first). Objects are not copyable; Assign copies the attributes.
#pragma once

#include "classlib/core/AnsiString.h"
#include "classlib/core/Classes.h"
#include "classlib/core/Exception.h"
#include "classlib/core/Fontstyle.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

struct TPublishedTable;

// A colour of the class library: 0x00BBGGRR, or a system colour (the top bit set, the COLOR_ index in
// the low byte) that ColorToRGB turns into the user's current value.
enum TColor : int32_t {
    clBlack = 0x000000,
    clMaroon = 0x000080,
    clGreen = 0x008000,
    clOlive = 0x008080,
    clNavy = 0x800000,
    clPurple = 0x800080,
    clTeal = 0x808000,
    clGray = 0x808080,
    clSilver = 0xC0C0C0,
    clRed = 0x0000FF,
    clLime = 0x00FF00,
    clYellow = 0x00FFFF,
    clBlue = 0xFF0000,
    clFuchsia = 0xFF00FF,
    clAqua = 0xFFFF00,
    clLtGray = 0xC0C0C0,
    clDkGray = 0x808080,
    clWhite = 0xFFFFFF,
    clNone = 0x1FFFFFFF,
    clDefault = 0x20000000,

    clScrollBar = static_cast<int32_t>(0x80000000u | COLOR_SCROLLBAR),
    clBackground = static_cast<int32_t>(0x80000000u | COLOR_BACKGROUND),
    clActiveCaption = static_cast<int32_t>(0x80000000u | COLOR_ACTIVECAPTION),
    clInactiveCaption = static_cast<int32_t>(0x80000000u | COLOR_INACTIVECAPTION),
    clMenu = static_cast<int32_t>(0x80000000u | COLOR_MENU),
    clWindow = static_cast<int32_t>(0x80000000u | COLOR_WINDOW),
    clWindowFrame = static_cast<int32_t>(0x80000000u | COLOR_WINDOWFRAME),
    clMenuText = static_cast<int32_t>(0x80000000u | COLOR_MENUTEXT),
    clWindowText = static_cast<int32_t>(0x80000000u | COLOR_WINDOWTEXT),
    clCaptionText = static_cast<int32_t>(0x80000000u | COLOR_CAPTIONTEXT),
    clActiveBorder = static_cast<int32_t>(0x80000000u | COLOR_ACTIVEBORDER),
    clInactiveBorder = static_cast<int32_t>(0x80000000u | COLOR_INACTIVEBORDER),
    clAppWorkSpace = static_cast<int32_t>(0x80000000u | COLOR_APPWORKSPACE),
    clHighlight = static_cast<int32_t>(0x80000000u | COLOR_HIGHLIGHT),
    clHighlightText = static_cast<int32_t>(0x80000000u | COLOR_HIGHLIGHTTEXT),
    clBtnFace = static_cast<int32_t>(0x80000000u | COLOR_BTNFACE),
    clBtnShadow = static_cast<int32_t>(0x80000000u | COLOR_BTNSHADOW),
    clGrayText = static_cast<int32_t>(0x80000000u | COLOR_GRAYTEXT),
    clBtnText = static_cast<int32_t>(0x80000000u | COLOR_BTNTEXT),
    clInactiveCaptionText = static_cast<int32_t>(0x80000000u | COLOR_INACTIVECAPTIONTEXT),
    clBtnHighlight = static_cast<int32_t>(0x80000000u | COLOR_BTNHIGHLIGHT),
    cl3DDkShadow = static_cast<int32_t>(0x80000000u | COLOR_3DDKSHADOW),
    cl3DLight = static_cast<int32_t>(0x80000000u | COLOR_3DLIGHT),
    clInfoText = static_cast<int32_t>(0x80000000u | COLOR_INFOTEXT),
    clInfoBk = static_cast<int32_t>(0x80000000u | COLOR_INFOBK),
};

// The RGB value GDI draws with: a system colour becomes the user's current one, clNone white and
// clDefault black; any other colour is returned as it is.
COLORREF ColorToRGB(TColor color);

// A rectangle of the class library: a RECT with constructors and sizes.
struct TRect : RECT {
    TRect() : RECT{0, 0, 0, 0} {}
    TRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    TRect(const RECT& r) : RECT(r) {}
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    friend bool operator==(const TRect& a, const TRect& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
};

// A point of the class library: a POINT with constructors.
struct TPoint : POINT {
    TPoint() : POINT{0, 0} {}
    TPoint(int x, int y) : POINT{x, y} {}
    TPoint(const POINT& p) : POINT(p) {}
    friend bool operator==(const TPoint& a, const TPoint& b) { return a.x == b.x && a.y == b.y; }
};

inline TRect Rect(int left, int top, int right, int bottom)
{
    return TRect(left, top, right, bottom);
}

// A property that holds an object: also gives the object's members through ->.
template <class Owner, class T, auto Get, auto Set = nullptr>
class TObjectProperty : public TProperty<Owner, T*, Get, Set> {
public:
    using TProperty<Owner, T*, Get, Set>::TProperty;
    using TProperty<Owner, T*, Get, Set>::operator=;
    T* operator->() const { return *this; }
};

// Something whose attributes changed; the handler takes no sender here.
using TChangeEvent = std::function<void()>;

// What fonts, pens and brushes share: a lazily made GDI object that every change drops.
class TGraphicsObject {
public:
    TGraphicsObject() = default;
    TGraphicsObject(const TGraphicsObject&) = delete;
    TGraphicsObject& operator=(const TGraphicsObject&) = delete;
    virtual ~TGraphicsObject();

    // Called after every change of an attribute.
    TChangeEvent OnChange;

protected:
    HGDIOBJ HandleObject();
    // Before an attribute changes: the owning canvas lets go of the object and the handle is dropped.
    void Changing();
    // After the change: OnChange.
    void Changed();
    virtual HGDIOBJ MakeHandle() const = 0;

private:
    friend class TCanvas;
    HGDIOBJ handle_ = nullptr;
    // Set by the canvas that owns this object: deselects it from the device context.
    std::function<void()> releaseFromCanvas_;
};

// The class library's pitch numbering (GDI numbers fixed and variable the other way round).
enum TFontPitch : uint8_t { fpDefault = 0, fpVariable = 1, fpFixed = 2 };
using TFontCharset = uint8_t;

// The set of styles of a font.
class TFontStyles {
public:
    TFontStyles() = default;
    bool Contains(TFontStyle style) const { return bits_ >> unsigned(style) & 1u; }
    bool Empty() const { return bits_ == 0; }
    friend bool operator==(const TFontStyles&, const TFontStyles&) = default;
    TFontStyles& operator<<(TFontStyle style)
    {
        bits_ = uint8_t(bits_ | (1u << unsigned(style)));
        return *this;
    }
    TFontStyles& operator>>(TFontStyle style)
    {
        bits_ = uint8_t(bits_ & ~(1u << unsigned(style)));
        return *this;
    }

private:
    uint8_t bits_ = 0;
};

class TFont : public TGraphicsObject {
    AnsiString GetName() const { return name_; }
    void SetName(const AnsiString& value);
    int GetHeight() const { return height_; }
    void SetHeight(const int& value);
    int GetSize() const;
    void SetSize(const int& value);
    TColor GetColor() const { return color_; }
    void SetColor(const TColor& value);
    TFontCharset GetCharset() const { return charset_; }
    void SetCharset(const TFontCharset& value);
    TFontPitch GetPitch() const { return pitch_; }
    void SetPitch(const TFontPitch& value);
    TFontStyles GetStyle() const { return style_; }
    void SetStyle(const TFontStyles& value);
    int GetPixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(const int& value);
    HFONT GetHandle() { return HFONT(HandleObject()); }

public:
    // "MS Sans Serif", 8 points at the screen's resolution, clWindowText, the default character set.
    TFont();

    // Copies every attribute but the handle.
    void Assign(const TFont* source);

    // Name, Height, Color, Charset, Pitch and Style, for the component stream (Published.h).
    static const TPublishedTable& ClassPublished();

    TProperty<TFont, AnsiString, &TFont::GetName, &TFont::SetName> Name{this};
    // Character height in device units (negative, as in LOGFONT); Size is worked out from it.
    TProperty<TFont, int, &TFont::GetHeight, &TFont::SetHeight> Height{this};
    // Points: -Height * 72 / PixelsPerInch, rounded; setting it sets Height.
    TProperty<TFont, int, &TFont::GetSize, &TFont::SetSize> Size{this};
    TProperty<TFont, TColor, &TFont::GetColor, &TFont::SetColor> Color{this};
    TProperty<TFont, TFontCharset, &TFont::GetCharset, &TFont::SetCharset> Charset{this};
    TProperty<TFont, TFontPitch, &TFont::GetPitch, &TFont::SetPitch> Pitch{this};
    TProperty<TFont, TFontStyles, &TFont::GetStyle, &TFont::SetStyle> Style{this};
    // The resolution that turns Size into Height; changing it keeps Size.
    TProperty<TFont, int, &TFont::GetPixelsPerInch, &TFont::SetPixelsPerInch> PixelsPerInch{this};
    TProperty<TFont, HFONT, &TFont::GetHandle> Handle{this};

protected:
    HGDIOBJ MakeHandle() const override;

private:
    AnsiString name_;
    int height_;
    int pixelsPerInch_;
    TColor color_ = clWindowText;
    TFontCharset charset_ = DEFAULT_CHARSET;
    TFontPitch pitch_ = fpDefault;
    TFontStyles style_;
};

enum TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

class TPen : public TGraphicsObject {
    TColor GetColor() const { return color_; }
    void SetColor(const TColor& value);
    int GetWidth() const { return width_; }
    void SetWidth(const int& value);
    TPenStyle GetStyle() const { return style_; }
    void SetStyle(const TPenStyle& value);
    HPEN GetHandle() { return HPEN(HandleObject()); }

public:
    // A solid black pen one unit wide.
    TPen() = default;
    void Assign(const TPen* source);

    TProperty<TPen, TColor, &TPen::GetColor, &TPen::SetColor> Color{this};
    TProperty<TPen, int, &TPen::GetWidth, &TPen::SetWidth> Width{this};
    TProperty<TPen, TPenStyle, &TPen::GetStyle, &TPen::SetStyle> Style{this};
    TProperty<TPen, HPEN, &TPen::GetHandle> Handle{this};

protected:
    HGDIOBJ MakeHandle() const override;

private:
    TColor color_ = clBlack;
    int width_ = 1;
    TPenStyle style_ = psSolid;
};

enum TBrushStyle : uint8_t {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};

class TBrush : public TGraphicsObject {
    TColor GetColor() const { return color_; }
    void SetColor(const TColor& value);
    TBrushStyle GetStyle() const { return style_; }
    void SetStyle(const TBrushStyle& value);
    HBRUSH GetHandle() { return HBRUSH(HandleObject()); }

public:
    // A solid white brush.
    TBrush() = default;
    void Assign(const TBrush* source);

    TProperty<TBrush, TColor, &TBrush::GetColor, &TBrush::SetColor> Color{this};
    TProperty<TBrush, TBrushStyle, &TBrush::GetStyle, &TBrush::SetStyle> Style{this};
    TProperty<TBrush, HBRUSH, &TBrush::GetHandle> Handle{this};

protected:
    HGDIOBJ MakeHandle() const override;

private:
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
};

class TGraphic;

// How a copy onto a canvas combines the source with what is there: a GDI raster operation.
using TCopyMode = DWORD;
constexpr TCopyMode cmSrcCopy = SRCCOPY;
// The source AND the canvas's brush.
constexpr TCopyMode cmMergeCopy = MERGECOPY;

// A drawing surface: a device context with a font, a pen and a brush of its own, selected into it
// when something is drawn. The canvas does not own a device context given to it through Handle.
class TCanvas {
    HDC GetHandle();
    void SetHandle(const HDC& value);
    TCopyMode GetCopyMode() const { return copyMode_; }
    void SetCopyMode(const TCopyMode& value) { copyMode_ = value; }

public:
    TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;
    virtual ~TCanvas();

    TProperty<TCanvas, HDC, &TCanvas::GetHandle, &TCanvas::SetHandle> Handle{this};
    TFont* const Font;
    TPen* const Pen;
    TBrush* const Brush;
    // How CopyRect and the drawing of bitmaps combine their pixels with the canvas's; cmSrcCopy to
    // start with.
    TProperty<TCanvas, TCopyMode, &TCanvas::GetCopyMode, &TCanvas::SetCopyMode> CopyMode{this};

    // Pixels[x][y]: the colour of one pixel (read only); CLR_INVALID outside the surface or without a
    // device context.
    class TPixelColumn {
    public:
        TPixelColumn(TCanvas* canvas, int x) : canvas_(canvas), x_(x) {}
        TColor operator[](int y) const;

    private:
        TCanvas* canvas_;
        int x_;
    };
    class TPixels {
    public:
        explicit TPixels(TCanvas* canvas) : canvas_(canvas) {}
        TPixels(const TPixels&) = delete;
        TPixelColumn operator[](int x) const { return TPixelColumn(canvas_, x); }

    private:
        TCanvas* canvas_;
    };
    const TPixels Pixels{this};

    // With the brush; the right and bottom edges are not painted.
    void FillRect(const TRect& rect);
    // Outline with the pen, inside with the brush.
    void Rectangle(int left, int top, int right, int bottom);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    // Lines with the pen from each point to the next; the last point itself is not painted.
    void Polyline(const std::vector<TPoint>& points);
    // With the font, on the brush's colour unless the brush is bsClear.
    // Named for the ANSI text it takes (TextOut is a macro of windows.h).
    void TextOutA(int x, int y, const AnsiString& text);
    // The size of the text in the canvas's font; a canvas without a device context measures on one
    // of the screen's.
    int TextWidth(const AnsiString& text);
    int TextHeight(const AnsiString& text);
    // The graphic at its own size with its top left corner at (x, y); a bitmap combines with the
    // canvas by CopyMode, a Transparent one leaves its TransparentColor's pixels as they were.
    void Draw(int x, int y, TGraphic* graphic);
    // The graphic stretched over the rectangle, as Draw.
    void StretchDraw(const TRect& rect, TGraphic* graphic);
    // The source rectangle of the other canvas stretched over dest, combined by CopyMode.
    void CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source);

protected:
    // A canvas that makes its own device context (a bitmap's) does it here when one is needed.
    virtual void CreateHandle() {}
    // Puts the original objects back and forgets the device context.
    void ReleaseHandle();
    HDC CurrentHandle() const { return dc_; }

private:
    SIZE TextSize(const AnsiString& text);
    void SelectTools(bool font, bool pen, bool brush);
    void Deselect(HGDIOBJ& original);

    HDC dc_ = nullptr;
    HGDIOBJ oldFont_ = nullptr;
    HGDIOBJ oldPen_ = nullptr;
    HGDIOBJ oldBrush_ = nullptr;
    TCopyMode copyMode_ = cmSrcCopy;

    friend class TBitmap;
    // Copies with the copy mode; a mode that uses the brush gets the canvas's.
    void Blit(const TRect& dest, HDC source, const TRect& from);
};

// An abstract picture with a size. Width and Height go through virtual setters, so a picture kind
// resizes itself in its own way.
class TGraphic {
    int ReadWidth() const { return GetWidth(); }
    void WriteWidth(const int& value) { SetWidth(value); }
    int ReadHeight() const { return GetHeight(); }
    void WriteHeight(const int& value) { SetHeight(value); }
    bool ReadEmpty() const { return GetEmpty(); }

public:
    TGraphic() = default;
    TGraphic(const TGraphic&) = delete;
    TGraphic& operator=(const TGraphic&) = delete;
    virtual ~TGraphic() = default;

    TProperty<TGraphic, int, &TGraphic::ReadWidth, &TGraphic::WriteWidth> Width{this};
    TProperty<TGraphic, int, &TGraphic::ReadHeight, &TGraphic::WriteHeight> Height{this};
    TProperty<TGraphic, bool, &TGraphic::ReadEmpty> Empty{this};
    // Called after every change of the picture or its size.
    TChangeEvent OnChange;

    // A new picture of the same kind holding a copy of this one.
    virtual TGraphic* Clone() const = 0;
    // Takes a copy of the source's picture; a source of another kind is refused with EConvertError.
    virtual void Assign(const TGraphic* source) = 0;

protected:
    virtual int GetWidth() const = 0;
    virtual void SetWidth(int value) = 0;
    virtual int GetHeight() const = 0;
    virtual void SetHeight(int value) = 0;
    virtual bool GetEmpty() const = 0;
    virtual void Draw(TCanvas* canvas, const TRect& rect) = 0;
    void Changed();

    friend class TCanvas;
};

class TBitmapCanvas;

// A device-dependent bitmap compatible with the screen. Resizing keeps the picture's top left part;
// area that is new is white.
class TBitmap : public TGraphic {
    HBITMAP GetHandle() const { return bitmap_; }
    void SetHandle(const HBITMAP& value);
    TCanvas* GetCanvas();
    bool GetTransparent() const { return transparent_; }
    void SetTransparent(const bool& value);
    TColor GetTransparentColor() const;
    void SetTransparentColor(const TColor& value);

public:
    TBitmap();
    ~TBitmap() override;

    // The bitmap, owned. Setting one takes it over and frees the old.
    TProperty<TBitmap, HBITMAP, &TBitmap::GetHandle, &TBitmap::SetHandle> Handle{this};
    // Draws into the bitmap; made on first use.
    TObjectProperty<TBitmap, TCanvas, &TBitmap::GetCanvas> Canvas{this};
    // Drawn onto a canvas, the pixels of TransparentColor leave the canvas's as they were.
    TProperty<TBitmap, bool, &TBitmap::GetTransparent, &TBitmap::SetTransparent> Transparent{this};
    // The colour that Transparent leaves out: the bottom left pixel's unless one is set (clDefault
    // goes back to that).
    TProperty<TBitmap, TColor, &TBitmap::GetTransparentColor, &TBitmap::SetTransparentColor> TransparentColor{
        this};

    // Both sizes in one step.
    void SetSize(int width, int height);
    // The bitmap resource of that name in the module. A module without one raises EResNotFound and
    // leaves the bitmap as it was.
    void LoadFromResourceName(HINSTANCE instance, const AnsiString& name);

    TGraphic* Clone() const override;
    void Assign(const TGraphic* source) override;

protected:
    int GetWidth() const override { return width_; }
    void SetWidth(int value) override { Resize(value, height_); }
    int GetHeight() const override { return height_; }
    void SetHeight(int value) override { Resize(width_, value); }
    bool GetEmpty() const override { return bitmap_ == nullptr; }
    void Draw(TCanvas* canvas, const TRect& rect) override;

private:
    friend class TBitmapCanvas;
    void Resize(int width, int height);
    // A device context showing the bitmap, for reading its pixels: the canvas's own when it has
    // one (so that a context handed out by the canvas stays valid), else a new memory context that
    // EndSource deletes.
    HDC BeginSource(HGDIOBJ& old) const;
    void EndSource(HDC dc, HGDIOBJ old) const;

    HBITMAP bitmap_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    TBitmapCanvas* canvas_ = nullptr;
    bool transparent_ = false;
    TColor transparentColor_ = clDefault; // clDefault: the bottom left pixel's
};

// A picture file that cannot be read: damaged, or of a kind that is not known.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

// A resource that the module does not have.
class EResNotFound : public Exception {
public:
    using Exception::Exception;
};

// Holds one graphic of its own (none at first).
class TPicture {
    TGraphic* GetGraphic() const { return graphic_; }
    void SetGraphic(TGraphic* const& value);
    TBitmap* GetBitmap();
    void SetBitmap(TBitmap* const& value);
    int GetWidth() const;
    int GetHeight() const;

public:
    TPicture() = default;
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;
    ~TPicture();

    // Setting a graphic stores a copy of it; null empties the picture.
    TObjectProperty<TPicture, TGraphic, &TPicture::GetGraphic, &TPicture::SetGraphic> Graphic{this};
    // The graphic as a bitmap: reading makes an empty bitmap when the picture holds no bitmap.
    TObjectProperty<TPicture, TBitmap, &TPicture::GetBitmap, &TPicture::SetBitmap> Bitmap{this};
    TProperty<TPicture, int, &TPicture::GetWidth> Width{this};
    TProperty<TPicture, int, &TPicture::GetHeight> Height{this};
    // Called after the graphic or anything in it changed.
    TChangeEvent OnChange;

    void Assign(const TPicture* source);
    // The picture of a .bmp, .jpg or .ico file, told by its content, as a bitmap (an icon's largest
    // image drawn on white). A file that cannot be read, is damaged or of another kind raises
    // EInvalidGraphic and leaves the picture as it was.
    void LoadFromFile(const AnsiString& fileName);

private:
    void Take(TGraphic* graphic);
    void Changed();

    TGraphic* graphic_ = nullptr;
};
