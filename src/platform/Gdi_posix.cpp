#include "platform/Gdi.h"

#include <cstdlib>

namespace platform {

namespace {

// Without a windowing system an object is a small allocation of its own: every handle differs, and
// a handle never freed shows as a leak under the address sanitizer.
void* Token()
{
    return std::malloc(1);
}

class TokenGdi final : public Gdi {
public:
    void* MakeFont(const LogFont&) override { return Token(); }
    void* MakePen(const LogPen&) override { return Token(); }
    void* MakeBrush(const LogBrush&) override { return Token(); }
    void FreeObject(void* object) override { std::free(object); }
    bool IsWindowHandle(void*) override { return false; }
    void* WindowDC(void*) override { return nullptr; }
    void ReleaseWindowDC(void*, void*) override {}
    void InvalidateWindowRect(void*, const LogRect*, bool) override {}
    bool MakeCaret(void*, int32_t, int32_t) override { return false; }
    bool ShowCaretIn(void*) override { return false; }
    bool HideCaretIn(void*) override { return false; }
    bool PlaceCaret(int32_t, int32_t) override { return false; }
    bool DestroyThreadCaret() override { return false; }
    uint32_t CaretBlinkTime() override { return 530; }
    bool SetCaretBlinkTimeTo(uint32_t) override { return false; }
};

} // namespace

Gdi& SystemGdi()
{
    static TokenGdi gdi;
    return gdi;
}

Seam<Gdi> GdiSeam{&SystemGdi};

} // namespace platform
