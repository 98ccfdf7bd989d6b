// A dialog state source for tests whose dialog stands in a folder of their choosing: the folder is
// all it tells; the screen is 1024x768 and no file exists.
#pragma once

#include "hooklib/Dialogstate.h"

#include "classlib/core/WideString.h"

#include <cstdint>

class DialogInFolder : public DialogStateSource {
public:
    WideString folder;
    void QueryDialogFolder(uintptr_t, WideString& f, WideString&, int32_t& focusIndex, uint8_t) override
    {
        focusIndex = 0;
        f = folder;
    }
    void ScreenSize(int32_t& width, int32_t& height) override
    {
        width = 1024;
        height = 768;
    }
    bool FileExists(const WideString&) override { return false; }
};
