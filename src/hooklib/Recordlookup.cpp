/*
 * Finds, creates and removes the settings records of dialogs, which are kept in two levels:
 * applications by program identity, and under each its dialogs. FindOrCreateDialogRecord tries the
 * window handle first and then falls back to program and title, adding whatever level is missing.
 * ForgetDialogRecord goes by program and record name, and drops an application left without
 * dialogs. The lists are scanned in order and the first match wins.
 */
#include "hooklib/Recordlookup.h"

#include "hooklib/Dkcore.h"
#include "hooklib/Exename.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Foldsettings.h"
#include "hooklib/Windowinfo.h"

#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/Usefullib.h"

#include "platform/Codepage.h"

namespace {

// The title buffer of a lookup holds at most 255 characters.
constexpr int titleLimit = 255;

template <class T>
void DeleteNode(FOBJLIST<T>& list, FLISTOBJECT<T>* node)
{
    // DeleteCurrent acts on the list's own cursor, so the node has to be made current first. This
    // moves the cursor for other users of the list, too.
    list.Current = node;
    list.DeleteCurrent();
}

vFoldApplication* FindOrCreateApplication(vDKCore* settings, const WideString& identity)
{
    if (vFoldApplication* app = FindApplicationByPath(settings, identity))
        return app;
    auto* app = new vFoldApplication(settings);
    // The name is chosen before the record joins the list, so it is checked only against the other
    // records.
    app->Name = vRecordNames("app", settings->applications).NextFree();
    app->applicationPath = identity;
    settings->applications.Add(app);
    return app;
}

} // namespace

kl DialogIdentity(const AnsiString& title)
{
    // The cut counts bytes and comes before the lowering. Titles that differ only in case or after
    // the 255th byte therefore share one identity, and so one record within an application.
    std::string text = title.str().substr(0, titleLimit);
    return kl(AnsiString(platform::WideToAnsi(platform::WideLower(platform::AnsiToWide(text)))));
}

vFoldApplication* FindApplicationByPath(vDKCore* settings, const WideString& applicationPath)
{
    // The comparison is exact, so the path must be in the form in which FindOrCreateApplication
    // stored it.
    for (auto* n = settings->applications.Head; n; n = n->Next)
        if (n->Item->applicationPath == applicationPath)
            return n->Item;
    return nullptr;
}

vFoldDialog* FindAppDialogByWindow(vFoldApplication* application, uintptr_t window)
{
    // Records without a window (all of the launcher's) hold 0, which is no window to find.
    if (!application || !window)
        return nullptr;
    for (auto* n = application->dialogs.Head; n; n = n->Next)
        if (n->Item->window == window)
            return n->Item;
    return nullptr;
}

vFoldDialog* FindDialogRecordByWindow(vDKCore* settings, uintptr_t window)
{
    if (!settings || !window)
        return nullptr;
    for (auto* n = settings->applications.Head; n; n = n->Next)
        if (vFoldDialog* dialog = FindAppDialogByWindow(n->Item, window))
            return dialog;
    return nullptr;
}

vFoldDialog* FindOrCreateDialogById(vFoldApplication* application, const kl& identity)
{
    // Only this application's dialogs are searched, so two programs with equally titled dialogs
    // keep separate records. The window handle is not set here; the caller must store it before a
    // lookup by window can find the record.
    const AnsiString wanted = identity.ToAnsiString();
    for (auto* n = application->dialogs.Head; n; n = n->Next)
        if (n->Item->dialogIdStr.ToAnsiString() == wanted)
            return n->Item;
    auto* dialog = new vFoldDialog(application);
    dialog->Name = vRecordNames("dlg", application->dialogs).NextFree();
    dialog->dialogIdStr = identity;
    application->dialogs.Add(dialog);
    return dialog;
}

vFoldDialog* FindOrCreateDialogRecord(vDKCore* settings, uintptr_t window)
{
    if (!settings)
        return nullptr;
    // Trying the window first keeps a dialog on its record even when its title changes while it is
    // open.
    if (vFoldDialog* dialog = FindDialogRecordByWindow(settings, window))
        return dialog;
    AnsiString title;
    WideString exe;
    GetWindowTitleAndExe(title, exe, window);
    vFoldApplication* app = FindOrCreateApplication(settings, ExeBaseNameLowerW(exe));
    return FindOrCreateDialogById(app, DialogIdentity(title));
}

bool ForgetDialogRecord(vDKCore* settings, uintptr_t window, const AnsiString& dialogRecordName)
{
    if (!settings)
        return false;
    AnsiString title;
    WideString exe;
    GetWindowTitleAndExe(title, exe, window);
    const WideString identity = ExeBaseNameLowerW(exe);
    // Walks the nodes instead of calling FindApplicationByPath because the deletion below needs
    // the node, not just its item.
    auto* appNode = settings->applications.Head;
    while (appNode && !(appNode->Item->applicationPath == identity))
        appNode = appNode->Next;
    if (!appNode)
        return false;
    vFoldApplication* app = appNode->Item;
    for (auto* n = app->dialogs.Head; n; n = n->Next)
        if (n->Item->Name == dialogRecordName) {
            // The loop has to end here, since n must not be used to step on once its node is
            // deleted.
            DeleteNode(app->dialogs, n);
            break;
        }
    // Also reached when no record had the given name, so an application that was already empty
    // goes too. The result true means that the application was found, not that a dialog was
    // removed.
    if (app->dialogs.Count == 0)
        DeleteNode(settings->applications, appNode);
    return true;
}

AnsiString vRecordNames::NextFree()
{
    // With lowest_ at 1 and "app1" and "app2" taken, this gives "app3". The name is not entered in
    // names_ and lowest_ stays at 3, so a second call alone would give the same name.
    for (;; ++lowest_) {
        std::string name = prefix_ + std::to_string(lowest_);
        if (!names_.count(name))
            return AnsiString(std::move(name));
    }
}
