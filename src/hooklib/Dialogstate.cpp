/*
 * Records how a dialog was left when it closes, and keeps the recent lists and the chosen files.
 * The short RecordDialogStateOnClose fetches the dialog's chosen file and panel and hands them to
 * the long one, which fills the record step by step, later steps reading what earlier ones stored.
 * Questions about the dialog, the screen and files go to the source in DialogStateSeam, while the
 * window rectangle comes from the window tree. The chosen files sit in one map for the process,
 * under a lock, so a dialog's entry must be forgotten only after its state is recorded.
 */
#include "hooklib/Dialogstate.h"

#include "hooklib/Dkcore.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Foldsettings.h"
#include "hooklib/Placement.h"
#include "hooklib/Shareddata.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

bool EndsWithBackslash(const std::u16string& s)
{
    // back() may not be called on an empty string, so the emptiness test has to come first.
    return !s.empty() && s.back() == u'\\';
}

// Whether the path's last component has a "." (after its last "\" or ":").
bool HasExtension(const std::u16string& path)
{
    const size_t dot = path.rfind(u'.');
    if (dot == std::u16string::npos)
        return false;
    // In "C:\a.b\file" the last dot is at 4 and the last separator at 6, so the dot belongs to a
    // folder and the file has no extension.
    const size_t separator = path.find_last_of(u"\\:");
    return separator == std::u16string::npos || dot > separator;
}

} // namespace

platform::Seam<DialogStateSource> DialogStateSeam{&SystemDialogStateSource};

void AddRecentFolder(vFoldDialog& record, const WideString& path, bool fromDrop)
{
    if (path.IsEmpty())
        return;
    // A record may have no application; its own list is still kept up to date then.
    vFoldApplication* application = record.owner;
    if (application && !fromDrop && application->restoreLastFolderType == 2)
        application->lastFolder = path;
    if (application)
        application->recentFolders.AddItem(path);
    record.recentFolders.AddItem(path);
}

void AddRecentFile(vFoldDialog& record, const WideString& path)
{
    if (path.IsEmpty())
        return;
    record.recentFiles.AddItem(path);
    // The list for all applications hangs two owners up, and either link may be null.
    if (record.owner && record.owner->owner)
        record.owner->owner->rcf.AddItem(path);
}

void RemoveRecentFolder(vFoldDialog& record, const WideString& path)
{
    if (record.owner)
        record.owner->recentFolders.RemoveItem(path);
    record.recentFolders.RemoveItem(path);
}

void RemoveRecentFile(vFoldDialog& record, const WideString& path)
{
    record.recentFiles.RemoveItem(path);
}

bool IsAcceptableFilePath(const WideString& path)
{
    if (path.IsEmpty())
        return false;
    // Tested before the file system is asked: a mask such as "*.txt" names no file, so FileExists
    // would refuse it.
    if (path.str().find_first_of(u"*?") != std::u16string::npos)
        return true;
    return DialogStateSeam.Current().FileExists(path);
}

// The two flags work apart: with only rememberPos set, the stored width and height stay as they
// were, and the other way round.
void StoreWindowRectInSizeSet(vFoldSzSet& sizes, const vWindowRect& rect)
{
    if (sizes.rememberPos) {
        sizes.xPos = rect.left;
        sizes.yPos = rect.top;
    }
    if (sizes.rememberSize) {
        sizes.w = rect.Width();
        sizes.h = rect.Height();
    }
}

void StorePlacementPerMille(vFoldDialog& record, const vWindowRect& rect, int32_t screenWidth,
                            int32_t screenHeight)
{
    vFoldApplication* a = record.owner;
    if (!a || record.dialogKind == dkExplorer || !a->usePercentResize)
        return;
    // The folder browser has its own four fields, so closing one does not change the placement of
    // the application's other dialogs. Width and left are measured against the screen's width,
    // height and top against its height: 960 of 1920 pixels is stored as 500.
    const bool folderBrowser = record.dialogKind == dkBrowseFolder;
    (folderBrowser ? a->wScreenPercFoldSizeFS : a->wScreenPercFoldSize) =
        PerMilleOfScreen(rect.Width(), screenWidth);
    (folderBrowser ? a->hScreenPercFoldSizeFS : a->hScreenPercFoldSize) =
        PerMilleOfScreen(rect.Height(), screenHeight);
    (folderBrowser ? a->xPosPercFS : a->xPosPerc) = PerMilleOfScreen(rect.left, screenWidth);
    (folderBrowser ? a->yPosPercFS : a->yPosPerc) = PerMilleOfScreen(rect.top, screenHeight);
}

WideString GetDialogCurrentFolder(const vFoldDialog& record)
{
    WideString folder, item;
    int32_t focusIndex = 0;
    // The item and index are asked for only because the call needs them. The folder starts empty,
    // and a source that cannot ask the dialog leaves it so.
    DialogStateSeam.Current().QueryDialogFolder(record.window, folder, item, focusIndex, record.dialogKind);
    return folder;
}

