// vDKCore: the settings object, configuration root of one process. The launcher holds the one that
// is saved to the settings file; each dialog slot of a dialog process holds its own, filled from the
// one-application settings text.
#pragma once

#include "hooklib/Detect.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Foldsettings.h"
#include "hooklib/Foldvalues.h"

#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/kl.h"

#include "classlib/core/AnsiString.h"

#include <cstdint>
#include <functional>
#include <vector>

// How the last load of the settings file ended (LoadSettingsFile).
enum class SettingsLoadResult : uint8_t {
    notFinished, // no load ran to its end (none yet, or one was interrupted): never saved over the file
    file,        // the file was read whole
    backup,      // the file was refused or missing and its ".bak" copy was read
    missing,     // neither the file nor its copy exists: a first start
    refused,     // the file (and its copy, if any) were refused: the object keeps what it held
};

class vDKCore {
public:
    bool loaded = false; // the settings file was read (or found missing); in a dialog: its text was read
    SettingsLoadResult loadResult = SettingsLoadResult::notFinished;
    AnsiString settingsFile = "foldCfg.def";
    AnsiString templatesFile;
    AnsiString skinName = "vistaBlack4.skn"; // "skinName"
    vFoldSzSet fdSizes;                      // "fdSizes"
    vFoldSzSet bdSizes;                      // "bdSizes"
    // The root bookmark: its sub-places are the groups of the active category.
    vFoldPlace rootPlace;
    vRecentCollection rcf; // recent files of all applications
    // Panel and information strip open, per kind of dialog: Open/Save, Explorer, Browse-for-folder.
    bool aPanelOpenedOS = false;
    bool aPanelOpenedWE = false;
    bool aPanelOpenedBFF = false;
    bool aInfoOpenedOS = false;
    bool aInfoOpenedWE = false;
    bool aInfoOpenedBFF = false;
    int32_t aPanelPageInd = 0;
    bool subMenuAtLeft = true;
    bool isWhiteListActive = false; // the white list, not the black list, decides
    int32_t groupBarRow = 0;        // category file
    int32_t groupBarTopRow = 0;     // category file
    // The bookmark journal (Bookmarks.h): the category file's text as this process last read or wrote
    // it (empty when it read none), and the changes of the tree made since (ChangeBookmarks), which a
    // save applies again to the file when another process wrote it in between.
    AnsiString bookmarkFileText;
    // The last load refused the category file (and its copy): nothing is written over it until the
    // user changes the bookmarks.
    bool bookmarkFileRefused = false;
    std::vector<std::function<void(vFoldPlace& root)>> bookmarkChanges;
    vRecentCollection blAppL; // black list of executable names; no limit
    vRecentCollection whAppL; // white list; no limit
    bool doNotCloseModeForOpenD = false;
    bool doNotCloseModeForSaveD = true;
    AnsiString openTextMask = "open;открыть"; // ';'-separated title masks
    AnsiString saveTextMask = "save;сохран";
    FOBJLIST<vFoldApplication> applications;
    FOBJLIST<vDialogDetectorSet> templates; // detection templates, in the order they are tried
    FOBJLIST<kl> addOffStrs;                // additional Office dialog titles (templates file)
    kl matchedTemplateName;                 // written by the template matcher
    kl matcherNotes;                        // the template matcher's scratch text

    vDKCore();
    vDKCore(const vDKCore&) = delete;
    vDKCore& operator=(const vDKCore&) = delete;
    ~vDKCore();
};
