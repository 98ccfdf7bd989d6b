// The bookmarks' shell mirror: the plan a bookmark tree gives, carried out on a temporary folder with
// a writer that records the attributes and shortcuts it is asked for; the names captions become; the
// removal of an old mirror, which never goes through a link.
#include "hooklib/Shellmirror.h"

#include "hooklib/Bookmarks.h"
#include "hooklib/Foldvalues.h"

#include "platform/Codepage.h"
#include "platform/Fsys2.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Shortcut icons are expected under this expanded path, while desktop.ini must hold the unexpanded
// form below. The two texts differ, so a plan that swapped them fails the comparisons.
const std::u16string images = u"C:\\Data\\images";
const AnsiString imagesUnexpanded = "%APPDATA%\\KelmSoft_Quillvane\\cfg\\images";

// The new place is hung under its parent and returned, so a test can add further places beneath
// it. The default image index of -1 stands for "no image", which the planner turns into image 0
// for a group.
vFoldPlace* Add(vFoldPlace& parent, const std::string& caption, const std::u16string& path = u"",
                int32_t imageIndex = -1, const std::u16string& imageDll = u"")
{
    auto* place = new vFoldPlace(&parent);
    place->caption = AnsiString(caption);
    place->path = WideString(path);
    place->imageIndex = imageIndex;
    place->imageDll = WideString(imageDll);
    parent.subPlaces.Add(place);
    return place;
}

// Folders and files on disk; attributes and shortcuts recorded (the shortcut file holds its target,
// so that the layout shows on disk), and read back from the record; moves carry the record along.
// Each write and move is logged, and the check, when set, runs before each of them.
class RecordingWriter : public vDiskMirrorWriter {
public:
    std::map<std::u16string, uint32_t> attributes;
    std::map<std::u16string, MirrorShortcut> shortcuts;
    std::vector<std::u16string> placed; // where moves put entries
    int32_t writes = 0;                 // files written, attributes set, entries moved
    std::function<void()> check;

    // The value goes only into the record, so the tests can check attributes on systems whose
    // files have no such bits.
    bool SetAttributes(const std::u16string& path, uint32_t value) override
    {
        Step();
        attributes[path] = value;
        return true;
    }
    // The answer starts from what the real disk says, and only the two lowest bits (read-only 1,
    // hidden 2) come from the record. A disk value of 0x10 with a recorded 1 gives 0x11.
    uint32_t Attributes(const std::u16string& path) override
    {
        uint32_t found = vDiskMirrorWriter::Attributes(path);
        const auto it = attributes.find(path);
        // An entry that cannot be read stays unreadable even if a record is left from earlier.
        // Otherwise a deleted entry would seem to be there still.
        if (found != platform::attrUnreadable && it != attributes.end())
            found = (found & ~uint32_t(3)) | (it->second & 3);
        return found;
    }
    // The file on disk holds nothing but the target; working folder, description and icon live
    // only in the record. Tests that compare file contents therefore see a changed target but not
    // a changed icon.
    bool WriteShortcut(const std::u16string& path, const MirrorShortcut& shortcut) override
    {
        Step();
        shortcuts[path] = shortcut;
        std::ofstream(Native(path), std::ios::binary) << platform::WideToAnsi(shortcut.target);
        return true;
    }
    // Both the record and a regular file must be there. A record whose file was deleted, or gave
    // way to a folder, is not answered, so the code under test has to write that shortcut again.
    bool ReadShortcut(const std::u16string& path, MirrorShortcut& shortcut) override
    {
        const auto it = shortcuts.find(path);
        if (it == shortcuts.end() || !fs::is_regular_file(Native(path)))
            return false;
        shortcut = it->second;
        return true;
    }
    // The write is counted here and then really done by the base class, since desktop.ini is
    // compared byte for byte on disk.
    bool WriteFileBytes(const std::u16string& path, const std::string& bytes) override
    {
        Step();
        return vDiskMirrorWriter::WriteFileBytes(path, bytes);
    }
    // The step is counted and checked before the move, so the check sees the mirror as it stood
    // just before. A move that fails is counted in writes, but it is not logged in placed and
    // leaves the records under their old names.
    bool MoveEntry(const std::u16string& from, const std::u16string& to, bool replace, bool* shared) override
    {
        Step();
        if (!vDiskMirrorWriter::MoveEntry(from, to, replace, shared))
            return false;
        placed.push_back(to);
        Rekey(shortcuts, from, to);
        Rekey(attributes, from, to);
        return true;
    }
    // The attributes set on what is there now.
    std::map<std::u16string, uint32_t> Standing() const
    {
        // Removing an entry does not remove its record, so the records are filtered by what exists
        // on disk at the time of the call.
        std::map<std::u16string, uint32_t> standing;
        for (const auto& [path, value] : attributes)
            if (fs::exists(Native(path)))
                standing[path] = value;
        return standing;
    }
    // Turns backslashes into slashes, which both Windows and Linux accept as separators. It works
    // on relative paths too: "Work\A" becomes "Work/A".
    static fs::path Native(const std::u16string& path)
    {
        std::string s = platform::WideToAnsi(path);
        std::replace(s.begin(), s.end(), '\\', '/');
        return fs::path(s);
    }

private:
    // The count goes up first and the check runs next, both before the caller touches the disk or
    // the record.
    void Step()
    {
        ++writes;
        if (check)
            check();
    }
    // The records of the entry and of what lies below it follow it to its new name.
    template <typename Map>
    static void Rekey(Map& records, const std::u16string& from, const std::u16string& to)
    {
        // Renamed records are gathered in a map of their own. Put straight back into the one being
        // walked, they could be met again by the same loop.
        Map moved;
        for (auto it = records.begin(); it != records.end();) {
            // The prefix is compared with its backslash, so moving "Work\A" takes "Work\A\x.lnk"
            // along but leaves "Work\AB.lnk" alone.
            if (it->first == from || it->first.rfind(from + u'\\', 0) == 0) {
                // Only the front of the key is replaced. Moving "W\D" to "W\E" turns "W\D\p.lnk"
                // into "W\E" plus "\p.lnk"; for the entry itself the rest is empty.
                moved[to + it->first.substr(from.size())] = it->second;
                it = records.erase(it);
            } else {
                ++it;
            }
        }
        // A record already under the new name is overwritten, just as a replacing move overwrites
        // the file.
        for (auto& [path, value] : moved)
            records[path] = value;
    }
};

