// The interface texts: the language file named by "activelang.txt" in the program folder is split
// into numbered entries, and each entry goes into its fixed slot of the block's text table, where the
// panel, its menus, the settings window and the launcher read it.
#pragma once

#include "classlib/core/AnsiString.h"
#include "hooklib/Shareddata.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

constexpr int interfaceTextCount = 101; // entries 0..100
constexpr int launcherTextFirst = 91;   // the launcher's texts 0..9 are entries 91..100
constexpr int launcherTextCount = 10;

// A text slot: its offset from the start of the block and its size in bytes (the text holds at most
// size - 1 characters and a zero).
struct TextSlot {
    int32_t offset;
    int32_t size;
};

namespace langtexts_detail {
// Rows of slots that follow one another without gaps: first entry, its offset, size of each.
struct TextRow {
    int first;
    int32_t offset;
    int32_t size;
};
inline constexpr TextRow textRows[] = {
    {0, 38640, 42},   {18, 39396, 64},  {19, 39460, 42}, {22, 39586, 48},  {23, 39634, 42}, {35, 40138, 64},
    {36, 40202, 42},  {38, 40286, 48},  {39, 40334, 42}, {51, 40838, 48},  {52, 40886, 42}, {60, 41222, 48},
    {62, 41318, 42},  {66, 41486, 128}, {70, 41998, 42}, {74, 42166, 128}, {75, 42294, 64}, {77, 42422, 42},
    {80, 42548, 512}, {81, 43060, 48},  {83, 43156, 42}, {84, 43198, 128}, {85, 43326, 64}, {87, 43454, 128},
    {88, 43582, 64},  {90, 43710, 128}, {91, 43838, 42}, {101, 44258, 0},
};
} // namespace langtexts_detail

// The slot of an entry; {0, 0} for an entry outside 0..100.
constexpr TextSlot InterfaceTextSlot(int entry)
{
    using langtexts_detail::textRows;
    if (entry < 0 || entry >= interfaceTextCount)
        return {0, 0};
    int row = 0;
    while (textRows[row + 1].first <= entry)
        ++row;
    return {textRows[row].offset + textRows[row].size * (entry - textRows[row].first), textRows[row].size};
}

// The rows must tile the text table exactly: each starts where the one before ends.
constexpr bool TextRowsTileTheTable()
{
    using langtexts_detail::textRows;
    if (textRows[0].offset != int32_t(offsetof(SharedBlock, interfaceTexts)))
        return false;
    for (size_t i = 1; i < std::size(textRows); ++i) {
        const auto& before = textRows[i - 1];
        if (textRows[i].offset != before.offset + before.size * (textRows[i].first - before.first))
            return false;
    }
    const auto& last = textRows[std::size(textRows) - 1];
    return last.first == interfaceTextCount && last.offset == int32_t(offsetof(SharedBlock, interfaceTexts) +
                                                                      sizeof(SharedBlock::interfaceTexts));
}
static_assert(TextRowsTileTheTable());
static_assert(InterfaceTextSlot(launcherTextFirst).offset == 43838);

// Fills the text slots of the block from the language file. Nothing changes when the selector or the
// language file is missing, unreadable or larger than maxReadFileSize (Safesave.h; not read then), or
// the file gives fewer than two entries; entries the file does not reach are made empty. No result.
void LoadLanguageTexts(SharedBlock* view);

// The text of an entry, read no further than its slot; empty for a null view or an entry outside
// 0..100.
AnsiString GetInterfaceText(const SharedBlock* view, int entry);
// The text of the entry whose slot starts at the block offset; empty for a null view or an offset
// where no slot starts.
AnsiString GetInterfaceTextAt(const SharedBlock* view, int32_t offset);
