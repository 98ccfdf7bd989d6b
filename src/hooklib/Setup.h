// Bringing the hook library up in the launcher's process and taking it down again (_DoSetup), and
// the launcher-side state it leaves for the dispatcher: the setup view of the block, the launcher's
// settings object and the idle-save bookkeeping.
//
// The folder logic, the idle-save policy and the checks on requests are portable (Setup.cpp); the
// entry point itself is Windows only (Setup_win.cpp).
#pragma once

#include "hooklib/Mirrorowed.h"
#include "hooklib/Safesave.h"
#include "hooklib/Saveworker.h"
#include "hooklib/Serveddialogs.h"

#include "classlib/core/AnsiString.h"

#include <cstdint>
#include <functional>
#include <vector>

class vDKCore;
class TMappedMemory;
struct SharedBlock;
struct CallbackRecord;

// The launcher's folder below the user's application-data folder.
constexpr char productDataFolder[] = "KelmSoft_Quillvane";

// Where the launcher keeps its files.
struct vSetupPaths {
    AnsiString dataFolder;      // appData\KelmSoft_Quillvane\cfg
    AnsiString settingsFile;    // dataFolder\ql.set
    AnsiString templatesFile;   // dataFolder\detect.set
    AnsiString bookmarksFolder; // dataFolder\bookmarks; missing at the first run
};
// The paths below the application-data folder; one trailing backslash of the folder is dropped.
vSetupPaths SetupPaths(const AnsiString& appDataFolder);
// The folder of an executable's path: without the file name and without a trailing backslash.
AnsiString FolderOfExecutable(const AnsiString& exePath);
// "file://" + the program folder + "/help/tutorial.htm".
AnsiString TutorialAddress(const AnsiString& programFolder);
// The program ships a template file with the system presets: a user who has none yet gets a copy,
// so that a fresh installation recognises the common dialogs. A user's own file is never touched, nor
// is one made beside the user's ".bak" copy. True when a copy was made.
bool SupplyShippedTemplates(const AnsiString& templatesFile, const AnsiString& programFolder);
// The panel reads its group images from the data folder's "images": when that folder is missing, it
// is made and the program folder's images are copied into it (Windows only). False when the folder
// could not be made.
bool SupplyShippedImages(const AnsiString& dataFolder, const AnsiString& programFolder);

// When the launcher saves changed settings. A change is saved at the next idle call; the save runs
// on the launcher's save worker, and its outcome comes back at a later idle call. "Changed" is cleared
// only by a save that succeeded, and only when nothing changed since its text was taken. No save
// begins while one is under way; after a failed save the next one waits retryInterval, so a disk that
// refuses the file is not hammered on every idle message.
class vIdleSave {
public:
    static constexpr uint32_t retryInterval = 5000; // milliseconds

    void MarkChanged() { changes.MarkChanged(); }
    bool Changed() const { return changes.Changed(); }
    // A save begun whose outcome has not come back.
    bool Saving() const { return saving; }
    // Changes wait for the retry of a save that failed: an idle call retryInterval after it begins it.
    bool RetryWaiting() const { return Changed() && failedBefore && !saving; }
    // The idle call at time now (milliseconds of a wrapping tick count). Begins a save when the
    // settings changed, no save is under way and no failed save lies less than retryInterval back:
    // start takes the settings' text as they are now and hands it on, with the count of changes it
    // holds, which comes back with the outcome (SaveDone; start may call it at once). Answers whether
    // it began one.
    bool Idle(uint32_t now, const std::function<void(uint64_t changes)>& start);
    // A save begun outside the idle calls (the stop's last one): the count of changes its text holds.
    uint64_t Begin();
    // The outcome of a save whose text held the count of changes.
    void SaveDone(uint64_t savedChanges, bool succeeded, uint32_t now);
    // Back to the start: nothing changed, no save under way, no failed save.
    void Reset();

private:
    vSavedChanges changes;
    bool saving = false;
    bool failedBefore = false;
    uint32_t failedAt = 0;
};

// The checks on a UM_COMMAND request from another process, which names a window in lParam.
// Every request but CmdMarkChanged and CmdMirrorOwed needs a window that exists.
bool RequestNeedsWindow(uint32_t command);
// Pull, push and detach act on an attached dialog: the window must occupy a slot, and the launcher's
// own record must say it answered the window a kind (push) or pushed it a text (pull, detach).
bool RequestNeedsSlot(uint32_t command);
// Placement and bounce come before the attach: the window must occupy a slot or be being attached.
bool RequestNeedsAttachCandidate(uint32_t command);
// Whether a request may run, from what is known of its window.
bool AcceptRequest(uint32_t command, bool isWindow, bool occupiesSlot, bool beingAttached);

