#include "hooklib/Setup.h"

#include "hooklib/Dkcore.h"
#include "hooklib/Langtexts.h"
#include "hooklib/Safesave.h"
#include "hooklib/Settingsfile.h"
#include "hooklib/Shareddata.h"

#include "classlib/core/FileSys.h"
#include "kelmlib/base/Usefullib.h"
#include "kelmlib/base/Vmsgbox.h"

#include <cstring>
#include <string>

vSetupPaths SetupPaths(const AnsiString& appDataFolder)
{
    AnsiString folder = appDataFolder;
    if (!folder.IsEmpty() && folder[folder.Length()] == '\\')
        folder.SetLength(folder.Length() - 1);
    vSetupPaths paths;
    paths.dataFolder = folder + "\\" + productDataFolder + "\\cfg";
    paths.settingsFile = paths.dataFolder + "\\ql.set";
    paths.templatesFile = paths.dataFolder + "\\detect.set";
    paths.bookmarksFolder = paths.dataFolder + "\\bookmarks";
    return paths;
}

AnsiString FolderOfExecutable(const AnsiString& exePath)
{
    int cut = exePath.Length();
    while (cut > 0 && exePath[cut] != '\\' && exePath[cut] != '/' && exePath[cut] != ':')
        --cut;
    // A drive's root keeps its colon ("c:"), as the program folder never ends with a backslash.
    if (cut > 0 && exePath[cut] != ':')
        --cut;
    return AnsiString(exePath.c_str(), cut);
}

AnsiString TutorialAddress(const AnsiString& programFolder)
{
    return AnsiString("file://") + programFolder + "/help/tutorial.htm";
}

bool SupplyShippedTemplates(const AnsiString& templatesFile, const AnsiString& programFolder)
{
    AnsiString shipped = programFolder + "\\detect.set";
    // A ".bak" copy without its file is the user's too: the load takes it, or refuses it and keeps it
    // for the user. Beside a copied file it would never be read, and the next save would replace it.
    if (templatesFile.IsEmpty() || FileExists(templatesFile) ||
        FileExists(SafeSaveBackupName(templatesFile)) || !FileExists(shipped))
        return false;
    // A copy byte for byte: the shipped file carries its check lines. One too large, or with broken
    // check lines, would be refused at the load: it is not copied.
    std::string bytes, content;
    if (ReadFileWithinLimit(shipped, bytes) != FileRead::read || bytes.empty() ||
        TakeCheckLines(bytes, content) == CheckLines::broken)
        return false;
    return SaveBytesSafely(templatesFile, bytes);
}

bool vIdleSave::Idle(uint32_t now, const std::function<void(uint64_t changes)>& start)
{
    if (!Changed() || saving || !start)
        return false;
    // Unsigned difference: right across the wrap of the tick count too.
    if (failedBefore && now - failedAt < retryInterval)
        return false;
    start(Begin());
    return true;
}

uint64_t vIdleSave::Begin()
{
    saving = true;
    return changes.Made();
}

void vIdleSave::SaveDone(uint64_t savedChanges, bool succeeded, uint32_t now)
{
    saving = false;
    if (succeeded) {
        changes.Saved(savedChanges);
        failedBefore = false;
    } else {
        failedBefore = true;
        failedAt = now;
    }
}

void vIdleSave::Reset()
{
    changes.AllSaved();
    saving = false;
    failedBefore = false;
    failedAt = 0;
}

bool RequestNeedsWindow(uint32_t command)
{
    return command != CmdMarkChanged && command != CmdMirrorOwed;
}

bool RequestNeedsSlot(uint32_t command)
{
    return command == CmdPullSettings || command == CmdPushSettings || command == CmdDetachRequest;
}

bool RequestNeedsAttachCandidate(uint32_t command)
{
    return command == CmdRestorePlacement || command == CmdAttachBounce;
}

