/*
 * Checks how interface texts get from a language file into their fixed-size slots in the shared
 * block and out again. A test puts two files into its temporary folder: activelang.txt, which
 * holds the name of the language file, and that file itself. LoadLanguageTexts finds both through
 * the block's programFolder field and fills the slots. Results are read back with
 * GetInterfaceText, while raw slot pointers serve to plant old bytes before a load. programFolder
 * must therefore be set before loading, and set again whenever a test swaps in a new block.
 */
#include "hooklib/Langtexts.h"
#include "hooklib/Safesave.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace {

// A zero-filled block whose program folder is a temporary folder holding the selector and the
// language file.
class LanguageTexts : public ::testing::Test {
protected:
    TempFolder folder;
    std::unique_ptr<SharedBlock> block = std::make_unique<SharedBlock>();

    // Also called by hand where a test replaces the block, since the new block starts with an
    // empty programFolder.
    void SetUp() override { SetBlockText(block->programFolder, AnsiString(folder.Path().string())); }

    void Write(const std::string& leaf, const std::string& bytes)
    {
        // Binary mode keeps \r\n and \n as given; text mode on Windows would turn \n into \r\n and
        // spoil the line end cases.
        std::ofstream out(folder.Path() / leaf, std::ios::binary);
        out << bytes;
    }
    void WriteLanguage(const std::string& bytes)
    {
        Write("activelang.txt", "test.lng");
        Write("test.lng", bytes);
    }
    std::string Text(int entry) { return GetInterfaceText(block.get(), entry).str(); }
    // The entry must lie in 0 to 100. Outside that range the slot offset is 0, so a write through
    // the pointer would hit the start of the block.
    char* Slot(int entry) { return reinterpret_cast<char*>(block.get()) + InterfaceTextSlot(entry).offset; }
};

// Numbers start at 1 while entries start at 0, so entry n is expected to hold "line n+1".
std::string Lines(int count, const std::string& end)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "line " + std::to_string(i) + end;
    return text;
}

} // namespace

TEST(LanguageTextSlots, RowsOfTheTable)
{
    // The offsets add up from the sizes: 17 slots of 42 bytes put entry 17 at 38640 + 17 * 42 =
    // 39354, and 18 follows at 39396. An entry below 0 or above 100 gives offset 0 and size 0.
    struct Case {
        int entry;
        int32_t offset, size;
    } cases[] = {
        {0, 38640, 42},  {17, 39354, 42},  {18, 39396, 64},  {22, 39586, 48},  {35, 40138, 64},
        {60, 41222, 48}, {61, 41270, 48},  {69, 41870, 128}, {80, 42548, 512}, {90, 43710, 128},
        {91, 43838, 42}, {100, 44216, 42}, {101, 0, 0},      {-1, 0, 0},
    };
    for (const Case& c : cases) {
        TextSlot slot = InterfaceTextSlot(c.entry);
        EXPECT_EQ(slot.offset, c.offset) << "entry " << c.entry;
        EXPECT_EQ(slot.size, c.size) << "entry " << c.entry;
    }
}

TEST_F(LanguageTexts, CrLfFileFillsEverySlotFromEntryZero)
{
    WriteLanguage(Lines(101, "\r\n"));
    LoadLanguageTexts(block.get());
    for (int entry = 0; entry < interfaceTextCount; ++entry)
        EXPECT_EQ(Text(entry), "line " + std::to_string(entry + 1)) << "entry " << entry;
    // The launcher's ten texts sit at 43838 + 42 i.
    EXPECT_STREQ(reinterpret_cast<const char*>(block.get()) + 43838 + 42 * 9, "line 101");
}

TEST_F(LanguageTexts, TextsAreFoundByTheOffsetWhereTheirSlotStarts)
{
    WriteLanguage(Lines(101, "\r\n"));
    LoadLanguageTexts(block.get());
    EXPECT_EQ(GetInterfaceTextAt(block.get(), InterfaceTextSlot(0).offset).str(), "line 1");
    EXPECT_EQ(GetInterfaceTextAt(block.get(), 43838).str(), "line 92");
    // Inside a slot, outside the table, or without a block: nothing.
    EXPECT_EQ(GetInterfaceTextAt(block.get(), 43838 + 1).str(), "");
    EXPECT_EQ(GetInterfaceTextAt(block.get(), 0).str(), "");
    EXPECT_EQ(GetInterfaceTextAt(nullptr, 43838).str(), "");
}

