// The Explorer mirror beside a real Open dialog of another program: an edit of the bookmarks asks for
// both mirrors to be written again when the dialog closes, which with many bookmarks takes seconds.
// The close hands the dialog's state to the launcher first and leaves the mirrors to the launcher: the
// program returns from its dialog and ends at once, the settings file gets what the dialog recorded,
// and the mirrors, watched all along, never hold less than they held before and end up holding the
// new group. (The mirror's content is the panel test ExplorermirrorTest_win.cpp's.)
#include "DialogDriver_win.h"
#include "E2eRun_win.h"
#include "HelperProcess_win.h"

#include "hooklib/Bookmarks.h"
#include "hooklib/Dkcore.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Foldsettings.h"
#include "hooklib/Foldvalues.h"
#include "hooklib/Mirrorowed.h"
#include "hooklib/Settingsfile.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace e2e;

// How long the program may take from the dialog's Cancel to its end: under the 5 s the launcher
// waits for a dialog's answer, and the dialog for the launcher.
constexpr unsigned closeReturnBound = 4000;
// How long the launcher may take to bring both mirrors of forty groups to the category files, from
// nothing, on a loaded machine.
constexpr unsigned mirrorSettleBound = 120000;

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

std::wstring ShellFolder(int which)
{
    wchar_t path[MAX_PATH] = {};
    return SUCCEEDED(SHGetFolderPathW(nullptr, which, nullptr, SHGFP_TYPE_CURRENT, path)) ? path : L"";
}

// The shortcuts below the folder, by their paths relative to it, as a listing finds them.
void CollectShortcuts(const std::wstring& folder, const std::wstring& relative, std::set<std::wstring>& found)
{
    WIN32_FIND_DATAW entry{};
    HANDLE listing = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            CollectShortcuts(folder + L"\\" + name, relative + name + L"\\", found);
        else if (name.size() > 4 && lstrcmpiW(name.c_str() + name.size() - 4, L".lnk") == 0)
            found.insert(relative + name);
    } while (FindNextFileW(listing, &entry));
    FindClose(listing);
}

std::set<std::wstring> ShortcutsIn(const std::wstring& mirror)
{
    std::set<std::wstring> found;
    CollectShortcuts(mirror, L"", found);
    return found;
}

