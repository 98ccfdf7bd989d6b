#include "kelmlib/display/Vdisplay.h"

template <class C>
void vDisplayDriver<C>::DrawRect(const vRect<int32_t>&, const vFrameStyle, bool)
{
}

template <class C>
void vDisplayDriver<C>::DrawProgressBar100(int32_t, int32_t, int32_t, int32_t, bool, int32_t)
{
}

template <class C>
vPoint<int32_t> vDisplayDriver<C>::DrawSimpleFormula(int32_t, int32_t, const kl&, bool)
{
    return {};
}

template <class C>
void vDisplayDriver<C>::DrawExtended(const vRect<int32_t>&, const kl&, int32_t& width, int32_t& height, bool,
                                     bool)
{
    width = 0;
    height = 0;
}

template void vDisplayDriver<TCanvas>::DrawRect(const vRect<int32_t>&, const vFrameStyle, bool);
template void vDisplayDriver<TCanvas>::DrawProgressBar100(int32_t, int32_t, int32_t, int32_t, bool, int32_t);
template vPoint<int32_t> vDisplayDriver<TCanvas>::DrawSimpleFormula(int32_t, int32_t, const kl&, bool);
template void vDisplayDriver<TCanvas>::DrawExtended(const vRect<int32_t>&, const kl&, int32_t&, int32_t&,
                                                    bool, bool);
