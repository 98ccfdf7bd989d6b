// What the panel's general menu shows and what its commands produce, decided without windows: which
// items a dialog gets, which restore choice is checked, the captions built from the interface texts,
// the skin items, the text of copied item paths, and the file names of the help page and of the group
// images. The panel's menu unit (hooklib/panel/Panelmenu) gathers the facts and carries the plan out.
#pragma once

#include "classlib/core/AnsiString.h"
#include "classlib/core/WideString.h"

#include <cstdint>
#include <optional>
#include <vector>

// The interface texts the menu's captions are made of (entries of the language file).
constexpr int addToActiveGroupText = 50; // "Active group" when the group bar's row has no name
constexpr int addToNamedGroupText = 59;  // followed by " '<group>'"
constexpr int openPanelText = 60;
constexpr int closePanelText = 61;
constexpr int userFolderText = 62;   // followed by " <folder>"
constexpr int noUserFolderText = 63; // "User defined" while no folder is set

struct vMainMenuTexts {
    AnsiString addToActiveGroup; // 50
    AnsiString addToNamedGroup;  // 59
    AnsiString openPanel;        // 60
    AnsiString closePanel;       // 61
    AnsiString userFolder;       // 62
    AnsiString noUserFolder;     // 63
};

// What the panel knows when its general menu opens.
struct vMainMenuFacts {
    bool panelOpen = false;
    // An attached dialog with its record; without one only the two captions that need no record are
    // planned.
    bool attached = false;
    AnsiString dialogClass;
    uint8_t dialogKind = 0;
    int8_t restoreLastFolderType = 0;
    // The application record's choice, which a record of type 1 takes; none without an application.
    std::optional<int8_t> applicationRestoreType;
    WideString userDefFolder;
    WideString currentFolder;   // the folder the dialog shows now
    AnsiString activeGroupName; // the text of the group bar's current row
};

// Which of the three restore items ("Default", "Last used", "User defined") is checked; unchanged
// leaves every check mark as it is.
enum class vRestoreCheck : uint8_t { unchanged, defaultFolder, lastUsed, userDefined };

struct vMainMenuPlan {
    AnsiString openPanelCaption;
    AnsiString addToGroupCaption;
    // The rest holds only for an attached dialog.
    bool forDialog = false;
    // "Path -> Clipboard", "Default folder" and "Add current folder to": file dialogs only.
    bool fileDialogItems = false;
    bool fastFindVisible = true; // the side bar's find button: not in a Browse-for-folder dialog
    vRestoreCheck restoreCheck = vRestoreCheck::unchanged;
    bool setUserVisible = false; // "Set to current" only when it would change the user folder
    AnsiString customFoldCaption;
    AnsiString setUserCaption;
};

// A dialog without the file dialog's list of files: a window whose class is not exactly "#32770", a
// Browse-for-folder dialog (kind 2) or a non-standard one (kind 3).
bool IsNotFileDialog(const AnsiString& dialogClass, uint8_t kind);
// The check of a record's restore type: 0 "Default", 2 "Last used", 3 "User defined"; 1 takes the
// application's type first (and stays 1 without an application); anything else changes nothing.
vRestoreCheck RestoreCheckFor(int8_t recordType, std::optional<int8_t> applicationType);
vMainMenuPlan PlanMainMenu(const vMainMenuFacts& facts, const vMainMenuTexts& texts);

// One item of the "Skin" submenu.
struct vSkinMenuItem {
    AnsiString caption; // the file name without its extension
    bool checked = false;
};
// The skin files (names, in the order found) as menu items; the one whose name equals the skin in use
// without regard to case is checked.
std::vector<vSkinMenuItem> PlanSkinItems(const std::vector<AnsiString>& fileNames,
                                         const AnsiString& skinName);
// The names of the "*.skn" files of the folder, in the order the folder lists them.
std::vector<AnsiString> ListSkinFiles(const AnsiString& skinFolder);
// The skin file a skin item stands for.
AnsiString SkinFileForCaption(const AnsiString& caption);

// Paths of selected rows as one clipboard text: CR LF between them, none after the last.
WideString JoinItemPaths(const std::vector<WideString>& paths);

// The item of the place editor's list-type box that shows a view mode read from the dialog: the mode
// itself, or item 3 for a mode of 256 and above (which includes a mode the dialog did not tell).
int32_t ListTypeItemForMode(int32_t mode);

// An Office file dialog: its class contains "bosa_sdm".
bool IsOfficeDialogClass(const AnsiString& dialogClass);
// Where "Home" takes the dialog: an Office dialog to the user's documents (empty, nowhere, when they
// cannot be found), any other to the folder it showed when its panel appeared.
WideString HomeFolderFor(const AnsiString& dialogClass, const std::optional<WideString>& documents,
                         const WideString& startFolder);

// The help page of the program folder.
AnsiString HelpFilePath(const AnsiString& programFolder);
// The file of group image index (from 0) in the images folder: "img<index>.bmp".
AnsiString GroupImageFileName(const AnsiString& imagesFolder, int32_t index);
