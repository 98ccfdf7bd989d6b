/*
 * Lists real folders into FOBJLIST<vFileRec>, by name masks or by attributes, and checks the names
 * and fields of the records. The order in which a search hands out entries is not fixed, so the
 * tests sort names or learn the order first where it matters. vDirResorter works on such lists: it
 * merges the names in an order file with the files found, leaves the result in SortList and names
 * without a file in LostList, and writes the new order back. The last table checks which
 * characters a file name may hold.
 */
#include "kelmlib/components/Vclutil.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

void Put(const fs::path& file, const std::string& content = "x")
{
    // The temporary stream closes at the end of the statement, so the file is complete for the
    // listing that follows.
    std::ofstream(file, std::ios::binary) << content;
}

std::string Read(const fs::path& file)
{
    // A file that cannot be opened reads as empty, so a test that expects an empty file must also
    // check that it exists.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Names NamesOf(FOBJLIST<vFileRec>& list)
{
    Names names;
    for (auto* node = list.Head; node; node = node->Next)
        names.push_back(node->Item->Name.str());
    return names;
}

void AddNamed(FOBJLIST<vFileRec>& list, const char* name)
{
    auto* record = new vFileRec;
    record->SetName(kl(name));
    list.Add(record);
}

// The folder as the listings take it: no trailing separator.
AnsiString Folder(const TempFolder& temp)
{
    return AnsiString(temp.Path().string());
}

void MakeReadOnly(const fs::path& file)
{
    // Windows refuses to delete a read-only file, so the tests that use this give the write
    // permission back before their temporary folder goes.
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

// A hidden file: a dot name on POSIX, the attribute on Windows.
void PutHidden(const fs::path& file)
{
    Put(file);
#ifdef _WIN32
    // The call replaces the whole attribute set, so the archive bit has to be named beside the
    // hidden one.
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
#endif
}

// The entries of the folder in the order the file search hands them out, folders and files apart.
void SearchOrder(const AnsiString& folder, Names& folders, Names& files)
{
    TSearchRec found;
    // A result of 0 means an entry was found; any other value ends the loop, also when the very
    // first search finds nothing.
    for (int rc = FindFirst(folder + "\\*.*", faAnyFile, found); rc == 0; rc = FindNext(found))
        (found.Attr & faDirectory ? folders : files).push_back(found.Name.str());
    FindClose(found);
}

// Sub-folders B and A, files x.txt and y.doc.
class DirContent : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directory(temp.Path() / "B");
        fs::create_directory(temp.Path() / "A");
        Put(temp.Path() / "x.txt");
        Put(temp.Path() / "y.doc");
        Names files;
        SearchOrder(Folder(temp), folders, files);
        // Exactly two, so "." and ".." must not be among them. The tests use folders[0] and
        // folders[1] without looking at the size again.
        ASSERT_EQ(folders.size(), 2u);
    }
    TempFolder temp;
    Names folders; // as the search finds them
};

TEST_F(DirContent, FoldersComeFirstInTheOrderFoundAheadOfWhatTheListHeld)
{
    FOBJLIST<vFileRec> list;
    AddNamed(list, "Z");
    // The first flag asks to append. With true, Z stays, the folders go in front of it and the
    // matching file behind. With false the list is emptied first, so Z is gone after the next
    // call.
    FillArrayByDirContent(Folder(temp), AnsiString("*.txt"), list, true, false);
    EXPECT_EQ(NamesOf(list), (Names{folders[0], folders[1], "Z", "x.txt"}));

    FillArrayByDirContent(Folder(temp), AnsiString("*.txt"), list, false, false);
    EXPECT_EQ(NamesOf(list), (Names{folders[0], folders[1], "x.txt"}));

    // A second call's folders go ahead of the first call's.
    FOBJLIST<vFileRec> twice;
    FillArrayByDirContent(Folder(temp), AnsiString("*.doc"), twice, true, false);
    FillArrayByDirContent(Folder(temp), AnsiString("*.txt"), twice, true, false);
    // Files, unlike folders, keep the order of the calls: y.doc from the first stands before x.txt
    // from the second.
    EXPECT_EQ(NamesOf(twice), (Names{folders[0], folders[1], folders[0], folders[1], "y.doc", "x.txt"}));
}

