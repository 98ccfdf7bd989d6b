#include "kelmlib/display/Vdisplay.h"

void vCustomDisplayDriver::BeginPaint(bool, void*) {}

template <class C>
void vDisplayDriver<C>::BeginPaint(bool, void*)
{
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
}

template <class C>
vDisplayDriver<C>* vDisplayDriver<C>::CreateCopy()
{
    return nullptr;
}

template <class C>
void vDisplayDriver<C>::Assign(vDisplayDriver*)
{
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
    if (n != ActivePen)
        ApplyPen(n);
}

template <class C>
void vDisplayDriver<C>::ActivateBrush(int32_t n)
{
    if (n != ActiveBrush)
        ApplyBrush(n);
}

template <class C>
void vDisplayDriver<C>::ActivateFont(int32_t n)
{
    if (n != ActiveFont)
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