// Reads in binary, so the \r\n of desktop.ini is compared as written. A file that cannot be opened
// gives an empty string.
std::string Read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lists one level only, links and folders included. A folder that does not exist throws, which
// fails the test instead of passing for an empty folder.
std::set<std::string> Entries(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

// A symbolic link to the file or folder; false when the system makes none (Wine answers the call
// without making one: there the panel's test plants its links from the Linux side).
bool Link(const fs::path& target, const fs::path& link)
{
    std::error_code ec;
    // Windows keeps separate kinds of links for files and folders, so the target has to exist
    // before its link is made.
    if (fs::is_directory(target))
        fs::create_directory_symlink(target, link, ec);
    else
        fs::create_symlink(target, link, ec);
    // The error code alone is not enough, since a system may report success without making a link.
    // Looking at the entry itself, without following it, settles the question.
    return !ec && fs::is_symlink(fs::symlink_status(link, ec));
}

const char noLinks[] = "the system makes no symbolic links here";

class ShellMirror : public ::testing::Test {
protected:
    TempFolder shell;
    // Built from shell's path, so shell must stay declared above it: members are initialised in
    // the order of their declaration.
    std::u16string root = MirrorRoot(platform::AnsiToWide(shell.Path().string()));
    MirrorIcons icons{images, imagesUnexpanded};
    RecordingWriter writer;

    // An empty relative path gives the root with a trailing backslash. The tests use that form to
    // list the category folders.
    std::u16string In(const std::u16string& relative) const { return root + u'\\' + relative; }
    fs::path Disk(const std::u16string& relative) const { return RecordingWriter::Native(In(relative)); }
    // Plans one category and carries the plan out. The result is the number of steps that failed,
    // so 0 means that the whole plan was written.
    int32_t Write(const vFoldPlace& tree, const std::u16string& category)
    {
        return WriteMirrorPlan(PlanShellFolder(tree, In(category), icons), root, writer);
    }
};

} // namespace

TEST_F(ShellMirror, WorkCategoryGivesAGroupFolderAndTwoShortcuts)
{
    vFoldPlace tree;
    // The number of places decides what a group becomes: A has three and gives a folder, B has one
    // and gives a shortcut to that place, C has none and gives a shortcut to its own path.
    vFoldPlace* a = Add(tree, "A", u"", 4);
    Add(*a, "One", u"C:\\Work\\one");
    Add(*a, "Two", u"C:\\Work\\two");
    Add(*a, "Three", u"D:\\");
    vFoldPlace* b = Add(tree, "B");
    Add(*b, "Only", u"C:\\Work\\only");
    Add(tree, "C", u"C:\\Work\\c");

    ASSERT_FALSE(root.empty());
    EXPECT_EQ(Write(tree, u"Work"), 0);

    EXPECT_EQ(Entries(Disk(u"Work")), (std::set<std::string>{"A", "B.lnk", "C.lnk"}));
    EXPECT_EQ(Entries(Disk(u"Work\\A")),
              (std::set<std::string>{"One.lnk", "Two.lnk", "Three.lnk", "desktop.ini"}));
    // The image number is part of the icon file's name, so image 4 gives img4.ico with IconIndex
    // 0. The text ends without a line break, and the comparison depends on that.
    EXPECT_EQ(
        Read(Disk(u"Work\\A\\desktop.ini")),
        "[.ShellClassInfo]\r\nIconFile=%APPDATA%\\KelmSoft_Quillvane\\cfg\\images\\img4.ico\r\nIconIndex=0");
    // The file hidden and read-only, the group folder read-only, once the file is written.
    EXPECT_EQ(writer.Standing(),
              (std::map<std::u16string, uint32_t>{{In(u"Work\\A\\desktop.ini"), 3u}, {In(u"Work\\A"), 1u}}));

    struct Expected {
        std::u16string link, target, working;
        std::string description;
    } expected[] = {
        {u"Work\\A\\One.lnk", u"C:\\Work\\one", u"C:\\Work\\", "C:\\Work\\one"},
        {u"Work\\A\\Two.lnk", u"C:\\Work\\two", u"C:\\Work\\", "C:\\Work\\two"},
        {u"Work\\A\\Three.lnk", u"D:\\", u"D:\\", "D:\\"},
        {u"Work\\B.lnk", u"C:\\Work\\only", u"C:\\Work\\", ""}, // the group's own path
        {u"Work\\C.lnk", u"C:\\Work\\c", u"C:\\Work\\", "C:\\Work\\c"},
    };
    // The count must be checked before the loop, because operator[] there adds an empty shortcut
    // for any path that is missing from the record.
    ASSERT_EQ(writer.shortcuts.size(), std::size(expected));
    for (const Expected& e : expected) {
        const MirrorShortcut& s = writer.shortcuts[In(e.link)];
        EXPECT_EQ(s.target, e.target) << platform::WideToAnsi(e.link);
        EXPECT_EQ(s.workingFolder, e.working) << platform::WideToAnsi(e.link);
        EXPECT_EQ(s.description.str(), e.description) << platform::WideToAnsi(e.link);
    }
}

