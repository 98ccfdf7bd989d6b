#include "kelmlib/base/Kelms.h"

#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/Usefullib.h"
#include "kelmlib/base/Vmsgbox.h"
#include "kelmlib/base/kl.h"
#include "support/ScratchKey_win.h"
#include "support/TempFolder.h"

#include <windows.h>

#include <shlobj.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

void Put(const fs::path& file)
{
    std::ofstream(file, std::ios::binary) << "x";
}

WideString W(const fs::path& p)
{
    return WideString(p.wstring().c_str());
}

std::string Leaf(const WideString& path)
{
    return AnsiString(ExtractFileNameW(path)).str();
}

// A junction (a mount-point reparse point) at link leading to target; false when the system cannot
// make one. Built by hand: the user-mode headers have no record for it.
bool MakeJunction(const fs::path& link, const fs::path& target)
{
    if (!CreateDirectoryW(link.c_str(), nullptr))
        return false;
    std::wstring substitute = L"\\??\\" + fs::absolute(target).wstring();
    std::wstring print = fs::absolute(target).wstring();
    std::vector<char> buffer(8 + 8 + (substitute.size() + print.size() + 2) * sizeof(wchar_t));
    auto put16 = [&](size_t at, size_t v) {
        WORD w = WORD(v);
        memcpy(&buffer[at], &w, 2);
    };
    DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    memcpy(&buffer[0], &tag, 4);
    put16(4, buffer.size() - 8);                          // data length
    put16(8, 0);                                          // substitute name offset
    put16(10, substitute.size() * sizeof(wchar_t));       // ... and length
    put16(12, (substitute.size() + 1) * sizeof(wchar_t)); // print name offset
    put16(14, print.size() * sizeof(wchar_t));            // ... and length
    memcpy(&buffer[16], substitute.c_str(), (substitute.size() + 1) * sizeof(wchar_t));
    memcpy(&buffer[16 + (substitute.size() + 1) * sizeof(wchar_t)], print.c_str(),
           (print.size() + 1) * sizeof(wchar_t));
    HANDLE h = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    bool made = false;
    if (h != INVALID_HANDLE_VALUE) {
        DWORD returned = 0;
        made = DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, buffer.data(), DWORD(buffer.size()), nullptr, 0,
                               &returned, nullptr);
        CloseHandle(h);
    }
    DWORD a = GetFileAttributesW(link.c_str());
    if (made && a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT))
        return true;
    RemoveDirectoryW(link.c_str());
    return false;
}

// A link to a folder by any means the system offers; names the means, or gives the empty text.
std::string MakeFolderLink(const fs::path& link, const fs::path& target)
{
    if (MakeJunction(link, target))
        return "junction";
    if (CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY)) {
        DWORD a = GetFileAttributesW(link.c_str());
        if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT))
            return "symbolic link";
    }
    return "";
}

// Takes the message boxes for one test and records them.
struct BoxCapture {
    struct Box {
        std::string text, caption;
        int flags;
    };
    std::vector<Box> boxes;
    MessageBoxFunc old;
    BoxCapture()
    {
        old = SetMessageBoxFunc([this](const AnsiString& text, const AnsiString& caption, int flags) {
            boxes.push_back({text.str(), caption.str(), flags});
            return idOk;
        });
    }
    ~BoxCapture() { SetMessageBoxFunc(old); }
};

} // namespace