// The caller's buffer of _Translate.
constexpr int translateBufferSize = 512;
// _Translate's copy: the launcher text index (0..9), or with -1 the block's long text, into the
// buffer; at most the field and at most translateBufferSize bytes, always terminated. False, with the
// buffer untouched, for a null view or buffer or another index.
bool CopyLauncherText(const SharedBlock* view, int32_t index, char* buffer);

// What the launcher's side of the library holds between the setup calls.
struct vLauncherState {
    TMappedMemory* setupView = nullptr; // the block, made by the first setup call
    vDKCore* core = nullptr;            // the launcher's settings object
    uintptr_t window = 0;               // the launcher's main window, as the first setup call named it
    vIdleSave idleSave;
    vServedDialogs served;
    uint32_t lastSweep = 0; // tick of the last idle sweep of dead slots
    bool swept = false;     // a sweep ran since the setup
    // What the user is to be told at the next idle call, in order (shown there, outside any setup or
    // save): a failed save of the settings, the shipped templates standing in for a damaged file.
    std::vector<AnsiString> notices;
    bool settingsSaveFailureTold = false; // until a save of the settings succeeds again
    // Writes the settings and the template files, from the first setup call to the stop: the
    // launcher's thread runs the desktop's low-level hooks and never waits on a file.
    vSaveWorker* saves = nullptr;
    // Rebuilds the Explorer mirrors the panels' changes leave owed, from the first setup call to the
    // stop (the launcher outlives the programs whose panels changed the bookmarks).
    vMirrorWorker* mirrors = nullptr;
};
// Takes in how a save of the settings file ended: a notice of the save is queued; a save that failed
// other than for a moment's sharing is told once (SafeSaveFailedMessage) until one succeeds again;
// finalSave (the shutdown's, after which nothing retries) tells every failure, that the changes are
// lost. Answers whether it saved.
bool NoteSettingsSave(vLauncherState& launcher, const AnsiString& fileName, const SafeSaveResult& result,
                      bool finalSave);
// Begins a save of the settings as they are now, holding the count of changes (vIdleSave): the text is
// taken here and handed to the save worker. When nothing is to be written (a load that did not finish)
// that outcome is taken at once. finalSave as NoteSettingsSave has it.
void BeginSettingsSave(vLauncherState& launcher, uint64_t changes, uint32_t now, bool finalSave);
// Takes in, in order, the outcomes of the saves the worker has ended: those of the settings file as
// NoteSettingsSave (finalSave as it has it) and vIdleSave::SaveDone take them; those of other files go
// to other.
void TakeSaveOutcomes(vLauncherState& launcher, uint32_t now, bool finalSave,
                      const std::function<void(const vSaveOutcome&)>& other);
// Shows the queued notices, each in a warning box, and empties the queue.
void ShowLauncherNotices(vLauncherState& launcher);
// How often the idle call looks for slots of dialogs whose program died.
constexpr uint32_t deadSlotSweepInterval = 1000; // milliseconds
vLauncherState& Launcher();
// The block as the launcher's own side holds it; null outside the launcher's process and before the
// first setup call.
SharedBlock* LauncherSetupView();

// What setup asks of the system, replaceable for tests. An empty function means the system's own.
struct vSetupSeams {
    std::function<AnsiString()> appDataFolder;       // the shell's application-data folder
    std::function<AnsiString()> executablePath;      // the launcher's executable (ParamStr 0)
    std::function<void(const AnsiString&)> openPage; // shows a page address (the shell, Explorer)
    std::function<uint32_t()> tickCount;             // milliseconds, wrapping
};
vSetupSeams& SetupSeams();

// Windows only (Setup_win.cpp).

// _DoSetup: mode (low byte) 0 shuts down, any other value sets up: with hookHandles null the first
// call, else the second call. Never throws.
bool DoSetup(uint32_t mode, uintptr_t instance, uintptr_t launcherWindow, const CallbackRecord* callbacks,
             const uint32_t* hookHandles) noexcept;
// Takes in the outcomes of the launcher's saves that have ended (TakeSaveOutcomes); the template
// editor's go to it.
void TakeLauncherSaveOutcomes(bool finalSave);
// Waits until the save worker has written everything handed to it, then takes the outcomes in. The
// wait serves what other threads send to this thread, the calls of the low-level hooks among them, so
// that no input of the desktop waits on a file.
void FinishLauncherSaves(bool finalSave);
// The launcher's program folder and the current tick through the seams.
AnsiString LauncherProgramFolder();
uint32_t LauncherTickCount();
