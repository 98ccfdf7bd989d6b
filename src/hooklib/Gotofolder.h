// How the panel moves its dialog to a folder or to a file: which of the three ways reaches the dialog
// (its shell browser, the Browse-for-folder selection message, or typing into its file-name box),
// with what text, and what the panel remembers as the last target. The decisions are portable; the
// window code gathers the facts (existence of the path, the Ctrl key, the dialog's class and
// children), asks, and carries out the plan.
#pragma once

#include "classlib/core/AnsiString.h"
#include "classlib/core/WideString.h"

#include <cstdint>

// The shell-browser query (WM_USER+7) is answered with an interface pointer by the common file
// dialogs and by Explorer; any other window may take the message for one of its own and answer
// anything. It is sent only to a "#32770" dialog that holds a folder view ("SHELLDLL_DefView", itself
// or in its child dialog) and to the two Explorer window classes; never to an Office dialog or a
// Browse-for-folder dialog, nor to a dialog known only by a template that has no folder view.
struct ShellBrowserFacts {
    uint8_t kind = 0;     // the dialog kind (dk...)
    AnsiString className; // the window's class name
    bool holdsFolderView = false;
    bool officeDialog = false;
};
bool MaySendShellBrowserQuery(const ShellBrowserFacts& facts);

// The existence tests of a target, answered by the system (or a test).
class TargetProbe {
public:
    virtual ~TargetProbe() = default;
    virtual bool FileExists(const WideString& path) = 0;
    virtual bool FolderExists(const WideString& path) = 0;
};

struct GoToFolderRequest {
    uint8_t kind = 0; // dkFileDialog and any other kind but the two below: an Open/Save dialog
    WideString path;
    bool isFile = false;
    bool browse = false;   // the target must be browsed to: the dialog never closes
    bool ctrlDown = false; // the Ctrl key is down at this moment
    // The per-process settings' switches (false when the dialog has no settings) and the record's
    // title flags.
    bool doNotCloseModeForOpenD = false;
    bool doNotCloseModeForSaveD = false;
    bool titleMatchesOpen = false;
    bool titleMatchesSave = false; // the dialog saves
    // MaySendShellBrowserQuery for the dialog.
    bool mayQueryBrowser = false;
};

enum class GoToRoute : uint8_t {
    refused,         // the path failed its check: nothing happens
    shellBrowser,    // browse the dialog's shell browser to browseFolder
    folderSelection, // the Browse-for-folder selection message, with text
    fileNameBox,     // type text into the file-name box and confirm it (OK or Enter)
};

struct GoToFolderPlan {
    GoToRoute route = GoToRoute::refused;
    WideString target;       // the path as checked: a folder ends in '\'
    WideString browseFolder; // shellBrowser
    WideString text;         // folderSelection, fileNameBox
    // shellBrowser: when the dialog hands out no browser (and, with fallbackOnAnyFailure, when the
    // folder cannot be browsed to either) fallbackText is typed and confirmed instead; empty: a failure
    // is silent.
    WideString fallbackText;
    bool fallbackOnAnyFailure = false;
    // Typing the fallback makes the panel's last target the target, with fallbackText as its folder.
    bool fallbackRemembers = false;
    // After the route: the file's name typed into the box without confirming it, and selected.
    WideString keptName;
    bool selectKeptName = false;
    // The panel's last target (lastTargetPath, lastTargetFolder) when remember is set.
    bool remember = false;
    WideString lastTargetPath;
    WideString lastTargetFolder;
};

// The plan for the request:
// - The path is checked first: a folder gets a trailing '\'; a file with '*' or '?' is taken as a
//   filter without a test, any other file must exist (and becomes the last target); a network
//   folder ("\\") is taken without a test, any other folder must exist.
// - An Explorer window is browsed to the folder (a file's folder), and typed to when that fails.
// - A Browse-for-folder dialog selects the path (the folder part of a path with wildcards).
// - An Open/Save dialog, in the do-not-close mode (the switch of its kind of title, inverted by Ctrl,
//   forced on by browse), is browsed to the folder part and a file's name is left in the box
//   unconfirmed; otherwise the whole path is typed and confirmed. A file picked while a Save dialog
//   is open never overwrites an existing file: when it exists, the dialog moves to its folder with
//   the name selected in the box, whatever the mode and Ctrl.
GoToFolderPlan PlanGoToFolder(const GoToFolderRequest& request, TargetProbe& probe);