TEST_F(LanguageTexts, LineEndsHashAndCaret)
{
    // '#' becomes a line break inside one entry, while '^' ends an entry, so "left^right" fills
    // two and pushes "next" to entry 2. Trailing spaces are cut, but a tab stops the cut, and
    // leading spaces stay.
    struct Case {
        const char* name;
        std::string file;
        const char* entries[5];
    } cases[] = {
        // CR LF: an empty line is an entry of its own.
        {"crlf empty line", "a\r\n\r\nb\r\nc\r\n", {"a", "", "b", "c", ""}},
        // Bare LF: empty lines are skipped and later texts move up.
        {"lf empty line", "a\n\nb\nc\n", {"a", "b", "c", "", ""}},
        {"hash", "one#two\r\nnext\r\n", {"one\ntwo", "next", "", "", ""}},
        {"caret", "left^right\r\nnext\r\n", {"left", "right", "next", "", ""}},
        {"blanks", "  lead and trail   \r\nx \t \r\n", {"  lead and trail", "x \t", "", "", ""}},
        {"no final end", "a\r\nlast", {"a", "last", "", "", ""}},
        // Letters of the system code page pass untouched.
        {"1251", "Открыть\r\nСохранить\r\n", {"Открыть", "Сохранить", "", "", ""}},
    };
    for (const Case& c : cases) {
        // A new block keeps texts of the previous case from passing for this one's. The folder
        // stays the same and its files are overwritten.
        block = std::make_unique<SharedBlock>();
        SetUp();
        WriteLanguage(c.file);
        LoadLanguageTexts(block.get());
        for (int entry = 0; entry < 5; ++entry)
            EXPECT_EQ(Text(entry), c.entries[entry]) << c.name << ", entry " << entry;
    }
}

TEST_F(LanguageTexts, LongPiecesAreCutToTheirSlotAndLeaveTheNextAlone)
{
    std::string file(100, 'a');
    file += "\r\n" + std::string(700, 'b') + "\r\n";
    for (int entry = 2; entry < interfaceTextCount; ++entry)
        file += (entry == 80 ? std::string(700, 'c') : "t" + std::to_string(entry)) + "\r\n";
    WriteLanguage(file);
    LoadLanguageTexts(block.get());
    // Slots of 42 bytes hold 41 characters and the 512 of entry 80 hold 511, because the last byte
    // is kept for the terminating zero.
    EXPECT_EQ(Text(0), std::string(41, 'a'));
    EXPECT_EQ(Text(1), std::string(41, 'b'));
    EXPECT_EQ(Text(2), "t2");
    EXPECT_EQ(Text(79), "t79");
    EXPECT_EQ(Text(80), std::string(511, 'c'));
    EXPECT_EQ(Text(81), "t81");
}

TEST_F(LanguageTexts, FewerEntriesEmptyTheRest)
{
    // Four bytes take the terminating zero along. A load of two lines must clear such leftovers,
    // not just skip their slots.
    std::memcpy(Slot(5), "old", 4);
    std::memcpy(Slot(100), "old", 4);
    WriteLanguage("first\r\nsecond\r\n");
    LoadLanguageTexts(block.get());
    EXPECT_EQ(Text(0), "first");
    EXPECT_EQ(Text(1), "second");
    EXPECT_EQ(Text(5), "");
    EXPECT_EQ(Text(100), "");
}