TEST_F(ShellMirror, TheGroupFolderIsMarkedAfterItsContent)
{
    vFoldPlace tree;
    vFoldPlace* a = Add(tree, "A");
    Add(*a, "x", u"C:\\x");
    Add(*a, "y", u"C:\\y");
    const MirrorPlan plan = PlanShellFolder(tree, In(u"Work"), icons);
    std::vector<MirrorStepKind> kinds;
    for (const MirrorStep& step : plan)
        kinds.push_back(step.kind);
    // The first folder is the category's own and the second is A. The icon step has to come last,
    // after both shortcuts.
    EXPECT_EQ(kinds,
              (std::vector<MirrorStepKind>{MirrorStepKind::makeFolder, MirrorStepKind::makeFolder,
                                           MirrorStepKind::writeShortcut, MirrorStepKind::writeShortcut,
                                           MirrorStepKind::writeFolderIcon}));
    // Negative image index: the first image.
    EXPECT_EQ(plan.back().bytes, FolderIconText(imagesUnexpanded, 0));
}

TEST(ShellMirrorIcons, IconOfEachKindOfShortcut)
{
    // An icon file named by the bookmark is used with its index; without one, the index picks an
    // imgN.ico and the icon index is 0. Negative indexes count as 0, so -3 with C:\icons.dll gives
    // that file at index 0.
    struct Case {
        const char* what;
        int32_t groupIndex;
        const char16_t* groupDll;
        bool onePlace;
        int32_t placeIndex;
        const char16_t* placeDll;
        std::u16string file;
        int32_t index;
    } cases[] = {
        {"image of the images folder", 5, u"", false, 0, u"", images + u"\\img5.ico", 0},
        {"image of a file", 5, u"C:\\icons.dll", false, 0, u"", u"C:\\icons.dll", 5},
        {"no image", -1, u"", false, 0, u"", images + u"\\img0.ico", 0},
        {"no image, a file", -3, u"C:\\icons.dll", false, 0, u"", u"C:\\icons.dll", 0},
        {"one place without image takes the group's", 7, u"", true, -1, u"C:\\place.dll",
         images + u"\\img7.ico", 0},
        {"... the group's file too", 3, u"C:\\group.dll", true, -1, u"", u"C:\\group.dll", 3},
        {"one place with an image keeps it", 7, u"C:\\group.dll", true, 2, u"", images + u"\\img2.ico", 0},
        {"... and its file", 7, u"", true, 2, u"C:\\place.dll", u"C:\\place.dll", 2},
    };
    for (const Case& c : cases) {
        vFoldPlace tree;
        vFoldPlace* group = Add(tree, "G", u"C:\\g", c.groupIndex, c.groupDll);
        // A single place overrides the group only if it has an image of its own, and index and
        // file then change together. With group image 7 and a place at -1 naming C:\place.dll,
        // that file is ignored and img7.ico results.
        if (c.onePlace)
            Add(*group, "P", u"C:\\p", c.placeIndex, c.placeDll);
        const MirrorPlan plan = PlanShellFolder(tree, u"C:\\F\\Quillvane\\Work", {images, imagesUnexpanded});
        // Each case gives a group of one place at most, so the plan is the category folder
        // followed by one shortcut. Without this stop, plan[1] could be read past the end.
        ASSERT_EQ(plan.size(), 2u) << c.what;
        EXPECT_EQ(plan[1].shortcut.iconFile, c.file) << c.what;
        EXPECT_EQ(plan[1].shortcut.iconIndex, c.index) << c.what;
    }
}

TEST_F(ShellMirror, TwoCategoryFilesGiveTwoSiblingFolders)
{
    // Category files as the panel saves them, read back as the rebuild reads them.
    auto save = [&](const char* name, const char* group, const char16_t* path) {
        vFoldPlace tree;
        Add(tree, group, path);
        const AnsiString file = AnsiString(shell.Path().string() + "/" + name + ".qlb");
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before it is read back.
        std::ofstream(file.str(), std::ios::binary) << tree.GetAsText("foldPlaces").str() << ";tRow=0;r=0";
        return file;
    };
    const AnsiString work = save("Work", "Reports", u"C:\\Reports");
    const AnsiString home = save("Home", "Photos", u"C:\\Photos");
    for (const auto& [file, name] : {std::pair{work, u"Work"}, std::pair{home, u"Home"}}) {
        vFoldPlace tree;
        ASSERT_TRUE(ReadCategoryPlaces(file, tree));
        EXPECT_EQ(Write(tree, name), 0);
    }
    // The category files lie in the shell folder beside the mirror, so they do not show up in this
    // list.
    EXPECT_EQ(Entries(Disk(u"")), (std::set<std::string>{"Work", "Home"}));
    EXPECT_EQ(Read(Disk(u"Work\\Reports.lnk")), "C:\\Reports");
    EXPECT_EQ(Read(Disk(u"Home\\Photos.lnk")), "C:\\Photos");

    // A file that does not read whole gives no places.
    const AnsiString damaged = AnsiString(shell.Path().string() + "/Damaged.qlb");
    // The SUBM block is opened but not closed, so the text breaks off in the middle of a place.
    std::ofstream(damaged.str(), std::ios::binary) << "foldPlacespath='';SUBM{caption='x';";
    vFoldPlace tree;
    // Something is put in the tree beforehand to show that a failed read also empties it.
    Add(tree, "left over");
    EXPECT_FALSE(ReadCategoryPlaces(damaged, tree));
    EXPECT_EQ(tree.subPlaces.Count, 0);
}

