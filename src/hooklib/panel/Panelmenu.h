// The panel's general menu (prepared each time it opens) and its commands that are not bookmark
// commands, the item command that copies paths, "Home", the filter examples, the view settings read
// from the dialog, files dropped on the side bar, the group images of the panel's library, and the
// help.
//
// Everything but DoHelp runs on the dialog's thread; without an attached dialog the commands that
// need its record do nothing. What needs no window is decided in hooklib/Panelmenuplan.h.
#pragma once

#include "platform/Seam.h"

#include "classlib/core/AnsiString.h"
#include "classlib/core/WideString.h"

#include <windows.h>

#include <cstdint>

class TfrmA;
class TImager;
class TObject;
class vImageLibrary;
class vOneImage;

// Binds popmMain's preparation and commands, the skin items, "Path -> Clipboard" of the item menu,
// "Home", the filter examples, "Get" of the place editor and the side bar's dropped files.
void BindPanelMenuHandlers(TfrmA* panel);

// popmMain is about to show: the "Open panel" caption, the items a dialog of this class and kind
// gets, the skins of the skin folder, the restore choice and the user-folder captions, and the
// caption of "Active group".
void popmMainPopup(TfrmA* panel, TObject* Sender);

// The commands of popmMain.
void miOpenPanelClick(TfrmA* panel, TObject* Sender); // as a double click on the side bar
// Asks the launcher to show its about window (its menu command 1); nothing without a launcher.
void miAboutClick(TfrmA* panel, TObject* Sender);
void miHelpClick(TfrmA* panel, TObject* Sender);
// The dialog's current folder onto the clipboard.
void miPathtoclipboardClick(TfrmA* panel, TObject* Sender);
// The dialog goes to the folder on the clipboard, or to the folder of the file it names.
void miGotopathinclipb1Click(TfrmA* panel, TObject* Sender);
// The folder the dialog opens in next time: its own, the last used, or the user's folder.
void miDefaultClick(TfrmA* panel, TObject* Sender);
void miLastusedClick(TfrmA* panel, TObject* Sender);
// The user's folder; without one, the current folder becomes it (as "Set to current").
void miCustomFoldClick(TfrmA* panel, TObject* Sender);
void miSetUserClick(TfrmA* panel, TObject* Sender);
// A skin item: its skin becomes the settings' skin and colours the panel at once.
void miSkinItemClick(TfrmA* panel, TObject* Sender);

// "Path -> Clipboard" of popmOnObjects: the paths of the target list's selected rows, one a line.
void miItemPathtoclipboardClick(TfrmA* panel, TObject* Sender);
// "Home" of popmRecents: an Office dialog goes to the user's documents, any other to the folder it
// showed when the panel appeared.
void miHome1Click(TfrmA* panel, TObject* Sender);
// The place editor's filter examples: the menu at the pointer, and the chosen filter into the box.
void sbFiltExampleClick(TfrmA* panel, TObject* Sender);
void miF1Click(TfrmA* panel, TObject* Sender);
// "Get": the dialog's view mode and focused item into the place editor, not applied.
void sbGetFoldSetFromCurrentClick(TfrmA* panel, TObject* Sender);
// Files dropped on the side bar go where files dropped on the group bar go.
void pnlMenuNotifyAcceptFiles(TfrmA* panel, TImager* Sender, POINT pt, void* fnames);

// The entry's file; with load, its picture is read now (a file that exists, made transparent), and
// the entry counts as loaded with its file name emptied whether or not the file was there: a missing
// picture is looked for once per library.
void SetImageFileName(vOneImage& image, const AnsiString& fileName, bool load);
// Every entry's file in the images folder ("img<index>.bmp"), not loaded.
void SetImageLibraryFileNames(vImageLibrary& library, const AnsiString& imagesFolder);

// What the help asks of the system: the shell opening the help page. Tests put their own in.
class HelpSystem {
public:
    virtual ~HelpSystem() = default;
    // ShellExecuteW "open" with no window, no parameters, no folder, shown normally; not checked.
    virtual void OpenDocument(const WideString& path);
};
extern platform::Seam<HelpSystem> HelpSystemSeam;
