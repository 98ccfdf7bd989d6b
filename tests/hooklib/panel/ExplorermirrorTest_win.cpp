// The bookmarks' mirror in the favourites and send-to folders of the prefix the tests run in, read
// back through the shell's link object: what the launcher's rebuild writes, a rebuild over the mirror
// it wrote (nothing written), over a read-only old mirror, and over links planted in an old mirror,
// which it must not walk through; what a panel's change and close leave for the launcher. Every test
// removes the mirrors it made.
#include "hooklib/panel/Explorermirror.h"

#include "hooklib/Bookmarks.h"
#include "hooklib/Dialogstate.h"
#include "hooklib/Dispatch_win.h"
#include "hooklib/Dkcore.h"
#include "hooklib/Mirrorowed.h"
#include "hooklib/Shareddata.h"
#include "hooklib/Shellmirror.h"
#include "hooklib/panel/Panelform.h"
#include "hooklib/panel/Panelsetup.h"

#include "support/AttachedPanel_win.h"
#include "support/StartProcess_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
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

fs::path ShellFolder(int csidl)
{
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, 0, path)))
        return fs::path();
    return fs::path(path);
}

std::string Read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<std::wstring> Entries(const fs::path& folder)
{
    std::set<std::wstring> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        names.insert(e.path().filename().wstring());
    return names;
}

DWORD Attributes(const fs::path& path)
{
    return GetFileAttributesW(path.c_str());
}

// A shortcut as the shell's link object reads it back.
struct LinkRead {
    std::wstring target, working, description, iconFile;
    int iconIndex = -1;
};

bool ReadShortcut(const fs::path& file, LinkRead& out)
{
    const HRESULT init = CoInitialize(nullptr);
    IShellLinkW* link = nullptr;
    IPersistFile* persist = nullptr;
    bool read = SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                           reinterpret_cast<void**>(&link))) &&
                SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
                SUCCEEDED(persist->Load(file.c_str(), STGM_READ));
    if (read) {
        wchar_t text[MAX_PATH * 2] = {};
        read = SUCCEEDED(link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH));
        out.target = text;
        text[0] = 0;
        link->GetWorkingDirectory(text, MAX_PATH);
        out.working = text;
        text[0] = 0;
        link->GetDescription(text, MAX_PATH);
        out.description = text;
        text[0] = 0;
        link->GetIconLocation(text, MAX_PATH, &out.iconIndex);
        out.iconFile = text;
    }
    if (persist)
        persist->Release();
    if (link)
        link->Release();
    if (init == S_OK || init == S_FALSE)
        CoUninitialize();
    return read;
}

struct PlaceSpec {
    const char* caption;
    std::wstring path;
    int32_t imageIndex = -1;
    std::wstring imageDll = L"";
};
struct GroupSpec {
    const char* caption;
    std::wstring path;
    int32_t imageIndex;
    std::vector<PlaceSpec> places;
    std::wstring imageDll = L"";
};

void Fill(vFoldPlace& place, const char* caption, const std::wstring& path, int32_t imageIndex,
          const std::wstring& imageDll)
{
    place.caption = caption;
    place.path = WideString(path.c_str());
    place.imageIndex = imageIndex;
    place.imageDll = WideString(imageDll.c_str());
}

// A category file's text as the panel saves it.
std::string CategoryText(const std::vector<GroupSpec>& groups)
{
    vDKCore core;
    for (const GroupSpec& g : groups) {
        auto* group = new vFoldPlace(&core.rootPlace);
        Fill(*group, g.caption, g.path, g.imageIndex, g.imageDll);
        for (const PlaceSpec& p : g.places) {
            auto* place = new vFoldPlace(group);
            Fill(*place, p.caption, p.path, p.imageIndex, p.imageDll);
            group->subPlaces.Add(place);
        }
        core.rootPlace.subPlaces.Add(group);
    }
    return CategoryFileText(core).str();
}

// Runs a program of the system under Wine (Wine starts Linux programs as well) and waits for its end;
// neither its end nor its exit code reliably reach a Windows process, so the caller checks what it did.
bool RunUnix(const std::wstring& program, const std::wstring& arguments)
{
    PROCESS_INFORMATION pi = {};
    if (!testsupport::StartProcess(program.c_str(), program + L" " + arguments, pi))
        return false;
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return true;
}

// The Linux path of a Windows path under Wine; empty elsewhere.
std::wstring UnixPath(const fs::path& path)
{
    using ToUnix = char*(CDECL*)(const wchar_t*);
    auto toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix)
        return std::wstring();
    char* unix = toUnix(path.c_str());
    if (!unix)
        return std::wstring();
    std::wstring wide(unix, unix + std::strlen(unix));
    HeapFree(GetProcessHeap(), 0, unix);
    return wide;
}

