// The quick-access panel: a borderless form docked at the right edge of an attached dialog, in the
// dialog's process and on its thread, with its side bar, its pages of lists, its group bar and its
// category strip. Its companions (the information strip, the places drop-down and the item menus)
// are made with it and go with the dialog's record.
#pragma once

#include "hooklib/Fastfind.h"
#include "hooklib/Panelgeometry.h"
#include "hooklib/panel/Companions.h"

#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/Varray.h"
#include "kelmlib/components/Imager_win.h"
#include "kelmlib/components/Vstringgrid_win.h"

#include "classlib/core/AnsiString.h"
#include "classlib/core/WideString.h"
#include "classlib/win/Buttons.h"
#include "classlib/win/ComCtrls.h"
#include "classlib/win/Dialogs.h"
#include "classlib/win/ExtCtrls.h"
#include "classlib/win/Forms.h"
#include "classlib/win/ImgList.h"
#include "classlib/win/Menus.h"
#include "classlib/win/StdCtrls.h"

#include <cstdint>
#include <memory>

class vFoldDialog;
class vFoldPlace;
class vOneDir;
class TfrmMenu;

// One group image of the panel's library: loaded on its first use from its file.
class vOneImage {
public:
    uint8_t loaded = 0;
    int32_t smallFields[3] = {0, 0, 0};
    AnsiString name; // the file, set at the panel's set-up
    std::unique_ptr<TPicture> picture = std::make_unique<TPicture>();
    virtual ~vOneImage() = default;
};

// The panel's group images.
class vImageLibrary : public FOBJLIST<vOneImage> {
public:
    // Frees every entry (picture and name with it), then appends count new empty ones.
    void CreateEntries(int32_t count);
};

// The panel's clock for the time of its drag-outs: days, as a date-time counts them.
double PanelClockNow();

// Group images the panel's library holds.
constexpr int32_t panelImageCount = 57;

class TfrmA : public TCompanionForm {
public:
    explicit TfrmA(TComponent* owner);
    ~TfrmA() override;

    const char* ClassName() const override { return "TfrmA"; }

    // The dialog's record: the slot of dialogWindow, its settings object, its record; null when the
    // dialog is not (or no longer) attached.
    vFoldDialog* GetDialogRecord();

    // Saves the category file after a change of the bookmarks; the Explorer favourites and send-to
    // mirrors are rebuilt now, or when the dialog closes when both are asked for.
    void SaveBookmarksAfterChange(bool refreshFavorites, bool refreshSendTo);
    // The path a row object opens: a search result below the search root, a bookmark with its filter.
    WideString GetItemPath(vOneDir* item, bool fromSearch);

    // Notes the region about to be given to the window; false when the window has it already.
    bool SetShownRegion(const PanelRegion& region);

    // The standard window procedure again: the panel's own handling stops (the dialog is closing).
    void RestoreStandardProcedure() { ownProcedure_ = false; }

