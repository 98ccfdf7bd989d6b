// Refused copies of a user's file, the file itself or its ".bak", must outlive any number of saves: a
// damaged file's bytes are the user's last chance of recovery. The cases and their check, for every
// kind of file the hook engine saves.
#pragma once

#include "hooklib/Safesave.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

// Whether some file of the folder holds exactly the bytes (nothing is held by any folder).
inline bool FolderHolds(const std::filesystem::path& folder, const std::string& bytes)
{
    if (bytes.empty())
        return true;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        if (std::string(std::istreambuf_iterator<char>(in), {}) == bytes)
            return true;
    }
    return false;
}

// What the disk holds of one file before the load: the file and its ".bak" copy.
struct RefusedCopiesCase {
    const char* what;
    std::string file;
    std::string backup;
};

// The cases for a file whose saves write the text saved: an empty file or one with a bit flipped,
// beside a copy with another bit flipped.
inline std::vector<RefusedCopiesCase> RefusedCopiesCases(const std::string& saved)
{
    auto flipped = [&saved](size_t at) {
        std::string damaged = saved;
        damaged[at] = char(damaged[at] ^ 0x04);
        return damaged;
    };
    return {
        {"empty file, damaged copy", "", flipped(saved.size() / 2)},
        {"damaged file, damaged copy", flipped(saved.size() / 3), flipped(saved.size() / 2)},
    };
}

// For each case and for one and three saves, in a folder of its own: the file (leaf) and its copy as the
// case has them, then load, then the saves (save gets the save's number, from 0), each of which must
// succeed. Every byte of both copies must then be on the disk, and the file must hold what was saved.
inline void ExpectRefusedCopiesSurvive(const std::vector<RefusedCopiesCase>& cases, const char* leaf,
                                       const std::function<void(const AnsiString& folder)>& load,
                                       const std::function<bool(const AnsiString& folder, int save)>& save)
{
    for (const RefusedCopiesCase& c : cases)
        for (const int saves : {1, 3}) {
            SCOPED_TRACE(std::string(c.what) + ", saves: " + std::to_string(saves));
            TempFolder folder;
            const AnsiString path = folder.Name(leaf);
            std::ofstream(path.c_str(), std::ios::binary) << c.file;
            std::ofstream(SafeSaveBackupName(path).c_str(), std::ios::binary) << c.backup;
            const AnsiString dir(folder.Path().string());
            load(dir);
            for (int i = 0; i < saves; ++i)
                ASSERT_TRUE(save(dir, i)) << "save " << i;
            EXPECT_TRUE(FolderHolds(folder.Path(), c.file));
            EXPECT_TRUE(FolderHolds(folder.Path(), c.backup));
            std::string content;
            std::ifstream in(path.c_str(), std::ios::binary);
            EXPECT_EQ(TakeCheckLines(std::string(std::istreambuf_iterator<char>(in), {}), content),
                      CheckLines::valid);
        }
}
