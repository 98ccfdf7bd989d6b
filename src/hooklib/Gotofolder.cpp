/*
 * Chooses how a dialog is brought to a target path and returns the choice as a plan, touching no
 * window itself. PlanGoToFolder completes the path, has CheckTarget ask the probe about it, then
 * branches on the dialog kind; Explorer and Browse-for-folder return early, so the keep-open rules
 * apply only to the remaining dialogs. A plan starts as refused and gets a route only once the
 * check has passed.
 */
#include "hooklib/Gotofolder.h"

#include "hooklib/Shareddata.h"

#include "kelmlib/base/Usefullib.h"

namespace {

bool HasWildcards(const WideString& path)
{
    return path.str().find_first_of(u"*?") != std::u16string::npos;
}

bool IsNetworkPath(const WideString& path)
{
    return path.str().starts_with(u"\\\\");
}

// The check of the target: whether it may be used, and for an existing file the last target.
bool CheckTarget(const WideString& path, bool isFile, TargetProbe& probe, GoToFolderPlan& plan)
{
    if (!isFile)
        return IsNetworkPath(path) || probe.FolderExists(path);
    if (HasWildcards(path))
        return true;
    if (!probe.FileExists(path))
        return false;
    // Set before a route is chosen: Open and Save plans keep these values, while the Explorer
    // typing route and the Browse-for-folder route write their own over them.
    plan.remember = true;
    plan.lastTargetPath = path;
    plan.lastTargetFolder = ExtractFilePathW(path);
    return true;
}

} // namespace

bool MaySendShellBrowserQuery(const ShellBrowserFacts& facts)
{
    if (facts.officeDialog || facts.kind == dkBrowseFolder)
        return false;
    const AnsiString& name = facts.className;
    if (name == "CabinetWClass" || name == "ExploreWClass")
        return true;
    return name == "#32770" && facts.holdsFolderView;
}

GoToFolderPlan PlanGoToFolder(const GoToFolderRequest& r, TargetProbe& probe)
{
    GoToFolderPlan plan;
    plan.target = r.path;
    // An empty path stays empty, since a backslash alone would name a different place.
    if (!r.isFile && !plan.target.IsEmpty() && !plan.target.str().ends_with(u'\\'))
        plan.target += WideString(u"\\");
    if (!CheckTarget(plan.target, r.isFile, probe, plan)) {
        plan.remember = false;
        return plan;
    }
    const WideString& path = plan.target;
    const bool wildcards = HasWildcards(path);

    if (r.kind == dkExplorer) {
        const WideString typed = wildcards ? ExtractFilePathW(path) : path;
        if (r.mayQueryBrowser) {
            plan.route = GoToRoute::shellBrowser;
            // For an existing file the browser gets its folder while the fallback types the whole
            // path; for a file path with wildcards both are the folder part.
            plan.browseFolder = r.isFile ? ExtractFilePathW(path) : path;
            plan.fallbackText = typed;
            plan.fallbackOnAnyFailure = true;
            plan.fallbackRemembers = true;
        } else {
            plan.route = GoToRoute::fileNameBox;
            plan.text = typed;
            plan.remember = true;
            plan.lastTargetPath = path;
            plan.lastTargetFolder = typed;
        }
        return plan;
    }

    if (r.kind == dkBrowseFolder) {
        plan.route = GoToRoute::folderSelection;
        plan.text = wildcards ? ExtractFilePathW(path) : path;
        plan.remember = true;
        plan.lastTargetPath = path;
        plan.lastTargetFolder = plan.text;
        return plan;
    }

    bool keepOpen =
        (r.doNotCloseModeForOpenD && r.titleMatchesOpen) || (r.doNotCloseModeForSaveD && r.titleMatchesSave);
    if (r.ctrlDown)
        keepOpen = !keepOpen;
    // An existing file confirmed in a Save dialog would be written over; the user confirms it instead.
    const bool existingFileInSaveDialog = r.isFile && !wildcards && r.titleMatchesSave;
    // Comes after the Ctrl inversion so that Ctrl cannot undo it.
    if (r.browse || existingFileInSaveDialog)
        keepOpen = true;

    if (!keepOpen) {
        plan.route = GoToRoute::fileNameBox;
        plan.text = path;
        return plan;
    }
    const WideString folder = ExtractFilePathW(path);
    if (r.mayQueryBrowser) {
        plan.route = GoToRoute::shellBrowser;
        plan.browseFolder = folder;
        // fallbackOnAnyFailure stays false here, unlike for Explorer, so a folder that cannot be
        // browsed to is not typed instead.
        plan.fallbackText = folder;
    } else {
        plan.route = GoToRoute::fileNameBox;
        plan.text = folder;
    }
    if (r.isFile) {
        // Wildcard paths come here too, so their pattern is left in the box but not selected.
        plan.keptName = ExtractFileNameW(path);
        plan.selectKeptName = existingFileInSaveDialog;
    }
    return plan;
}