// A link to a folder that the system reports as a reparse point: a symbolic link where the system
// makes them; under Wine, which answers that call without making one, a link of the Linux side. Names
// the kind, or is empty.
std::string MakeFolderLink(const fs::path& link, const fs::path& target)
{
    if (CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) &&
        Attributes(link) != INVALID_FILE_ATTRIBUTES && (Attributes(link) & FILE_ATTRIBUTE_REPARSE_POINT))
        return "symbolic link";
    // Wine reports a link of the Linux side as a reparse point when it leads to a relative path.
    std::wstring from = target.lexically_relative(link.parent_path()).wstring();
    std::replace(from.begin(), from.end(), L'\\', L'/');
    const std::wstring to = UnixPath(link);
    if (from.empty() || to.empty() || !RunUnix(L"/bin/ln", L"-s \"" + from + L"\" \"" + to + L"\""))
        return "";
    for (int wait = 0; wait < 100; ++wait) {
        const DWORD a = Attributes(link);
        if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT))
            return "symbolic link of the Linux side";
        Sleep(50);
    }
    return "";
}

// Removes a link MakeFolderLink made, whatever the mirror left of it.
void RemoveFolderLink(const fs::path& link)
{
    const std::wstring unix = UnixPath(link);
    if (!unix.empty())
        RunUnix(L"/bin/rm", L"-f \"" + unix + L"\"");
    else
        RemoveDirectoryW(link.c_str());
}

// Whether the system keeps the read-only attribute on a folder (Wine takes it and forgets it).
bool FoldersKeepReadOnly(const fs::path& scratch)
{
    const fs::path probe = scratch / "read-only probe";
    CreateDirectoryW(probe.c_str(), nullptr);
    SetFileAttributesW(probe.c_str(), FILE_ATTRIBUTE_READONLY);
    const bool kept = Attributes(probe) & FILE_ATTRIBUTE_READONLY;
    SetFileAttributesW(probe.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryW(probe.c_str());
    return kept;
}

class ExplorerMirror : public ::testing::Test {
protected:
    AttachedPanel attached;
    fs::path favourites = ShellFolder(CSIDL_FAVORITES);
    fs::path sendTo = ShellFolder(CSIDL_SENDTO);
    fs::path targets = attached.data.Path() / "targets";

    void SetUp() override
    {
        ASSERT_TRUE(attached.Ready());
        ASSERT_FALSE(favourites.empty());
        ASSERT_FALSE(sendTo.empty());
        for (const char* t : {"one", "two", "three", "only", "c"})
            fs::create_directories(targets / t);
        // A mirror an interrupted run left goes first.
        Rebuild();
    }
    void TearDown() override
    {
        if (launcher) {
            attached.block->view->launcherWindow = 0;
            DestroyWindow(launcher);
        }
        if (!attached.Ready())
            return;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(attached.BookmarksFolder(), ec))
            fs::remove(e.path(), ec);
        // No category left: the rebuild removes the mirrors and writes nothing.
        Rebuild();
        EXPECT_FALSE(fs::exists(fs::symlink_status(favourites / "Quillvane")));
        EXPECT_FALSE(fs::exists(fs::symlink_status(sendTo / "Quillvane")));
    }

    void Category(const char* name, const std::vector<GroupSpec>& groups)
    {
        std::ofstream(attached.CategoryFile(name), std::ios::binary) << CategoryText(groups);
    }
    AnsiString Data() const { return AnsiString(attached.data.Path().string()); }
    // The launcher's rebuild of both mirrors.
    void Rebuild() { EXPECT_TRUE(SyncExplorerMirrors(Data())) << "the rebuild did not run to its end"; }
    // The launcher as the panel reaches it: a window of the test's, whose posted requests it reads.
    HWND StandInForTheLauncher()
    {
        launcher = CreateWindowExW(0, L"STATIC", L"launcher", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                   nullptr);
        attached.block->view->launcherWindow = BlockWindow(uintptr_t(launcher));
        return launcher;
    }
    // The requests posted to the stand-in since the last call.
    std::vector<WPARAM> Requests()
    {
        std::vector<WPARAM> requests;
        MSG message;
        while (launcher && PeekMessageW(&message, launcher, UM_COMMAND, UM_COMMAND, PM_REMOVE))
            requests.push_back(message.wParam);
        return requests;
    }
    HWND launcher = nullptr;
    std::wstring Target(const char* name) const { return (targets / name).wstring(); }
    std::wstring Images() const { return WideString(GetImagesFolder()).c_bstr(); }
};

} // namespace

