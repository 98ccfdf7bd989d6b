// A clipboard that holds one text and counts what was asked of it, for tests of what copies and
// pastes through the platform's clipboard seam.
#pragma once

#include "platform/Clipboard.h"

#include <string>

class HeldClipboard : public platform::Clipboard {
public:
    std::string text;
    int opens = 0;
    bool open = false;

    bool Open(void*) override
    {
        ++opens;
        open = true;
        return true;
    }
    void Close() override { open = false; }
    bool Empty() override
    {
        text.clear();
        return true;
    }
    bool SetText(const std::string& t, uint32_t) override
    {
        text = t;
        return true;
    }
    bool HasText() override { return !text.empty(); }
    bool GetText(std::string& t) override
    {
        t = text;
        return !text.empty();
    }
};
