#include "kelmlib/display/Vdisplay.h"

#include "platform/Gdi.h"
#include "platform/Syscolor.h"

#include <iterator>
#include <memory>

namespace {

// The system colour indexes the presets read.
constexpr int sysColorButtonFace = 15;
constexpr int sysColorWindow = 5;

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return r | g << 8 | b << 16;
}

platform::Gdi& System()
{
    return platform::GdiSeam.Current();
}

// What a preset changes of the defaults (black, solid; pens mode 4 and width 1).
struct PenPreset {
    uint32_t color;
    uint8_t mode;
    int8_t style;
    int32_t width;
};
struct BrushPreset {
    uint32_t color;
    int8_t style;
};
struct FontPreset {
    uint32_t ink;
    bool bold;
};

// Pens, brushes and fonts by preset number.
constexpr PenPreset penPresets[] = {
    {Rgb(0, 0, 0), 4, 0, 1},       // scratch, overwritten from the device context
    {Rgb(240, 255, 255), 4, 0, 1}, // light edge of frames
    {Rgb(128, 128, 128), 4, 0, 1}, // shadow edge of frames
    {Rgb(0, 0, 0), 4, 0, 1},       // dark outer edge of frames
    {Rgb(192, 192, 192), 4, 0, 1}, // face-coloured edge of frames
    {Rgb(0, 0, 0), 3, 0, 1},       // mode 3
    {Rgb(0, 128, 0), 4, 0, 3},     // green, three wide
    {Rgb(192, 192, 192), 4, 0, 1}, // vertical grid lines
    {Rgb(192, 192, 192), 4, 0, 1}, // horizontal grid lines
    {Rgb(0, 0, 0), 4, 2, 1},       // dotted
};

// Brushes 8 to 10 take system colours when they are loaded (see LoadPresets).
constexpr BrushPreset brushPresets[] = {
    {Rgb(0, 0, 0), 0},       // scratch, overwritten from the device context
    {Rgb(255, 255, 255), 0}, // white
    {Rgb(255, 255, 255), 0}, // white
    {Rgb(128, 128, 128), 0}, // grey
    {Rgb(0, 0, 0), 0},       // black
    {Rgb(192, 192, 192), 0}, // light grey
    {Rgb(0, 0, 128), 0},     // blocks of the progress bar
    {Rgb(64, 64, 64), 0},    // dark grey
    {0, 0},                  // button faces (system colour)
    {0, 0},                  // background (system colour of windows)
    {0, 1},                  // hollow (system colour of windows)
    {Rgb(0, 128, 128), 0},   // focus
    {Rgb(175, 151, 124), 0}, // marked line
    {Rgb(224, 224, 224), 0}, // outside the cells
    {Rgb(138, 209, 219), 0}, // selection
};
constexpr int32_t brushButtonFace = 8;
constexpr int32_t brushBackground = 9;
constexpr int32_t brushHollow = 10;

constexpr FontPreset fontPresets[] = {
    {Rgb(0, 0, 0), false},       // scratch, rewritten by the font changes
    {Rgb(0, 0, 0), false},       // black
    {Rgb(0, 0, 0), false},       // black
    {Rgb(255, 255, 255), false}, // white
    {Rgb(0, 0, 0), false},       // black
    {Rgb(0, 0, 0), true},        // black, bold
    {Rgb(255, 255, 255), true},  // white, bold
    {Rgb(255, 0, 0), false},     // red
};

// The presets' GDI objects are made once each, from the finished values.
std::unique_ptr<vPen> NewPen(const PenPreset& preset)
{
    auto pen = std::make_unique<vPen>();
    // The mode is kept with the pen only; GDI never sees it.
    pen->Mode = preset.mode;
    if (preset.color == pen->Color && preset.style == pen->Style && preset.width == pen->Width)
        return pen;
    pen->Color = preset.color;
    pen->Style = preset.style;
    pen->Width = preset.width;
    VPenToVLOGPEN(pen.get(), &pen->Log);
    void* made = System().MakePen(pen->Log);
    pen->DeleteHandle();
    pen->Handle = made;
    return pen;
}

std::unique_ptr<vBrush> NewBrush(uint32_t color, int8_t style)
{
    auto brush = std::make_unique<vBrush>();
    if (color == brush->Color && style == brush->Style)
        return brush;
    brush->Color = color;
    brush->Style = style;
    VBrushToVLOGBRUSH(brush.get(), &brush->Log);
    brush->CreateHandleFromLog();
    return brush;
}

std::unique_ptr<vFont> NewFont(const FontPreset& preset)
{
    auto font = std::make_unique<vFont>();
    font->Ink = preset.ink;
    if (preset.bold) {
        font->Style.Include(fsBold);
        VFontToVLOGFONT(font.get(), &font->Log);
        font->CreateHandleFromLog();
    }
    return font;
}

