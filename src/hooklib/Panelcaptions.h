// Which interface text of the shared block each control of the panel shows: the panel's set-up walks
// this table and gives every control its text from the block's text table (Langtexts.h) at the
// offset. The entries are constants, so the table costs nothing when the library loads.
#pragma once

#include "classlib/core/AnsiString.h"
#include "classlib/core/WideString.h"

#include <cstdint>
#include <span>

enum class CaptionProperty : uint8_t {
    caption,   // the control's Caption
    hint,      // the control's Hint
    stripText, // not a control: a text the panel keeps for its information strip
};

struct PanelCaption {
    int32_t offset; // from the start of the block
    const char* control;
    CaptionProperty property;
};

// In the order of the set-up; the three texts of the information strip (its folder label and the
// captions of its two path-menu items) last.
std::span<const PanelCaption> PanelCaptions();

// The product's own texts (its Cyrillic defaults, such as the dialog-title masks, and what the user
// gives in their place) are Windows-1251 bytes whatever the user's code page: they reach the screen
// and come back from it as UTF-16 through that fixed mapping, never through the user's code page,
// which would show other letters. A character without a Windows-1251 byte comes back as '?'.
WideString ProductTextToWide(const AnsiString& text);
AnsiString WideToProductText(const WideString& text);
