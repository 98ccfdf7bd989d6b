// The display interface: the only way the library's interactive engines draw and measure.
//
// An engine holds a driver and calls its virtual operations with coordinates relative to its own
// area; the driver adds its XOffset and YOffset, keeps numbered presets (pens 0-9, brushes 0-14,
// fonts 0-7) and draws on the device context of the canvas set it shares with the other drivers of
// its host (CANVASCOMMONSET). vDisplayDriver<TCanvas> implements the paint bracket, the presets and
// the composite drawing (frames, progress bars, simple formulas, marked-up cell texts) out of its own
// virtual operations and leaves every GDI operation as an empty default; VCLDisplayDriver
// (Vcldriver_win.h) draws with GDI. Tests derive a recording driver.
//
// Portable: window and device-context handles are opaque (void*); a rectangle handed to GDI
// unchanged is a vRect<int> (the layout of the system's RECT: left, top, right, bottom).
//
// Threads: the paint bracket holds the canvas set's lock as writer, so the engines of one host draw
// one at a time; drivers and presets themselves are not locked. Preset numbers outside the tables
// are ignored by every operation that takes one.
#pragma once

#include "kelmlib/base/Varray.h"
#include "kelmlib/base/Vduallist.h"
#include "kelmlib/base/Vgdi.h"
#include "kelmlib/base/Vgeom.h"
#include "kelmlib/base/Vmrew.h"
#include "kelmlib/base/kl.h"

#include "classlib/core/AnsiString.h"

#include <cstdint>

// The class library's canvas; the driver names it only as its template argument and never uses one.
class TCanvas;
class vInteractiveEngine;

// The canvas set that the drivers of one host share. The host owns it (the workbook, the edit
// engine); it outlives every driver that points to it.
struct CANVASCOMMONSET {
    // Held as writer for the whole of a paint bracket; re-entrant on one thread.
    vMREWSynchronizer Lock;
    // The window whose device context DC is, while a bracket is open.
    void* Window = nullptr;
    // The device context every driver of the set draws on; null: nothing is drawn.
    void* DC = nullptr;
    // Depth of nested paint brackets.
    int32_t PaintCount = 0;
    // Text background mode, 1 transparent, 2 opaque; also the option bits of text output (2: fill
    // the text's cell with the background colour).
    uint8_t TextFlags = 2;

    CANVASCOMMONSET() = default;
    CANVASCOMMONSET(const CANVASCOMMONSET&) = delete;
    CANVASCOMMONSET& operator=(const CANVASCOMMONSET&) = delete;
};

// The objects selected into a device context: brush, pen, font, bitmap.
struct OLDCANVASSTATE {
    void* Brush = nullptr;
    void* Pen = nullptr;
    void* Font = nullptr;
    void* Bitmap = nullptr;
};

// The fifteen frame styles of DrawRect. With the default presets pen 1 is the light edge, pen 2 the
// shadow, pen 3 the dark outer edge and pen 4 the face colour.
enum vFrameStyle : int32_t {
    vfsRaised = 0,          // light top and left, shadow bottom and right
    vfsCurrentPen = 1,      // all four sides in the pen already selected
    vfsTopLight = 2,        // light top, shadow right and bottom
    vfsLeftLight = 3,       // light left, shadow bottom and right
    vfsFaceBottomRight = 4, // separator: bottom and right in the face colour
    vfsSunken = 5,          // shadow top and left, face bottom and right
    vfsFaceBottom = 6,      // separator: bottom line
    vfsFaceRight = 7,       // separator: right line
    vfsPlainFill = 8,       // no lines, only the fill
    vfsButton = 9,          // raised button with a dark outer edge
    vfsNothing = 10,        // draws nothing
    vfsInverted = 11,       // the rectangle inverted
    vfsTab = 12,            // a tab open at the top
    vfsTabDarkTop = 13,     // a tab with a dark top line
    vfsPressedButton = 14,  // pressed button
};

// An image source turns an image name of a marked-up text into a picture and draws it (the workbook
// makes a vNamedImageSource, Vimagesource_win.h).
template <class TCanvasType>
class vCustomNamedImageSource : public vObject {
public:
    // Size of the image handled by the last Draw or DrawHDC; 0 when it was not found.
    int32_t LastWidth = 0;
    int32_t LastHeight = 0;