// The list owns the element once it is added.
template <class T>
void Append(vDualList<T>& list, std::unique_ptr<T> element)
{
    list.Add(element.get());
    element.release();
}

} // namespace

void vCustomDisplayDriver::BeginPaint(bool, void*) {}

template <class C>
void vDisplayDriver<C>::BeginPaint(bool begin, void* window)
{
    if (!Common)
        return;
    CANVASCOMMONSET& set = *Common;
    if (begin) {
        set.Lock.BeginWrite();
        try {
            // Only the bracket that takes the device context names the window: a nested bracket for
            // another window draws on the context of the window that owns it.
            if (set.PaintCount == 0 || !set.DC) {
                platform::Gdi& gdi = System();
                if (window && gdi.IsWindowHandle(window)) {
                    set.DC = gdi.WindowDC(window);
                    set.Window = set.DC ? window : nullptr;
                } else {
                    set.DC = nullptr;
                    set.Window = nullptr;
                }
            }
        } catch (...) {
            set.Lock.EndWrite();
            throw;
        }
        ++set.PaintCount;
        return;
    }

    // Taking the lock first makes the count this thread's to read: a thread that holds no bracket
    // waits here until the one that does has closed it, and then finds nothing to close.
    set.Lock.BeginWrite();
    if (set.PaintCount <= 0) {
        set.Lock.EndWrite();
        return;
    }
    if (set.PaintCount == 1) {
        // Only a context a bracket took has a window; one handed in by SetHandle inside a bracket
        // that got none is its giver's to release.
        if (set.DC && set.Window)
            System().ReleaseWindowDC(set.Window, set.DC);
        set.DC = nullptr;
        set.Window = nullptr;
    }
    --set.PaintCount;
    set.Lock.EndWrite();
    set.Lock.EndWrite();
}

template <class C>
void* vDisplayDriver<C>::CheckWinHandle()
{
    return Common ? Common->Window : nullptr;
}

template <class C>
void* vDisplayDriver<C>::GetWinHandle()
{
    return Common ? Common->Window : nullptr;
}

template <class C>
void* vDisplayDriver<C>::CheckHandle()
{
    return Common ? Common->DC : nullptr;
}

template <class C>
void* vDisplayDriver<C>::GetHandle()
{
    return Common ? Common->DC : nullptr;
}

template <class C>
void vDisplayDriver<C>::SetHandle(void* dc)
{
    if (Common)
        Common->DC = dc;
}

template <class C>
void vDisplayDriver<C>::BeforePaint(OLDCANVASSTATE&, bool)
{
}

template <class C>
vDisplayDriver<C>::~vDisplayDriver()
{
    Fonts.Clear();
    Brushes.Clear();
    Pens.Clear();
}

template <class C>
vDisplayDriver<C>* vDisplayDriver<C>::CreateCopy()
{
    return nullptr;
}

template <class C>
void vDisplayDriver<C>::Assign(vDisplayDriver* from)
{
    if (!from || from == this)
        return;
    ActivePen = from->ActivePen;
    ActiveBrush = from->ActiveBrush;
    ActiveFont = from->ActiveFont;
    Pens.CopyFrom(from->Pens);
    Brushes.CopyFrom(from->Brushes);
    Fonts.CopyFrom(from->Fonts);
    XOffset = from->XOffset;
    YOffset = from->YOffset;
    Common = from->Common;
}

template <class C>
void vDisplayDriver<C>::SetClipRect(const vRect<int32_t>&)
{
}

template <class C>
void vDisplayDriver<C>::RemoveClippings(bool)
{
}

template <class C>
void vDisplayDriver<C>::SetTextCharacterExtra(int32_t)
{
}

template <class C>
int32_t vDisplayDriver<C>::GetTextCharacterExtra()
{
    return 0;
}

template <class C>
void vDisplayDriver<C>::TextExtent(const kl&, int32_t&, int32_t&, int32_t)
{
}

template <class C>
void vDisplayDriver<C>::TextExtent(const char*, int32_t&, int32_t&, int32_t)
{
}

template <class C>
int32_t vDisplayDriver<C>::GetCharWidthA(char)
{
    return 0;
}

template <class C>
void vDisplayDriver<C>::TextOutA(int32_t, int32_t, const char*, int32_t)
{
}

template <class C>
void vDisplayDriver<C>::TextOutRect(int32_t, int32_t, const char*, vRect<int32_t>*, int32_t)
{
}

template <class C>
void vDisplayDriver<C>::DrawTextA(vRect<int32_t>&, const char*)
{
}

template <class C>
void vDisplayDriver<C>::ChangeFont(const kl&)
{
}

template <class C>
kl vDisplayDriver<C>::GetFontName()
{
    return kl();
}

template <class C>
void vDisplayDriver<C>::ChangeFontInk(uint32_t)
{
}