    // Controls, by container.
    TPanel* pnlBk;
    TImager* imgTop;
    TImager* imgBot;
    TImager* imgL;
    TImager* imgR;
    TImager* pnlMain;
    TSpeedButton* sbRecFiles;
    TSpeedButton* sbRecDirs;
    TSpeedButton* pnlMenu;
    TSpeedButton* sbDiskSelect;
    TSpeedButton* sbFastFind;
    TSpeedButton* sbOpIClose;
    TSpeedButton* sbOpClose;
    TImager* pnlSizer;
    TImager* pnlR;
    TPageControl* pcPages;
    TTabSheet* tsFiles;
    TTabSheet* tsFolders;
    TTabSheet* tsPlaces;
    TTabSheet* tsFindPage;
    TTabSheet* tsSettings;
    TImager* Imager7;
    TImager* Imager4;
    TImager* Imager1;
    TImager* Imager8;
    TLabel* lbRecFiles;
    TLabel* lbRecFolders;
    TLabel* lbPlacesCapt;
    TLabel* lbFind;
    TVStringGrid* sgRecFiles;
    TVStringGrid* sgRecDirs;
    TVStringGrid* sgPlaces;
    TSpeedButton* sbShowPlaceEditor;
    TImager* pnlPlaceEditor;
    TImager* Imager10;
    TLabel* lbCapt;
    TLabel* lbFilt;
    TLabel* lbPath;
    TEdit* edPlaceName;
    TEdit* edPlaceFilter;
    TEdit* edPlacePath;
    TSpeedButton* sbFiltExample;
    TImager* pnlXPOpt;
    TLabel* lbListType;
    TComboBox* cbListType;
    TLabel* lbCursPos;
    TEdit* edPlaceItemIndex;
    TSpeedButton* sbGetFoldSetFromCurrent;
    TImager* Imager2;
    TSpeedButton* sbAddPlace;
    TSpeedButton* sbApplyChanges;
    TImager* pnlSearOpt;
    TImager* Imager11;
    TEdit* edFindMask;
    TSpeedButton* sbStartFind;
    TSpeedButton* sbStopFind;
    TVStringGrid* sgFound;
    TImager* pnlSearStat;
    TLabel* lbSearTotal;
    TImager* pnlCfg;
    TImager* pnlCategEditor;
    TImage* imgVImg;
    TImage* imgHImg;
    TImager* Imager12;
    TLabel* Label13;
    TImager* Imager13;
    TLabel* Label15;
    TComboBox* cbDetailSortType;
    TRadioGroup* rgDetailSortDir;
    TImager* pnlCHold;
    TImager* pnlT;
    TImager* pnlDn;
    TSpeedButton* sbCTop;
    TSpeedButton* sbCDn;
    TVStringGrid* sg1;
    TImager* pnlCAT;
    TLabel* lbCAT;
    TEdit* edCName;
    TTimer* tmr1;

    // Non-visual.
    TImageList* imgLst;
    TPopupMenu* popmOnObjects;
    TMenuItem* miOpenFolder;
    TMenuItem* miOpenFolderinExplorer;
    TMenuItem* miDeleteFoldFromlist;
    TMenuItem* miMoveUp;
    TMenuItem* miMoveDown;
    TMenuItem* miItemPathtoclipboard;
    TPopupMenu* popmRecents;
    TMenuItem* N11;
    TMenuItem* miHome1;
    TPopupMenu* popmDisks;
    TPopupMenu* popmMain;
    TMenuItem* miAddFolderToList;
    TMenuItem* miAddToToolbar;
    TMenuItem* miAddFolderToCurrentGroup;
    TMenuItem* Usedragdropto1;
    TMenuItem* simplifyadding1;
    TMenuItem* Toaddfolderinto1;
    TMenuItem* groupjustdropit1;
    TMenuItem* tothegroupimage1;
    TMenuItem* Toaddfolderinto2;
    TMenuItem* toolbardropiton1;
    TMenuItem* agroupcaption1;
    TMenuItem* miCreateGroup;
    TMenuItem* miPathtoclipboard;
    TMenuItem* miGotopathinclipb1;
    TMenuItem* miAdditional1;
    TMenuItem* miExportbookmarkstofile;
    TMenuItem* miExportcurrentgrouptofile1;
    TMenuItem* miMergebookmarksfromfile1;
    TMenuItem* Replaceallcurrentbookmarks1;
    TMenuItem* miDefaultfolder1;
    TMenuItem* miDefault;
    TMenuItem* miLastused;
    TMenuItem* miCustomFold;
    TMenuItem* miSetUser;
    TMenuItem* miOpenPanel;
    TMenuItem* miSkin;
    TMenuItem* miAbout;
    TMenuItem* miHelp;
    TPopupMenu* popmFilterExamples;
    TMenuItem* miNone;
    TMenuItem* miF1;
    TMenuItem* miFdocxls1;
    TMenuItem* miFImages;
    TMenuItem* mFpgavi1;
    TMenuItem* miFccpphhpp1;
    TMenuItem* miFhtmhtmlshtmlasp1;
    TPopupMenu* popmOnCAT;
    TMenuItem* N12;
    TMenuItem* miNewCategory;
    TMenuItem* miEditcategoryname;
    TMenuItem* N13;
    TMenuItem* miDeleteCategory;
    TMenuItem* miUpdatefavorites1;
    TMenuItem* miUpdateExplorersendto1;
    TSaveDialog* miExport;
    TOpenDialog* miImport;

