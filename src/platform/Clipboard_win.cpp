#include "platform/Clipboard.h"

#include <windows.h>

#include <cstring>

namespace platform {

namespace {

// A movable global block holding the bytes, handed to the open clipboard in the format; a block the
// clipboard does not take is freed. False when nothing was put there.
bool PutBlock(UINT format, const void* bytes, size_t size, size_t blockSize)
{
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, blockSize);
    if (!block)
        return false;
    void* data = ::GlobalLock(block);
    if (!data) {
        ::GlobalFree(block);
        return false;
    }
    std::memset(data, 0, blockSize);
    std::memcpy(data, bytes, size);
    ::GlobalUnlock(block);
    if (::SetClipboardData(format, block))
        return true;
    ::GlobalFree(block);
    return false;
}

class WindowsClipboard final : public Clipboard {
public:
    bool Open(void* owner) override { return ::OpenClipboard(static_cast<HWND>(owner)); }
    void Close() override { ::CloseClipboard(); }
    bool Empty() override { return ::EmptyClipboard(); }

    bool SetText(const std::string& text, uint32_t locale) override
    {
        // The text and its terminating zero.
        if (!PutBlock(CF_TEXT, text.data(), text.size(), text.size() + 1))
            return false;
        // The locale tells readers of wide text which code page the bytes are in.
        if (locale != 0) {
            const LCID id = locale;
            PutBlock(CF_LOCALE, &id, sizeof id, sizeof id);
        }
        return true;
    }

    bool HasText() override { return ::IsClipboardFormatAvailable(CF_TEXT); }

    bool GetText(std::string& text) override
    {
        HANDLE block = ::GetClipboardData(CF_TEXT);
        if (!block)
            return false;
        const auto* bytes = static_cast<const char*>(::GlobalLock(block));
        if (!bytes)
            return false;
        struct Unlock {
            HANDLE block;
            ~Unlock() { ::GlobalUnlock(block); }
        } unlock{block};
        // No further than the block: text from another program need not end in a zero.
        const size_t size = ::GlobalSize(block);
        const void* zero = std::memchr(bytes, 0, size);
        text.assign(bytes, zero ? size_t(static_cast<const char*>(zero) - bytes) : size);
        return true;
    }
};

} // namespace

Clipboard& SystemClipboard()
{
    static WindowsClipboard clipboard;
    return clipboard;
}

Seam<Clipboard> ClipboardSeam{&SystemClipboard};

} // namespace platform