TEST_F(DirContent, FilesMatchOneOfTheCommaSeparatedMasksWithCase)
{
    // The name differs from x.txt in more than case, since an ordinary Windows folder would take
    // X.TXT and x.txt for the same file.
    Put(temp.Path() / "Q.TXT");
    struct Case {
        const char* masks;
        Names files;
    } cases[] = {
        {"*.txt", {"x.txt"}},
        {"*.TXT", {"Q.TXT"}},        // case counts
        {"*.txt, *.doc", {"x.txt"}}, // the blank belongs to the second mask
        {"*.doc,*.txt", {"x.txt", "y.doc"}},
        {",*.doc", {"y.doc"}}, // an empty piece matches nothing
        {"", {}},
        {"?.*", {"Q.TXT", "x.txt", "y.doc"}},
    };
    for (const Case& c : cases) {
        FOBJLIST<vFileRec> list;
        FillArrayByDirContent(Folder(temp), AnsiString(c.masks), list, false, false);
        Names names = NamesOf(list);
        // The iterators below step two places from the start, which would run past the end of a
        // shorter list.
        ASSERT_GE(names.size(), 2u) << c.masks;
        EXPECT_EQ(Names(names.begin(), names.begin() + 2), folders) << c.masks; // folders whatever the masks
        Names files(names.begin() + 2, names.end());
        // Sorting goes by byte value, so capitals come first: Q.TXT stands before x.txt in the
        // expected names.
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, c.files) << "masks \"" << c.masks << "\"";
    }
}

TEST_F(DirContent, FillsTheRecordsFields)
{
    Put(temp.Path() / "Data.TXT", "12345");
    FOBJLIST<vFileRec> list;
    FillArrayByDirContent(Folder(temp), AnsiString("*.TXT"), list, false, false);
    // Files follow the folders, so the last node is the one match of *.TXT, and the first node,
    // used at the end, is a folder.
    vFileRec* file = list.Tail->Item;
    ASSERT_EQ(file->Name.str(), "Data.TXT");
    EXPECT_EQ(file->LowerName.str(), "data.txt");
    EXPECT_EQ(file->FileSize, 5);
    EXPECT_EQ(file->FileAttr, faArchive);
    EXPECT_NE(file->Id, 0);
    // The packed time keeps two-second steps of the same moment.
    EXPECT_GT(file->WriteTime, 0);
    // Both times count in days, so the tolerance of two seconds is written as 2 / 86400.
    EXPECT_NEAR(file->StampTime, file->WriteTime, 2.0 / 86400);
    EXPECT_EQ(list.Head->Item->FileAttr, faDirectory);
}

TEST(FillArrayByDirContent, PassesOverMarkedNamesOnlyWhenAsked)
{
    TempFolder temp;
    Put(temp.Path() / "#a.txt");
    Put(temp.Path() / "@b.txt");
    Put(temp.Path() / "c#.txt");
    fs::create_directory(temp.Path() / "#old");
    for (bool skip : {true, false}) {
        FOBJLIST<vFileRec> list;
        // The mark counts only as the first character: with skip on, #a.txt, @b.txt and the folder
        // #old drop out, while c#.txt stays.
        FillArrayByDirContent(Folder(temp), AnsiString("*.txt"), list, false, skip);
        Names names = NamesOf(list);
        // Sorting the whole list would put #a.txt ahead of #old and hide whether the folder came
        // first. The check for an empty list keeps begin() + 1 within bounds.
        if (!names.empty())
            std::sort(names.begin() + 1, names.end()); // the folder, then the files
        const Names expected = skip ? Names{"c#.txt"} : Names{"#old", "#a.txt", "@b.txt", "c#.txt"};
        EXPECT_EQ(names, expected) << "skip " << skip;
    }
}

TEST(FillArrayByDirContent, AMissingFolderLeavesTheListAsTheAppendFlagMadeIt)
{
    TempFolder temp;
    FOBJLIST<vFileRec> list;
    AddNamed(list, "kept");
    // The append flag is obeyed even when there is nothing to search: true keeps the record, false
    // empties the list, and no exception comes out.
    FillArrayByDirContent(Folder(temp) + "\\missing", AnsiString("*"), list, true, false);
    EXPECT_EQ(NamesOf(list), Names{"kept"});
    FillArrayByDirContent(Folder(temp) + "\\missing", AnsiString("*"), list, false, false);
    EXPECT_EQ(list.Count, 0);
}

