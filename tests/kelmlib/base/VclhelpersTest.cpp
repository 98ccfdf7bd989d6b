/*
 * Tests helpers for shortening texts, cutting version numbers, searching string lists, and
 * finding, naming and deleting files and folders. The text helpers are run over tables, while the
 * folder tests build a small tree in a TempFolder, call the helper and then look at the disk
 * through std::filesystem. For deletion the checks cover both what must be gone and what must
 * still be there, above all behind links. One test swaps the message box function for a recorder
 * and must put the old one back.
 */
#include "kelmlib/base/Vclhelpers.h"

#include "classlib/core/FileSys.h"
#include "kelmlib/base/Vmsgbox.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The tests only ask whether the file exists, so its one byte of content does not matter.
void Put(const fs::path& file)
{
    std::ofstream(file, std::ios::binary) << "x";
}

// Copies the list into a vector, so that a whole list can be sorted, compared and printed by one
// check.
std::vector<std::string> Lines(TStrings& list)
{
    std::vector<std::string> lines;
    for (int i = 0; i < list.GetCount(); ++i)
        lines.push_back(list.Get(i).str());
    return lines;
}

TEST(SafeTxtLineChange, ShortensAndReplacesControlCharacters)
{
    // A text longer than "longest" becomes its first longest - tail characters, three dots and its
    // last "tail" characters: with 10 and 4 that is 6 + 3 + 4 = 13. With 2 and 5 the head would be
    // negative and is left out. The literal is split after \x1f because the hexadecimal escape
    // would otherwise take the following c as another digit.
    struct Case {
        std::string text;
        int longest, tail;
        std::string expected;
    } cases[] = {
        {"abcdefghijklmnopqrst", 10, 4, "abcdef...qrst"}, // longest + 3 characters
        {"abcdefghij", 10, 4, "abcdefghij"},              // not longer than longest: unchanged
        {"abcdefghijk", 10, 0, "abcdefghij..."},
        {"abcdefghijk", 2, 5, "...ghijk"}, // a tail longer than longest leaves no head
        {"a\tb\x1f"
         "c\x01",
         20, 4,
         "a?b\x1f"
         "c?"}, // below 31 only
        {"tab\there", 4, 2, "ta...re"},
        {"", 0, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SafeTxtLineChange(c.text, c.longest, c.tail).str(), c.expected) << c.text;
}

TEST(FirstVersionParts, TakesTheFirstPiecesBetweenDots)
{
    // Empty pieces are skipped and not counted, so 2 parts of "3..1." are "3.1". A count of zero
    // or less gives nothing, and one above the number of pieces gives them all. Only dots
    // separate: a version written with commas is a single piece and comes back whole.
    struct Case {
        const char* version;
        int parts;
        const char* expected;
    } cases[] = {
        {"3.0.12.7", 2, "3.0"},
        {"3.0.12.7", 4, "3.0.12.7"},
        {"3.0.12.7", 9, "3.0.12.7"},
        {"3.0.12.7", 0, ""},
        {"3.0.12.7", -3, ""},
        {"3..1.", 2, "3.1"},
        {"3..1.", 7, "3.1"},
        {"3..1.", 1, "3"},
        {"3, 0, 12, 7", 1, "3, 0, 12, 7"},
        {"3, 0, 12, 7", 4, "3, 0, 12, 7"},
        {"", 3, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirstVersionParts(c.version, c.parts).str(), c.expected) << c.version << " " << c.parts;
}

TEST(FileVersionValueName, NamesTheTranslationInEightHexadecimalDigits)
{
    // 1251 is 0x4E3, so it must be padded to "04E3". Without the leading zeros the two numbers
    // would run together into a different name.
    EXPECT_EQ(FileVersionValueName(0x0419, 1251).str(), "\\StringFileInfo\\041904E3\\FileVersion");
    EXPECT_EQ(FileVersionValueName(0x0409, 0x04B0).str(), "\\StringFileInfo\\040904B0\\FileVersion");
    EXPECT_EQ(FileVersionValueName(0xFFFF, 0xABCD).str(), "\\StringFileInfo\\FFFFABCD\\FileVersion");
}

TEST(FindInStrings, MatchesWholeLinesWithCase)
{
    TStringList list;
    // "beta" stands at 1 and at 4, so the search must return the first. "beta " differs only by
    // its trailing space and "Beta" only by case, and each must be found at its own index.
    for (const char* line : {"Alpha", "beta", "beta ", "Beta", "beta"})
        list.Add(line);
    struct Case {
        const char* text;
        int expected;
    } cases[] = {{"beta", 1}, {"Beta", 3}, {"beta ", 2}, {"ALPHA", -1}, {"bet", -1}, {"", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(FindInStrings(c.text, &list), c.expected) << c.text;
    TStringList empty;
    EXPECT_EQ(FindInStrings("beta", &empty), -1);
}

TEST(RemoveDirectories, RefusesAnEmptyPathAndAFile)
{
    TempFolder temp;
    Put(temp.Path() / "file.txt");
    EXPECT_FALSE(RemoveDirectories("", "*"));
    EXPECT_FALSE(RemoveDirectories(temp.Name("file.txt"), "*"));
    EXPECT_FALSE(RemoveDirectories(temp.Name("missing"), "*"));
    // The refusal must come before anything is deleted; the false result alone would not show
    // that.
    EXPECT_TRUE(fs::exists(temp.Path() / "file.txt"));
}

TEST(RemoveDirectories, RemovesAWholeTree)
{
    TempFolder temp;
    // The tree holds nested folders, an empty folder and a file without an extension, which "*"
    // has to match as well.
    fs::create_directories(temp.Path() / "top" / "sub" / "deep");
    fs::create_directories(temp.Path() / "top" / "empty");
    Put(temp.Path() / "top" / "a.txt");
    Put(temp.Path() / "top" / "sub" / "b.log");
    Put(temp.Path() / "top" / "sub" / "deep" / "c");
    EXPECT_TRUE(RemoveDirectories(temp.Name("top"), "*"));
    EXPECT_FALSE(fs::exists(temp.Path() / "top"));
}

TEST(RemoveDirectories, KeepsWhatTheMaskDoesNotMatch)
{
    TempFolder temp;
    fs::create_directories(temp.Path() / "top" / "sub");
    Put(temp.Path() / "top" / "a.txt");
    Put(temp.Path() / "top" / "b.log");
    Put(temp.Path() / "top" / "sub" / "c.txt");
    // The mask is applied to folder names as well as to file names. What stays behind keeps "top"
    // from being removed, so the result is false even though a.txt has already been deleted: false
    // does not mean that nothing changed.
    EXPECT_FALSE(RemoveDirectories(temp.Name("top"), "*.txt"));
    EXPECT_FALSE(fs::exists(temp.Path() / "top" / "a.txt"));
    EXPECT_TRUE(fs::exists(temp.Path() / "top" / "b.log"));
    EXPECT_TRUE(fs::exists(temp.Path() / "top" / "sub" / "c.txt")); // "sub" does not match
}

// A link to a folder that leads there; false where the system makes none (Wine makes links that
// lead nowhere; links made on the Linux side are covered by the base library's cleaning test).
bool LinkFolder(const fs::path& target, const fs::path& link)
{
    // With an error code given, the call reports a failure there and does not throw.
    std::error_code error;
    fs::create_directory_symlink(target, link, error);
    // is_directory follows the link, so a link that was made but leads nowhere also counts as a
    // failure.
    return !error && fs::is_directory(link, error);
}

TEST(RemoveDirectories, RemovesLinksNotWhatTheyLeadTo)
{
    TempFolder temp;
    // Links are placed in three spots: directly in the tree, one folder deeper, and as the very
    // path that is passed in. All three lead to the same outside folder, so one kept file is
    // enough to check them.
    fs::create_directories(temp.Path() / "top" / "sub");
    fs::create_directories(temp.Path() / "outside" / "folder");
    Put(temp.Path() / "outside" / "folder" / "keep.txt");
    if (!LinkFolder(temp.Path() / "outside" / "folder", temp.Path() / "top" / "link"))
        GTEST_SKIP() << "no links to folders here";
    // The first link has shown that the system can make them, so a failure from here on is an
    // error and no reason to skip.
    ASSERT_TRUE(LinkFolder(temp.Path() / "outside" / "folder", temp.Path() / "top" / "sub" / "link"));
    ASSERT_TRUE(LinkFolder(temp.Path() / "outside" / "folder", temp.Path() / "toplink"));

    EXPECT_TRUE(RemoveDirectories(temp.Name("top"), "*"));
    EXPECT_FALSE(fs::exists(temp.Path() / "top"));
    EXPECT_TRUE(RemoveDirectories(temp.Name("toplink"), "*")); // the link itself, as a folder
    // is_symlink looks at the link itself, while exists would follow it to the target.
    EXPECT_FALSE(fs::is_symlink(temp.Path() / "toplink"));
    EXPECT_TRUE(fs::exists(temp.Path() / "outside" / "folder" / "keep.txt"));
}

// Under Wine, with links made on the Linux side before the run: whether the system lets a link go
// alone or not, nothing behind one is deleted.
TEST(RemoveDirectories, DeletesNothingThroughLinksUnderWine)
{
    const char* tree = std::getenv("QLVN_REMOVE_LINK_TREE");
    if (!tree || !*tree)
        GTEST_SKIP() << "needs the links of the test fixture, made before a run under Wine";
    const fs::path root(tree);
    // The results are not checked, because they depend on whether the system lets the links go.
    // Only the state of the disk afterwards counts.
    RemoveDirectories(AnsiString((root / "top").string()), "*");
    RemoveDirectories(AnsiString((root / "toplink").string()), "*");
    for (const char* kept : {"outside/folder/keep.txt", "outside/file.txt"})
        EXPECT_TRUE(fs::exists(root / kept)) << kept;
    // Ordinary files beside the links must still be deleted; a call that simply refused the whole
    // tree would fail here.
    for (const char* gone : {"top/junk.txt", "top/sub/junk.txt"})
        EXPECT_FALSE(fs::exists(root / gone)) << gone;
}

TEST(GetUniqueDirNameInDir, SkipsTakenFolderNames)
{
    TempFolder temp;
    fs::create_directory(temp.Path() / "Group1");
    fs::create_directory(temp.Path() / "Group2");
    Put(temp.Path() / "Group3"); // a file does not take the name
    // The name ends with a delimiter, which is cut off below, so the folder can be passed both
    // without and with one.
    const AnsiString folder = temp.Name("");
    const AnsiString bare(folder.str().substr(0, folder.str().size() - 1));
    EXPECT_EQ(GetUniqueDirNameInDir(bare, "Group%d").str(), "Group3");
    EXPECT_EQ(GetUniqueDirNameInDir(bare + "\\", "Group%d").str(), "Group3");
    // Numbering starts at 1, unlike the file name helper, whose first number is 0.
    EXPECT_EQ(GetUniqueDirNameInDir(bare, "Other%d").str(), "Other1");
    // The function only proposes a name; creating the folder is left to the caller.
    EXPECT_FALSE(fs::exists(temp.Path() / "Other1"));
}

TEST(FillStringsByFileNames, ListsNamesWithTheWantedAttributes)
{
    TempFolder temp;
    Put(temp.Path() / "a.txt");
    Put(temp.Path() / "b.txt");
    // A read-only file must be listed like any other, even when no attributes are asked for.
    fs::permissions(temp.Path() / "b.txt",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove); // read-only
    Put(temp.Path() / "c.log");
    fs::create_directory(temp.Path() / "d.txt");
    const AnsiString pattern = temp.Name("*.txt");

    TStringList list;
    // This line must be gone after the call: the list is refilled, not added to.
    list.Add("old");
    // The first flag decides whether the extension is kept: false gives "a" and "b", true below
    // gives the full names. The folder d.txt fits the pattern but is not listed.
    FillStringsByFileNames(pattern, &list, false, false, 0);
    std::vector<std::string> names = Lines(list);
    // The order in which files are found is up to the file system, so the names are sorted before
    // they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));

    FillStringsByFileNames(pattern, &list, true, false, faArchive);
    names = Lines(list);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt"}));

    FillStringsByFileNames(pattern, &list, true, false, faDirectory); // folders only
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"d.txt"}));
    // Windows does not delete a read-only file, so the write permission is given back before the
    // test ends.
    fs::permissions(temp.Path() / "b.txt", fs::perms::owner_write, fs::perm_options::add);
}

TEST(FillStringsByFileNames, WarnsOnlyWhenAskedAndNothingIsFound)
{
    TempFolder temp;
    std::vector<std::string> shown;
    // The recorder answers at once, so no window waits for a user. It refers to the local vector
    // "shown" and must not stay installed after this test.
    MessageBoxFunc previous = SetMessageBoxFunc([&](const AnsiString& text, const AnsiString& caption, int) {
        shown.push_back(caption.str() + ": " + text.str());
        return idOk;
    });
    TStringList list;
    FillStringsByFileNames(temp.Name("*.none"), &list, false, false, 0);
    EXPECT_TRUE(shown.empty());
    FillStringsByFileNames(temp.Name("*.none"), &list, false, true, 0);
    // A single entry proves both that the first call stayed silent and that the second showed
    // exactly one message.
    EXPECT_EQ(shown, (std::vector<std::string>{"Stop: Не найдено ни одного файла..."}));
    SetMessageBoxFunc(previous);
    EXPECT_EQ(list.GetCount(), 0);
}

} // namespace
