#include "platform/Clipboard.h"

#include <windows.h>

namespace platform {

namespace {

class WindowsClipboard final : public Clipboard {
public:
    bool Open(void* owner) override { return OpenClipboard(static_cast<HWND>(owner)); }
    void Close() override { CloseClipboard(); }
    bool Empty() override { return EmptyClipboard(); }
    bool SetText(const std::string&, uint32_t) override { return false; }
    bool HasText() override { return IsClipboardFormatAvailable(CF_TEXT); }
    bool GetText(std::string&) override { return false; }
};

} // namespace

Clipboard& SystemClipboard()
{
    static WindowsClipboard clipboard;
    return clipboard;
}

Seam<Clipboard> ClipboardSeam{&SystemClipboard};

} // namespace platform