TEST(FillArrayByFileMask, KeepsEntriesWhoseAttributesAreTheSetWithReadOnlyOrArchiveAdded)
{
    TempFolder temp;
    Put(temp.Path() / "plain.txt");
    Put(temp.Path() / "ro.txt");
    MakeReadOnly(temp.Path() / "ro.txt");
    PutHidden(temp.Path() / ".hidden.txt");
    fs::create_directory(temp.Path() / "dir.txt");
    struct Case {
        int attributes;
        Names expected;
    } cases[] = {
        {0, {"plain.txt", "ro.txt"}}, // 0 counts as archive
        {faArchive, {"plain.txt", "ro.txt"}}, {faReadOnly, {"ro.txt"}},
        {faHidden, {".hidden.txt"}}, // found with the plain files, which lack the hidden bit
        {faDirectory, {"dir.txt"}},           {faAnyFile, {}}, // no entry has every bit
    };
    for (const Case& c : cases) {
        FOBJLIST<vFileRec> list;
        AddNamed(list, "old");
        // An entry's attributes must equal the given set, apart from an added read-only or archive
        // bit. So ro.txt, which has both bits, passes for faArchive and for faReadOnly, while
        // plain.txt fails for faReadOnly because that bit is missing. The record "old" is in no
        // expected list, since a call without append clears it.
        FillArrayByFileMask(Folder(temp) + "\\*.txt", list, c.attributes, false, false);
        Names names = NamesOf(list);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.expected) << "attributes " << c.attributes;
    }
    FOBJLIST<vFileRec> list;
    AddNamed(list, "old");
    FillArrayByFileMask(Folder(temp) + "\\r*", list, 0, true, false);
    EXPECT_EQ(NamesOf(list), (Names{"old", "ro.txt"}));
    fs::permissions(temp.Path() / "ro.txt", fs::perms::owner_write, fs::perm_options::add);
}

TEST(FileRecordLists, FindAddSplitAndJoin)
{
    FOBJLIST<vFileRec> list;
    // With false, true the apostrophes are plain characters and empty pieces count, so the final
    // bar yields a fifth, empty name. The later call with true, false keeps 'b|c' whole,
    // apostrophes included, and drops the empty piece.
    SplitToFileRecs(kl("A.txt|'b|c'|a.TXT|"), list, "|", false, true);
    EXPECT_EQ(NamesOf(list), (Names{"A.txt", "'b", "c'", "a.TXT", ""}));
    // The text is compared with LowerName, so a caller has to pass it in lower case already.
    EXPECT_EQ(FindByLowerName(list, "a.txt"), list.Head->Item); // the first of two
    EXPECT_EQ(FindByLowerName(list, "A.txt"), nullptr);         // the text is taken as it stands
    EXPECT_EQ(list.Join(";").str(), "A.txt;'b;c';a.TXT;");

    FOBJLIST<vFileRec> quoted;
    SplitToFileRecs(kl("A.txt|'b|c'||x"), quoted, "|", true, false);
    EXPECT_EQ(NamesOf(quoted), (Names{"A.txt", "'b|c'", "x"}));

    vFileRec source;
    source.SetName(kl("Name.Ext"));
    source.Id = 77;
    source.FileSize = 1234;
    source.FileAttr = 33;
    source.StampTime = 1.5;
    source.WriteTime = 2.5;
    FOBJLIST<vFileRec> copies;
    AddCopy(copies, source);
    const vFileRec& copy = *copies.Head->Item;
    EXPECT_EQ(copy.Name.str(), "Name.Ext");
    EXPECT_EQ(copy.LowerName.str(), "name.ext");
    EXPECT_EQ(copy.Id, 77);
    EXPECT_EQ(copy.FileSize, 1234);
    EXPECT_EQ(copy.FileAttr, 33);
    // AddCopy takes over the name, id, size and attributes but neither time: 1.5 and 2.5 come out
    // as 0.
    EXPECT_EQ(copy.StampTime, 0);
    EXPECT_EQ(copy.WriteTime, 0);
    EXPECT_EQ(copies.Join(";").str(), "Name.Ext");
    copies.Clear();
    EXPECT_EQ(copies.Join(";").str(), "");
}

// ---- Resort ---------------------------------------------------------------------------------------

struct ResortRun {
    // Must stay declared before orderFile: members are initialised in the order of declaration,
    // and the constructor takes the order file's path from this folder. The order file therefore
    // lies among the files it orders, and the mask fits it too.
    TempFolder temp;
    vDirResorter resorter;
    fs::path orderFile;

    ResortRun() : orderFile(temp.Path() / "list.lst") { resorter.Mask = kl("*.*"); }
    void Run()
    {
        // Emptied so that the outcome of a second Run on the same object can be checked by itself.
        resorter.FileList.Clear();
        resorter.SortList.Clear();
        resorter.LostList.Clear();
        resorter.Resort(Folder(temp) + "\\list.lst", true);
    }
};