TEST_F(ShellMirror, CaptionsBecomeOneNameInsideTheCategoryFolder)
{
    const std::string longCaption(300, 'x');
    // Names are compared without regard to case, and a taken one gets the next number: "Same",
    // "same", "Same" give Same, same (2), Same (3). Long captions are cut so that suffix and
    // extension still fit in 255 characters: 251 + 4, or 247 + 4 + 4. CON is a device name on
    // Windows and gets an underscore.
    struct Case {
        std::string caption;
        bool folder; // a group of two places
        std::u16string name;
    } cases[] = {
        {"a\\b", false, u"ab.lnk"},
        {"..\\..\\evil", false, u".evil.lnk"},
        {"x:y/z", false, u"xyz.lnk"},
        {"..", false, u"Bookmark.lnk"},
        {"", false, u"Bookmark (2).lnk"},
        {"CON", false, u"_CON.lnk"},
        {"Same", false, u"Same.lnk"},
        {"same", false, u"same (2).lnk"},
        {"Same", false, u"Same (3).lnk"},
        {"Same.lnk", true, u"Same.lnk (2)"}, // a folder of the name a shortcut took
        {"desktop.ini", true, u"desktop.ini (2)"},
        {"..", true, u"Bookmark"}, // a folder: no shortcut took that name
        {longCaption, false, std::u16string(251, u'x') + u".lnk"},
        {longCaption, false, std::u16string(247, u'x') + u" (2).lnk"},
    };
    vFoldPlace tree;
    // Places are added in the order of the table. The expected numbers depend on it, since the
    // first caption to ask for a name gets it without a suffix.
    for (const Case& c : cases) {
        vFoldPlace* place = Add(tree, c.caption, u"C:\\target");
        if (c.folder) {
            Add(*place, "p", u"C:\\p");
            Add(*place, "q", u"C:\\q");
        }
    }
    EXPECT_EQ(Write(tree, u"Work"), 0);

    std::set<std::string> expected;
    for (const Case& c : cases)
        expected.insert(platform::WideToAnsi(c.name));
    EXPECT_EQ(Entries(Disk(u"Work")), expected);
    // Nothing was made beside the mirror.
    EXPECT_EQ(Entries(shell.Path()), (std::set<std::string>{"Quillvane"}));
    EXPECT_EQ(Entries(Disk(u"")), (std::set<std::string>{"Work"}));
}

