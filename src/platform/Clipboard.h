// The system clipboard as the edit engine uses it: plain 8-bit text only. Tests put their own
// implementation in through ClipboardSeam.
#pragma once

#include "platform/Seam.h"

#include <cstdint>
#include <string>

namespace platform {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Opens the clipboard for the window (null: no owner); false when another holds it open.
    virtual bool Open(void* owner) = 0;
    virtual void Close() = 0;
    // Empties the open clipboard and takes it over; false when refused.
    virtual bool Empty() = 0;
    // Puts text and a terminating zero on the open clipboard as plain 8-bit text, tagged with the
    // locale (0: no tag); false when the system refused (nothing is left behind then).
    virtual bool SetText(const std::string& text, uint32_t locale) = 0;
    // The open clipboard holds plain 8-bit text.
    virtual bool HasText() = 0;
    // The open clipboard's plain text: its bytes up to the first zero, never past the size of the
    // block the system holds; false when there is none.
    virtual bool GetText(std::string& text) = 0;
};

// The system's implementation; where there is no clipboard every call fails.
Clipboard& SystemClipboard();
extern Seam<Clipboard> ClipboardSeam;

// Puts the text on the clipboard of the seam in use for the owner window, tagged with the locale:
// opens, takes over, sets, closes. False when the clipboard was held or refused the text.
inline bool PutClipboardText(void* owner, const std::string& text, uint32_t locale)
{
    Clipboard& clipboard = ClipboardSeam.Current();
    if (!clipboard.Open(owner))
        return false;
    const bool put = clipboard.Empty() && clipboard.SetText(text, locale);
    clipboard.Close();
    return put;
}

} // namespace platform
