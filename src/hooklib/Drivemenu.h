// The drive menu's texts without its windows: the drive roots from the system's list of them, the
// caption of a drive's item and the root read back from a shown caption.
#pragma once

#include "classlib/core/AnsiString.h"

#include <cstdint>
#include <string_view>
#include <vector>

// Drive types as the system reports them.
enum : uint32_t {
    driveRemovable = 2,
    driveFixed = 3,
    driveRemote = 4,
    driveCdRom = 5,
    driveRamDisk = 6,
};

// The roots of the system's drive list: the first 511 characters of a buffer of 512 blanks that the
// system wrote its zero-separated roots into, in the system's order. Empty pieces are dropped.
std::vector<AnsiString> DriveRootsFromList(std::string_view buffer);

// What is known of one drive: the label is asked only of a fixed drive, its free space (the bytes
// free to the caller) only when it could be read.
struct vDriveFacts {
    AnsiString root;
    uint32_t type = 0;
    AnsiString label;
    bool freeKnown = false;
    uint64_t freeBytes = 0;
};

// The item's caption: the root, a tab, then the part the menu shows right-aligned. A fixed drive with
// its free space: " Free n MB", a blank, the type (empty for a fixed drive), a blank, the label in
// brackets; any other drive: the label in brackets, a blank, the type. n is whole megabytes, capped
// at the largest 32-bit number.
AnsiString DriveItemCaption(const vDriveFacts& drive);

// The root a shown caption stands for: the accelerator marks ("&") the menu may have added are taken
// out and the text before the first blank or tab is the root.
AnsiString DriveRootFromCaption(const AnsiString& caption);
