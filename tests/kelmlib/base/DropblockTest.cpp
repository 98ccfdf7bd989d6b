/*
 * Checks how the memory block that carries dropped file names on Windows is read and written.
 * Block builds such blocks byte by byte, so the reader is tested on data that its own writer did
 * not make. The last test closes the circle: WriteDropBlock must give the same bytes as Block, and
 * reading them must return the names and the point.
 */
#include "kelmlib/base/Dropblock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A block as the shell makes it: header, the names with their zeros, the closing empty name.
std::vector<uint8_t> Block(const std::vector<std::u16string>& names, bool wide, int32_t x = 7, int32_t y = -3)
{
    std::vector<uint8_t> b(20, 0);
    Put32(b, 0, 20);
    Put32(b, 4, uint32_t(x));
    Put32(b, 8, uint32_t(y));
    Put32(b, 16, wide ? 1 : 0);
    for (const std::u16string& name : names) {
        for (char16_t c : name) {
            // The low byte comes first. A narrow name keeps only this byte, so narrow test names
            // are plain ASCII and another letter is patched in afterwards.
            b.push_back(uint8_t(c));
            if (wide)
                b.push_back(uint8_t(c >> 8));
        }
        b.insert(b.end(), wide ? 2 : 1, 0);
    }
    b.insert(b.end(), wide ? 2 : 1, 0);
    return b;
}

} // namespace

TEST(DropBlock, ReadsWideAndNarrowNamesInOrder)
{
    const std::u16string greek = u"C:\\\u03b1\u03b2\u03b3.txt";
    // At 2003 characters this name is far over MAX_PATH (260), so a fixed path buffer would not
    // hold it.
    const std::u16string longName = u"C:\\" + std::u16string(2000, u'x');
    vDropBlock drop;
    std::vector<uint8_t> wide = Block({greek, longName, u"D:\\b"}, true);
    ASSERT_TRUE(ReadDropBlock(wide.data(), wide.size(), drop));
    EXPECT_EQ(drop.names, (std::vector<std::u16string>{greek, longName, u"D:\\b"}));
    EXPECT_EQ(drop.x, 7);
    EXPECT_EQ(drop.y, -3);

    // 8-bit names come from the code page: 0xE0 is a Cyrillic letter in the library's.
    std::vector<uint8_t> narrow = Block({u"C:\\a", u"C:\\b"}, false);
    // The first name starts at byte 20, so 20 + 3 is its fourth character, the letter a.
    narrow[20 + 3] = 0xE0;
    ASSERT_TRUE(ReadDropBlock(narrow.data(), narrow.size(), drop));
    EXPECT_EQ(drop.names, (std::vector<std::u16string>{u"C:\\\u0430", u"C:\\b"}));
}

TEST(DropBlock, DamagedBlocksGiveNothing)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
        bool whole;
        size_t names;
    };
    std::vector<uint8_t> noNames = Block({}, true);
    std::vector<uint8_t> firstBeforeHeader = Block({u"C:\\a"}, true);
    Put32(firstBeforeHeader, 0, 12);
    std::vector<uint8_t> firstPastEnd = Block({u"C:\\a"}, true);
    Put32(firstPastEnd, 0, 4000);
    std::vector<uint8_t> cutWide = Block({u"C:\\a", u"C:\\bcd"}, true);
    // The block is 46 bytes: 20 of header, 10 and 14 for the names, 2 for the closing name.
    // Cutting 6 leaves the first name complete, yet 0 names are expected: one cut name voids the
    // list.
    cutWide.resize(cutWide.size() - 6); // the second name loses its zero and its last character
    std::vector<uint8_t> cutNarrow = Block({u"C:\\a", u"C:\\bcd"}, false);
    cutNarrow.resize(cutNarrow.size() - 2);
    std::vector<uint8_t> noClosingName = Block({u"C:\\a"}, true);
    noClosingName.resize(noClosingName.size() - 2);
    std::vector<uint8_t> oddTail = Block({u"C:\\a"}, true);
    oddTail.push_back(0x41);
    const Case cases[] = {
        {"no names", noNames, true, 0},
        {"short header", std::vector<uint8_t>(19, 0), false, 0},
        {"first name inside the header", firstBeforeHeader, false, 0},
        {"first name past the end", firstPastEnd, false, 0},
        {"wide name cut by the end", cutWide, false, 0},
        {"narrow name cut by the end", cutNarrow, false, 0},
        {"last name ended, no closing name", noClosingName, true, 1},
        {"a stray byte after the list", oddTail, true, 1},
    };
    for (const Case& c : cases) {
        vDropBlock drop;
        // A name left from earlier use must be gone even when the read fails, so the failing rows
        // expect 0 and not 1.
        drop.names.push_back(u"stale");
        EXPECT_EQ(ReadDropBlock(c.block.data(), c.block.size(), drop), c.whole) << c.what;
        EXPECT_EQ(drop.names.size(), c.names) << c.what;
    }
    vDropBlock drop;
    EXPECT_FALSE(ReadDropBlock(nullptr, 100, drop));
}

// What the writer makes, the reader gives back: names outside the code page, empty-free lists, and
// none at all.
TEST(DropBlock, WrittenBlocksReadBack)
{
    for (const std::vector<std::u16string>& names :
         {std::vector<std::u16string>{u"C:\\a.txt", u"D:\\\u0444\u0430\u0439\u043B"},
          std::vector<std::u16string>{}}) {
        const vDropBlock written{12, -5, names};
        const std::vector<uint8_t> block = WriteDropBlock(written);
        // The writer is expected to choose the wide form. For the empty list that makes 22 bytes:
        // the header and one closing empty name.
        EXPECT_EQ(block, Block(names, true, 12, -5));
        vDropBlock read;
        ASSERT_TRUE(ReadDropBlock(block.data(), block.size(), read));
        EXPECT_EQ(read.names, names);
        EXPECT_EQ(read.x, 12);
        EXPECT_EQ(read.y, -5);
    }
}
