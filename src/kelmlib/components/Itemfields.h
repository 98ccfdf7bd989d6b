// How the item box's file manager divides an item into its fields, and the size text it shows,
// without the system.
#pragma once

#include "classlib/core/AnsiString.h"

#include <cstdint>

// A rectangle: left and top inclusive, right and bottom exclusive.
struct vItemRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    friend bool operator==(const vItemRect&, const vItemRect&) = default;
};

// The four field slots of a file entry, left to right: name, second text, size, date and time.
inline constexpr int itemFieldSlots = 4;

// One field that is drawn: its slot and its rectangle.
struct vItemField {
    int slot = 0;
    vItemRect rect;

    friend bool operator==(const vItemField&, const vItemField&) = default;
};

// The fields drawn in an item, in order; a field's number (what the focused field counts) is its
// place here.
struct vItemFieldLayout {
    int count = 0;
    vItemField fields[itemFieldSlots];
};

// The number of fields drawn with these width fractions: those that are not zero.
int ItemFieldCount(const float (&fractions)[itemFieldSlots]);

// The fields of an item: the item rectangle shrunk by one pixel on every side, of inner width W,
// divided from left to right; a slot whose fraction is zero is skipped, a slot with fraction f spans
// from the current left edge to that edge + W * f (truncated toward zero) and the next starts where
// it ends. Every field has the shrunk rectangle's top and bottom. Edges beyond 32 bits are held to
// the range; a fraction that is no number gives a field without width.
vItemFieldLayout ItemFieldLayout(const vItemRect& item, const float (&fractions)[itemFieldSlots]);

// A size in bytes as kilobytes with one decimal (size / 1024 by "%.1f"): 1536 gives "1.5".
AnsiString ItemSizeText(int32_t size);