TEST_F(LanguageTexts, NothingChangesWithoutAUsableLanguageFile)
{
    struct Case {
        const char* name;
        const char* selector; // null: no selector file
        const char* language; // null: no language file
    } cases[] = {
        {"no selector", nullptr, "a\r\nb\r\n"},
        {"empty selector", "", "a\r\nb\r\n"},
        {"named file missing", "missing.lng", nullptr},
        // The selector's own text must not be taken for the language file.
        {"selector text with caret", "x^y", nullptr},
        {"one piece", "test.lng", "only one line"},
        {"empty file", "test.lng", ""},
    };
    for (const Case& c : cases) {
        // With a folder of its own, a case can't pick up a file that the previous one wrote and
        // this one leaves out.
        TempFolder own;
        block = std::make_unique<SharedBlock>();
        SetBlockText(block->programFolder, AnsiString(own.Path().string()));
        // An empty string still creates the file; only a null pointer leaves it out.
        if (c.selector)
            std::ofstream(own.Path() / "activelang.txt", std::ios::binary) << c.selector;
        if (c.language)
            std::ofstream(own.Path() / "test.lng", std::ios::binary) << c.language;
        std::memcpy(Slot(0), "keep", 5);
        std::memcpy(Slot(1), "this", 5);
        LoadLanguageTexts(block.get());
        EXPECT_EQ(Text(0), "keep") << c.name;
        EXPECT_EQ(Text(1), "this") << c.name;
    }
    LoadLanguageTexts(nullptr);
}

// The files read at start are measured first: up to the size bound a file is read, one byte more and
// it is not read at all, as if it were missing.
TEST_F(LanguageTexts, FilesAboveTheSizeBoundAreNotRead)
{
    // The padding after these 101 lines forms a piece past the last entry, so it changes no text.
    // The oversized selector begins with the right name, 8 characters, and is filled up to one
    // byte over the bound.
    const std::string lines = Lines(101, "\r\n");
    const struct {
        const char* name;
        std::string selector;
        std::string language;
        bool read;
    } cases[] = {
        {"language file at the bound", "test.lng",
         lines + std::string(size_t(maxReadFileSize) - lines.size(), 'x'), true},
        {"language file above it", "test.lng",
         lines + std::string(size_t(maxReadFileSize) + 1 - lines.size(), 'x'), false},
        {"selector above it", "test.lng" + std::string(size_t(maxReadFileSize) + 1 - 8, '\0'), lines, false},
    };
    for (const auto& c : cases) {
        block = std::make_unique<SharedBlock>();
        SetUp();
        Write("activelang.txt", c.selector);
        Write("test.lng", c.language);
        // Entry 0 shows whether the load wrote anything. Entry 100 stays zero in the new block and
        // so reads as "" when nothing was loaded.
        std::memcpy(Slot(0), "keep", 5);
        LoadLanguageTexts(block.get());
        EXPECT_EQ(Text(0), c.read ? "line 1" : "keep") << c.name;
        EXPECT_EQ(Text(100), c.read ? "line 101" : "") << c.name;
    }
}

TEST_F(LanguageTexts, SelectorWithALineEndStillNamesTheFile)
{
    // The line end must not become part of the name, or no such file would be found.
    Write("activelang.txt", "test.lng\r\n");
    Write("test.lng", "a\r\nb\r\n");
    LoadLanguageTexts(block.get());
    EXPECT_EQ(Text(0), "a");
    EXPECT_EQ(Text(1), "b");
}

TEST_F(LanguageTexts, UnterminatedProgramFolderAndSlotsAreReadWithinTheirFields)
{
    // A program folder filling its whole field names no file: nothing is read past it.
    std::memset(block->programFolder, 'p', sizeof(block->programFolder));
    LoadLanguageTexts(block.get());
    EXPECT_EQ(Text(0), "");

    // All 42 bytes are filled, which leaves no terminating zero, so the read has to stop at the
    // slot's size instead of running on into "next".
    std::memset(Slot(0), 'x', 42);
    std::memcpy(Slot(1), "next", 5);
    EXPECT_EQ(Text(0), std::string(42, 'x'));
    EXPECT_EQ(Text(1), "next");
    EXPECT_EQ(GetInterfaceText(nullptr, 0), AnsiString());
    EXPECT_EQ(GetInterfaceText(block.get(), 101), AnsiString());
}