// Whether anything of the name's start stands in the folder (a rebuild's work folder beside a mirror).
bool HoldsNameStartingWith(const std::wstring& folder, const std::wstring& start)
{
    WIN32_FIND_DATAW entry{};
    HANDLE listing = FindFirstFileW((folder + L"\\" + start + L"*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE)
        return false;
    FindClose(listing);
    return true;
}

// Looks at both mirrors over and over on a thread of its own, from its start until it is stopped:
// the fewest shortcuts each held at one look, and the first shortcut of the previous mirror that one
// look found missing.
class MirrorWatch {
public:
    MirrorWatch(std::vector<std::wstring> mirrors, std::set<std::wstring> previous)
        : mirrors_(std::move(mirrors)), previous_(std::move(previous)), fewest_(mirrors_.size(), SIZE_MAX)
    {
        thread_ = std::thread([this] {
            while (!stop_) {
                Look();
                Sleep(5);
            }
        });
    }
    ~MirrorWatch() { Stop(); }
    void Stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    size_t Fewest(size_t mirror) const
    {
        std::lock_guard<std::mutex> guard(lock_);
        return fewest_[mirror];
    }
    size_t Looks() const
    {
        std::lock_guard<std::mutex> guard(lock_);
        return looks_;
    }
    std::string FirstMissing() const
    {
        std::lock_guard<std::mutex> guard(lock_);
        return missing_;
    }

private:
    void Look()
    {
        for (size_t i = 0; i < mirrors_.size(); ++i) {
            const std::set<std::wstring> held = ShortcutsIn(mirrors_[i]);
            std::lock_guard<std::mutex> guard(lock_);
            fewest_[i] = std::min(fewest_[i], held.size());
            for (const std::wstring& link : previous_)
                if (missing_.empty() && !held.count(link))
                    missing_ =
                        Narrow(mirrors_[i] + L"\\" + link) + " (look " + std::to_string(looks_ + 1) + ")";
        }
        std::lock_guard<std::mutex> guard(lock_);
        ++looks_;
    }

    const std::vector<std::wstring> mirrors_;
    const std::set<std::wstring> previous_;
    mutable std::mutex lock_;
    std::vector<size_t> fewest_;
    size_t looks_ = 0;
    std::string missing_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace

// Forty bookmark groups, mirrored whole; one added in the dialog of another program, then Cancel: the
// program ends at once, with no wait for the mirrors. Both mirrors keep every shortcut they held while
// the launcher brings them to the category file, and then hold the new group's too.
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
    const std::vector<std::wstring> shellFolders = {ShellFolder(CSIDL_FAVORITES), ShellFolder(CSIDL_SENDTO)};
    std::vector<std::wstring> mirrors;
    for (const std::wstring& shell : shellFolders) {
        ASSERT_FALSE(shell.empty()) << "the prefix has no favourites or send-to folder";
        mirrors.push_back(shell + L"\\Quillvane");
    }
    const AnsiString data(Narrow(ProductDataFolder() + L"\\cfg"));
    // Both mirrors settled: as the launcher would leave them, nothing owed, no work folder left.
    const auto settledAt = [&](const std::set<std::wstring>& expected) {
        if (!OwedMirrorMarks(data).empty())
            return false;
        for (size_t i = 0; i < mirrors.size(); ++i)
            if (ShortcutsIn(mirrors[i]) != expected ||
                HoldsNameStartingWith(shellFolders[i], L"Quillvane.tmp."))
                return false;
        return true;
    };
    const auto state = [&] {
        std::string text = "; rebuilds still owed: " + std::to_string(OwedMirrorMarks(data).size());
        for (size_t i = 0; i < mirrors.size(); ++i)
            text +=
                "; " + Narrow(mirrors[i]) + " holds" + Quoted(ShortcutsIn(mirrors[i])) +
                (HoldsNameStartingWith(shellFolders[i], L"Quillvane.tmp.") ? ", a work folder beside" : "");
        return text;
    };

    // The mirrors whole before: what the launcher makes when a panel asks it to.
    std::set<std::wstring> previous;
    for (int i = 1; i <= 40; ++i)
        previous.insert(L"Category0\\Group " + std::to_wstring(i) + L".lnk");
    ASSERT_TRUE(RecordMirrorOwed(data));
    PostMessageW(HWND(uintptr_t(run.block->launcherWindow)), UM_COMMAND, CmdMirrorOwed, 0);
    ASSERT_TRUE(WaitFor([&] { return settledAt(previous); }, mirrorSettleBound, 100))
        << "the launcher did not mirror the forty groups within " << mirrorSettleBound / 1000 << " s"
        << state();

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

    MirrorWatch watch(mirrors, previous);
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

    std::set<std::wstring> after = previous;
    after.insert(L"Category0\\e2e-closed-after-an-edit.lnk");
    EXPECT_TRUE(WaitFor([&] { return settledAt(after); }, mirrorSettleBound, 50))
        << "the mirrors were not brought to the category file within " << mirrorSettleBound / 1000 << " s"
        << state();
    watch.Stop();
    std::printf("[ settled  ] the mirrors settled %lld ms after the dialog's Cancel, looked at %zu times\n",
                (long long)std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - cancelled)
                    .count(),
                watch.Looks());
    EXPECT_EQ(watch.FirstMissing(), "") << "a shortcut of the mirror before the edit was missing meanwhile";
    for (size_t i = 0; i < mirrors.size(); ++i)
        EXPECT_GE(watch.Fewest(i), previous.size())
            << Narrow(mirrors[i]) << " held fewer shortcuts than before";
}