TEST(ShellMirrorPaths, RootAndWhatLiesInIt)
{
    // A trailing backslash on the shell folder must not be doubled, since LiesInMirror refuses
    // paths with an empty part.
    EXPECT_EQ(MirrorRoot(u"C:\\Users\\me\\Favorites\\"), u"C:\\Users\\me\\Favorites\\Quillvane");
    EXPECT_EQ(MirrorRoot(u"\\\\server\\share\\SendTo"), u"\\\\server\\share\\SendTo\\Quillvane");
    // Refused are an empty path, relative ones, a path without a drive, one relative to a drive's
    // current folder, and one with "..". An empty root is the sign of refusal.
    for (const char16_t* refused : {u"", u"Favorites", u"\\Favorites", u"C:Favorites", u"C:\\a\\..\\b"})
        EXPECT_EQ(MirrorRoot(refused), u"") << platform::WideToAnsi(refused);

    const std::u16string root = u"C:\\F\\Quillvane";
    // Only what lies strictly below the root counts, so the root itself is outside, and so is a
    // sibling whose name merely begins the same way. Parts Windows would read differently are
    // refused as well: dots, empty parts, slashes, a stream after a colon, and a trailing dot,
    // which Windows drops.
    struct Case {
        const char16_t* path;
        bool inside;
    } cases[] = {
        {u"C:\\F\\Quillvane\\Work", true},
        {u"C:\\F\\Quillvane\\Work\\A\\desktop.ini", true},
        {u"C:\\F\\Quillvane", false},
        {u"C:\\F\\Quillvane\\", false},
        {u"C:\\F\\QuillvaneX\\Work", false},
        {u"C:\\F\\Quillvane\\..\\Work", false},
        {u"C:\\F\\Quillvane\\Work\\..\\..\\x", false},
        {u"C:\\F\\Quillvane\\Work\\.", false},
        {u"C:\\F\\Quillvane\\Work\\\\x", false},
        {u"C:\\F\\Quillvane\\Work/../x", false},
        {u"C:\\F\\Quillvane\\Work\\x:stream", false},
        {u"C:\\F\\Quillvane\\Work\\x.", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LiesInMirror(root, c.path), c.inside) << platform::WideToAnsi(c.path);
}

TEST_F(ShellMirror, StepsOutsideTheMirrorAreRefused)
{
    // The folder really exists, so a step that was not refused could write into it and the check
    // for emptiness below would catch that.
    const fs::path outside = shell.Path() / "outside";
    fs::create_directories(outside);
    // The steps are made by hand because the planner cleans captions. This shows that the writing
    // side checks each path for itself.
    MirrorPlan plan(3);
    plan[0].kind = MirrorStepKind::makeFolder;
    plan[0].path = In(u"..\\made");
    plan[1].kind = MirrorStepKind::writeShortcut;
    plan[1].path = platform::AnsiToWide(shell.Path().string()) + u"\\outside\\x.lnk";
    plan[2].kind = MirrorStepKind::writeFolderIcon;
    plan[2].path = In(u"Work\\..\\..\\outside\\desktop.ini");
    plan[2].folder = In(u"Work\\..\\..\\outside");
    // All three are counted, so a refused step does not end the run.
    EXPECT_EQ(WriteMirrorPlan(plan, root, writer), 3);
    EXPECT_TRUE(Entries(outside).empty());
    EXPECT_FALSE(fs::exists(shell.Path() / "made"));
}

// A link left where a group folder goes (an old mirror that could not be removed whole): the group's
// shortcuts and its "desktop.ini" are not written through it.
TEST_F(ShellMirror, NothingIsWrittenThroughALinkLeftInTheMirror)
{
    const fs::path outside = shell.Path() / "outside";
    fs::create_directories(outside);
    // The category folder is made ahead of the plan so that the link can be planted at the very
    // name group A will want.
    fs::create_directories(Disk(u"Work"));
    if (!Link(outside, Disk(u"Work\\A")))
        GTEST_SKIP() << noLinks;
    vFoldPlace tree;
    vFoldPlace* a = Add(tree, "A");
    Add(*a, "x", u"C:\\x");
    Add(*a, "y", u"C:\\y");
    Add(tree, "B", u"C:\\b");
    // Of the six steps, the four of group A fail: its folder, x, y and desktop.ini. The category
    // folder and B.lnk are still written, so one blocked group does not hold up its neighbours.
    EXPECT_EQ(Write(tree, u"Work"), 4);
    EXPECT_TRUE(Entries(outside).empty());
    EXPECT_TRUE(writer.Standing().empty());
    EXPECT_EQ(Read(Disk(u"Work\\B.lnk")), "C:\\b");
}

TEST_F(ShellMirror, RemovalTakesTheOldMirrorAndNothingALinkLeadsTo)
{
    const fs::path precious = shell.Path() / "precious";
    fs::create_directories(precious / "inner");
    std::ofstream(precious / "data.txt") << "keep";
    std::ofstream(precious / "inner" / "more.txt") << "keep";
    std::ofstream(shell.Path() / "file.txt") << "keep";

    vFoldPlace tree;
    vFoldPlace* a = Add(tree, "A", u"", 2);
    Add(*a, "x", u"C:\\x");
    Add(*a, "y", u"C:\\y");
    ASSERT_EQ(Write(tree, u"Work"), 0);
    // One link leads to a folder with content and one to a file, and both stand among real mirror
    // entries, so the removal meets them on its way down.
    if (!Link(precious, Disk(u"Work\\A\\folder link")) ||
        !Link(shell.Path() / "file.txt", Disk(u"Work\\file link.lnk")))
        GTEST_SKIP() << noLinks;

    EXPECT_TRUE(RemoveMirror(root, writer));
    // The status is taken without following links. A plain exists() would report a link with a
    // missing target as gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(shell.Path() / "Quillvane")));
    EXPECT_EQ(Read(precious / "data.txt"), "keep");
    EXPECT_EQ(Read(precious / "inner" / "more.txt"), "keep");
    EXPECT_EQ(Read(shell.Path() / "file.txt"), "keep");

    // The root itself a link: the link goes.
    ASSERT_TRUE(Link(precious, shell.Path() / "Quillvane"));
    // The folder behind the link has to keep its files although the link bears the mirror's own
    // name.
    EXPECT_TRUE(RemoveMirror(root, writer));
    EXPECT_FALSE(fs::exists(fs::symlink_status(shell.Path() / "Quillvane")));
    EXPECT_EQ(Read(precious / "data.txt"), "keep");
    // Nothing there: nothing to do.
    EXPECT_TRUE(RemoveMirror(root, writer));
}

TEST(ShellMirrorDepth, FoldersBelowTheDeepestAreLeftOut)
{
    vFoldPlace tree;
    vFoldPlace* level = &tree;
    // Each level gets a leaf beside the next folder, because a group with a single place would
    // become a shortcut instead of a folder. The chain goes five levels past the limit.
    for (int i = 0; i < mirrorMaxDepth + 5; ++i) {
        Add(*level, "leaf", u"C:\\leaf");
        level = Add(*level, "d");
    }
    // Two leaves at the bottom make the last level a folder as well, for the same reason.
    Add(*level, "leaf", u"C:\\leaf");
    Add(*level, "leaf", u"C:\\leaf");
    int32_t deepest = 0;
    // Depth is read from the backslashes. C:\F\Quillvane\Work has three, so the category is depth
    // 0, and Work\d with four is depth 1.
    for (const MirrorStep& step :
         PlanShellFolder(tree, u"C:\\F\\Quillvane\\Work", {images, imagesUnexpanded}))
        if (step.kind == MirrorStepKind::makeFolder)
            deepest = std::max(deepest, int32_t(std::count(step.path.begin(), step.path.end(), u'\\')) - 3);
    EXPECT_EQ(deepest, mirrorMaxDepth);
}

namespace {

// The files below the folder, by their paths relative to it (backslashes), with their contents.
std::map<std::string, std::string> Files(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    std::error_code ec;
    // The error code keeps a missing folder from throwing: the result is then an empty map, which
    // suits a mirror that is not there.
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file()) {
            std::string relative = fs::relative(it->path(), folder).string();
            // Keys use backslashes on every system, so they can be compared with the mirror paths
            // the writer logs.
            std::replace(relative.begin(), relative.end(), '/', '\\');
            files[relative] = Read(it->path());
        }
    return files;
}

// A group of places (captions and targets); without places it leads to its own path.
struct GroupOf {
    std::string caption;
    std::vector<std::pair<std::string, std::u16string>> places;
    int32_t image = 1;
    std::u16string path = u"C:\\group";
};
using CategoryOf = std::pair<std::u16string, std::vector<GroupOf>>;

// A mirror of its own: a shell folder, its root and a writer.
struct Mirror {
    TempFolder shell;
    std::u16string root = MirrorRoot(platform::AnsiToWide(shell.Path().string()));
    RecordingWriter writer;

    // Each category is planned by itself and the plans are joined. SyncMirror needs all of them at
    // once, since it removes whatever the plan does not name.
    MirrorPlan Plan(const std::vector<CategoryOf>& categories) const
    {
        MirrorPlan plan;
        for (const auto& [name, groups] : categories) {
            vFoldPlace tree;
            for (const GroupOf& g : groups) {
                vFoldPlace* group = Add(tree, g.caption, g.path, g.image);
                for (const auto& [caption, target] : g.places)
                    Add(*group, caption, target);
            }
            MirrorPlan category = PlanShellFolder(tree, root + u'\\' + name, {images, imagesUnexpanded});
            plan.insert(plan.end(), category.begin(), category.end());
        }
        return plan;
    }
    std::map<std::string, std::string> Held() const { return Files(RecordingWriter::Native(root)); }
    // Picks files by their extension, so a group folder called "G.lnk" does not count, though
    // shortcuts inside it do.
    std::set<std::string> Shortcuts() const
    {
        std::set<std::string> links;
        for (const auto& [path, content] : Held())
            if (path.size() > 4 && path.compare(path.size() - 4, 4, ".lnk") == 0)
                links.insert(path);
        return links;
    }
};

// Groups A and D have several places and become folders; B, C and Photos become single shortcuts.
// That makes 3 + 1 + 1 + 2 shortcuts in Work and one in Home, eight in all. Later tests change
// groups by their position here, so the order matters.
const std::vector<CategoryOf> before = {
    {u"Work",
     {{"A", {{"x", u"C:\\x"}, {"y", u"C:\\y"}, {"z", u"C:\\z"}}},
      {"B", {{"only", u"C:\\b"}}},
      {"C", {}, 1, u"C:\\c"},
      {"D", {{"p", u"C:\\p"}, {"q", u"C:\\q"}}}}},
    {u"Home", {{"Photos", {}, 1, u"C:\\photos"}}},
};

} // namespace

