/*
 * Tests the memory block TMEM together with its file loading and saving, then the value checks,
 * the colour shift and the path helpers. Slurp and Put go through standard streams, so what the
 * library wrote or is about to read is checked without the library's own file code. Most value and
 * path helpers are run over tables whose rows are printed on failure, which is how a failing row
 * is told from the others. Tests that touch the disk each make their own TempFolder and share no
 * files.
 */
#include "kelmlib/base/Usefullib.h"

#include "classlib/core/FileSys.h"
#include "kelmlib/base/Dfile.h"
#include "kelmlib/base/kl.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

// Binary mode keeps zero bytes and line ends as they are on disk. A file that cannot be opened
// also gives an empty string.
std::string Slurp(const AnsiString& name)
{
    std::ifstream in(name.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary that closes at the end of the statement, so the bytes are on disk
// before the next call opens the file. Old content is cut off.
void Put(const AnsiString& name, const std::string& bytes)
{
    std::ofstream(name.c_str(), std::ios::binary) << bytes;
}

} // namespace

TEST(TMEM, SetAndAssign)
{
    // A size of -1 makes a block without data. The later tests use it as the neutral starting
    // state before a load.
    TMEM m(-1);
    EXPECT_EQ(m.data, nullptr);
    EXPECT_EQ(m.size, 0);
    m.Set(4, 255);
    ASSERT_EQ(m.size, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m.data[i], 255);
    // Setting size 0 drops the four bytes made above, and the pointer must go back to null; the
    // fill value 7 has nothing to fill.
    m.Set(0, 7);
    EXPECT_EQ(m.data, nullptr);
    EXPECT_EQ(m.size, 0);
    // The block holds the text and its closing zero, so the size is the length plus one: 1 for ""
    // and 4 for "abc".
    m.Assign("");
    ASSERT_EQ(m.size, 1);
    EXPECT_EQ(m.data[0], 0);
    m.Assign("abc");
    EXPECT_EQ(m.size, 4);
    EXPECT_STREQ(reinterpret_cast<char*>(m.data), "abc");
    TMEM sized(3);
    EXPECT_EQ(sized.size, 3);
}

TEST(TMEM, LoadFromFiles)
{
    TempFolder dir;
    AnsiString empty = dir.Name("empty.bin");
    Put(empty, "");
    TMEM m(-1);
    // A disk file reads no item of 0 bytes; the block is still made.
    EXPECT_FALSE(m.LoadFrom(empty, true));
    // The one byte is the closing zero that a text load adds to the 0 bytes of the file.
    ASSERT_EQ(m.size, 1);
    EXPECT_EQ(m.data[0], 0);

    // Unlike the empty disk file above, a memory file made from null loads with success.
    mFile memory(nullptr);
    EXPECT_TRUE(m.LoadFrom(&memory, false));

    AnsiString text = dir.Name("text.bin");
    Put(text, "hello");
    EXPECT_TRUE(m.LoadFrom(text, true));
    // 5 bytes from the file plus the added zero, which lets the block be read as a C string.
    EXPECT_EQ(m.size, 6);
    EXPECT_STREQ(reinterpret_cast<char*>(m.data), "hello");

    dFile f;
    ASSERT_EQ(f.Assign(text), 0);
    // Past offset 2 only 3 of the 5 bytes are left, so a read of the whole length cannot be
    // filled.
    f.Seek(2, 0); // not at its start: the one read comes up short
    EXPECT_FALSE(m.LoadFrom(&f, false));
    f.Close();

    // A load that cannot open its file must keep the earlier content, and must not create the
    // missing file as a side effect.
    TMEM untouched(-1);
    untouched.Assign("keep");
    EXPECT_FALSE(untouched.LoadFrom(dir.Name("missing.bin"), true));
    EXPECT_STREQ(reinterpret_cast<char*>(untouched.data), "keep");
    EXPECT_FALSE(FileExists(dir.Name("missing.bin")));
}

TEST(TMEM, SavingLeavesExactlyTheBlock)
{
    TempFolder dir;
    AnsiString name = dir.Name("saved.txt");
    Put(name, "a much longer old content");
    EXPECT_TRUE(SaveStringTo(name, "new"));
    // The count 4 takes in the literal's own terminator; a plain std::string("new") would hold 3
    // bytes and not match.
    EXPECT_EQ(Slurp(name), std::string("new", 4)); // the text and one zero byte, no old tail
    EXPECT_STREQ(LoadStringFrom(name).c_str(), "new");
    EXPECT_TRUE(LoadStringFrom(dir.Name("none")).IsEmpty());

    // Saving a block without data counts as success and still empties the file, which held 4 bytes
    // until now.
    TMEM empty(-1);
    EXPECT_TRUE(empty.SaveTo(name));
    EXPECT_EQ(Slurp(name), "");
}

TEST(TMEM, FailedSaveIsReported)
{
    TempFolder dir;
    // A folder stands where the file should go.
    std::filesystem::create_directory(dir.Path() / "taken");
    EXPECT_FALSE(SaveStringTo(dir.Name("taken"), "text"));
    // The parent folder does not exist, and saving does not create it.
    EXPECT_FALSE(SaveStringTo(dir.Name("no-such-folder") + "\\" + "f.txt", "text"));
}

TEST(ValueHelpers, IsVarValidTable)
{
    // Rules are split by commas. "1~10" is a range with both ends included, and a leading "~"
    // excludes a value or a range. With "~5,1~10" the value 5 is refused although the range holds
    // it, while 6 passes. "~5" alone refuses 6 as well: an exclusion accepts nothing by itself.
    // Empty rules accept any value.
    struct Case {
        const char* rules;
        const char* value;
        bool valid;
    } cases[] = {
        {"", "anything", true},
        {"1~10", "5", true},
        {"1~10", "10", true},
        {"1~10", "11", false},
        {"~5,1~10", "5", false},
        {"~5,1~10", "6", true},
        {"~5", "6", false},
        {"'abc'", "'abc'", true},
        {"'abc'", "\"abc\"", true},
        {"'abc'", "'abd'", false},
        {"7", "7.0", true},
        {"0x10", "16", true},
        {"~1~3,0~100", "2", false},
        {"~1~3,0~100", "4", true},
        // Unquoted: numbers, and two non-numbers both read as 0.
        {"'abc'", "xyz", true},
        // A shape that decides nothing is passed over.
        {"a~b~c,3", "3", true},
    };
    for (auto& c : cases)
        EXPECT_EQ(IsVarValid(kl(c.rules), kl(c.value)), c.valid) << c.rules << " / " << c.value;
    EXPECT_TRUE(IsVarValid(kl(), kl("1")));
}

TEST(ValueHelpers, IsMaskEqualTable)
{
    // The comparison runs only as far as the mask: "ab?d" equals "abcdef", and an empty mask
    // equals "a". "?" stands for one character, so a text shorter than the mask fails. "*" ends
    // the comparison with success, which is why "a*z" equals "abc" despite the z.
    struct Case {
        const char* text;
        const char* mask;
        bool equal;
    } cases[] = {{"abcdef", "ab?d", true}, {"abc", "abcd", false}, {"abc", "a*z", true},
                 {"a", "", true},          {"abc", "abd", false},  {"abc", "???", true}};
    for (auto& c : cases) {
        // The function takes pointers to writable characters, so it gets copies and not the
        // literals.
        std::string text = c.text, mask = c.mask;
        EXPECT_EQ(IsMaskEqual(text.data(), mask.data()), c.equal) << c.text << " / " << c.mask;
    }
}

TEST(ValueHelpers, SelectedColorShiftsAwayFromTheMiddle)
{
    // Each colour byte is shifted on its own: 0x10 + 32 = 0x30 in the low byte, and 0xFF - 32 =
    // 0xDF in the high one. Low bytes go up and high bytes go down.
    EXPECT_EQ(GetSelectedColor2(0xFF0010, 32, 0, 32), 0xDF0030u);
    EXPECT_EQ(GetSelectedColor2(250, 10, 0, 0), 240u);
    // 120 lies below the middle, so 200 is added; 320 does not fit a byte and wraps to 64.
    EXPECT_EQ(GetSelectedColor2(120, 200, 0, 0), 64u);
    // The top byte is not part of the colour and is dropped.
    EXPECT_EQ(GetSelectedColor2(0xFF000000u, 0, 0, 0), 0u);
    EXPECT_EQ(Length(""), 0);
    EXPECT_EQ(Length("abc"), 3);
}

TEST(Paths, FilePathPartTable)
{
    // Selector 0 gives the folder without its last delimiter, 1 the name up to its first dot, 2
    // the text after its last dot. In "archive.tar.gz" the "tar" therefore belongs to neither
    // part, and a name without a dot gives nothing for both 1 and 2.
    struct Case {
        const char* path;
        int selector;
        const char* part;
    } cases[] = {
        {"C:\\dir\\file.txt", 0, "C:\\dir"},
        {"C:\\dir\\file.txt", 1, "file"},
        {"C:\\dir\\file.txt", 2, "txt"},
        {"C:\\dir\\archive.tar.gz", 1, "archive"},
        {"C:\\dir\\archive.tar.gz", 2, "gz"},
        {"C:\\dir\\README", 1, ""},
        {"C:\\dir\\README", 2, ""},
        {"file.txt", 0, ""},
        {"C:\\dir\\", 1, ""},
        {"\\\\server\\share\\f.txt", 0, "\\\\server\\share"},
        {"", 0, ""},
        {"C:\\O'Brien\\notes.txt", 0, "C:\\O'Brien"}, // an apostrophe is no quote in a path
        {"C:\\dir\\Bob's file.txt", 1, "Bob's file"},
        {"C:\\dir.x\\README", 2, ""},
    };
    for (auto& c : cases)
        EXPECT_STREQ(GetFilePathPart(c.path, c.selector).c_str(), c.part) << c.path << " " << c.selector;
}

TEST(Paths, TextFunctions)
{
    // The cut is made at the last dot of the whole text, even when that dot is in a folder name.
    EXPECT_STREQ(RemoveExtension("C:\\a.b\\c").c_str(), "C:\\a");
    EXPECT_STREQ(RemoveExtension("noext").c_str(), "noext");
    EXPECT_STREQ(DeleteLastPathDelimiters("C:\\dir\\\\\\").c_str(), "C:\\dir");
    struct Case {
        const char16_t* path;
        const char16_t* folder;
        const char16_t* name;
    } cases[] = {
        {u"C:\\dir\\f.txt", u"C:\\dir\\", u"f.txt"},
        {u"f.txt", u"", u"f.txt"},
        {u"\\f", u"\\", u"f"},
        {u"C:f.txt", u"C:", u"f.txt"},
        // Not in the code page: the name is still found in the wide text.
        {u"C:\\d\\\u4E2D\u6587.txt", u"C:\\d\\", u"\u4E2D\u6587.txt"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(ExtractFilePathW(c.path).str(), c.folder);
        EXPECT_EQ(ExtractFileNameW(c.path).str(), c.name);
    }
    // Positions count from 1, so the backslash in "a:b\c" is at 4, and 0 is left to mean that no
    // delimiter was found.
    EXPECT_EQ(LastDelimiterW(u"\\:", u"a:b\\c"), 4);
    EXPECT_EQ(LastDelimiterW(u"\\", u"abc"), 0);
    // Ё lies outside the unbroken run of the other Cyrillic capitals in Unicode, so a plain offset
    // for that run would miss it.
    EXPECT_EQ(Lw(u"ABC Ёж ДОМ").str(), u"abc ёж дом");
    EXPECT_EQ(Lw(u"").str(), u"");
}

TEST(Paths, UniqueFileNameAndCount)
{
    TempFolder dir;
    Put(dir.Name("Category0.txt"), "x");
    Put(dir.Name("Category1.txt"), "y");
    AnsiString folder = dir.Name("");
    // Numbers are tried from 0, and 0 and 1 are taken.
    EXPECT_STREQ(GetUniqueFileNameInDir(folder, "Category%d.txt").c_str(), "Category2.txt");
    // Without a number the one name is either free or not.
    EXPECT_STREQ(GetUniqueFileNameInDir(folder, "Other.txt").c_str(), "Other.txt");
    // With no number to change there is no other name to try, so a taken name gives an empty
    // result.
    EXPECT_TRUE(GetUniqueFileNameInDir(folder, "Category0.txt").IsEmpty());

    // A folder whose name fits the pattern must not be counted, so the count below stays 2.
    std::filesystem::create_directory(dir.Path() / "sub.txt");
    EXPECT_EQ(GetNumFilesInDir("", dir.Name("*.txt")), 2);
    EXPECT_EQ(GetNumFilesInDir("", dir.Name("Category?.txt")), 2);
    EXPECT_EQ(GetNumFilesInDir("", dir.Name("*.none")), 0);
}
