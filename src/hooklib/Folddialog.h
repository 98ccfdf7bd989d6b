// Dialog records: what the system remembers about one dialog of one application (folder to open,
// view, size and position, recent folders and files), written inside its application's "APP" block
// as an "OFDLG" block. In a dialog's process the record is also the run-time record of the dialog
// while its panel is shown.
#pragma once

#include "hooklib/Foldsettings.h"
#include "hooklib/Foldvalues.h"

#include "kelmlib/base/Fobject.h"
#include "kelmlib/base/Structtxt.h"
#include "kelmlib/base/kl.h"

#include "classlib/core/AnsiString.h"
#include "classlib/core/WideString.h"

#include <cstdint>

class TfrmA;
class TfrmInfoPanel;
class TfrmPlaces;

class vFoldDialog : public vNamedObject, public vFoldSettings {
public:
    // The panel's forms of this dialog; made by the panel and destroyed with the record. Not stored.
    TfrmA* panel = nullptr;
    TfrmInfoPanel* infoPanel = nullptr;
    TfrmPlaces* places = nullptr;
    // The dialog's window, set when its panel is prepared (dialog process only). Not stored.
    uintptr_t window = 0;
    vFoldSzSet sizes;        // "fd"
    vFoldApplication* owner; // not owned
    // Identity within the application: the lower-cased window title.
    kl dialogIdStr;
    // Name of the detection template the dialog matched. Not stored.
    kl templateName;
    // What the dialog side learns of the dialog while it is attached; not stored: its kind (1 Open or
    // Save, 2 Browse-for-folder, 4 Explorer window), whether its title matched the Save texts (a new
    // file need not exist yet), and its default extension.
    uint8_t dialogKind = 0;
    bool titleMatchesOpen = false;
    bool titleMatchesSave = false;
    WideString defaultExtension;
    // The folder the dialog showed when its panel was prepared: where "Home" returns to.
    WideString startFolder;
    vRecentCollection recentFolders; // "fld"
    vRecentCollection recentFiles;   // "fil"
    // The dialog's folder as last asked for its recents menu or a search. Not stored.
    WideString queriedFolder;
    // Raised when the dialog's fast find is to stop. Not stored.
    uint8_t searchStopRequest = 0;

    // A new record: both view values take the application's, restoreLastFolderType 1.
    explicit vFoldDialog(vFoldApplication* ownerApp);
    vFoldDialog(const vFoldDialog&) = delete;
    vFoldDialog& operator=(const vFoldDialog&) = delete;
    ~vFoldDialog() override;

    // Sets the record from a parsed OFDLG block: name, identity, fold settings, both recent lists
    // (replaced) and the size set.
    void ReadFoldFrom(StructTXTReader& block) override;
    // The whole OFDLG block, from "OFDLG {" to ";} " name ";" and a line feed.
    AnsiString GetFoldAsText() override;
};
