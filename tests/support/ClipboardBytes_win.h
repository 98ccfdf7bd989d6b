// What the clipboard holds in a format: the whole block, as bytes; empty when it holds nothing of it
// or cannot be opened.
#pragma once

#include <windows.h>

#include <string>

inline std::string ClipboardBytes(UINT format)
{
    std::string bytes;
    if (!OpenClipboard(nullptr))
        return bytes;
    if (HANDLE block = GetClipboardData(format)) {
        if (const void* data = GlobalLock(block)) {
            bytes.assign(static_cast<const char*>(data), GlobalSize(block));
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return bytes;
}