namespace {

// The chosen files of this process's dialogs. Dialogs of one process may run on several threads.
// Made on first use: nothing runs when the library loads.
struct ChosenFiles {
    // Guards byDialog; hold it for every access to the map.
    std::mutex lock;
    std::unordered_map<uintptr_t, WideString> byDialog;
};
ChosenFiles& Chosen()
{
    // The language makes a local static once, even when two threads get here together for the
    // first time.
    static ChosenFiles files;
    return files;
}

// The item as it goes into the recent files: accepted without a test in a Save dialog (its new file
// need not exist yet), otherwise only a mask or an existing file; one without an extension takes the
// dialog's default one, or is not recorded. Empty: nothing to record.
WideString RecentFileOf(const vFoldDialog& record)
{
    const WideString& item = record.lastItem;
    // The test sees the name before any extension is added. With the default "txt", a Save
    // dialog's "C:\notes" is recorded as "C:\notes.txt", while an Open dialog's needs a file
    // called "C:\notes" to exist.
    if (record.titleMatchesSave ? item.IsEmpty() : !IsAcceptableFilePath(item))
        return WideString();
    if (!HasExtension(item.str()) && record.defaultExtension.IsEmpty())
        return WideString();
    return CompleteChosenFile(item, record.defaultExtension);
}

void RecordSizeAndPlacement(vFoldDialog& record, DialogStateSource& source)
{
    const vWindowRect rect = WindowTreeSeam.Current().Rect(record.window);
    // A window that is gone has no rectangle: the remembered one stays.
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return;
    StoreWindowRectInSizeSet(record.sizes, rect);
    int32_t screenWidth = 0, screenHeight = 0;
    source.ScreenSize(screenWidth, screenHeight);
    StorePlacementPerMille(record, rect, screenWidth, screenHeight);
}

} // namespace

void KeepChosenFile(uintptr_t dialog, const WideString& path)
{
    if (!dialog)
        return;
    ChosenFiles& files = Chosen();
    std::lock_guard<std::mutex> hold(files.lock);
    // A later report from the same dialog replaces the earlier one.
    files.byDialog[dialog] = path;
}

WideString ChosenFileOf(uintptr_t dialog)
{
    ChosenFiles& files = Chosen();
    std::lock_guard<std::mutex> hold(files.lock);
    auto found = files.byDialog.find(dialog);
    // The answer is a copy made while the lock is still held, so another thread may change the map
    // right afterwards.
    return found == files.byDialog.end() ? WideString() : found->second;
}

void ForgetChosenFile(uintptr_t dialog)
{
    ChosenFiles& files = Chosen();
    std::lock_guard<std::mutex> hold(files.lock);
    // Windows can give the handle of a destroyed window to a new one, which would inherit an entry
    // left here. Erasing an unknown dialog does nothing.
    files.byDialog.erase(dialog);
}

std::function<void()> RecordDialogStateOnClose(vFoldDialog& record, const WideString& chosenFile,
                                               ClosingPanel& panel)
{
    record.searchStopRequest = 1;
    panel.StopSearch();
    panel.SaveBookmarks();

    DialogStateSource& source = DialogStateSeam.Current();
    // A record that leaves the mode to the dialog or its application keeps it so.
    if (record.listType != ViewModeFromApp && record.listType != ViewModeKeep)
        source.ReadViewState(record.window, record.dialogKind, record);

    WideString targetPath, targetFolder;
    // A target with an empty path counts as none, and the dialog is asked instead. When the
    // panel's target is taken, lastFocusIndex is not touched.
    if (panel.LastTarget(targetPath, targetFolder) && !targetPath.IsEmpty()) {
        record.lastFolder = targetFolder;
        record.lastItem = targetPath;
    } else {
        // The record's own fields are handed over, so for a dialog that cannot be asked the folder
        // and item recorded earlier stay.
        source.QueryDialogFolder(record.window, record.lastFolder, record.lastItem, record.lastFocusIndex,
                                 record.dialogKind);
    }
    // Must come before the length test below: "C:" becomes "C:\", three characters, and is left
    // out as a root, while "C:\a" becomes "C:\a\" and is added.
    if (!record.lastFolder.IsEmpty() && !EndsWithBackslash(record.lastFolder.str()))
        record.lastFolder += WideString(u"\\");
    if (record.dialogKind != dkBrowseFolder && !chosenFile.IsEmpty())
        record.lastItem = chosenFile;
    // Drive roots are not worth remembering.
    if (record.lastFolder.Length() > 3)
        AddRecentFolder(record, record.lastFolder, false);
    // Reads lastItem, so the chosen file has to be in place by now. An empty answer needs no test,
    // since AddRecentFile ignores it.
    AddRecentFile(record, RecentFileOf(record));

    RecordSizeAndPlacement(record, source);
    panel.StorePanelState();
    return panel.WorkAfterAnswer();
}

std::function<void()> RecordDialogStateOnClose(vFoldDialog& record)
{
    // The panel object is destroyed when this method returns, before the caller can run the
    // returned work, so that work must not refer to it.
    const std::unique_ptr<ClosingPanel> panel = ClosingPanelOf(record);
    return RecordDialogStateOnClose(record, ChosenFileOf(record.window), *panel);
}

WideString CompleteChosenFile(const WideString& file, const WideString& defaultExtension)
{
    if (file.IsEmpty() || defaultExtension.IsEmpty() || HasExtension(file.str()))
        return file;
    // ".txt" and "txt" both turn "notes" into "notes.txt". front() relies on the emptiness test
    // above.
    if (defaultExtension.str().front() == u'.')
        return file + defaultExtension;
    return file + WideString(u".") + defaultExtension;
}

void StoreChosenFile(SharedBlock& view, const WideString& path)
{
    // The whole field is zeroed so that a shorter path leaves no tail of an earlier, longer one
    // behind it.
    std::memset(view.chosenFilePath, 0, sizeof view.chosenFilePath);
    SetBlockTextW(view.chosenFilePath, path);
}
