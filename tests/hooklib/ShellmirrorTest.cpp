// The bookmarks' shell mirror: the plan a bookmark tree gives, carried out on a temporary folder with
// a writer that records the attributes and shortcuts it is asked for; the names captions become; the
// removal of an old mirror, which never goes through a link.
#include "hooklib/Shellmirror.h"

#include "hooklib/Bookmarks.h"
#include "hooklib/Foldvalues.h"

#include "platform/Codepage.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::u16string images = u"C:\\Data\\images";
const AnsiString imagesUnexpanded = "%APPDATA%\\KelmSoft_Quillvane\\cfg\\images";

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
// so that the layout shows on disk).
class RecordingWriter : public vDiskMirrorWriter {
public:
    std::map<std::u16string, uint32_t> attributes;
    std::map<std::u16string, MirrorShortcut> shortcuts;

    bool SetAttributes(const std::u16string& path, uint32_t value) override
    {
        attributes[path] = value;
        return true;
    }
    bool WriteShortcut(const std::u16string& path, const MirrorShortcut& shortcut) override
    {
        shortcuts[path] = shortcut;
        std::ofstream(Native(path), std::ios::binary) << platform::WideToAnsi(shortcut.target);
        return true;
    }
    static fs::path Native(const std::u16string& path)
    {
        std::string s = platform::WideToAnsi(path);
        std::replace(s.begin(), s.end(), '\\', '/');
        return fs::path(s);
    }
};

std::string Read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
    if (fs::is_directory(target))
        fs::create_directory_symlink(target, link, ec);
    else
        fs::create_symlink(target, link, ec);
    return !ec && fs::is_symlink(fs::symlink_status(link, ec));
}

const char noLinks[] = "the system makes no symbolic links here";

class ShellMirror : public ::testing::Test {
protected:
    TempFolder shell;
    std::u16string root = MirrorRoot(platform::AnsiToWide(shell.Path().string()));
    MirrorIcons icons{images, imagesUnexpanded};
    RecordingWriter writer;

    std::u16string In(const std::u16string& relative) const { return root + u'\\' + relative; }
    fs::path Disk(const std::u16string& relative) const { return RecordingWriter::Native(In(relative)); }
    int32_t Write(const vFoldPlace& tree, const std::u16string& category)
    {
        return WriteMirrorPlan(PlanShellFolder(tree, In(category), icons), root, writer);
    }
};

} // namespace