    // Private state, named as the rest of the panel's code uses it.
    int32_t openWidth = 210;
    uintptr_t dialogWindow = 0;
    double dragOutTime = 0;
    uint8_t dragOutActive = 0;
    uint8_t ctrlAtMouseDown = 0;
    int32_t sizingStartY = -1;
    int32_t sizingStartX = 0;
    int32_t sizingStartHeight = 0;
    int32_t sizingStartWidth = 0;
    int32_t sizingStartDialogWidth = 0;
    int32_t sizingLargestWidth = INT32_MAX;
    int32_t placeInsertPosition = 1024;
    int32_t groupInsertPosition = 1024;
    FOBJLIST<vOneDir> foundItems;
    WideString searchRoot;
    WideString editorWidePath;
    uint8_t searchStop = 0;
    uint8_t searchBusy = 0;
    vArray<TControl*> hoveredButtons;
    int32_t groupBarWidth = 34;
    int32_t categoryStripWidth = 71;
    WideString lastTargetPath;
    WideString lastTargetFolder;
    int32_t foundShown = 0;
    int32_t listTypeMap[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    vImageLibrary imageLibrary;
    uint8_t hookLeftButtonDown = 0;
    std::unique_ptr<TPicture> groupBarBuffer;
    std::unique_ptr<TPicture> dropDownBuffer;
    uint8_t dropDownFromGroupBar = 0;
    uint8_t shellFolderMode = 0;
    int32_t pressX = -1;
    int32_t pressY = -1;
    int32_t pressedRow = 0;
    uint8_t shellLinksRefreshPending = 0;
    AnsiString editOriginalText;
    TfrmMenu* itemMenu = nullptr;
    AnsiString shownGroupCaption;
    AnsiString placesCaption;   // the places header's whole caption, shortened where it shows
    AnsiString categoryCaption; // the name of the category in force, shortened where the strip shows it
    vFoldPlace* editedBookmark = nullptr;
    AnsiString recentFilesFilter;
    uint8_t sideButtonMouseButton = 0;
    int32_t menuPoint[2] = {0, 0};
    uint8_t menuAtPoint = 0;
    uint8_t findAfterDrive = 0;
    AnsiString folderLabelText;
    AnsiString copyPathCaption;
    AnsiString copyNameAndPathCaption;
    // The running (or last) fast find, shared with its thread; let go when the panel goes.
    vSearchOwner search;
    // Shows the folder the fast find walks in the information strip; made with the first search.
    TTimer* tmrSearch = nullptr;
    // Tries again to write bookmark changes kept while their file was held; runs only while some wait.
    TTimer* tmrKeptSave = nullptr;

    // Handlers of the form itself.
    void FormResize(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void pnlCHoldResize(TObject* Sender);
    void sbUserMenuMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void tmr1Timer(TObject* Sender);
    void sbRecDirsClick(TObject* Sender);
    void sbShowPlaceEditorClick(TObject* Sender);
    void pnlMenuClick(TObject* Sender);
    void pcPagesDrawTab(TCustomTabControl* Control, int TabIndex, const TRect& Rect, bool Active);
    // Docking, opening and closing.
    void sbOpCloseClick(TObject* Sender);
    void sbOpICloseClick(TObject* Sender);
    void pnlMainDblClick(TObject* Sender);
    // The user turned to another page: it shows (ShowActivePage), and the find page gives its mask the
    // keys.
    void pcPagesChange(TObject* Sender);
    // The group bar and the category strip take the widths the active page gives them.
    void ShowActivePage();
    void pnlSizerMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void pnlSizerMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void pnlSizerMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

protected:
    void WndProc(TMessage& message) override;
    // The group bar and the category strip lie over the side bar; the region is the window's.
    void HandleCreated() override;

private:
    bool ownProcedure_ = true;
    bool sizing_ = false; // from a press on the sizer to its release
    bool regionShown_ = false;
    PanelRegion shownRegion_;

public:
    // Enter in the place editor changes the place it shows (opened by the item menu's "Edit") or
    // adds a new one (opened by the header's "...").
    bool placeEditorEdits = false;
    // The panel stands at its dialog's left: closed, its group bar does not stick out there.
    bool dockedLeft = false;
    // The group bar's editor is naming the row a category with no group shows: the name makes the
    // category's first group.
    bool namingFirstGroup = false;
    // Where the dialog stood and the place it was asked to take to make room for the panel, and when
    // (0: no answer awaited). A window manager answers such a request in its own time, and may keep the
    // dialog where it was: such a dialog is not asked again until the user opens the panel again.
    vWindowRect roomFrom;
    vWindowRect roomAsked;
    uint64_t roomAskedAt = 0;
    int32_t roomBounces = 0; // answers in a row that kept the dialog where it stood
    bool roomRefused = false;
    // A check of where the panel and the strip stand is posted and not handled yet; the dockings in a
    // row that found them off their places.
    bool placeCheckPosted = false;
    int32_t placeMends = 0;

private:
    // A flat speed button whose hover frame the panel's timer ends.
    TSpeedButton* FlatButton(TWinControl* parent, int x, int y, int w, int h, const char* caption);
    void BuildControls();
    void BuildMenus();
    // Every control and menu item is found by its name, as the interface texts name them.
    void NameComponents();
    // The panel's own handling of a message; false: only the standard procedure runs.
    bool PanelMessage(TMessage& message);
};

// The message boxes of all panel code, owned by the foreground window. An empty caption shows "Stop"
// and "Warning".
bool AskYesNoQL(const AnsiString& text, const AnsiString& caption);
void WarnMessageQL(const AnsiString& text, const AnsiString& caption);

// The panel, its information strip, its places drop-down and the item menus, stored in the record.
void CreateCompanionForms(vFoldDialog& record);
// Destroys what CreateCompanionForms made: the drop-down, the strip and the panel, in this order, on
// the thread that owns their windows.
void DestroyCompanionForms(vFoldDialog& record);
// Gives up the panel's own window procedure and asks the dialog to close.
void CloseDialogFromPanel(TfrmA* panel);
// Fills the panel's lists from the record and the bookmark tree.
void RefreshPanelLists(vFoldDialog& record);
// Shows the group (clamped to the last one) in the places list and in the drop-down.
void ShowGroup(vFoldDialog& record, int32_t index);
// The group's places; 0 for an index outside the groups.
int32_t GetGroupPlaceCount(vFoldDialog& record, int32_t index);
void LayoutSideBar(TfrmA* panel);
void SetGroupBarWidth(TfrmA* panel);
// The group bar's column and drawing buffer as wide as the bar shows.
void FitGroupBarColumn(TfrmA* panel);
void UpdatePanelRegion(TfrmA* panel);
// The bars of the pages (the find bar, the places header, the place editor's rows) laid out to
// their width: the edits stretch, the buttons keep to the right edge, and every control stays
// inside its bar at any width the panel can be dragged to; the labels beside them keep their text in
// their room (the places header's caption shortened with "...", a label wrapped onto two lines).
// Run whenever one of the bars resizes.
void LayoutPageBars(TfrmA* panel);
// The places header shows the caption, shortened to leave its "..." button its room.
void SetPlacesCaption(TfrmA* panel, const AnsiString& caption);
// The category strip shows the name, ended with "..." where the strip is too narrow for it.
void SetCategoryCaption(TfrmA* panel, const AnsiString& name);