TEST(ShellMirrorRebuild, ARebuildThatChangesNothingWritesNothing)
{
    Mirror mirror;
    const MirrorPlan plan = mirror.Plan(before);
    const MirrorSyncOutcome first = SyncMirror(plan, mirror.root, mirror.writer);
    ASSERT_TRUE(first.complete);
    EXPECT_EQ(first.failed, 0);
    ASSERT_EQ(mirror.Shortcuts().size(), 8u);
    const auto held = mirror.Held();
    // Taken after the first run, so that the second must leave the count exactly where it is.
    const int32_t writes = mirror.writer.writes;

    const MirrorSyncOutcome again = SyncMirror(plan, mirror.root, mirror.writer);
    EXPECT_TRUE(again.complete);
    EXPECT_EQ(again.written, 0);
    EXPECT_EQ(again.removed, 0);
    EXPECT_EQ(again.failed, 0);
    EXPECT_EQ(mirror.writer.writes, writes) << "files written, attributes set or entries moved";
    EXPECT_EQ(mirror.Held(), held);
    EXPECT_EQ(Entries(mirror.shell.Path()), (std::set<std::string>{"Quillvane"})) << "no work folder made";
}

// Each change of the bookmarks writes the entries it changes and nothing else, and removes what is
// gone; the mirror that comes out is the one a rebuild from nothing makes.
TEST(ShellMirrorRebuild, OnlyTheEntriesThatDifferAreWrittenAndWhatIsGoneGoes)
{
    using Change = std::function<void(std::vector<CategoryOf>&)>;
    // The set placed holds the destinations of the moves during the second run, and gone holds the
    // files that were there before it and are missing after it. Both are relative to the root.
    struct Case {
        const char* what;
        Change change;
        std::set<std::string> placed, gone;
        Change earlier = {}; // what the mirror held before, from the usual
    };
    // Gives the groups of the first category by reference, so index 0 is A, 1 is B and 3 is D.
    auto work = [](std::vector<CategoryOf>& c) -> std::vector<GroupOf>& { return c[0].second; };
    const Case cases[] = {
        {"a place's target",
         [&](auto& c) { work(c)[0].places[0].second = u"C:\\x2"; },
         {"Work\\A\\x.lnk"},
         {}},
        {"a group's image", [&](auto& c) { work(c)[0].image = 2; }, {"Work\\A\\desktop.ini"}, {}},
        {"a place removed", [&](auto& c) { work(c)[0].places.pop_back(); }, {}, {"Work\\A\\z.lnk"}},
        {"a group renamed",
         [&](auto& c) { work(c)[3].caption = "E"; },
         {"Work\\E\\p.lnk", "Work\\E\\q.lnk", "Work\\E\\desktop.ini"},
         {"Work\\D\\p.lnk", "Work\\D\\q.lnk", "Work\\D\\desktop.ini"}},
        {"a group of one place gets a second",
         [&](auto& c) {
             // With one place B was the shortcut B.lnk. The second place turns it into a folder,
             // so even the unchanged place gets a new file and the old shortcut goes.
             work(c)[1].places.push_back({"two", u"C:\\two"});
         },
         {"Work\\B\\only.lnk", "Work\\B\\two.lnk", "Work\\B\\desktop.ini"},
         {"Work\\B.lnk"}},
        {"a category gone", [&](auto& c) { c.pop_back(); }, {}, {"Home\\Photos.lnk"}},
        {"a shortcut where an old group folder stood",
         [&](auto& c) {
             // The earlier change named this group "G.lnk", so a folder of that name stands where
             // the new shortcut has to go. It must be cleared away with its content before the
             // shortcut can take the name.
             work(c)[3] = {"G", {}, 1, u"C:\\g"};
         },
         {"Work\\G.lnk"},
         {"Work\\G.lnk\\p.lnk", "Work\\G.lnk\\q.lnk", "Work\\G.lnk\\desktop.ini"},
         [&](auto& c) { work(c)[3].caption = "G.lnk"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mirror mirror;
        std::vector<CategoryOf> after = before;
        // The earlier change goes into the same list, so the first run builds that older mirror
        // and the change under test is applied on top of it.
        if (c.earlier)
            c.earlier(after);
        ASSERT_TRUE(SyncMirror(mirror.Plan(after), mirror.root, mirror.writer).complete);
        const auto held = mirror.Held();
        c.change(after);
        // Drops the moves of the first run, which placed the whole mirror.
        mirror.writer.placed.clear();
        const MirrorSyncOutcome outcome = SyncMirror(mirror.Plan(after), mirror.root, mirror.writer);
        EXPECT_TRUE(outcome.complete);
        EXPECT_EQ(outcome.failed, 0);

        std::set<std::string> placed, gone;
        // Cuts off the root and the backslash after it, leaving for instance Work\A\x.lnk.
        for (const std::u16string& path : mirror.writer.placed)
            placed.insert(platform::WideToAnsi(path.substr(mirror.root.size() + 1)));
        const auto now = mirror.Held();
        for (const auto& [path, content] : held)
            if (!now.count(path))
                gone.insert(path);
        EXPECT_EQ(placed, c.placed);
        EXPECT_EQ(gone, c.gone);
        // A second shell folder of its own gives the mirror a rebuild from nothing would make.
        // Paths are relative, so the two can be compared although their roots differ.
        Mirror fresh;
        ASSERT_TRUE(SyncMirror(fresh.Plan(after), fresh.root, fresh.writer).complete);
        EXPECT_EQ(now, fresh.Held()) << "the rebuilt mirror is not the one a new rebuild makes";
        EXPECT_EQ(Entries(mirror.shell.Path()), (std::set<std::string>{"Quillvane"}));
    }
}

TEST(ShellMirrorRebuild, ACaptionWhoseCaseChangedGivesTheEntryItsNewName)
{
    Mirror mirror;
    std::vector<CategoryOf> after = before;
    ASSERT_TRUE(SyncMirror(mirror.Plan(before), mirror.root, mirror.writer).complete);
    // Only the case differs from the old B and D. Where the file system ignores case, the old and
    // new names are one entry, so the exact names in the listing show whether it was renamed.
    after[0].second[1].caption = "b";
    after[0].second[3].caption = "d";
    ASSERT_TRUE(SyncMirror(mirror.Plan(after), mirror.root, mirror.writer).complete);
    EXPECT_EQ(Entries(RecordingWriter::Native(mirror.root + u"\\Work")),
              (std::set<std::string>{"A", "b.lnk", "C.lnk", "d"}));
    EXPECT_EQ(Read(RecordingWriter::Native(mirror.root + u"\\Work\\b.lnk")), "C:\\b");
}

// A rebuild cut short at any point (its program ended) leaves every shortcut of the previous mirror,
// old or new, at every moment on the way; the next rebuild finishes the work.
TEST(ShellMirrorRebuild, ARebuildCutShortAnywhereLeavesEveryShortcutOfThePreviousMirror)
{
    // Mixes the kinds of change in one rebuild: a new target, an added place, a shortcut that
    // becomes a folder, a renamed group, a new group and a replaced category.
    std::vector<CategoryOf> after = before;
    after[0].second[0].places[0].second = u"C:\\x2";
    after[0].second[0].places.push_back({"w", u"C:\\w"});
    after[0].second[1].places.push_back({"two", u"C:\\two"});
    after[0].second[3].caption = "E";
    after[0].second.push_back({"F", {}, 3, u"C:\\f"});
    after[1] = {u"Other", {{"Music", {}, 1, u"C:\\music"}}};
    // Holds the result of a rebuild that was not cut, against which every finished one is
    // compared.
    Mirror model;
    ASSERT_TRUE(SyncMirror(model.Plan(after), model.root, model.writer).complete);
    const auto whole = model.Held();

    bool ranToItsEnd = false;
    // The cut moves one question later each time until a run gets to its end, so every point at
    // which the rebuild asks whether to stop is tried.
    for (int cut = 0; !ranToItsEnd; ++cut) {
        SCOPED_TRACE("cut before step " + std::to_string(cut));
        // Ends the test if the rebuild still is not complete after a hundred cuts, which would
        // otherwise loop for ever.
        ASSERT_LT(cut, 100);
        Mirror mirror;
        ASSERT_TRUE(SyncMirror(mirror.Plan(before), mirror.root, mirror.writer).complete);
        const std::set<std::string> previous = mirror.Shortcuts();
        std::string lost;
        // Runs before each write and move and keeps the first missing shortcut. A shortcut with a
        // new target still counts as present, since only a regular file at its path is asked for.
        mirror.writer.check = [&] {
            for (const std::string& link : previous)
                if (lost.empty() && !fs::is_regular_file(mirror.shell.Path() / "Quillvane" /
                                                         RecordingWriter::Native(platform::AnsiToWide(link))))
                    lost = link;
        };
        int asked = 0;
        // The callback lets the first cut questions pass and then says stop. With cut 0 the first
        // question already stops the run; with cut 3 the fourth does.
        const MirrorSyncOutcome outcome =
            SyncMirror(mirror.Plan(after), mirror.root, mirror.writer, [&] { return asked++ >= cut; });
        // The finishing run below may remove old shortcuts, so it must not be held to this check.
        mirror.writer.check = nullptr;
        EXPECT_EQ(lost, "") << "a shortcut of the previous mirror was missing while the rebuild ran";
        ranToItsEnd = outcome.complete;
        // A run that got to its end has rightly removed what is gone from the bookmarks, so only
        // cut runs must still hold every old shortcut.
        if (!ranToItsEnd) {
            const std::set<std::string> left = mirror.Shortcuts();
            for (const std::string& link : previous)
                EXPECT_TRUE(left.count(link)) << link << " is gone after the rebuild was cut short";
        }
        // Starts from whatever the cut left and must reach the same files as the uncut rebuild,
        // with no work folder left beside the mirror.
        EXPECT_TRUE(SyncMirror(mirror.Plan(after), mirror.root, mirror.writer).complete);
        EXPECT_EQ(mirror.Held(), whole);
        EXPECT_EQ(Entries(mirror.shell.Path()), (std::set<std::string>{"Quillvane"}));
    }
}

// The work folder of a writer that no longer runs (its program ended mid-rebuild) goes with the next
// rebuild; that of a writer that runs stays, as does anything else beside the mirror.
TEST(ShellMirrorRebuild, AWorkFolderLeftByAWriterThatNoLongerRunsGoes)
{
    Mirror mirror;
    const fs::path shell = mirror.shell.Path();
    const fs::path dead = shell / "Quillvane.tmp.4000000000.7.1";
    // This is the name the code gives for the running test program itself, so its writer is alive.
    const fs::path live = RecordingWriter::Native(MirrorWorkFolderName(mirror.root));
    // Begins like a work folder but has no numbers after the prefix, so it must be taken for
    // someone else's and left alone.
    const fs::path other = shell / "Quillvane.tmp.x.y";
    for (const fs::path& folder : {dead, live, other}) {
        fs::create_directories(folder);
        std::ofstream(folder / "1.lnk") << "half";
    }
    ASSERT_TRUE(SyncMirror(mirror.Plan(before), mirror.root, mirror.writer).complete);
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(live / "1.lnk")) << "a live writer's work folder was touched";
    EXPECT_TRUE(fs::exists(other / "1.lnk"));
    EXPECT_EQ(Entries(shell),
              (std::set<std::string>{"Quillvane", live.filename().string(), "Quillvane.tmp.x.y"}));
}

// The whole mirror from the category files: a file that is there but does not read keeps its folder
// as it stands; a category gone takes its folder along; no category left, no mirror.
TEST(ShellMirrorRebuild, ACategoryFileThatDoesNotReadKeepsItsFolder)
{
    Mirror mirror;
    TempFolder data;
    const AnsiString bookmarks = AnsiString(data.Path().string() + "/bookmarks");
    fs::create_directories(bookmarks.str());
    auto save = [&](const char* name, const char* group, const char16_t* path) {
        vFoldPlace tree;
        Add(tree, group, path);
        std::ofstream(bookmarks.str() + "/" + name + ".qlb", std::ios::binary)
            << tree.GetAsText("foldPlaces").str() << ";tRow=0;r=0";
    };
    save("Work", "Reports", u"C:\\Reports");
    save("Home", "Photos", u"C:\\Photos");
    const MirrorIcons icons{images, imagesUnexpanded};
    bool allRead = false;
    // Plans from the files as they are at each call and then syncs. PlanMirror sets allRead
    // through its reference, so the checks after a call see that call's answer.
    auto rebuild = [&] {
        return SyncMirror(PlanMirror(bookmarks, mirror.root, icons, allRead), mirror.root, mirror.writer);
    };
    ASSERT_TRUE(rebuild().complete);
    EXPECT_TRUE(allRead);
    EXPECT_EQ(mirror.Shortcuts(), (std::set<std::string>{"Work\\Reports.lnk", "Home\\Photos.lnk"}));

    // Home is damaged while Work changes in the same step, to show that one unreadable file does
    // not hold up the other category.
    std::ofstream(bookmarks.str() + "/Home.qlb", std::ios::binary) << "foldPlacespath='';SUBM{caption='x';";
    save("Work", "Plans", u"C:\\Plans");
    EXPECT_TRUE(rebuild().complete);
    // The rebuild counts as complete although a file did not read; that is reported by allRead
    // alone.
    EXPECT_FALSE(allRead);
    EXPECT_EQ(mirror.Shortcuts(), (std::set<std::string>{"Work\\Plans.lnk", "Home\\Photos.lnk"}));

    // A deleted file is treated differently from a damaged one: Work's folder goes, while Home,
    // still damaged, stays.
    fs::remove(bookmarks.str() + "/Work.qlb");
    EXPECT_TRUE(rebuild().complete);
    EXPECT_EQ(Entries(RecordingWriter::Native(mirror.root)), (std::set<std::string>{"Home"}));

    // With no category file left there is nothing that failed to read, so allRead is true again
    // and the root folder goes too.
    fs::remove(bookmarks.str() + "/Home.qlb");
    EXPECT_TRUE(rebuild().complete);
    EXPECT_TRUE(allRead);
    EXPECT_FALSE(fs::exists(RecordingWriter::Native(mirror.root)));
}