TEST(KelmsWin, LinkInsideACleanedFolderIsNotFollowed)
{
    TempFolder dir;
    fs::create_directories(dir.Path() / "precious" / "inner");
    Put(dir.Path() / "precious" / "data.txt");
    Put(dir.Path() / "precious" / "inner" / "more.txt");
    fs::create_directories(dir.Path() / "clean" / "sub");
    Put(dir.Path() / "clean" / "sub" / "junk.txt");
    std::string how = MakeFolderLink(dir.Path() / "clean" / "sub" / "link", dir.Path() / "precious");
    if (how.empty())
        GTEST_SKIP() << "this system makes neither a junction nor a symbolic link to a folder";

    // None of the recursive listers enters it.
    FOBJLIST<WideString> masks;
    masks.Add(WideString(u"*"));
    std::vector<std::string> found;
    auto onFolder = [](const WideString&, bool&) {};
    ListDirContentExt(
        W(dir.Path() / "clean"), masks, [&](const WideString& p, _wffblk*) { found.push_back(Leaf(p)); },
        true, onFolder);
    ListDirContentExt64(
        W(dir.Path() / "clean"), masks,
        [&](const WideString& p, WIN32_FIND_DATAW*) { found.push_back(Leaf(p)); }, true, onFolder);
    FOBJLIST<kl> masksA;
    masksA.Add(kl("*"));
    ListDirContent(
        AnsiString((dir.Path() / "clean").string()), masksA,
        [&](const AnsiString& p, TSearchRec*) { found.push_back(p.str().substr(p.str().rfind('\\') + 1)); },
        nullptr);
    for (const std::string& leaf : found)
        EXPECT_TRUE(leaf != "data.txt" && leaf != "more.txt" && leaf != "inner") << how << ": " << leaf;

    DirectoryClean(AnsiString((dir.Path() / "clean").string()), "*", true);
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.Path() / "clean"))) << how;
    EXPECT_TRUE(fs::exists(dir.Path() / "precious" / "data.txt")) << how;
    EXPECT_TRUE(fs::exists(dir.Path() / "precious" / "inner" / "more.txt")) << how;
}