TEST_F(ExplorerMirror, TheFavouritesHoldEachCategoryReadBackThroughTheShell)
{
    const std::wstring shell32 = L"C:\\windows\\system32\\shell32.dll";
    Category(
        "Work",
        {
            {"A", L"", 4, {{"one", Target("one")}, {"two", Target("two"), 5}, {"three", Target("three")}}},
            {"B", L"", 6, {{"only", Target("only")}}},
            {"C", Target("c"), 5, {}, shell32},
        });
    Category("Home", {{"Photos", Target("one"), -1, {}}});
    Rebuild();

    const fs::path root = favourites / "Quillvane";
    for (const fs::path& mirror : {root, sendTo / "Quillvane"}) {
        EXPECT_EQ(Entries(mirror), (std::set<std::wstring>{L"Work", L"Home"}));
        EXPECT_EQ(Entries(mirror / "Work"), (std::set<std::wstring>{L"A", L"B.lnk", L"C.lnk"}));
        EXPECT_EQ(Entries(mirror / "Work" / "A"),
                  (std::set<std::wstring>{L"one.lnk", L"two.lnk", L"three.lnk", L"desktop.ini"}));
        EXPECT_EQ(Entries(mirror / "Home"), (std::set<std::wstring>{L"Photos.lnk"}));
    }
    EXPECT_EQ(Entries(favourites), (std::set<std::wstring>{L"Quillvane"}))
        << "nothing left beside the mirror";

    struct Expected {
        fs::path link;
        std::wstring target, description, iconFile;
        int iconIndex;
    } expected[] = {
        {L"Work\\A\\one.lnk", Target("one"), Target("one"), Images() + L"\\img0.ico", 0},
        {L"Work\\A\\two.lnk", Target("two"), Target("two"), Images() + L"\\img5.ico", 0},
        {L"Work\\B.lnk", Target("only"), L"", Images() + L"\\img6.ico", 0}, // the group's image and path
        {L"Work\\C.lnk", Target("c"), Target("c"), shell32, 5},
        {L"Home\\Photos.lnk", Target("one"), Target("one"), Images() + L"\\img0.ico", 0},
    };
    for (const Expected& e : expected) {
        LinkRead link;
        ASSERT_TRUE(ReadShortcut(root / e.link, link)) << e.link;
        EXPECT_EQ(link.target, e.target) << e.link;
        EXPECT_EQ(link.working, targets.wstring() + L"\\") << e.link;
        EXPECT_EQ(link.description, e.description) << e.link;
        EXPECT_EQ(link.iconFile, e.iconFile) << e.link;
        EXPECT_EQ(link.iconIndex, e.iconIndex) << e.link;
    }

    const fs::path ini = root / "Work" / "A" / "desktop.ini";
    EXPECT_EQ(
        Read(ini),
        "[.ShellClassInfo]\r\nIconFile=%APPDATA%\\KelmSoft_Quillvane\\cfg\\images\\img4.ico\r\nIconIndex=0");
    EXPECT_EQ(Attributes(ini) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
              DWORD(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    if (FoldersKeepReadOnly(attached.data.Path())) {
        EXPECT_TRUE(Attributes(root / "Work" / "A") & FILE_ATTRIBUTE_READONLY);
    }
}

// The panel's update request (the message the close sent before, and the two menu items) writes
// nothing itself: it records the rebuild owed and asks the launcher, without waiting.
TEST_F(ExplorerMirror, AnUpdateRequestRecordsTheRebuildOwedAndAsksTheLauncher)
{
    Category("Work", {{"B", L"", 6, {{"only", Target("only")}}}});
    StandInForTheLauncher();
    attached.panel->shellLinksRefreshPending = 1;
    attached.panel->Perform(UM_UPDATESHELLLINKS, 0, 0);

    EXPECT_EQ(attached.panel->shellLinksRefreshPending, 0);
    EXPECT_EQ(OwedMirrorMarks(Data()).size(), 1u);
    EXPECT_EQ(Requests(), (std::vector<WPARAM>{CmdMirrorOwed}));
    EXPECT_EQ(attached.panel->shellFolderMode, 1) << "the send-to mirror is asked for last";
    for (const fs::path& shell : {favourites, sendTo})
        EXPECT_FALSE(fs::exists(shell / "Quillvane" / "Work")) << shell << " was written by the panel";
}

// A change records the rebuild it owes at once; the close, once its answer is given, records it again
// (after its own save of the bookmarks) and asks the launcher, whose rebuild writes both mirrors from
// the category files though the panel went with the dialog meanwhile.
TEST_F(ExplorerMirror, TheCloseAsksTheLauncherForTheRebuildItsChangeOwes)
{
    Category("Work", {{"B", L"", 6, {{"only", Target("only")}}}, {"C", Target("c"), 5, {}}});
    StandInForTheLauncher();
    attached.record->owner->catName = "Work";
    LoadCategory(*attached.settings, AnsiString(attached.BookmarksFolder().string()), "Work");
    attached.panel->SaveBookmarksAfterChange(true, true);
    EXPECT_EQ(attached.panel->shellLinksRefreshPending, 1);
    EXPECT_EQ(OwedMirrorMarks(Data()).size(), 1u) << "the change recorded no rebuild owed";
    EXPECT_TRUE(Requests().empty()) << "the launcher was asked before the close";

    const std::function<void()> afterAnswer = RecordDialogStateOnClose(*attached.record);
    EXPECT_EQ(attached.panel->shellLinksRefreshPending, 0);
    EXPECT_TRUE(Requests().empty()) << "the launcher was asked inside the close, before its answer";
    ASSERT_TRUE(afterAnswer);
    DestroyCompanionForms(*attached.record);
    attached.panel = nullptr;
    afterAnswer();
    EXPECT_EQ(OwedMirrorMarks(Data()).size(), 2u);
    EXPECT_EQ(Requests(), (std::vector<WPARAM>{CmdMirrorOwed}));
    for (const fs::path& shell : {favourites, sendTo})
        EXPECT_FALSE(fs::exists(shell / "Quillvane" / "Work")) << shell << " was written by the panel";

    Rebuild();
    for (const fs::path& shell : {favourites, sendTo}) {
        LinkRead link;
        ASSERT_TRUE(ReadShortcut(shell / "Quillvane" / "Work" / "B.lnk", link)) << shell;
        EXPECT_EQ(link.target, Target("only"));
        EXPECT_EQ(link.iconFile, Images() + L"\\img6.ico");
        ASSERT_TRUE(ReadShortcut(shell / "Quillvane" / "Work" / "C.lnk", link)) << shell;
        EXPECT_EQ(link.target, Target("c"));
    }

    // The record's panel again, for the test's end.
    CreateCompanionForms(*attached.record);
    attached.panel = attached.record->panel;
    attached.panel->dialogWindow = attached.record->window;
}

// The links the shell's object wrote read back as the plan says, whatever their targets (one that
// does not exist, names outside ASCII): a second rebuild finds every entry as it should be and
// writes nothing, not even a file's time.
TEST_F(ExplorerMirror, ARebuildOverTheMirrorItWroteWritesNothing)
{
    const std::wstring shell32 = L"C:\\windows\\system32\\shell32.dll";
    const std::wstring cyrillic = (targets / L"\u041f\u0430\u043f\u043a\u0430").wstring();
    fs::create_directories(cyrillic);
    Category("Work",
             {
                 {"A", L"", 4, {{"one", Target("one")}, {"two", Target("two"), 5}, {"gone", Target("gone")}}},
                 {"\xcf\xe0\xef\xea\xe0", L"", 6, {{"only", cyrillic}}},
                 {"C", Target("c"), 5, {}, shell32},
                 {"D", cyrillic, 1, {}},
             });
    Category("Home", {{"Photos", Target("one"), -1, {}}});
    Rebuild();
    const AnsiString bookmarks(attached.BookmarksFolder().string());
    for (const fs::path& shell : {favourites, sendTo}) {
        const std::u16string root = MirrorRoot(shell.u16string());
        std::map<std::wstring, fs::file_time_type> times;
        for (const auto& e : fs::recursive_directory_iterator(shell / "Quillvane"))
            times[e.path().wstring()] = fs::last_write_time(e.path());
        ASSERT_EQ(times.size(), 11u) << shell;
        const std::wstring images = Images();
        const MirrorIcons icons{std::u16string(images.begin(), images.end()), GetImagesFolderUnexpanded()};
        bool allRead = false;
        const MirrorSyncOutcome outcome = SyncShellMirror(PlanMirror(bookmarks, root, icons, allRead), root);
        EXPECT_TRUE(allRead);
        EXPECT_TRUE(outcome.complete) << shell;
        EXPECT_EQ(outcome.written, 0) << shell;
        EXPECT_EQ(outcome.removed, 0) << shell;
        EXPECT_EQ(outcome.failed, 0) << shell;
        for (const auto& [path, time] : times)
            EXPECT_TRUE(fs::last_write_time(path) == time) << fs::path(path) << " was written again";
    }
}

// A caption whose case changed gives its shortcut the new name, as the user sees it in the shell.
TEST_F(ExplorerMirror, ACaptionWhoseCaseChangedRenamesItsShortcut)
{
    Category("Work", {{"Reports", Target("one"), 1, {}},
                      {"Group", L"", 2, {{"x", Target("one")}, {"y", Target("two")}}}});
    Rebuild();
    Category("Work", {{"reports", Target("one"), 1, {}},
                      {"group", L"", 2, {{"x", Target("one")}, {"y", Target("two")}}}});
    Rebuild();
    for (const fs::path& shell : {favourites, sendTo})
        EXPECT_EQ(Entries(shell / "Quillvane" / "Work"), (std::set<std::wstring>{L"reports.lnk", L"group"}))
            << shell;
}

TEST_F(ExplorerMirror, ARebuildOverAReadOnlyOldMirrorLeavesNoStaleShortcut)
{
    Category("Work", {
                         {"A", L"", 1, {{"x", Target("one")}, {"y", Target("two")}, {"z", Target("three")}}},
                         {"Old", L"", 2, {{"only", Target("only")}}},
                         {"Gone", Target("c"), 3, {}},
                     });
    Rebuild();
    const fs::path work = favourites / "Quillvane" / "Work";
    ASSERT_EQ(Entries(work / "A"), (std::set<std::wstring>{L"x.lnk", L"y.lnk", L"z.lnk", L"desktop.ini"}));
    ASSERT_TRUE(Attributes(work / "A" / "desktop.ini") & FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW((work / "A" / "x.lnk").c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW((work / "Old.lnk").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);

    Category("Work", {
                         {"A", L"", 7, {{"x", Target("three")}, {"y", Target("two")}}},
                         {"New", Target("c"), 3, {}},
                     });
    Rebuild();

    EXPECT_EQ(Entries(work), (std::set<std::wstring>{L"A", L"New.lnk"}));
    EXPECT_EQ(Entries(work / "A"), (std::set<std::wstring>{L"x.lnk", L"y.lnk", L"desktop.ini"}));
    LinkRead link;
    ASSERT_TRUE(ReadShortcut(work / "A" / "x.lnk", link));
    EXPECT_EQ(link.target, Target("three"));
    EXPECT_EQ(
        Read(work / "A" / "desktop.ini"),
        "[.ShellClassInfo]\r\nIconFile=%APPDATA%\\KelmSoft_Quillvane\\cfg\\images\\img7.ico\r\nIconIndex=0");
}

TEST_F(ExplorerMirror, ALinkPlantedInTheOldMirrorIsNotFollowed)
{
    const fs::path precious = attached.data.Path() / "precious";
    fs::create_directories(precious / "inner");
    std::ofstream(precious / "keep.txt") << "keep";
    std::ofstream(precious / "inner" / "more.txt") << "keep";
    Category("Work", {{"A", L"", 1, {{"x", Target("one")}, {"y", Target("two")}}}});
    Rebuild();
    const fs::path work = favourites / "Quillvane" / "Work";
    const fs::path inside = work / "A" / "planted";
    const fs::path besideCategory = favourites / "Quillvane" / "Linked";
    const std::string how = MakeFolderLink(inside, precious);
    if (how.empty()) {
        const DWORD seen = Attributes(inside);
        RemoveFolderLink(inside);
        GTEST_SKIP() << "the system makes neither a junction nor a symbolic link to a folder here ("
                     << std::hex << seen << ")";
    }
    ASSERT_EQ(MakeFolderLink(besideCategory, precious), how);

    Category("Work", {{"A", L"", 1, {{"x", Target("three")}, {"y", Target("two")}}}});
    Rebuild();

    EXPECT_EQ(Read(precious / "keep.txt"), "keep") << how;
    EXPECT_EQ(Read(precious / "inner" / "more.txt"), "keep") << how;
    EXPECT_EQ(Entries(precious), (std::set<std::wstring>{L"keep.txt", L"inner"})) << how;
    // The new mirror is whole. A link the system could not remove as a link alone (Wine reaches
    // only what it leads to) stays, a link.
    LinkRead link;
    ASSERT_TRUE(ReadShortcut(work / "A" / "x.lnk", link)) << how;
    EXPECT_EQ(link.target, Target("three"));
    for (const fs::path& planted : {inside, besideCategory}) {
        const DWORD a = Attributes(planted);
        EXPECT_TRUE(a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_REPARSE_POINT)) << planted;
        RemoveFolderLink(planted);
    }
}