bool AcceptRequest(uint32_t command, bool isWindow, bool occupiesSlot, bool beingAttached)
{
    if (RequestNeedsWindow(command) && !isWindow)
        return false;
    if (RequestNeedsSlot(command))
        return occupiesSlot;
    if (RequestNeedsAttachCandidate(command))
        return occupiesSlot || beingAttached;
    return true;
}

bool CopyLauncherText(const SharedBlock* view, int32_t index, char* buffer)
{
    if (!view || !buffer)
        return false;
    TextSlot slot;
    if (index == -1)
        slot = InterfaceTextSlot(80); // the block's one long text
    else if (index >= 0 && index < launcherTextCount)
        slot = InterfaceTextSlot(launcherTextFirst + index);
    else
        return false;
    // Another process may have left the field without its zero: read no further than the field,
    // write no further than the caller's buffer.
    const char* field = reinterpret_cast<const char*>(view) + slot.offset;
    const void* end = std::memchr(field, 0, size_t(slot.size));
    size_t length = end ? size_t(static_cast<const char*>(end) - field) : size_t(slot.size);
    if (length > size_t(translateBufferSize - 1))
        length = size_t(translateBufferSize - 1);
    std::memcpy(buffer, field, length);
    buffer[length] = 0;
    return true;
}

bool NoteSettingsSave(vLauncherState& launcher, const AnsiString& fileName, const SafeSaveResult& result,
                      bool finalSave)
{
    if (!result.notice.IsEmpty())
        launcher.notices.push_back(result.notice);
    if (result.Saved()) {
        launcher.settingsSaveFailureTold = false;
        return true;
    }
    if (finalSave) {
        launcher.notices.push_back(SafeSaveFailedMessage(fileName, result) +
                                   " The settings changed since the last save are lost.");
        return false;
    }
    // Another program holding the file for a while is retried without a word.
    if (result.outcome != SafeSaveOutcome::busy && !launcher.settingsSaveFailureTold) {
        launcher.settingsSaveFailureTold = true;
        launcher.notices.push_back(SafeSaveFailedMessage(fileName, result) +
                                   " Saving is tried again every few seconds and when Quillvane ends.");
    }
    return false;
}

void BeginSettingsSave(vLauncherState& launcher, uint64_t changes, uint32_t now, bool finalSave)
{
    AnsiString text;
    SafeSaveResult instead;
    if (launcher.saves && TakeSettingsSaveText(launcher.core, text, instead)) {
        launcher.saves->Queue(launcher.core->settingsFile, text, changes);
        return;
    }
    const AnsiString fileName = launcher.core ? launcher.core->settingsFile : AnsiString();
    launcher.idleSave.SaveDone(changes, NoteSettingsSave(launcher, fileName, instead, finalSave), now);
}

void TakeSaveOutcomes(vLauncherState& launcher, uint32_t now, bool finalSave,
                      const std::function<void(const vSaveOutcome&)>& other)
{
    if (!launcher.saves)
        return;
    for (const vSaveOutcome& outcome : launcher.saves->TakeOutcomes()) {
        if (launcher.core && outcome.fileName == launcher.core->settingsFile)
            launcher.idleSave.SaveDone(
                outcome.tag, NoteSettingsSave(launcher, outcome.fileName, outcome.result, finalSave), now);
        else if (other)
            other(outcome);
    }
}

void ShowLauncherNotices(vLauncherState& launcher)
{
    // Taken first: the message loop of a box may come back here.
    std::vector<AnsiString> notices;
    notices.swap(launcher.notices);
    for (const AnsiString& text : notices)
        WarnMessage(text, "Quillvane");
}

vLauncherState& Launcher()
{
    static vLauncherState state;
    return state;
}

SharedBlock* LauncherSetupView()
{
    vLauncherState& launcher = Launcher();
    return launcher.setupView ? launcher.setupView->view : nullptr;
}

vSetupSeams& SetupSeams()
{
    static vSetupSeams seams;
    return seams;
}
