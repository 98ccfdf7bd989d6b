// Marked-up cell texts drawn and measured on the recording driver. The first four bytes give the
// rectangle, the rest is the text (zero bytes included). Drawing and measuring must give the same size,
// measuring must draw nothing, and every line, fill and text clip drawn must lie inside the rectangle
// once the clip of the moment is applied (formula characters, whose clip is the whole device, aside).
#include "kelmlib/display/Vdisplay.h"

#include "support/RecordingDriver.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Two images, so that image pieces take room.
class Images : public vCustomNamedImageSource<TCanvas> {
public:
    bool measured = false;

    void DrawHDC(void*, int32_t, int32_t, const AnsiString& name, bool measureOnly) override
    {
        measured = measured || measureOnly;
        LastWidth = name == "a" ? 7 : name == "b" ? 300 : 0;
        LastHeight = name == "a" ? 9 : name == "b" ? 2 : 0;
    }
};

struct Live {
    CANVASCOMMONSET set;
    testsupport::RecordingDriver d;
    Images images;

    Live()
    {
        d.Common = &set;
        d.ImageSource = &images;
        d.SetCanvas(reinterpret_cast<void*>(1));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size > 8192)
        return 0;
    const int32_t left = int32_t(data[0] % 64) - 16, top = int32_t(data[1] % 32) - 8;
    const vRect<int32_t> r{left, top, left + int32_t(data[2]) * 2 - 20, top + int32_t(data[3] % 64) - 4};
    kl text = kl::WithLength(int32_t(size - 4));
    std::memcpy(text.data, data + 4, size - 4);

    Live drawn, measured;
    int32_t w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    drawn.d.DrawExtended(r, text, w1, h1, true, false);
    measured.d.DrawExtended(r, text, w2, h2, true, true);
    if (w1 != w2 || h1 != h2 || !measured.d.Drawn().empty() || drawn.images.measured)
        std::abort();
    if (w1 < 0 || h1 < 0)
        std::abort();
    if (testsupport::FirstDrawnOutside(drawn.d.calls, r))
        std::abort();
    return 0;
}
