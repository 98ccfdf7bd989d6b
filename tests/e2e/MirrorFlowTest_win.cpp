// The Explorer mirror beside a real Open dialog of another program: an edit of the bookmarks asks for
// both mirrors to be written again when the dialog closes, which with many bookmarks takes seconds.
// The close hands the dialog's state to the launcher first and leaves the mirrors for after: the
// program returns from its dialog at once, and the settings file gets what the dialog recorded.
// (The mirror's content is the panel test ExplorermirrorTest_win.cpp's.)
#include "DialogDriver_win.h"
#include "E2eRun_win.h"
#include "HelperProcess_win.h"

#include "hooklib/Bookmarks.h"
#include "hooklib/Dkcore.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Foldsettings.h"
#include "hooklib/Foldvalues.h"
#include "hooklib/Settingsfile.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace e2e;

// How long the program may take from the dialog's Cancel to its end: under the 5 s the launcher
// waits for a dialog's answer, and the dialog for the launcher.
constexpr unsigned closeReturnBound = 4000;

std::wstring BookmarksFolder()
{
    return ProductDataFolder() + L"\\cfg\\bookmarks";
}

void RemoveCategoryFiles()
{
    const std::wstring folder = BookmarksFolder();
    WIN32_FIND_DATAW entry{};
    HANDLE listing = FindFirstFileW((folder + L"\\*.qlb*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE)
        return;
    do
        DeleteFileW((folder + L"\\" + entry.cFileName).c_str());
    while (FindNextFileW(listing, &entry));
    FindClose(listing);
}

// The panel's category file with groups of one place each, all leading to the folder.
void WriteCategory(const std::wstring& name, int groups, const std::wstring& place)
{
    vDKCore core;
    for (int i = 1; i <= groups; ++i) {
        auto* group = new vFoldPlace(&core.rootPlace);
        group->caption = AnsiString("Group " + std::to_string(i));
        auto* only = new vFoldPlace(group);
        only->caption = AnsiString("Place " + std::to_string(i));
        only->path = WideString(place.c_str());
        group->subPlaces.Add(only);
        core.rootPlace.subPlaces.Add(group);
    }
    const std::filesystem::path file = BookmarksFolder() + L"\\" + name + L".qlb";
    std::ofstream(file, std::ios::binary) << CategoryFileText(core).str();
}

bool SameFolder(std::wstring a, std::wstring b)
{
    for (std::wstring* folder : {&a, &b})
        while (folder->size() > 3 && folder->back() == L'\\')
            folder->pop_back();
    return lstrcmpiW(a.c_str(), b.c_str()) == 0;
}

std::wstring Text(const WideString& text)
{
    return std::wstring(text.str().begin(), text.str().end());
}

// A dialog record of the settings file left in the folder, with the folder first among its recent
// folders; the records' last folders for the message otherwise.
bool SettingsRecordDialogIn(const std::wstring& folder, std::string& seen)
{
    vDKCore saved;
    LoadSettingsFile(&saved, AnsiString(Narrow(SettingsFilePath())), true);
    for (auto* a = saved.applications.Head; a; a = a->Next)
        for (auto* d = a->Item ? a->Item->dialogs.Head : nullptr; d; d = d->Next) {
            vFoldDialog* record = d->Item;
            if (!record)
                continue;
            vOneDir* recent = record->recentFolders.items.GetFirst();
            if (SameFolder(Text(record->lastFolder), folder) && recent &&
                SameFolder(Text(recent->name), folder))
                return true;
            seen += " '" + Narrow(Text(record->lastFolder)) + "'";
        }
    return false;
}

class EditEvent {
public:
    EditEvent() : event_(CreateEventW(nullptr, TRUE, FALSE, hostEditEvent)) {}
    ~EditEvent()
    {
        if (event_)
            CloseHandle(event_);
    }
    EditEvent(const EditEvent&) = delete;
    EditEvent& operator=(const EditEvent&) = delete;
    bool Made() const { return event_ != nullptr; }
    bool Set() const { return WaitForSingleObject(event_, 0) == WAIT_OBJECT_0; }

private:
    HANDLE event_;
};

} // namespace

// Forty bookmark groups, one of them added in the dialog, then Cancel.
TEST(MirrorFlow, ADialogClosedAfterABookmarkEditHandsItsStateBackAndTheProgramReturnsAtOnce)
{
    const RunContext& run = Context();
    ASSERT_TRUE(run.launcher.hProcess && WaitForSingleObject(run.launcher.hProcess, 0) == WAIT_TIMEOUT)
        << "the launcher is not running";
    ASSERT_NE(run.block, nullptr) << "the test has no view of the launcher's block";
    const std::wstring folder = DialogFolder() + L"\\e2e-closed-after-an-edit";
    CreateDirectoryW(folder.c_str(), nullptr);
    RemoveCategoryFiles();
    WriteCategory(L"Category0", 40, DialogFolder());
    struct Cleanup {
        ~Cleanup() { RemoveCategoryFiles(); }
    } cleanup;

    EditEvent edited;
    ASSERT_TRUE(edited.Made());
    HelperProcess host;
    std::string error;
    ASSERT_TRUE(host.Start(HostEditArguments(folder), error)) << error;
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitHostDialog(host, dialog, "the host's Open dialog"));
    ASSERT_TRUE(WaitAttached(*run.block, dialog, "the host's Open dialog"));
    ASSERT_TRUE(WaitFor([&] { return edited.Set() || !host.Running(); }, attachBound + dialogShowBound))
        << "the host's panel took no edit";
    ASSERT_TRUE(edited.Set()) << "the host ended before its panel took the edit";

    const auto cancelled = std::chrono::steady_clock::now();
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    const bool returned = WaitFor([&] { return !host.Running(); }, closeReturnBound);
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - cancelled);
    EXPECT_TRUE(returned) << "the host did not end within " << closeReturnBound / 1000
                          << " s of its dialog's Cancel, before the launcher's time-out would have expired";
    DWORD code = 0;
    EXPECT_TRUE(host.AwaitEnd(code)) << "the host did not end at all";
    EXPECT_EQ(code, 0u) << "exit code of the host";
    std::printf("[ closed   ] the host ended %lld ms after its dialog's Cancel\n", (long long)took.count());

    std::string seen;
    EXPECT_TRUE(
        WaitFor([&] { return SettingsRecordDialogIn(folder, seen = std::string()); }, settingsFileBound, 100))
        << Narrow(SettingsFilePath()) << " names " << Narrow(folder)
        << " as no dialog's last and recent folder; the records' last folders:" << seen;
}