// Links made on the Linux side of Wine's prefix by the test fixture (kelm_base_link_tree, reached
// through Z:): Wine shows a link to a folder with the attributes 0x410 and a link to a file as a plain
// file, and its RemoveDirectoryW and DeleteFileW act on what a link leads to. Cleaning may leave the
// links; it must delete nothing they lead to.
TEST(KelmsWin, CleaningDeletesNothingThroughLinksUnderWine)
{
    const char* tree = std::getenv("QLVN_LINK_TREE");
    if (!tree || !*tree)
        GTEST_SKIP() << "needs the links of the test fixture, made before a run under Wine";
    const fs::path root(tree);
    const DWORD folderLink = FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY;
    EXPECT_EQ(GetFileAttributesW((root / "clean" / "folderlink").c_str()), folderLink);
    EXPECT_EQ(GetFileAttributesW((root / "clean" / "emptylink").c_str()), folderLink);
    EXPECT_EQ(GetFileAttributesW((root / "clean" / "filelink").c_str()), DWORD(FILE_ATTRIBUTE_ARCHIVE));

    DirectoryClean(AnsiString((root / "clean").string()), "*", true);
    struct Case {
        const char* path;
        bool exists;
    } cases[] = {
        {"outside/folder/keep.txt", true}, // behind a link to a folder
        {"outside/empty", true},           // an empty folder behind a link
        {"outside/file.txt", true},        // behind a link to a file
        {"outside/deep.txt", true},        // ... in a subfolder that is cleaned
        {"clean/junk.txt", false},         // what is really in the cleaned folder goes
        {"clean/sub/junk.txt", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(root / c.path), c.exists) << c.path;
}

TEST(KelmsWin, HiddenAndSystemEntries)
{
    TempFolder dir;
    Put(dir.Path() / "plain.txt");
    Put(dir.Path() / "hidden.txt");
    Put(dir.Path() / "system.txt");
    fs::create_directory(dir.Path() / "hiddendir");
    Put(dir.Path() / "hiddendir" / "inside.txt");
    SetFileAttributesW((dir.Path() / "hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesW((dir.Path() / "system.txt").c_str(), FILE_ATTRIBUTE_SYSTEM);
    SetFileAttributesW((dir.Path() / "hiddendir").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);
    FOBJLIST<WideString> masks;
    masks.Add(WideString(u"*.txt"));
    auto onFolder = [](const WideString&, bool&) {};

    // The run time's search leaves them out; the system's own search reports everything.
    std::set<std::string> ext, ext64;
    EXPECT_TRUE(ListDirContentExt(
        W(dir.Path()), masks, [&](const WideString& p, _wffblk*) { ext.insert(Leaf(p)); }, false, onFolder));
    EXPECT_EQ(ext, (std::set<std::string>{"plain.txt"}));
    EXPECT_TRUE(ListDirContentExt64(
        W(dir.Path()), masks,
        [&](const WideString& p, WIN32_FIND_DATAW* r) {
            ext64.insert(Leaf(p));
            EXPECT_EQ(Leaf(p), AnsiString(WideString(r->cFileName)).str());
        },
        false, onFolder));
    EXPECT_EQ(ext64, (std::set<std::string>{"plain.txt", "hidden.txt", "system.txt", "inside.txt"}));
}

TEST(KelmsWin, Ext64OptionsSkipTheFirstLevelFiles)
{
    TempFolder dir;
    Put(dir.Path() / "top.txt");
    fs::create_directory(dir.Path() / "sub");
    Put(dir.Path() / "sub" / "low.txt");
    FOBJLIST<WideString> masks;
    masks.Add(WideString(u"*.txt"));
    std::set<std::string> got;
    vSearInfoSet64 o;
    o.onEntry = [&](const WideString& p, WIN32_FIND_DATAW*) { got.insert(Leaf(p)); };
    o.onFolder = [](const WideString&, bool&) {};
    o.skipFirstLevelFiles = 1;
    EXPECT_TRUE(ListDirContentExt64_2(W(dir.Path()), masks, &o, true));
    EXPECT_EQ(got, (std::set<std::string>{"low.txt"}));
    o.onFolder = [](const WideString&, bool& stop) { stop = true; };
    EXPECT_FALSE(ListDirContentExt64_2(W(dir.Path()), masks, &o, false));
}

TEST(KelmsWin, ForceRegPathMakesEveryKey)
{
    ScratchKey scratch("Kelms");
    kl path("one\\two\\three");
    HKEY key = ForceRegPath(path, scratch.Key());
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(RegSetValueExA(key, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2), ERROR_SUCCESS);
    RegCloseKey(key);
    DWORD type;
    std::string data;
    EXPECT_TRUE(scratch.Read("one\\two\\three", "v", type, data));
    kl empty("");
    EXPECT_EQ(ForceRegPath(empty, scratch.Key()), nullptr);
    kl none;
    EXPECT_EQ(ForceRegPath(none, scratch.Key()), nullptr);
    // The root stays open for its owner.
    EXPECT_EQ(RegSetValueExA(scratch.Key(), "still", 0, REG_SZ, reinterpret_cast<const BYTE*>("y"), 2),
              ERROR_SUCCESS);
}

TEST(KelmsWin, ForceRegistryValueWritesAndTellsTheOutcome)
{
    ScratchKey scratch("Kelms");
    BoxCapture capture;
    EXPECT_TRUE(ForceRegistryValue("App\\Setup", "Folder", "C:\\Quill", REG_SZ, scratch.Key()));
    DWORD type = 0;
    std::string data;
    ASSERT_TRUE(scratch.Read("App\\Setup", "Folder", type, data));
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_EQ(data, std::string("C:\\Quill", 9)); // with its terminating zero
    EXPECT_TRUE(capture.boxes.empty());

    // A root that cannot be written below: one stop box, and the failure is told.
    EXPECT_FALSE(ForceRegistryValue("App", "x", "y", REG_SZ, scratch.ClosedKey()));
    ASSERT_EQ(capture.boxes.size(), 1u);
    EXPECT_EQ(capture.boxes[0].text, "Inst error");
    EXPECT_EQ(capture.boxes[0].caption, "Stop");
    EXPECT_EQ(capture.boxes[0].flags, mbOk | mbIconHand);
}

TEST(KelmsWin, SpecialFolders)
{
    WideString path(u"left over");
    ASSERT_TRUE(GetSpecialFolderLocation(CSIDL_APPDATA, path));
    EXPECT_TRUE(DirExistsW(path));
    path = WideString(u"left over");
    EXPECT_FALSE(GetSpecialFolderLocation(0x7777, path));
    EXPECT_TRUE(path.IsEmpty());
}