TEST(Resort, MergesTheOrderFileWithTheFilesFound)
{
    // In "vanished names" the order x, a, y, z, b, w meets the files a and b: those two keep their
    // relative order, the other four are lost, and only "a\r\nb" is written. A final line break
    // counts as one more, empty name, which is lost too. A zero byte marks the file as damaged:
    // its names are ignored and its bytes stay. The length 6 is needed there because the literal
    // would otherwise end at the zero. No case has more than one unlisted file, as their order is
    // not fixed.
    struct Case {
        const char* title;
        Names files;
        std::string order;
        Names sorted;
        Names lost;
        std::string written;
    } cases[] = {
        {"new files last", {"a", "b", "c"}, "c\r\na", {"c", "a", "b"}, {}, "c\r\na\r\nb"},
        {"vanished names",
         {"a", "b"},
         "x\r\na\r\ny\r\nz\r\nb\r\nw",
         {"a", "b"},
         {"x", "y", "z", "w"},
         "a\r\nb"},
        {"final line break", {"a", "b"}, "b\r\na\r\n", {"b", "a"}, {""}, "b\r\na"},
        {"spelling on disk", {"Photo.TXT", "b"}, "b\r\nphoto.txt", {"b", "Photo.TXT"}, {}, "b\r\nPhoto.TXT"},
        {"one name", {"a", "b"}, "b", {"b", "a"}, {}, "b\r\na"},
        {"apostrophes",
         {"it's", "o'neil", "z"},
         "z\r\no'neil\r\nit's",
         {"z", "o'neil", "it's"},
         {},
         "z\r\no'neil\r\nit's"},
        {"names itself", {"a"}, "list.lst\r\na", {"a"}, {"list.lst"}, "a"},
        {"empty", {"a"}, "", {"a"}, {}, "a"},
        {"damaged, kept", {"a"}, std::string("a\r\nb\0c", 6), {"a"}, {}, std::string("a\r\nb\0c", 6)},
        {"no files", {}, "a\r\nb", {}, {"a", "b"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // A new object for each case gives it an empty folder, so files of the case before cannot
        // turn up in the lists.
        ResortRun run;
        for (const std::string& name : c.files)
            Put(run.temp.Path() / name);
        Put(run.orderFile, c.order);
        run.Run();
        EXPECT_EQ(NamesOf(run.resorter.SortList), c.sorted);
        EXPECT_EQ(NamesOf(run.resorter.LostList), c.lost);
        EXPECT_EQ(Read(run.orderFile), c.written);
    }
}

TEST(Resort, OrderedRecordsTakeTheFilesFields)
{
    ResortRun run;
    Put(run.temp.Path() / "Big.dat", std::string(300, 'x'));
    MakeReadOnly(run.temp.Path() / "Big.dat");
    // Written in lower case, the name still finds Big.dat, and the sorted record then carries the
    // spelling, size and attributes found on disk.
    Put(run.orderFile, "big.dat");
    run.Run();
    ASSERT_EQ(run.resorter.SortList.Count, 1);
    const vFileRec& entry = *run.resorter.SortList.Head->Item;
    const vFileRec& file = *run.resorter.FileList.Head->Item;
    EXPECT_EQ(entry.Name.str(), "Big.dat");
    EXPECT_EQ(entry.LowerName.str(), "big.dat");
    EXPECT_EQ(entry.FileSize, 300);
    EXPECT_EQ(entry.FileAttr, faArchive | faReadOnly);
    EXPECT_EQ(entry.Id, file.Id);
    fs::permissions(run.temp.Path() / "Big.dat", fs::perms::owner_write, fs::perm_options::add);
}

TEST(Resort, AFirstCallWithoutAnOrderFileTakesTheFilesInTheOrderFound)
{
    ResortRun run;
    for (const char* name : {"p", "q", "r", "s"})
        Put(run.temp.Path() / name);
    // The marked file and the folder below must both be left out, which the count of 4 shows.
    Put(run.temp.Path() / "#draft");
    fs::create_directory(run.temp.Path() / "folder");
    run.Run();
    // The order of the search cannot be known beforehand, so it is taken from FileList and becomes
    // the expected order for SortList and the file.
    Names found = NamesOf(run.resorter.FileList);
    EXPECT_EQ(found.size(), 4u);
    EXPECT_EQ(NamesOf(run.resorter.SortList), found);
    EXPECT_EQ(run.resorter.LostList.Count, 0);
    std::string expected;
    // The break goes only between names: one after the last would be read back as an empty name
    // and land in LostList.
    for (const std::string& name : found)
        expected += (expected.empty() ? "" : "\r\n") + name;
    EXPECT_EQ(Read(run.orderFile), expected);

    // The next call finds its own file and keeps the order.
    run.Run();
    EXPECT_EQ(NamesOf(run.resorter.SortList), found);
    EXPECT_EQ(Read(run.orderFile), expected);
}

TEST(Resort, MakesTheMissingFolderOfTheOrderFile)
{
    TempFolder temp;
    vDirResorter resorter;
    resorter.Mask = kl("*.*");
    // Two levels of folders are missing. With no files to order, the order file is still written,
    // with nothing in it.
    resorter.Resort(Folder(temp) + "\\Presets\\Sub\\list.lst", true);
    EXPECT_TRUE(fs::is_regular_file(temp.Path() / "Presets" / "Sub" / "list.lst"));
    EXPECT_EQ(Read(temp.Path() / "Presets" / "Sub" / "list.lst"), "");
    EXPECT_EQ(resorter.SortList.Count, 0);
}

TEST(Resort, TheOldOrderFileStaysWholeUntilTheNewOneIsWritten)
{
    ResortRun run;
    Put(run.temp.Path() / "a");
    Put(run.temp.Path() / "b");
    Put(run.orderFile, "b");
    run.Run();
    EXPECT_EQ(Read(run.orderFile), "b\r\na");
    // The letter b, the two characters of the line break and the letter a make 4 bytes.
    EXPECT_EQ(fs::directory_entry(run.orderFile).file_size(), 4u); // no terminating zero
    // The new order goes through this second file, which must be gone after a successful run. Its
    // name begins with #, a mark that Resort passes over as it does #draft, so one left behind
    // would not be ordered.
    EXPECT_FALSE(fs::exists(run.temp.Path() / "#list.lst.new"));

    // A new file that cannot be made (a folder stands in its place) leaves the old one as it was.
    fs::create_directory(run.temp.Path() / "#list.lst.new");
    Put(run.temp.Path() / "c");
    // The lists are worked out even though the writing fails: c appears in SortList but not in the
    // file.
    run.Run();
    EXPECT_EQ(NamesOf(run.resorter.SortList), (Names{"b", "a", "c"}));
    EXPECT_EQ(Read(run.orderFile), "b\r\na");
}

TEST(IsValidFileName, RefusesForbiddenCharactersOfTheNameAndLeavesTheFolderAlone)
{
    struct Case {
        // A std::string because one case holds a zero byte, which would cut a plain C string
        // short; "nul\0.txt" is 8 characters with it.
        std::string path;
        bool valid;
    };
    // The name is what follows the last backslash, and only that part is examined. In
    // "dir\\a/b.txt" the slash does not separate, so it counts as a forbidden character of the
    // name "a/b.txt". Control characters are refused up to 31 (\x1f), and 32 is the first one
    // allowed. The letters above 127 must pass, so codes have to be compared as unsigned: as
    // signed char they would be negative and fall below 32.
    const Case cases[] = {
        {"C:\\data\\report.txt", true},     // a drive's colon in the folder part
        {"C:\\it's\\report.txt", true},     // an apostrophe in the folder part
        {"report", true},                   // no folder, no extension
        {"archive.tar.gz", true},           // several dots
        {"C:\\data\\", true},               // no name at all
        {"\xcf\xe0\xef\xea\xe0.txt", true}, // letters of the code page above 127
        {"C:\\data\\it's.txt", false},
        {"C:\\data\\it's", false}, // no extension: the name is examined whole
        {"a.b'.c", false},         // nor is a middle part skipped
        {"say\"hi\".txt", false},
        {"C:report.txt", false}, // a colon without a backslash is in the name
        {"a<b.txt", false},
        {"a>b.txt", false},
        {"dir\\a/b.txt", false},
        {"a|b.txt", false},
        {"what?.txt", false},
        {"all*.txt", false},
        {"report.t*t", false}, // the extension too
        {"tab\there.txt", false},
        {std::string("nul\0.txt", 8), false}, // a zero byte inside the text
        {"\x1f.txt", false},
        {" .txt", true}, // a blank (32) is allowed
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidFileName(kl(AnsiString(c.path))), c.valid) << c.path;
    }
}

} // namespace