template <class C>
void vDisplayDriver<C>::ChangeFontPaper(uint32_t)
{
}

template <class C>
void vDisplayDriver<C>::ChangeFontBold(bool)
{
}

template <class C>
void vDisplayDriver<C>::ChangeFontItalic(bool)
{
}

template <class C>
void vDisplayDriver<C>::ChangeFontUnderline(bool)
{
}

template <class C>
void vDisplayDriver<C>::ChangeFontSize(int32_t)
{
}

template <class C>
int32_t vDisplayDriver<C>::GetFontSize()
{
    return 0;
}

template <class C>
bool vDisplayDriver<C>::IsHandleAssigned()
{
    return false;
}

template <class C>
void vDisplayDriver<C>::GetPenFromCanvas(int32_t)
{
}

template <class C>
void vDisplayDriver<C>::GetBrushFromCanvas(int32_t)
{
}

template <class C>
void vDisplayDriver<C>::CopyFontTo(vFont&)
{
}

template <class C>
void vDisplayDriver<C>::CopyBrushTo(vBrush&)
{
}

template <class C>
void vDisplayDriver<C>::TextRect(vRect<int32_t>&, int32_t, int32_t, const kl&, bool)
{
}

template <class C>
void vDisplayDriver<C>::SetTextFlags(uint8_t mode)
{
    if (Common)
        Common->TextFlags = mode;
}

template <class C>
void vDisplayDriver<C>::MoveTo(int32_t, int32_t)
{
}

template <class C>
void vDisplayDriver<C>::LineTo(int32_t, int32_t)
{
}

template <class C>
void vDisplayDriver<C>::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    MoveTo(x1, y1);
    LineTo(x2, y2);
}

template <class C>
void vDisplayDriver<C>::SetBrushColorAsFontPaper()
{
}

template <class C>
void vDisplayDriver<C>::ActivatePen(int32_t n)
{
    if (n != ActivePen && PenAt(n))
        ApplyPen(n);
}

template <class C>
void vDisplayDriver<C>::ActivateBrush(int32_t n)
{
    if (n != ActiveBrush && BrushAt(n))
        ApplyBrush(n);
}

template <class C>
void vDisplayDriver<C>::ActivateFont(int32_t n)
{
    if (n != ActiveFont && FontAt(n))
        ApplyFont(n);
}

template <class C>
void vDisplayDriver<C>::ApplyPen(int32_t)
{
}

template <class C>
void vDisplayDriver<C>::ApplyPen(const vPen&)
{
}

template <class C>
void vDisplayDriver<C>::ApplyBrush(int32_t)
{
}

template <class C>
void vDisplayDriver<C>::ApplyBrush(const vBrush&)
{
}

template <class C>
void vDisplayDriver<C>::ApplyFont(int32_t)
{
}

template <class C>
void vDisplayDriver<C>::ApplyFont(const vFont&)
{
}

template <class C>
void vDisplayDriver<C>::FillRect(int32_t, int32_t, int32_t, int32_t)
{
}

template <class C>
void vDisplayDriver<C>::InvertRect(const vRect<int32_t>&)
{
}

template <class C>
void vDisplayDriver<C>::InvertRect(int32_t, int32_t, int32_t, int32_t)
{
}

template <class C>
void vDisplayDriver<C>::LoadPresets()
{
    if (Pens.Count || Brushes.Count || Fonts.Count)
        return;
    for (const PenPreset& preset : penPresets)
        Append(Pens, NewPen(preset));
    uint32_t buttonFace = platform::SysColor(sysColorButtonFace);
    uint32_t window = platform::SysColor(sysColorWindow);
    for (int32_t n = 0; n < int32_t(std::size(brushPresets)); ++n) {
        const BrushPreset& preset = brushPresets[n];
        uint32_t color = n == brushButtonFace                       ? buttonFace
                         : n == brushBackground || n == brushHollow ? window
                                                                    : preset.color;
        Append(Brushes, NewBrush(color, preset.style));
    }
    for (const FontPreset& preset : fontPresets)
        Append(Fonts, NewFont(preset));
}

template <class C>
vPen* vDisplayDriver<C>::PenAt(int32_t n)
{
    return n >= 0 && n < Pens.Index.count ? Pens.Index.data[n] : nullptr;
}

template <class C>
vBrush* vDisplayDriver<C>::BrushAt(int32_t n)
{
    return n >= 0 && n < Brushes.Index.count ? Brushes.Index.data[n] : nullptr;
}

template <class C>
vFont* vDisplayDriver<C>::FontAt(int32_t n)
{
    return n >= 0 && n < Fonts.Index.count ? Fonts.Index.data[n] : nullptr;
}

template class vDisplayDriver<TCanvas>;
template class vCustomNamedImageSource<TCanvas>;
