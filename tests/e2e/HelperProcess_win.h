// Helper processes of the end-to-end run: this program started again with an argument that makes it
// another program of the session (a host that shows an Open dialog, or a program that plants its own
// window in a slot of the block), and a holder that ends such a process on every way out of a test.
#pragma once

#include <windows.h>

#include <string>

namespace e2e {

// e2e_tests --host-dialog=FOLDER: shows a Unicode Open dialog in FOLDER and ends when it closes.
// Exit code 0 when it was cancelled, 1 when it chose a file, 2 when the dialog failed.
constexpr char hostDialogArgument[] = "--host-dialog";
int RunHostDialog();
// The arguments that start a host showing its dialog in the folder.
std::wstring HostDialogArguments(const std::wstring& folder);

// e2e_tests --host-released=open|folder: releases the semaphore hostReadySemaphore once, waits until
// the event hostReleaseEvent is set (both made by the test), then shows a Unicode Open dialog in the
// dialogs' folder (open) or a Browse-for-folder dialog (folder), and ends when it closes. Several of
// them show their dialogs at the same moment. Exit code 0 when it was cancelled, 2 when the dialog
// failed, 3 for another argument, 5 when the event was not set within the bound.
constexpr char hostReleasedArgument[] = "--host-released";
constexpr wchar_t hostReleaseEvent[] = L"qlvn-e2e-release-dialogs";
constexpr wchar_t hostReadySemaphore[] = L"qlvn-e2e-hosts-ready";
int RunHostReleased();
std::wstring HostReleasedArguments(bool folderBrowser);

// e2e_tests --host-bookmarks=FILE: shows a Unicode Open dialog in the dialogs' folder, waits until
// its panel shows, writes the captions of the bookmark groups the panel holds to FILE (in the code page, one
// per line) and closes the dialog. Run under another program name, it is another program of the session.
// Exit code 0 when FILE was written, 4 when no panel came, 2 when the dialog failed.
constexpr char hostBookmarksArgument[] = "--host-bookmarks";
int RunHostBookmarks();
std::wstring HostBookmarksArguments(const std::wstring& file);

// e2e_tests --host-edit=FOLDER: shows a Unicode Open dialog in FOLDER, waits until its panel shows and
// drops FOLDER on the panel's group bar: a new bookmark group, an edit after which both Explorer
// mirrors are rebuilt when the dialog closes. Once the panel holds that rebuild, it sets the event
// named hostEditEvent (made by the test) and waits for its dialog to be closed; it ends when it is.
// Exit code 0 when the dialog was cancelled, 4 when no panel came, 6 when the panel took no edit, 2
// when the dialog failed.
constexpr char hostEditArgument[] = "--host-edit";
constexpr wchar_t hostEditEvent[] = L"qlvn-e2e-host-edit-made";
int RunHostEdit();
std::wstring HostEditArguments(const std::wstring& folder);

// e2e_tests --hold-file=FILE: another program that reads FILE and holds it open, letting every other
// opener in (read, write and delete sharing), as a backup program or a virus scanner does. It sets
// the event holdFileHeldEvent (made by the test) once the file is open and holds it until the event
// holdFileReleaseEvent (made by the test too) is set, for holdFileBound at most. Exit code 0 when it
// was released, 7 when the file could not be opened, 5 when no release came within the bound.
constexpr char holdFileArgument[] = "--hold-file";
constexpr wchar_t holdFileHeldEvent[] = L"qlvn-e2e-file-held";
constexpr wchar_t holdFileReleaseEvent[] = L"qlvn-e2e-file-release";
constexpr unsigned holdFileBound = 120000;
int RunHoldFile();
std::wstring HoldFileArguments(const std::wstring& file);

// e2e_tests --plant-slot: a program that is no dialog writes its window into a free slot and a
// settings text tagged for it into the block, asks the launcher to pull, push and detach it, and
// tells by its exit code whether the block changed; it frees its slot before it ends.
constexpr char plantSlotArgument[] = "--plant-slot";
constexpr int plantLeftUnchanged = 31;
constexpr int plantChangedBlock = 32;
int RunPlantSlot();
// What the plant helper's exit code says.
std::string PlantOutcome(DWORD exitCode);

// This program started again with arguments; killed by the destructor when it still runs.
class HelperProcess {
public:
    HelperProcess() = default;
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;
    ~HelperProcess() { Kill(); }

    // On failure the reason is in error. StartAs runs a copy of this program at the path.
    bool Start(const std::wstring& arguments, std::string& error);
    bool StartAs(const std::wstring& program, const std::wstring& arguments, std::string& error);
    bool Running() const;
    DWORD Id() const { return process_.dwProcessId; }
    // Ends it with TerminateProcess and waits until it is gone; nothing when it was not started.
    void Kill();
    // Waits for its end, killing it when it outlives the bound; false then.
    bool AwaitEnd(DWORD& exitCode);

private:
    PROCESS_INFORMATION process_{};
};

// The visible top-level "#32770" window of the process; null when there is none.
HWND FindVisibleDialogOfProcess(DWORD processId);
// Waits until the helper shows its dialog; on failure reports what the process shows.
bool WaitHostDialog(const HelperProcess& host, HWND& dialog, const std::string& what);

} // namespace e2e
