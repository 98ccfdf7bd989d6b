// The keys of the cell objects' stored entries. An object's entries are named
// "<sheet>.<object><key>", the key with its leading '.'; a package object name holds at most 63
// characters, so the longest key of a kind bounds the names its objects can be stored under. Each
// kind names the keys it writes and reads through its table here (Of does not compile for a key the
// table lacks): a key is added in one place, and the bound follows it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

template <size_t N>
struct vCellKeyTable {
    const char* keys[N];

    // The key, when the table lists it; a key it does not list is an error when compiled.
    consteval const char* Of(std::string_view key) const
    {
        for (const char* listed : keys)
            if (std::string_view(listed) == key)
                return listed;
        throw "the key is not in the kind's table";
    }

    // The length of the longest key.
    constexpr int32_t Longest() const
    {
        size_t longest = 0;
        for (const char* listed : keys)
            longest = std::max(longest, std::string_view(listed).size());
        return int32_t(longest);
    }
};

template <class... Keys>
constexpr vCellKeyTable<sizeof...(Keys)> CellKeys(Keys... keys)
{
    return {{keys...}};
}

// What every kind writes (vCellObject::SaveTo).
inline constexpr auto cellObjectKeys =
    CellKeys(".name", ".type", ".oFrmt", ".exprsn", ".hntTxt", ".vlsLst", ".vldLst", ".cfgSet");
// What each kind writes besides (a kind that writes nothing more, the image drawer, has no table).
inline constexpr auto numeratorKeys = CellKeys(".frmGBgn", ".isVrtcl", ".nmbShft", ".stp");
inline constexpr auto buttonKeys = CellKeys(".srtOrdr", ".kind", ".imgName");
inline constexpr auto sheetSelectKeys = CellKeys(".kind");
inline constexpr auto menuItemKeys = CellKeys(".kind");
// The array object also writes its block under its bare name (no key).
inline constexpr auto crArrayKeys = CellKeys(".aParams", ".color", ".path");

// The longest key of a kind: of what every kind writes and of its own table.
template <size_t N>
constexpr int32_t LongestCellKey(const vCellKeyTable<N>& own)
{
    return std::max(cellObjectKeys.Longest(), own.Longest());
}

// The longest key any kind writes: the bound of a name given to an object now, whatever its kind.
inline constexpr int32_t longestCellObjectKey =
    std::max({cellObjectKeys.Longest(), LongestCellKey(numeratorKeys), LongestCellKey(buttonKeys),
              LongestCellKey(sheetSelectKeys), LongestCellKey(menuItemKeys), LongestCellKey(crArrayKeys)});
