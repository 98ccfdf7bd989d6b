#include "hooklib/Dialogstate.h"

#include "hooklib/Dkcore.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Foldsettings.h"
#include "hooklib/Placement.h"
#include "hooklib/Shareddata.h"

#include <atomic>
#include <cstring>

namespace {

bool EndsWithBackslash(const std::u16string& s)
{
    return !s.empty() && s.back() == u'\\';
}

// Whether the path's last component has a "." (after its last "\" or ":").
bool HasExtension(const std::u16string& path)
{
    const size_t dot = path.rfind(u'.');
    if (dot == std::u16string::npos)
        return false;
    const size_t separator = path.find_last_of(u"\\:");
    return separator == std::u16string::npos || dot > separator;
}

} // namespace

platform::Seam<DialogStateSource> DialogStateSeam{&SystemDialogStateSource};

void AddRecentFolder(vFoldDialog& record, const WideString& path, bool fromDrop)
{
    if (path.IsEmpty())
        return;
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
    if (path.str().find_first_of(u"*?") != std::u16string::npos)
        return true;
    return DialogStateSeam.Current().FileExists(path);
}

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
    const bool folderBrowser = record.dialogKind == dkBrowseFolder;
    (folderBrowser ? a->wScreenPercFoldSizeFS : a->wScreenPercFoldSize) =
        PerMilleOfScreen(rect.Width(), screenWidth);
    (folderBrowser ? a->hScreenPercFoldSizeFS : a->hScreenPercFoldSize) =
        PerMilleOfScreen(rect.Height(), screenHeight);
    (folderBrowser ? a->xPosPercFS : a->xPosPerc) = PerMilleOfScreen(rect.left, screenWidth);
    (folderBrowser ? a->yPosPercFS : a->yPosPerc) = PerMilleOfScreen(rect.top, screenHeight);
}

void RecordDialogStateOnClose(vFoldDialog& record, const WideString& chosenFile)
{
    DialogStateSource& source = DialogStateSeam.Current();
    source.QueryDialogFolder(record.window, record.lastFolder, record.lastItem, record.lastFocusIndex,
                             record.dialogKind);
    if (!record.lastFolder.IsEmpty() && !EndsWithBackslash(record.lastFolder.str()))
        record.lastFolder += WideString(u"\\");
    if (record.dialogKind != dkBrowseFolder && !chosenFile.IsEmpty())
        record.lastItem = chosenFile;
    // Drive roots are not worth remembering.
    if (record.lastFolder.Length() > 3)
        AddRecentFolder(record, record.lastFolder, false);

    const WideString& item = record.lastItem;
    if (record.titleMatchesSave ? !item.IsEmpty() : IsAcceptableFilePath(item)) {
        if (HasExtension(item.str()))
            AddRecentFile(record, item);
        else if (!record.defaultExtension.IsEmpty())
            AddRecentFile(record, item + WideString(u".") + record.defaultExtension);
    }

    const vWindowRect rect = WindowTreeSeam.Current().Rect(record.window);
    // A window that is gone has no rectangle: the remembered one stays.
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return;
    StoreWindowRectInSizeSet(record.sizes, rect);
    int32_t screenWidth = 0, screenHeight = 0;
    source.ScreenSize(screenWidth, screenHeight);
    StorePlacementPerMille(record, rect, screenWidth, screenHeight);
}

WideString CompleteChosenFile(const WideString& file, const WideString& defaultExtension)
{
    if (file.IsEmpty() || defaultExtension.IsEmpty() || HasExtension(file.str()))
        return file;
    if (defaultExtension.str().front() == u'.')
        return file + defaultExtension;
    return file + WideString(u".") + defaultExtension;
}

void StoreChosenFile(SharedBlock& view, const WideString& path)
{
    std::memset(view.chosenFilePath, 0, sizeof view.chosenFilePath);
    SetBlockTextW(view.chosenFilePath, path);
}