    ~vCustomNamedImageSource() override {}
    // Draws the named image with its top left at (x, y) unless measureOnly; sets LastWidth and
    // LastHeight either way. The defaults do nothing.
    virtual void Draw(TCanvasType* canvas, int32_t x, int32_t y, const AnsiString& name, bool measureOnly)
    {
        (void)canvas, (void)x, (void)y, (void)name, (void)measureOnly;
    }
    virtual void DrawHDC(void* dc, int32_t x, int32_t y, const AnsiString& name, bool measureOnly)
    {
        (void)dc, (void)x, (void)y, (void)name, (void)measureOnly;
    }
};

// The root of the drivers: only the paint bracket. Not deleted through this type.
class vCustomDisplayDriver {
public:
    // Default: nothing.
    virtual void BeginPaint(bool begin, void* window);

protected:
    vCustomDisplayDriver() = default;
    ~vCustomDisplayDriver() = default;
};

template <class TCanvasType>
class vDisplayDriver : public vCustomDisplayDriver {
public:
    // Pixel height of the font last selected by ApplyFont(const vFont&) or ChangeFontSize; the edit
    // engine also stores measured text heights here.
    int32_t FontHeight = 0;
    // Added to every coordinate handed to the device context.
    int32_t XOffset = 0;
    int32_t YOffset = 0;
    // The presets: pen n is Pens.Index[n]; owned.
    vDualList<vPen> Pens;
    vDualList<vBrush> Brushes;
    vDualList<vFont> Fonts;
    // The current position before the last MoveTo.
    vPoint<int32_t> LastPoint;
    // The shared canvas set; not owned; null until the host links it.
    CANVASCOMMONSET* Common = nullptr;
    // The engine drawing through this driver; set by the host, cleared by DeleteCanvas; never read
    // here.
    vInteractiveEngine* AttachedEngine = nullptr;
    // What DrawExtended draws images from; not owned; null unless the host sets it.
    vCustomNamedImageSource<TCanvasType>* ImageSource = nullptr;
    // Number of the preset selected into the device context, -1 when the selected object is not
    // a preset (or unknown: a caller that lets other code select into the context sets all three to
    // -1, so that the next Activate selects again).
    int32_t ActivePen = -1;
    int32_t ActiveBrush = -1;
    int32_t ActiveFont = -1;

    // Empty preset lists; the concrete driver loads them (LoadPresets) in its constructor.
    vDisplayDriver() = default;
    vDisplayDriver(const vDisplayDriver&) = delete;
    vDisplayDriver& operator=(const vDisplayDriver&) = delete;

