// Which interface text of the shared block each control of the panel shows: the panel's set-up walks
// this table and gives every control its text from the block's text table (Langtexts.h) at the
// offset. The entries are constants, so the table costs nothing when the library loads.
#pragma once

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
