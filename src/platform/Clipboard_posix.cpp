#include "platform/Clipboard.h"

namespace platform {

namespace {

class NoClipboard final : public Clipboard {
public:
    bool Open(void*) override { return false; }
    void Close() override {}
    bool Empty() override { return false; }
    bool SetText(const std::string&, uint32_t) override { return false; }
    bool HasText() override { return false; }
    bool GetText(std::string&) override { return false; }
};

} // namespace

Clipboard& SystemClipboard()
{
    static NoClipboard clipboard;
    return clipboard;
}

Seam<Clipboard> ClipboardSeam{&SystemClipboard};

} // namespace platform