    // The paint bracket on the canvas set. Opening takes the lock as writer; the outermost bracket
    // (or one opened while the set has no device context) takes the window's device context. A
    // nested bracket for another window keeps the window that owns the context. Closing the
    // outermost bracket releases the context and clears DC and Window, then the count goes down and
    // the lock is released. Without a canvas set nothing happens; a window that is no window (null
    // included) gets no device context, so nothing is drawn inside that bracket.
    void BeginPaint(bool begin, void* window) override;
    // Common->Window (null without a canvas set).
    virtual void* CheckWinHandle();
    virtual void* GetWinHandle();
    // Common->DC (null without a canvas set).
    virtual void* CheckHandle();
    virtual void* GetHandle();
    virtual void SetHandle(void* dc);
    // restore false: remember the objects selected into the context; true: select them back.
    virtual void BeforePaint(OLDCANVASSTATE& state, bool restore);
    // Deletes the font, brush and pen presets with their GDI objects; the canvas set and the image
    // source are not touched.
    virtual ~vDisplayDriver();
    // A new driver of the same kind with its own presets, assigned from this one; the caller owns
    // it. Default: null.
    virtual vDisplayDriver* CreateCopy();
    // The active preset numbers, deep copies of the three preset lists, the offsets and the canvas
    // set pointer (the set is then shared). The image source is not copied.
    virtual void Assign(vDisplayDriver* from);
    virtual void SetClipRect(const vRect<int32_t>& r);
    virtual void RemoveClippings(bool force);
    virtual void SetTextCharacterExtra(int32_t extra);
    virtual int32_t GetTextCharacterExtra();
    // count -1: the whole text.
    virtual void TextExtent(const kl& text, int32_t& width, int32_t& height, int32_t count);
    virtual void TextExtent(const char* text, int32_t& width, int32_t& height, int32_t count);
    virtual int32_t GetCharWidthA(char c);
    // count below 0: up to the terminating zero.
    virtual void TextOutA(int32_t x, int32_t y, const char* text, int32_t count);
    // rect (no offsets added) is filled opaque behind the text.
    virtual void TextOutRect(int32_t x, int32_t y, const char* text, vRect<int32_t>* rect, int32_t count);
    virtual void DrawTextA(vRect<int32_t>& rect, const char* text);
    virtual void ChangeFont(const kl& name);
    virtual kl GetFontName();
    virtual void ChangeFontInk(uint32_t colour);
    virtual void ChangeFontPaper(uint32_t colour);
    virtual void ChangeFontBold(bool on);
    virtual void ChangeFontItalic(bool on);
    virtual void ChangeFontUnderline(bool on);
    virtual void ChangeFontSize(int32_t points);
    // The LOGFONT height of the selected font (negative: a character height); 0 when none.
    virtual int32_t GetFontSize();
    virtual bool IsHandleAssigned();
    virtual void GetPenFromCanvas(int32_t n);
    virtual void GetBrushFromCanvas(int32_t n);
    virtual void CopyFontTo(vFont& font);
    virtual void CopyBrushTo(vBrush& brush);
    virtual void TextRect(vRect<int32_t>& rect, int32_t x, int32_t y, const kl& text, bool transparent);
    // Default: Common->TextFlags = mode.
    virtual void SetTextFlags(uint8_t mode);
    virtual void MoveTo(int32_t x, int32_t y);
    virtual void LineTo(int32_t x, int32_t y);
    // MoveTo(x1, y1), LineTo(x2, y2).
    virtual void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    virtual void SetBrushColorAsFontPaper();
    // Apply the preset unless it is the active one.
    virtual void ActivatePen(int32_t n);
    virtual void ActivateBrush(int32_t n);
    virtual void ActivateFont(int32_t n);
    virtual void ApplyPen(int32_t n);
    virtual void ApplyPen(const vPen& pen);
    virtual void ApplyBrush(int32_t n);
    virtual void ApplyBrush(const vBrush& brush);
    // ApplyFont(*Fonts[n]), then ActiveFont = n.
    virtual void ApplyFont(int32_t n);
    virtual void ApplyFont(const vFont& font);
    // Right and bottom edges excluded.
    virtual void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    virtual void InvertRect(const vRect<int32_t>& r);
    virtual void InvertRect(int32_t left, int32_t top, int32_t right, int32_t bottom);

    // Appends ten pens, fifteen brushes and eight fonts with their defaults and GDI objects; once, on
    // empty lists. System colours are read now.
    void LoadPresets();
    // Preset n, or null when the table has no such entry.
    vPen* PenAt(int32_t n);
    vBrush* BrushAt(int32_t n);
    vFont* FontAt(int32_t n);

    // --- Composite drawing (Vcomposite.cpp), built from the operations above ---

    // The frame of the style on r and, with fill, its interior when the style has one. Leaves the
    // last pen it applied selected.
    void DrawRect(const vRect<int32_t>& r, const vFrameStyle style, bool fill);
    // A sunken bar whose filled part is percent per cent of its width, in 7-pixel steps; never draws
    // outside (x, y, width, height).
    void DrawProgressBar100(int32_t x, int32_t y, int32_t width, int32_t height, bool unused,
                            int32_t percent);
    // A one-line formula with raised and lowered parts and symbol characters, top at y. Returns its
    // extent: x the width, y the height.
    vPoint<int32_t> DrawSimpleFormula(int32_t x, int32_t y, const kl& text, bool measureOnly);
    // A marked-up cell text in rect; width and height receive what it takes. In measure mode nothing
    // is drawn and the same sizes come back.
    void DrawExtended(const vRect<int32_t>& rect, const kl& text, int32_t& width, int32_t& height,
                      bool fillBackground, bool measureOnly);
};

// The exception-safe paint bracket: opens on construction, closes when it goes out of scope. A null
// driver does nothing.
template <class Driver>
class vPainter {
public:
    Driver* Painter;

    vPainter(Driver* driver, void* window) : Painter(driver)
    {
        if (Painter)
            Painter->BeginPaint(true, window);
    }
    ~vPainter()
    {
        if (Painter)
            Painter->BeginPaint(false, nullptr);
    }
    vPainter(const vPainter&) = delete;
    vPainter& operator=(const vPainter&) = delete;
};

extern template class vDisplayDriver<TCanvas>;
extern template class vCustomNamedImageSource<TCanvas>;

using vCanvasDriver = vDisplayDriver<TCanvas>;
