/*
 * Checks how MinimizeName shortens a path to a given width, using a measuring function that counts
 * characters, so the widths in the table can be verified by counting.
 */
#include "classlib/core/FileCtrl.h"

#include <gtest/gtest.h>

namespace {

// One pixel per character.
int Chars(const AnsiString& text)
{
    return text.Length();
}

} // namespace

TEST(MinimizeName, DropsFoldersFromTheLeftThenTheDrive)
{
    struct Case {
        const char* path;
        int maxLen;
        const char* shown;
    };
    // The limits sit on the edges: the full path has 21 characters, and "C:\...\Reports\a.txt" has
    // exactly 20. At 12 the drive still fits; at 10 it has to go, leaving nine characters.
    const Case cases[] = {
        {"C:\\Work\\Reports\\a.txt", 100, "C:\\Work\\Reports\\a.txt"}, // fits
        {"C:\\Work\\Reports\\a.txt", 21, "C:\\Work\\Reports\\a.txt"},  // exactly
        {"C:\\Work\\Reports\\a.txt", 20, "C:\\...\\Reports\\a.txt"},
        {"C:\\Work\\Reports\\a.txt", 12, "C:\\...\\a.txt"},
        {"C:\\Work\\Reports\\a.txt", 10, "...\\a.txt"},
        {"C:\\Work\\Reports\\a.txt", 5, "a.txt"},
        {"C:\\Work\\Reports\\a.txt", 1, "a.txt"}, // the bare name even when it does not fit
        {"\\\\srv\\share\\docs\\b.doc", 17, "\\...\\docs\\b.doc"},
        {"\\\\srv\\share\\docs\\b.doc", 10, "\\...\\b.doc"},
        {"\\\\srv\\share\\docs\\b.doc", 9, "...\\b.doc"},
        {"Work\\Reports", 11, "...\\Reports"},
        {"Work\\Reports", 8, "Reports"},
        {"a.txt", 1, "a.txt"},
        {"", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MinimizeName(c.path, Chars, c.maxLen), AnsiString(c.shown)) << c.path << " in " << c.maxLen;
}