TEST_F(ShellMirror, WorkCategoryGivesAGroupFolderAndTwoShortcuts)
{
    vFoldPlace tree;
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
    EXPECT_EQ(
        Read(Disk(u"Work\\A\\desktop.ini")),
        "[.ShellClassInfo]\r\nIconFile=%APPDATA%\\KelmSoft_Quillvane\\cfg\\images\\img4.ico\r\nIconIndex=0");
    // The file hidden and read-only, the group folder read-only, once the file is written.
    EXPECT_EQ(writer.attributes,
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
    EXPECT_EQ(kinds,
              (std::vector<MirrorStepKind>{MirrorStepKind::makeFolder, MirrorStepKind::makeFolder,
                                           MirrorStepKind::writeShortcut, MirrorStepKind::writeShortcut,
                                           MirrorStepKind::writeFolderIcon}));
    // Negative image index: the first image.
    EXPECT_EQ(plan.back().bytes, FolderIconText(imagesUnexpanded, 0));
}

TEST(ShellMirrorIcons, IconOfEachKindOfShortcut)
{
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
        if (c.onePlace)
            Add(*group, "P", u"C:\\p", c.placeIndex, c.placeDll);
        const MirrorPlan plan = PlanShellFolder(tree, u"C:\\F\\Quillvane\\Work", {images, imagesUnexpanded});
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
    EXPECT_EQ(Entries(Disk(u"")), (std::set<std::string>{"Work", "Home"}));
    EXPECT_EQ(Read(Disk(u"Work\\Reports.lnk")), "C:\\Reports");
    EXPECT_EQ(Read(Disk(u"Home\\Photos.lnk")), "C:\\Photos");

    // A file that does not read whole gives no places.
    const AnsiString damaged = AnsiString(shell.Path().string() + "/Damaged.qlb");
    std::ofstream(damaged.str(), std::ios::binary) << "foldPlacespath='';SUBM{caption='x';";
    vFoldPlace tree;
    Add(tree, "left over");
    EXPECT_FALSE(ReadCategoryPlaces(damaged, tree));
    EXPECT_EQ(tree.subPlaces.Count, 0);
}

TEST_F(ShellMirror, CaptionsBecomeOneNameInsideTheCategoryFolder)
{
    const std::string longCaption(300, 'x');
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
    EXPECT_EQ(MirrorRoot(u"C:\\Users\\me\\Favorites\\"), u"C:\\Users\\me\\Favorites\\Quillvane");
    EXPECT_EQ(MirrorRoot(u"\\\\server\\share\\SendTo"), u"\\\\server\\share\\SendTo\\Quillvane");
    for (const char16_t* refused : {u"", u"Favorites", u"\\Favorites", u"C:Favorites", u"C:\\a\\..\\b"})
        EXPECT_EQ(MirrorRoot(refused), u"") << platform::WideToAnsi(refused);

    const std::u16string root = u"C:\\F\\Quillvane";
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
    const fs::path outside = shell.Path() / "outside";
    fs::create_directories(outside);
    MirrorPlan plan(3);
    plan[0].kind = MirrorStepKind::makeFolder;
    plan[0].path = In(u"..\\made");
    plan[1].kind = MirrorStepKind::writeShortcut;
    plan[1].path = platform::AnsiToWide(shell.Path().string()) + u"\\outside\\x.lnk";
    plan[2].kind = MirrorStepKind::writeFolderIcon;
    plan[2].path = In(u"Work\\..\\..\\outside\\desktop.ini");
    plan[2].folder = In(u"Work\\..\\..\\outside");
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
    fs::create_directories(Disk(u"Work"));
    if (!Link(outside, Disk(u"Work\\A")))
        GTEST_SKIP() << noLinks;
    vFoldPlace tree;
    vFoldPlace* a = Add(tree, "A");
    Add(*a, "x", u"C:\\x");
    Add(*a, "y", u"C:\\y");
    Add(tree, "B", u"C:\\b");
    EXPECT_EQ(Write(tree, u"Work"), 4);
    EXPECT_TRUE(Entries(outside).empty());
    EXPECT_TRUE(writer.attributes.empty());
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
    if (!Link(precious, Disk(u"Work\\A\\folder link")) ||
        !Link(shell.Path() / "file.txt", Disk(u"Work\\file link.lnk")))
        GTEST_SKIP() << noLinks;

    EXPECT_TRUE(RemoveMirror(root, writer));
    EXPECT_FALSE(fs::exists(fs::symlink_status(shell.Path() / "Quillvane")));
    EXPECT_EQ(Read(precious / "data.txt"), "keep");
    EXPECT_EQ(Read(precious / "inner" / "more.txt"), "keep");
    EXPECT_EQ(Read(shell.Path() / "file.txt"), "keep");

    // The root itself a link: the link goes.
    ASSERT_TRUE(Link(precious, shell.Path() / "Quillvane"));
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
    for (int i = 0; i < mirrorMaxDepth + 5; ++i) {
        Add(*level, "leaf", u"C:\\leaf");
        level = Add(*level, "d");
    }
    Add(*level, "leaf", u"C:\\leaf");
    Add(*level, "leaf", u"C:\\leaf");
    int32_t deepest = 0;
    for (const MirrorStep& step :
         PlanShellFolder(tree, u"C:\\F\\Quillvane\\Work", {images, imagesUnexpanded}))
        if (step.kind == MirrorStepKind::makeFolder)
            deepest = std::max(deepest, int32_t(std::count(step.path.begin(), step.path.end(), u'\\')) - 3);
    EXPECT_EQ(deepest, mirrorMaxDepth);
}
