#include "kelmlib/display/Vimagesource_win.h"

vNamedImageSource::DIMAGE::DIMAGE() {}

vNamedImageSource::DIMAGE::~DIMAGE()
{
    delete Image;
}

vNamedImageSource::vNamedImageSource() : Module(nullptr) {}

vNamedImageSource::~vNamedImageSource() {}

void vNamedImageSource::Draw(TCanvas*, int32_t, int32_t, const AnsiString&, bool)
{
    LastWidth = 0;
    LastHeight = 0;
}

void vNamedImageSource::DrawHDC(void*, int32_t, int32_t, const AnsiString&, bool)
{
    LastWidth = 0;
    LastHeight = 0;
}

TImage* vNamedImageSource::GetImage(const AnsiString&)
{
    return nullptr;
}

TImage* vNamedImageSource::GetImageFromMemory(const AnsiString&)
{
    return nullptr;
}

TImage* vNamedImageSource::GetImageFromAlredyLoaded(const kl&)
{
    return nullptr;
}

TImage* vNamedImageSource::LoadFromResourceName(const AnsiString&)
{
    return nullptr;
}
