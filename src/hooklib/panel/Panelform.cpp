#include "hooklib/panel/Panelform.h"

#include "hooklib/Attach.h"
#include "hooklib/Dkcore.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Langtexts.h"
#include "hooklib/Panelgeometry.h"
#include "hooklib/Shareddata.h"
#include "hooklib/panel/Categories.h"
#include "hooklib/panel/Companions.h"
#include "hooklib/panel/Dialogmove.h"
#include "hooklib/panel/Editorkeys.h"
#include "hooklib/panel/Explorermirror.h"
#include "hooklib/panel/Findpage.h"
#include "hooklib/panel/Groupbar.h"
#include "hooklib/panel/Infostrip.h"
#include "hooklib/panel/Paneldock.h"
#include "hooklib/panel/Panellists.h"
#include "hooklib/panel/Panelmenu.h"
#include "hooklib/panel/Recentmenu.h"

#include "kelmlib/components/Winregion_win.h"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace {

// The interface text that begins the places page's header.
constexpr int32_t placesCaptionOffset = 39018;

// Grids keep the rows' items as their objects; the items are the records' own, never TObjects.
template <class T>
TObject* AsCellObject(T* item)
{
    return reinterpret_cast<TObject*>(item);
}

template <class T>
T* CellItem(TStringGrid* grid, int row)
{
    return reinterpret_cast<T*>(grid->GetCellObject(0, row));
}

// A list of one row per item, at least one row; an empty list gives one empty row without object.
void FillRecentGrid(TStringGrid* grid, vRecentCollection& list)
{
    grid->RowCount = std::max(1, list.items.Count);
    grid->SetCell(0, 0, AnsiString());
    grid->SetCellObject(0, 0, nullptr);
    int row = 0;
    for (vOneDir* item = list.items.GetFirst(); item; item = list.items.GetNext(), ++row) {
        grid->SetCell(0, row, AnsiString(item->name));
        grid->SetCellObject(0, row, AsCellObject(item));
    }
}

// A group at the index of the root's groups; null outside them.
vFoldPlace* GroupAt(vDKCore* settings, int32_t index)
{
    if (!settings || index < 0 || index >= settings->rootPlace.subPlaces.Count)
        return nullptr;
    return settings->rootPlace.subPlaces.GetAt(index);
}

// The side bar: a press on it or on one of its buttons first tells the form (pressed), before the
// button takes it.
class TSideBar : public TImager {
public:
    TSideBar(TComponent* owner, std::function<void()> pressed) : TImager(owner), pressed_(std::move(pressed))
    {
    }

protected:
    void WndProc(TMessage& message) override
    {
        if (IsMouseButtonPress(message.Msg) && pressed_)
            pressed_();
        TImager::WndProc(message);
    }

private:
    std::function<void()> pressed_;
};

TImager* NewImager(TWinControl* parent, TComponent* owner, TAlign align, int x, int y, int w, int h, int tag,
                   TImager* made = nullptr)
{
    TImager* box = made ? made : new TImager(owner);
    // A plain panel: no picture, its background colour over the whole box.
    box->ImagerShowMode = tismManualPos;
    box->SetBounds(x, y, w, h);
    box->Align = align;
    box->Tag = tag;
    box->Parent = parent;
    return box;
}

TLabel* NewLabel(TWinControl* parent, TComponent* owner, const char* caption, int x, int y, int tag)
{
    auto* label = new TLabel(owner);
    label->Caption = AnsiString(caption);
    label->Left = x;
    label->Top = y;
    label->Transparent = true;
    label->Tag = tag;
    label->Parent = parent;
    return label;
}

TEdit* NewEdit(TWinControl* parent, TComponent* owner, int x, int y, int w, int h)
{
    auto* edit = new TEdit(owner);
    edit->SetBounds(x, y, w, h);
    edit->Parent = parent;
    return edit;
}

TMenuItem* NewItem(TMenuItem* parent, TComponent* owner, const char* caption, int tag = 0)
{
    auto* item = new TMenuItem(owner);
    item->Caption = AnsiString(caption);
    item->Tag = tag;
    parent->Add(item);
    return item;
}

// The pictures of the program folder that every panel shows, read once per process (the first
// panel of a process pays for reading them) and used by one thread at a time.
class ShippedPictures {
public:
    // use(bitmap) with the picture of the file (relative to the program folder), null when it cannot
    // be read.
    void With(const std::string& name, const std::function<void(TBitmap*)>& use)
    {
        std::lock_guard<std::mutex> hold(lock_);
        use(Find(name).bitmap);
    }

    // use(bitmap, mask) with the picture and its mask (black where the picture shows, white where it
    // is magenta), both null when it cannot be read; the mask is made once, with the picture.
    void WithMask(const std::string& name, const std::function<void(TBitmap*, TBitmap*)>& use)
    {
        std::lock_guard<std::mutex> hold(lock_);
        Entry& entry = Find(name);
        if (entry.bitmap && !entry.mask)
            entry.mask = MaskOf(entry.bitmap);
        use(entry.bitmap, entry.mask.get());
    }

private:
    struct Entry {
        std::unique_ptr<TPicture> picture;
        TBitmap* bitmap = nullptr; // the picture's, null without one
        std::unique_ptr<TBitmap> mask;
    };

    Entry& Find(const std::string& name)
    {
        auto found = pictures_.find(name);
        if (found != pictures_.end())
            return found->second;
        Entry entry;
        if (SharedBlock* view = GetProcessView()) {
            try {
                entry.picture = std::make_unique<TPicture>();
                entry.picture->LoadFromFile(GetBlockText(view->programFolder) + "\\" + name.c_str());
                entry.bitmap = static_cast<TBitmap*>(entry.picture->Bitmap);
            } catch (const Exception&) {
                entry.picture.reset(); // a program folder without its pictures shows plain buttons
                entry.bitmap = nullptr;
            }
        }
        return pictures_.emplace(name, std::move(entry)).first->second;
    }

    static std::unique_ptr<TBitmap> MaskOf(TBitmap* image)
    {
        auto mask = std::make_unique<TBitmap>();
        mask->SetSize(image->Width, image->Height);
        const HDC from = image->Canvas->Handle;
        const HDC to = mask->Canvas->Handle;
        for (int y = 0; y < image->Height; ++y)
            for (int x = 0; x < image->Width; ++x)
                SetPixel(to, x, y,
                         GetPixel(from, x, y) == RGB(255, 0, 255) ? RGB(255, 255, 255) : RGB(0, 0, 0));
        return mask;
    }

    std::mutex lock_;
    std::map<std::string, Entry> pictures_;
};

ShippedPictures& Shipped()
{
    static ShippedPictures pictures;
    return pictures;
}

// A glyph of the program folder's "glyphs" folder; nothing when it cannot be read.
void LoadGlyph(TSpeedButton* button, const char* name)
{
    Shipped().With(std::string("glyphs\\") + name, [button](TBitmap* glyph) {
        if (glyph)
            button->Glyph = glyph;
    });
}

// A picture of the program folder (magenta where it is transparent) as the list's next image; nothing
// when it cannot be read.
void AddShippedImage(TImageList* list, const char* name)
{
    Shipped().WithMask(name, [list](TBitmap* image, TBitmap* mask) {
        if (image)
            list->Add(image, mask);
    });
}

} // namespace

// ---------------------------------------------------------------------------------------------

double PanelClockNow()
{
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const uint64_t ticks = (uint64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return double(ticks) / 864000000000.0; // 100-ns ticks per day
}

void vImageLibrary::CreateEntries(int32_t count)
{
    Clear();
    for (int32_t i = 0; i < count; ++i)
        Add(new vOneImage());
}

TfrmA::TfrmA(TComponent* owner) : TCompanionForm(owner, WS_EX_TOOLWINDOW)
{
    // Before the controls: laying them out sizes the group bar's buffer.
    groupBarBuffer = std::make_unique<TPicture>();
    dropDownBuffer = std::make_unique<TPicture>();
    SetPanelFormLook(this);
    OnResize = [this](TObject* s) { FormResize(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
    BuildControls();
    BuildMenus();
    NameComponents();
    AutoSize = true;

    hoveredButtons.growStep = 6;
    hoveredButtons.flags &= uint8_t(~stepFollowsCapacity);
    imageLibrary.CreateEntries(panelImageCount);
    Height = 200;
    itemMenu = new TfrmMenu(this);
    itemMenu->panel = this;
    edCName->SetBounds(1, 1, edCName->Width, edCName->Height);
    dropDownFromGroupBar = 0;
    dialogWindow = 0;
    openWidth = panelStartOpenWidth;
    dragOutActive = 0;
    ctrlAtMouseDown = 0;
    // Closed to start with, as sbOpClose is up: the pages get their windows when the panel opens.
    pcPages->Visible = false;
    imgR->Visible = false;
    for (TVStringGrid* grid : {sgRecDirs, sgRecFiles, sgPlaces, sg1})
        grid->SignalizeCanFileDragAccept(true);
    sbShowPlaceEditorClick(nullptr);
    placeInsertPosition = groupInsertPosition = 1024;
    ownProcedure_ = true;
    sg1->DefaultColWidth = sg1->Width;
    static const char* const listTypes[] = {"Default", "Icon",      "Small icon", "List",
                                            "Details", "Thumbnail", "Tile",       "Thumbstrip"};
    static const int32_t listTypeValues[] = {0x7FFFFFFF, 1, 2, 3, 4, 5, 6, 7};
    for (int i = 0; i < 8; ++i) {
        cbListType->Items->Add(AnsiString(listTypes[i]));
        listTypeMap[i] = listTypeValues[i];
    }
    for (const char* sort : {"Default", "Name", "Size", "Type", "Date"})
        cbDetailSortType->Items->Add(AnsiString(sort));
    cbDetailSortType->ItemIndex = 0;
    hookLeftButtonDown = 0;
    pnlMain->SignalizeCanFileDragAccept(true);
    pressX = pressY = -1;
    shellLinksRefreshPending = 0;
    BindListHandlers(this);
    BindGroupBarHandlers(this);
    BindRecentHandlers(this);
    BindCategoryHandlers(this);
    BindFindHandlers(this);
    BindPanelMenuHandlers(this);
    BindMirrorHandlers(this);
}

TfrmA::~TfrmA()
{
    // The bars and the lists realign as their neighbours go: what they lay out may be gone already.
    for (TImager* bar : {Imager11, Imager1, Imager10, pnlXPOpt, Imager2})
        bar->OnResize = nullptr;
    for (TVStringGrid* list : {sgRecFiles, sgRecDirs, sgPlaces, sgFound, sg1})
        list->OnResize = nullptr;
    DoDestroy();
    tmr1->Enabled = false;
    imageLibrary.Clear();
    hoveredButtons.SetSize(0);
    foundItems.Clear();
}

void TfrmA::BuildControls()
{
    // The body: edges, the side bar, the pages and the sizer.
    pnlBk = new TPanel(this);
    pnlBk->SetBounds(0, 0, 231, 427);
    pnlBk->BevelOuter = bvNone;
    pnlBk->Parent = this;
    imgTop = NewImager(pnlBk, this, alTop, 0, 0, 231, 2, 1);
    imgBot = NewImager(pnlBk, this, alBottom, 0, 425, 231, 2, 1);
    imgL = NewImager(pnlBk, this, alLeft, 0, 2, 2, 423, 1);
    // A click on the side bar leaves the activation with the dialog (WM_MOUSEACTIVATE below), and
    // gives it back where the panel had it (the user was in its lists or boxes): the keys are the
    // dialog's again, and an editor's keyboard ends. What a button opens that wants the keys (the find
    // mask) takes them after the press.
    pnlMain =
        NewImager(pnlBk, this, alLeft, 2, 2, 25, 423, 3, new TSideBar(this, [this] {
                      GiveKeyboardBackFrom(HandleAllocated() ? uintptr_t(HWND(Handle)) : 0, dialogWindow);
                  }));
    pnlMain->OnDblClick = [this](TObject* s) { pnlMainDblClick(s); };
    pnlMain->ImagerShowMode = tismStretch;
    imgR = NewImager(pnlBk, this, alLeft, 27, 2, 2, 423, 1);
    pnlSizer = NewImager(pnlBk, this, alRight, 228, 2, 3, 423, 1);
    pnlSizer->Cursor = crSizeWE;
    pnlSizer->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        pnlSizerMouseDown(s, b, sh, x, y);
    };
    pnlSizer->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) {
        pnlSizerMouseMove(s, sh, x, y);
    };
    pnlSizer->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        pnlSizerMouseUp(s, b, sh, x, y);
    };
    pnlR = NewImager(pnlBk, this, alClient, 29, 2, 199, 423, 0);

    auto sideButton = [this](int x, int y, int w, int h, const char* glyph, bool bottom) {
        TSpeedButton* button = FlatButton(pnlMain, x, y, w, h, "");
        if (bottom)
            button->Anchors = TAnchors{akLeft, akBottom};
        LoadGlyph(button, glyph);
        return button;
    };
    sbRecFiles = sideButton(1, 16, 23, 23, "recentfiles.bmp", false);
    sbRecDirs = sideButton(1, 40, 23, 23, "recentfolders.bmp", false);
    sbRecDirs->OnClick = [this](TObject* s) { sbRecDirsClick(s); };
    pnlMenu = sideButton(1, 324, 23, 23, "menu.bmp", false);
    pnlMenu->OnClick = [this](TObject* s) { pnlMenuClick(s); };
    sbDiskSelect = sideButton(1, 360, 23, 23, "drives.bmp", true);
    sbFastFind = sideButton(1, 384, 23, 23, "find.bmp", true);
    sbDiskSelect->Hint = "Change disk";
    sbFastFind->Hint = "Search";
    sbOpIClose = sideButton(1, 408, 12, 14, "infostrip.bmp", true);
    sbOpIClose->GroupIndex = 32423;
    sbOpIClose->AllowAllUp = true;
    sbOpIClose->OnClick = [this](TObject* s) { sbOpICloseClick(s); };
    sbOpClose = sideButton(12, 408, 12, 14, "panel.bmp", true);
    sbOpClose->GroupIndex = 23412;
    sbOpClose->AllowAllUp = true;
    sbOpClose->OnClick = [this](TObject* s) { sbOpCloseClick(s); };

    // The pages.
    pcPages = new TPageControl(this);
    pcPages->Align = alClient;
    pcPages->OwnerDraw = true;
    pcPages->TabWidth = 26;
    pcPages->MultiLine = true;
    pcPages->HotTrack = true;
    pcPages->Parent = pnlR;
    pcPages->OnChange = [this](TObject* s) { pcPagesChange(s); };
    auto page = [this](const char* caption) {
        auto* sheet = new TTabSheet(this);
        sheet->Caption = AnsiString(caption);
        sheet->PageControl = pcPages;
        return sheet;
    };
    tsFiles = page("");
    tsFolders = page("");
    tsPlaces = page("");
    tsFindPage = page("");
    tsSettings = page("");
    tsSettings->TabVisible = false;
    for (int i = 0; i < 4; ++i)
        pcPages->Pages[i]->ImageIndex = i;
    auto header = [this](TTabSheet* sheet, TLabel*& label, const char* caption) {
        TImager* box = NewImager(sheet, this, alTop, 0, 0, 190, 13, 3);
        box->ImagerShowMode = tismTile;
        label = NewLabel(box, this, caption, 3, 0, 1);
        return box;
    };
    Imager7 = header(tsFiles, lbRecFiles, "Recent files:");
    Imager4 = header(tsFolders, lbRecFolders, "Recent folders:");
    Imager1 = header(tsPlaces, lbPlacesCapt, "Places:");
    Imager8 = header(tsFindPage, lbFind, "Find:");
    sgRecFiles = NewPanelGrid(tsFiles, this, alClient);
    sgRecDirs = NewPanelGrid(tsFolders, this, alClient);

    // Places: the editor above the list.
    sbShowPlaceEditor = FlatButton(Imager1, 172, 0, 13, 13, "...");
    sbShowPlaceEditor->GroupIndex = 25235;
    sbShowPlaceEditor->AllowAllUp = true;
    sbShowPlaceEditor->OnClick = [this](TObject* s) { sbShowPlaceEditorClick(s); };
    pnlPlaceEditor = NewImager(tsPlaces, this, alTop, 0, 13, 190, 170, 2);
    Imager10 = NewImager(pnlPlaceEditor, this, alTop, 0, 0, 190, 84, 2);
    lbCapt = NewLabel(Imager10, this, "Caption:", 4, 4, 2);
    edPlaceName = NewEdit(Imager10, this, 44, 1, 142, 19);
    lbFilt = NewLabel(Imager10, this, "Filter:", 4, 26, 2);
    edPlaceFilter = NewEdit(Imager10, this, 44, 23, 122, 19);
    sbFiltExample = FlatButton(Imager10, 167, 23, 19, 19, "...");
    lbPath = NewLabel(Imager10, this, "Path:", 4, 48, 2);
    edPlacePath = NewEdit(Imager10, this, 44, 45, 142, 19);
    pnlXPOpt = NewImager(pnlPlaceEditor, this, alTop, 0, 84, 190, 50, 2);
    lbListType = NewLabel(pnlXPOpt, this, "View:", 4, 5, 2);
    cbListType = new TComboBox(this);
    cbListType->SetBounds(64, 1, 122, 21);
    cbListType->Parent = pnlXPOpt;
    lbCursPos = NewLabel(pnlXPOpt, this, "Cursor:", 4, 28, 2);
    edPlaceItemIndex = NewEdit(pnlXPOpt, this, 64, 25, 40, 19);
    sbGetFoldSetFromCurrent = FlatButton(pnlXPOpt, 110, 25, 76, 19, "From dialog");
    Imager2 = NewImager(pnlPlaceEditor, this, alTop, 0, 134, 190, 26, 2);
    sbAddPlace = FlatButton(Imager2, 4, 3, 88, 20, "Add");
    sbApplyChanges = FlatButton(Imager2, 98, 3, 88, 20, "Apply");
    sgPlaces = NewPanelGrid(tsPlaces, this, alClient);

    // Find.
    pnlSearOpt = NewImager(tsFindPage, this, alTop, 0, 13, 190, 26, 2);
    Imager11 = NewImager(pnlSearOpt, this, alClient, 0, 0, 190, 26, 2);
    edFindMask = NewEdit(Imager11, this, 3, 3, 140, 19);
    // Start and Stop share their place: one of them shows at a time.
    sbStartFind = FlatButton(Imager11, 146, 3, 41, 19, "Start");
    sbStartFind->Hint = "Start search from current folder";
    sbStopFind = FlatButton(Imager11, 146, 3, 41, 19, "Stop");
    pnlSearStat = NewImager(tsFindPage, this, alBottom, 0, 380, 190, 16, 2);
    lbSearTotal = NewLabel(pnlSearStat, this, "...", 3, 1, 2);
    sgFound = NewPanelGrid(tsFindPage, this, alClient);

    // The hidden settings page: the two strip images and the sort options.
    pnlCfg = NewImager(tsSettings, this, alClient, 0, 0, 190, 396, 2);
    pnlCategEditor = NewImager(pnlCfg, this, alNone, 4, 4, 180, 120, 2);
    imgVImg = new TImage(this);
    imgVImg->SetBounds(4, 4, 25, 64);
    imgVImg->Visible = false;
    imgVImg->Parent = pnlCategEditor;
    imgHImg = new TImage(this);
    imgHImg->SetBounds(34, 4, 64, 13);
    imgHImg->Visible = false;
    imgHImg->Parent = pnlCategEditor;
    Imager12 = NewImager(pnlCfg, this, alNone, 4, 130, 180, 120, 2);
    Imager12->Visible = false;
    Label13 = NewLabel(Imager12, this, "Sort by:", 4, 4, 2);
    Imager13 = NewImager(Imager12, this, alNone, 4, 20, 172, 96, 2);
    Label15 = NewLabel(Imager13, this, "Order:", 4, 30, 2);
    cbDetailSortType = new TComboBox(this);
    cbDetailSortType->SetBounds(4, 4, 160, 21);
    cbDetailSortType->Parent = Imager13;
    rgDetailSortDir = new TRadioGroup(this);
    rgDetailSortDir->SetBounds(4, 46, 160, 46);
    rgDetailSortDir->Items->Add("Ascending");
    rgDetailSortDir->Items->Add("Descending");
    rgDetailSortDir->Parent = Imager13;

    // The group bar over the side bar, and the category strip above it.
    pnlCHold = NewImager(this, this, alNone, 0, 84, 33, 239, 4);
    pnlCHold->OnResize = [this](TObject* s) { pnlCHoldResize(s); };
    pnlT = NewImager(pnlCHold, this, alTop, 0, 0, 33, 11, 3);
    pnlDn = NewImager(pnlCHold, this, alBottom, 0, 228, 33, 11, 3);
    sbCTop = FlatButton(pnlT, 0, 0, 33, 11, "\x5E");
    sbCDn = FlatButton(pnlDn, 0, 0, 33, 11, "v");
    for (TSpeedButton* b : {sbCTop, sbCDn})
        b->Align = alClient;
    sg1 = NewPanelGrid(pnlCHold, this, alClient);
    sg1->DefaultRowHeight = groupBarRowHeight;
    // The bar's one column follows the bar's width: the bar takes its width from pnlCHold only when
    // that realigns, after SetGroupBarWidth has set the column.
    sg1->OnResize = [this](TObject*) { FitGroupBarColumn(this); };
    sg1->ScrollBars = ssNone;
    sg1->GridLineWidth = 0;
    pnlCAT = NewImager(this, this, alNone, 0, 66, 71, 19, 4);
    pnlCAT->OnResize = [this](TObject* s) { pnlCHoldResize(s); };
    lbCAT = NewLabel(pnlCAT, this, "Bookmarks", 4, 3, 0);
    lbCAT->Cursor = crHandPoint;
    edCName = NewEdit(pnlCAT, this, 1, 1, 69, 17);
    edCName->Text = "Bookmarks";
    edCName->Visible = false;

    tmr1 = new TTimer(this);
    tmr1->Enabled = false;
    tmr1->Interval = 50;
    tmr1->OnTimer = [this](TObject* s) { tmr1Timer(s); };

    imgLst = new TImageList(this, 16, 16);
    for (const char* image :
         {"glyphs\\recentfiles.bmp", "glyphs\\recentfolders.bmp", "images\\img0.bmp", "glyphs\\find.bmp"})
        AddShippedImage(imgLst, image);
    pcPages->Images = imgLst;
    pcPages->OnDrawTab = [this](TCustomTabControl* c, int index, const TRect& r, bool active) {
        pcPagesDrawTab(c, index, r, active);
    };

    // The bars' controls follow their bars' widths (LayoutPageBars), not anchors: the bars are
    // built before the pages have a size, so a distance kept to a right edge would be a wrong one.
    for (TImager* bar : {Imager11, Imager1, Imager10, pnlXPOpt, Imager2})
        bar->OnResize = [this](TObject*) { LayoutPageBars(this); };
    LayoutPageBars(this);

    // The skin's strip pictures: the vertical one behind the side bar, the horizontal one tiled behind
    // the page headers and the group bar's scroll strips.
    pnlMain->ExternalImage = imgVImg;
    for (TImager* strip : {Imager7, Imager4, Imager1, Imager8, pnlT, pnlDn}) {
        strip->ImagerShowMode = tismTile;
        strip->ExternalImage = imgHImg;
    }
}

void TfrmA::BuildMenus()
{
    popmOnObjects = new TPopupMenu(this);
    TMenuItem* objects = popmOnObjects->Items;
    miOpenFolder = NewItem(objects, this, "Open (Double click)");
    miOpenFolderinExplorer = NewItem(objects, this, "Open in external window");
    miDeleteFoldFromlist = NewItem(objects, this, "Delete from list");
    NewItem(objects, this, "-");
    miMoveUp = NewItem(objects, this, "Move up (Ctrl+Up)");
    miMoveDown = NewItem(objects, this, "Move down (Ctrl+Dn)");
    NewItem(objects, this, "-");
    miItemPathtoclipboard = NewItem(objects, this, "Path -> Clipboard");

    popmRecents = new TPopupMenu(this);
    N11 = NewItem(popmRecents->Items, this, "-", 256);
    miHome1 = NewItem(popmRecents->Items, this, "Home", 256);

    popmDisks = new TPopupMenu(this);

    popmMain = new TPopupMenu(this);
    TMenuItem* main = popmMain->Items;
    miAddFolderToList = NewItem(main, this, "Add current folder to");
    miAddToToolbar = NewItem(miAddFolderToList, this, "Toolbar");
    miAddFolderToCurrentGroup = NewItem(miAddFolderToList, this, "Active group");
    NewItem(miAddFolderToList, this, "-");
    TMenuItem** hints[] = {&Usedragdropto1,   &simplifyadding1,  &Toaddfolderinto1, &groupjustdropit1,
                           &tothegroupimage1, &Toaddfolderinto2, &toolbardropiton1, &agroupcaption1};
    for (TMenuItem** hint : hints) {
        *hint = NewItem(miAddFolderToList, this, "");
        (*hint)->Enabled = false;
    }
    miCreateGroup = NewItem(main, this, "Create group");
    NewItem(main, this, "-");
    miPathtoclipboard = NewItem(main, this, "Path -> Clipboard");
    miGotopathinclipb1 = NewItem(main, this, "Path <- Clipboard");
    miAdditional1 = NewItem(main, this, "Additional");
    miExportbookmarkstofile = NewItem(miAdditional1, this, "Export bookmarks ...");
    miExportcurrentgrouptofile1 = NewItem(miAdditional1, this, "Export current group ...");
    miMergebookmarksfromfile1 = NewItem(miAdditional1, this, "Import bookmarks ...");
    Replaceallcurrentbookmarks1 = NewItem(miAdditional1, this, "Replace all current bookmarks ...");
    NewItem(main, this, "-");
    miDefaultfolder1 = NewItem(main, this, "Default folder");
    miDefault = NewItem(miDefaultfolder1, this, "Default");
    miDefault->Checked = true;
    miLastused = NewItem(miDefaultfolder1, this, "Last used");
    NewItem(miDefaultfolder1, this, "-");
    miCustomFold = NewItem(miDefaultfolder1, this, "User defined");
    miSetUser = NewItem(miDefaultfolder1, this, "Set to current");
    NewItem(main, this, "-");
    miOpenPanel = NewItem(main, this, "Open panel");
    NewItem(main, this, "-");
    miSkin = NewItem(main, this, "Skin");
    NewItem(main, this, "-");
    miAbout = NewItem(main, this, "About...");
    miHelp = NewItem(main, this, "Help");

    popmFilterExamples = new TPopupMenu(this);
    TMenuItem** filters[] = {&miNone,   &miF1,         &miFdocxls1,         &miFImages,
                             &mFpgavi1, &miFccpphhpp1, &miFhtmhtmlshtmlasp1};
    const char* filterTexts[] = {"",
                                 "*.*",
                                 "*.doc;*.xls",
                                 "*.bmp;*.jpg;*.jpeg;*.ico",
                                 "*.avi;*.mpg;*.mpeg",
                                 "*.c;*.cpp;*.h;*.hpp",
                                 "*.htm;*.html;*.shtml;*.asp"};
    for (size_t i = 0; i < 7; ++i)
        *filters[i] = NewItem(popmFilterExamples->Items, this, filterTexts[i]);

    popmOnCAT = new TPopupMenu(this);
    TMenuItem* cat = popmOnCAT->Items;
    N12 = NewItem(cat, this, "-", 256);
    miNewCategory = NewItem(cat, this, "New category", 256);
    miEditcategoryname = NewItem(cat, this, "Edit name", 256);
    N13 = NewItem(cat, this, "-", 0);
    miDeleteCategory = NewItem(cat, this, "Delete category", 256);
    miUpdatefavorites1 = NewItem(cat, this, "Update Explorer favorites", 256);
    miUpdatefavorites1->Visible = false;
    miUpdateExplorersendto1 = NewItem(cat, this, "Update Explorer sendto", 0);
    miUpdateExplorersendto1->Visible = false;

    miExport = new TSaveDialog(this);
    miExport->DefaultExt = "qlb";
    miExport->Filter = "Bookmarks|*.qlb";
    miExport->Title = "Export bookmarks to file";
    miImport = new TOpenDialog(this);
    miImport->DefaultExt = "qlb";
    miImport->Filter = "Bookmarks|*.qlb";
    miImport->Title = "Import bookmarks from file";
}

void TfrmA::NameComponents()
{
    pnlBk->Name = "pnlBk";
    imgTop->Name = "imgTop";
    imgBot->Name = "imgBot";
    imgL->Name = "imgL";
    imgR->Name = "imgR";
    pnlMain->Name = "pnlMain";
    sbRecFiles->Name = "sbRecFiles";
    sbRecDirs->Name = "sbRecDirs";
    pnlMenu->Name = "pnlMenu";
    sbDiskSelect->Name = "sbDiskSelect";
    sbFastFind->Name = "sbFastFind";
    sbOpIClose->Name = "sbOpIClose";
    sbOpClose->Name = "sbOpClose";
    pnlSizer->Name = "pnlSizer";
    pnlR->Name = "pnlR";
    pcPages->Name = "pcPages";
    tsFiles->Name = "tsFiles";
    tsFolders->Name = "tsFolders";
    tsPlaces->Name = "tsPlaces";
    tsFindPage->Name = "tsFindPage";
    tsSettings->Name = "tsSettings";
    Imager7->Name = "Imager7";
    Imager4->Name = "Imager4";
    Imager1->Name = "Imager1";
    Imager8->Name = "Imager8";
    lbRecFiles->Name = "lbRecFiles";
    lbRecFolders->Name = "lbRecFolders";
    lbPlacesCapt->Name = "lbPlacesCapt";
    lbFind->Name = "lbFind";
    sgRecFiles->Name = "sgRecFiles";
    sgRecDirs->Name = "sgRecDirs";
    sgPlaces->Name = "sgPlaces";
    sbShowPlaceEditor->Name = "sbShowPlaceEditor";
    pnlPlaceEditor->Name = "pnlPlaceEditor";
    Imager10->Name = "Imager10";
    lbCapt->Name = "lbCapt";
    lbFilt->Name = "lbFilt";
    lbPath->Name = "lbPath";
    edPlaceName->Name = "edPlaceName";
    edPlaceFilter->Name = "edPlaceFilter";
    edPlacePath->Name = "edPlacePath";
    sbFiltExample->Name = "sbFiltExample";
    pnlXPOpt->Name = "pnlXPOpt";
    lbListType->Name = "lbListType";
    cbListType->Name = "cbListType";
    lbCursPos->Name = "lbCursPos";
    edPlaceItemIndex->Name = "edPlaceItemIndex";
    sbGetFoldSetFromCurrent->Name = "sbGetFoldSetFromCurrent";
    Imager2->Name = "Imager2";
    sbAddPlace->Name = "sbAddPlace";
    sbApplyChanges->Name = "sbApplyChanges";
    pnlSearOpt->Name = "pnlSearOpt";
    Imager11->Name = "Imager11";
    edFindMask->Name = "edFindMask";
    sbStartFind->Name = "sbStartFind";
    sbStopFind->Name = "sbStopFind";
    sgFound->Name = "sgFound";
    pnlSearStat->Name = "pnlSearStat";
    lbSearTotal->Name = "lbSearTotal";
    pnlCfg->Name = "pnlCfg";
    pnlCategEditor->Name = "pnlCategEditor";
    imgVImg->Name = "imgVImg";
    imgHImg->Name = "imgHImg";
    Imager12->Name = "Imager12";
    Label13->Name = "Label13";
    Imager13->Name = "Imager13";
    Label15->Name = "Label15";
    cbDetailSortType->Name = "cbDetailSortType";
    rgDetailSortDir->Name = "rgDetailSortDir";
    pnlCHold->Name = "pnlCHold";
    pnlT->Name = "pnlT";
    pnlDn->Name = "pnlDn";
    sbCTop->Name = "sbCTop";
    sbCDn->Name = "sbCDn";
    sg1->Name = "sg1";
    pnlCAT->Name = "pnlCAT";
    lbCAT->Name = "lbCAT";
    edCName->Name = "edCName";
    tmr1->Name = "tmr1";
    imgLst->Name = "imgLst";
    popmOnObjects->Name = "popmOnObjects";
    miOpenFolder->Name = "miOpenFolder";
    miOpenFolderinExplorer->Name = "miOpenFolderinExplorer";
    miDeleteFoldFromlist->Name = "miDeleteFoldFromlist";
    miMoveUp->Name = "miMoveUp";
    miMoveDown->Name = "miMoveDown";
    miItemPathtoclipboard->Name = "miItemPathtoclipboard";
    popmRecents->Name = "popmRecents";
    N11->Name = "N11";
    miHome1->Name = "miHome1";
    popmDisks->Name = "popmDisks";
    popmMain->Name = "popmMain";
    miAddFolderToList->Name = "miAddFolderToList";
    miAddToToolbar->Name = "miAddToToolbar";
    miAddFolderToCurrentGroup->Name = "miAddFolderToCurrentGroup";
    Usedragdropto1->Name = "Usedragdropto1";
    simplifyadding1->Name = "simplifyadding1";
    Toaddfolderinto1->Name = "Toaddfolderinto1";
    groupjustdropit1->Name = "groupjustdropit1";
    tothegroupimage1->Name = "tothegroupimage1";
    Toaddfolderinto2->Name = "Toaddfolderinto2";
    toolbardropiton1->Name = "toolbardropiton1";
    agroupcaption1->Name = "agroupcaption1";
    miCreateGroup->Name = "miCreateGroup";
    miPathtoclipboard->Name = "miPathtoclipboard";
    miGotopathinclipb1->Name = "miGotopathinclipb1";
    miAdditional1->Name = "miAdditional1";
    miExportbookmarkstofile->Name = "miExportbookmarkstofile";
    miExportcurrentgrouptofile1->Name = "miExportcurrentgrouptofile1";
    miMergebookmarksfromfile1->Name = "miMergebookmarksfromfile1";
    Replaceallcurrentbookmarks1->Name = "Replaceallcurrentbookmarks1";
    miDefaultfolder1->Name = "miDefaultfolder1";
    miDefault->Name = "miDefault";
    miLastused->Name = "miLastused";
    miCustomFold->Name = "miCustomFold";
    miSetUser->Name = "miSetUser";
    miOpenPanel->Name = "miOpenPanel";
    miSkin->Name = "miSkin";
    miAbout->Name = "miAbout";
    miHelp->Name = "miHelp";
    popmFilterExamples->Name = "popmFilterExamples";
    miNone->Name = "miNone";
    miF1->Name = "miF1";
    miFdocxls1->Name = "miFdocxls1";
    miFImages->Name = "miFImages";
    mFpgavi1->Name = "mFpgavi1";
    miFccpphhpp1->Name = "miFccpphhpp1";
    miFhtmhtmlshtmlasp1->Name = "miFhtmhtmlshtmlasp1";
    popmOnCAT->Name = "popmOnCAT";
    N12->Name = "N12";
    miNewCategory->Name = "miNewCategory";
    miEditcategoryname->Name = "miEditcategoryname";
    N13->Name = "N13";
    miDeleteCategory->Name = "miDeleteCategory";
    miUpdatefavorites1->Name = "miUpdatefavorites1";
    miUpdateExplorersendto1->Name = "miUpdateExplorersendto1";
    miExport->Name = "miExport";
    miImport->Name = "miImport";
}

bool TfrmA::SetShownRegion(const PanelRegion& region)
{
    auto same = [](const PanelRegion& a, const PanelRegion& b) {
        if (a.wholeWindow != b.wholeWindow)
            return false;
        if (a.wholeWindow)
            return true;
        for (int i = 0; i < 3; ++i)
            if (!(a.parts[i] == b.parts[i]))
                return false;
        return true;
    };
    if (regionShown_ && same(shownRegion_, region))
        return false;
    shownRegion_ = region;
    regionShown_ = true;
    return true;
}

TSpeedButton* TfrmA::FlatButton(TWinControl* parent, int x, int y, int w, int h, const char* caption)
{
    auto* button = new TSpeedButton(this);
    button->SetBounds(x, y, w, h);
    button->Flat = true;
    button->Caption = AnsiString(caption);
    button->ShowHint = true;
    button->Parent = parent;
    button->OnMouseMove = [this](TObject* s, TShiftState sh, int mx, int my) {
        sbUserMenuMouseMove(s, sh, mx, my);
    };
    return button;
}

vFoldDialog* TfrmA::GetDialogRecord()
{
    if (!dialogWindow)
        return nullptr;
    return GetDialogRecordForWindow(dialogWindow, GetProcessView());
}

void TfrmA::HandleCreated()
{
    TCompanionForm::HandleCreated();
    for (TWinControl* over : {static_cast<TWinControl*>(pnlCHold), static_cast<TWinControl*>(pnlCAT)})
        SetWindowPos(over->Handle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    UpdatePanelRegion(this);
}

void TfrmA::FormResize(TObject*)
{
    UpdatePanelRegion(this);
    LayoutSideBar(this);
}

void TfrmA::FormShow(TObject*) {}

void TfrmA::pcPagesDrawTab(TCustomTabControl* Control, int TabIndex, const TRect& Rect, bool Active)
{
    // Only the page's picture, a little to the right on the selected tab.
    imgLst->Draw(Control->Canvas, Rect.left + (Active ? 3 : 0), Rect.top + 2, TabIndex);
}

void TfrmA::FormDestroy(TObject*) {}

void TfrmA::pnlCHoldResize(TObject*)
{
    UpdatePanelRegion(this);
}

void TfrmA::sbUserMenuMouseMove(TObject* Sender, TShiftState, int, int)
{
    auto* control = dynamic_cast<TControl*>(Sender);
    if (control && !hoveredButtons.Contains(control))
        hoveredButtons.Add(control);
    tmr1->Enabled = true;
}

void TfrmA::tmr1Timer(TObject*)
{
    bool stillHovered = false;
    for (int32_t i = 0; i < hoveredButtons.count; ++i) {
        TControl* control = hoveredButtons[i];
        if (!control)
            continue;
        POINT p{};
        GetCursorPos(&p);
        const TPoint client = control->ScreenToClient(TPoint{p.x, p.y});
        if (client.x >= 0 && client.x <= control->Width && client.y >= 0 && client.y <= control->Height) {
            stillHovered = true;
            continue;
        }
        control->Perform(CM_MOUSELEAVE, 0, 0);
        hoveredButtons[i] = nullptr;
    }
    if (!stillHovered) {
        hoveredButtons.SetSize(0);
        tmr1->Enabled = false;
    }
}

void TfrmA::sbRecDirsClick(TObject*)
{
    if (sideButtonMouseButton == 1) {
        OpenMostRecentItem(this, true);
    } else {
        if (vFoldDialog* record = GetDialogRecord())
            BuildRecentFoldersMenu(this, *record);
        miHome1->Visible = true;
        POINT p{};
        GetCursorPos(&p);
        popmRecents->Popup(p.x, p.y);
    }
    sideButtonMouseButton = 0;
}

void TfrmA::sbShowPlaceEditorClick(TObject* sender)
{
    const bool shown = bool(sbShowPlaceEditor->Down);
    pnlPlaceEditor->Visible = shown;
    // Opened by the user's click on "...": the editor is for a new place and takes the keys.
    if (shown && sender && Visible) {
        placeEditorEdits = false;
        GiveKeyboardTo(edPlaceName, dialogWindow);
    }
}

void TfrmA::pnlMenuClick(TObject*)
{
    POINT p{};
    GetCursorPos(&p);
    popmMain->Popup(p.x, p.y);
}

void TfrmA::WndProc(TMessage& message)
{
    if (ownProcedure_ && !PanelMessage(message))
        return;
    TForm::WndProc(message);
}

bool TfrmA::PanelMessage(TMessage& message)
{
    const UINT msg = message.Msg;
    if (msg == WM_MOUSEACTIVATE && pnlMain->HandleAllocated()) {
        // A click on the side bar and its buttons leaves the activation, and so the keys, with the
        // dialog; what a button opens that wants the keys (the find mask, the settings) takes them.
        const DWORD pos = GetMessagePos();
        const POINT at{static_cast<int16_t>(LOWORD(pos)), static_cast<int16_t>(HIWORD(pos))};
        if (WindowFromPoint(at) == HWND(pnlMain->Handle)) {
            message.Result = MA_NOACTIVATE;
            return false;
        }
    }
    if (msg == editorLeftMessage) {
        // The user clicked away from a name editor whose focus the system had taken before (a window
        // manager focusing the dialog clicked into): it ends as a focus loss of the user's ends it,
        // the name given as typed.
        const HWND editor = reinterpret_cast<HWND>(message.WParam);
        if (IsWindowVisible(editor) && GetFocus() != editor && !KeyboardClaimedBy(uintptr_t(editor))) {
            if (edCName->HandleAllocated() && editor == HWND(edCName->Handle))
                edCNameExit(this);
            else if (sg1->HandleAllocated() && editor == GetWindow(HWND(sg1->Handle), GW_CHILD))
                sg1->CommitEditor();
        }
        return false;
    }
    if (msg == UM_BOOKMARKCOMMAND && message.LParam == 0) {
        StartRenaming(this, sg1);
        return true;
    }
    if (msg == UM_BOOKMARKCOMMAND && message.LParam == 1) {
        vFoldDialog* record = GetDialogRecord();
        SetPanelOpen(this, true);
        pcPages->ActivePage = tsPlaces;
        sbShowPlaceEditor->Down = true;
        sbShowPlaceEditorClick(nullptr);
        placeEditorEdits = true;
        if (record && record->places)
            sgPlaces->Row = std::min<int>(record->places->sg->Row, sgPlaces->RowCount - 1);
        // The editor shows the place it was opened for, whatever it held: the row may have been
        // selected already (no row change fills the fields then), and a cancelled edit leaves what was
        // typed.
        if (auto* place = dynamic_cast<vFoldPlace*>(RowItem(sgPlaces, sgPlaces->Row)))
            ShowPlaceInEditor(this, place);
        GiveKeyboardTo(edPlaceName, dialogWindow);
        return true;
    }
    if (msg == UM_COMMAND) {
        HandleSearchMessage(this, uintptr_t(message.WParam));
        return false;
    }
    if (msg == UM_UPDATESHELLLINKS) {
        shellLinksRefreshPending = 0;
        RebuildExplorerMirrors(this, true, true);
        return false;
    }
    if (msg == UM_REDRAWDIALOG) {
        if (dialogWindow)
            RedrawWindow(reinterpret_cast<HWND>(dialogWindow), nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ALLCHILDREN);
        return true;
    }
    if (msg == UM_RAISEPANELS) {
        vFoldDialog* record = GetDialogRecord();
        // Not over a popup menu the user is choosing from: the next placement raises them.
        if (record && record->dialogKind != dkExplorer && !ZOrderKeptWhileMenuShows()) {
            constexpr UINT flags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_DEFERERASE;
            SetWindowPos(Handle, HWND_TOPMOST, 0, 0, 0, 0, flags);
            if (record->infoPanel && record->infoPanel->HandleAllocated())
                SetWindowPos(record->infoPanel->Handle, HWND_TOPMOST, 0, 0, 0, 0, flags);
            if (itemMenu && itemMenu->HandleAllocated() && itemMenu->Visible)
                SetWindowPos(itemMenu->Handle, HWND_TOPMOST, 0, 0, 0, 0, flags);
        }
        return false;
    }
    if (msg == WM_ACTIVATE) {
        if (vFoldDialog* record = GetDialogRecord()) {
            const WORD state = LOWORD(message.WParam);
            ArrangeZOrderOnPanelActivate(*record, state == WA_ACTIVE || state == WA_CLICKACTIVE,
                                         uintptr_t(message.LParam));
        }
        return true;
    }
    if (msg == WM_WINDOWPOSCHANGED) {
        if (const auto* place = reinterpret_cast<const WINDOWPOS*>(message.LParam)) {
            NoteCompanionMoved(this, place->flags);
            KeepPopupsOverPanelForms(GetDialogRecord(), place->flags);
        }
        return true;
    }
    if (msg == companionPlaceCheckMessage) {
        CheckCompanionPlaces(this);
        return false;
    }
    if (msg == WM_DESTROY) {
        // A check posted to this window goes with it: a window made again is checked again.
        placeCheckPosted = false;
        return true;
    }
    if (msg == WM_DROPFILES) {
        // A drop on the panel window itself carries no command, the end of the panel's own drag-out
        // over it (within 1.5 s) included; its block is given back either way.
        DragFinish(reinterpret_cast<HDROP>(message.WParam));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

bool AskYesNoQL(const AnsiString& text, const AnsiString& caption)
{
    const AnsiString shown = caption.IsEmpty() ? AnsiString("Stop") : caption;
    return MessageBoxA(GetForegroundWindow(), text.c_str(), shown.c_str(), MB_YESNO | MB_ICONQUESTION) ==
           IDYES;
}

void WarnMessageQL(const AnsiString& text, const AnsiString& caption)
{
    const AnsiString shown = caption.IsEmpty() ? AnsiString("Warning") : caption;
    MessageBoxA(GetForegroundWindow(), text.c_str(), shown.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

// The forms are made without windows: each gets its window when it is first shown, at the place
// and in the state the set-up gave it.
void CreateCompanionForms(vFoldDialog& record)
{
    auto* panel = new TfrmA(nullptr);
    record.panel = panel;
    auto* strip = new TfrmInfoPanel(nullptr);
    record.infoPanel = strip;
    strip->panel = panel;
    auto* places = new TfrmPlaces(nullptr);
    record.places = places;
    places->panel = panel; // its item menu is made when it is first asked for
    strip->imgB->ExternalImage = panel->imgHImg;
    places->imgBk->ExternalImage = panel->imgHImg;
}

void DestroyCompanionForms(vFoldDialog& record)
{
    // Windows go on the thread that made them: elsewhere they are left to their thread's end.
    auto mine = [](TWinControl* form) {
        return !form->HandleAllocated() ||
               GetWindowThreadProcessId(form->Handle, nullptr) == GetCurrentThreadId();
    };
    if (record.places && mine(record.places))
        delete record.places;
    record.places = nullptr;
    if (record.infoPanel && mine(record.infoPanel))
        delete record.infoPanel;
    record.infoPanel = nullptr;
    if (record.panel && mine(record.panel)) {
        // The close saved what was kept (SaveKeptChangesAtClose) while the dialog still held its slot;
        // a panel that goes another way saves it here, if its settings can still be found.
        if (vDKCore* settings = PanelSettings(record.panel))
            SaveKeptChangesAtClose(record, *settings);
        delete record.panel;
    }
    record.panel = nullptr;
}

void CloseDialogFromPanel(TfrmA* panel)
{
    if (!panel || !panel->GetDialogRecord())
        return;
    panel->RestoreStandardProcedure();
    PostMessageW(reinterpret_cast<HWND>(panel->dialogWindow), WM_CLOSE, 0, 0);
}

void RefreshPanelLists(vFoldDialog& record)
{
    TfrmA* panel = record.panel;
    if (!panel)
        return;
    vDKCore* settings = PanelSettings(panel);
    vFoldApplication* app = record.owner;
    if (app) {
        panel->edCName->Text = app->catName;
        SetCategoryCaption(panel, app->catName);
    }
    FillRecentGrid(panel->sgRecFiles, record.recentFiles);
    FillRecentGrid(panel->sgRecDirs, record.recentFolders);

    // The group bar: one row per group of the root bookmark.
    const int32_t groups = settings ? settings->rootPlace.subPlaces.Count : 0;
    if (app && app->activeGroup >= groups)
        app->activeGroup = groups - 1;
    panel->sg1->RowCount = std::max(1, groups);
    panel->sg1->SetCell(0, 0, AnsiString());
    panel->sg1->SetCellObject(0, 0, nullptr);
    TCanvas* canvas = panel->sg1->Canvas;
    auto measure = [canvas](const AnsiString& caption, bool bold) {
        TFontStyles style = canvas->Font->Style;
        if (bold)
            style << fsBold;
        else
            style >> fsBold;
        canvas->Font->Style = style;
        return int32_t(canvas->TextWidth(caption));
    };
    if (settings) {
        for (int32_t i = 0; i < groups; ++i) {
            vFoldPlace* group = GroupAt(settings, i);
            panel->sg1->SetCell(0, i, group->caption);
            panel->sg1->SetCellObject(0, i, AsCellObject(group));
        }
        panel->groupBarWidth = MeasureGroupBarWidth(settings->rootPlace, measure);
    } else {
        panel->groupBarWidth = groupBarNarrowWidth;
    }
    panel->categoryStripWidth = categoryStripWideWidth;
    panel->pnlCategEditor->Left = panel->groupBarWidth - panel->pnlMain->Width - 6;
    ShowGroup(record, app ? app->activeGroup : 0);
    LayoutSideBar(panel);
    panel->sbRecFiles->Visible =
        record.recentFiles.items.Count > 0 || (settings && settings->rcf.items.Count > 0);
    if (settings) {
        if (settings->groupBarRow >= 0 && settings->groupBarRow < panel->sg1->RowCount)
            panel->sg1->Row = settings->groupBarRow;
        panel->sg1->TopRow = std::max(0, settings->groupBarTopRow);
    }
    // The group bar grows and shrinks with its captions beside a closed panel: the window follows.
    if (panel->HandleAllocated() && panel->Visible)
        DockPanelToDialog(record, false);
}

void ShowGroup(vFoldDialog& record, int32_t index)
{
    TfrmA* panel = record.panel;
    if (!panel)
        return;
    vDKCore* settings = PanelSettings(panel);
    const int32_t groups = settings ? settings->rootPlace.subPlaces.Count : 0;
    index = std::min(index, groups - 1);
    TStringGrid* dropDown = record.places ? record.places->sg : nullptr;
    vFoldPlace* group = GroupAt(settings, index);
    auto oneEmptyRow = [](TStringGrid* grid, const char* text) {
        grid->RowCount = 1;
        grid->SetCell(0, 0, AnsiString(text));
        grid->SetCellObject(0, 0, nullptr);
    };
    if (!group) {
        oneEmptyRow(panel->sgPlaces, "");
        if (dropDown)
            oneEmptyRow(dropDown, "");
        return;
    }
    panel->shownGroupCaption = group->caption;
    AnsiString prefix;
    if (SharedBlock* view = GetProcessView())
        prefix = GetInterfaceTextAt(view, placesCaptionOffset);
    SetPlacesCaption(panel, prefix + " " + group->caption + ":");
    if (panel->itemMenu)
        panel->itemMenu->SelectImage(group->imageIndex + 1);
    const int32_t places = group->subPlaces.Count;
    for (TStringGrid* grid : {static_cast<TStringGrid*>(panel->sgPlaces), dropDown}) {
        if (!grid)
            continue;
        if (places == 0) {
            oneEmptyRow(grid, grid == panel->sgPlaces ? "Use Drag&Drop to add folder" : "");
            continue;
        }
        grid->RowCount = places;
        int row = 0;
        for (vFoldPlace* place = group->subPlaces.GetFirst(); place;
             place = group->subPlaces.GetNext(), ++row) {
            grid->SetCell(0, row, place->caption);
            grid->SetCellObject(0, row, AsCellObject(place));
        }
    }
}

int32_t GetGroupPlaceCount(vFoldDialog& record, int32_t index)
{
    vFoldPlace* group = GroupAt(record.panel ? PanelSettings(record.panel) : nullptr, index);
    return group ? group->subPlaces.Count : 0;
}

void LayoutSideBar(TfrmA* panel)
{
    SideBarInput input;
    input.rowCount = panel->sg1->RowCount;
    input.rowHeight = panel->sg1->DefaultRowHeight;
    input.topRow = panel->sg1->TopRow;
    input.sideBarHeight = panel->pnlMain->Height;
    input.menuButtonHeight = panel->pnlMenu->Height;
    input.groupBarTop = panel->pnlCHold->Top;
    input.upStripHeight = panel->pnlT->Height;
    input.downStripHeight = panel->pnlDn->Height;
    input.downStripVisible = panel->pnlDn->Visible;
    const SideBarLayout layout = LayoutSideBar(input);
    panel->pnlCHold->Height = layout.groupBarHeight;
    panel->pnlT->Visible = layout.upStripVisible;
    panel->pnlDn->Visible = layout.downStripVisible;
    if (layout.setTopRow)
        panel->sg1->TopRow = layout.topRow;
    SetGroupBarWidth(panel);
    panel->pnlMenu->Top = layout.menuButtonTop;
}

void SetGroupBarWidth(TfrmA* panel)
{
    const GroupBarWidths widths =
        ShownGroupBarWidths(panel->sbOpClose->Down, panel->pcPages->ActivePage == panel->tsSettings,
                            panel->groupBarWidth, panel->categoryStripWidth, panel->dockedLeft);
    panel->pnlCHold->Width = widths.groupBar;
    panel->pnlCAT->Width = widths.categoryStrip;
    // Narrower at the dialog's left or over the open side bar: the name is shortened again.
    if (!panel->categoryCaption.IsEmpty())
        SetCategoryCaption(panel, panel->categoryCaption);
    FitGroupBarColumn(panel);
}

void FitGroupBarColumn(TfrmA* panel)
{
    panel->sg1->SetColWidth(0, panel->sg1->Width);
    if (TBitmap* buffer = panel->groupBarBuffer->Bitmap) {
        buffer->Width = panel->sg1->Width;
        buffer->Height = panel->sg1->Height;
    }
}

void LayoutPageBars(TfrmA* panel)
{
    auto place = [](TControl* control, const BarSpan& span) {
        control->SetBounds(span.left, control->Top, span.width, control->Height);
    };
    auto row = [](TControl* bar, int32_t left, int32_t rightWidth, int32_t gap, int32_t margin,
                  int32_t stretchMin) {
        return LayoutBarRow(BarRowInput{bar->Width, left, rightWidth, gap, margin, stretchMin});
    };
    const BarRow find = row(panel->Imager11, 3, 41, 3, 3, 40);
    place(panel->edFindMask, find.stretch);
    place(panel->sbStartFind, find.right);
    place(panel->sbStopFind, find.right);
    place(panel->sbShowPlaceEditor, row(panel->Imager1, 3, 13, 2, 5, 0).right);
    place(panel->edPlaceName, row(panel->Imager10, 44, 0, 0, 4, 0).stretch);
    const BarRow filter = row(panel->Imager10, 44, 19, 1, 4, 40);
    place(panel->edPlaceFilter, filter.stretch);
    place(panel->sbFiltExample, filter.right);
    place(panel->edPlacePath, row(panel->Imager10, 44, 0, 0, 4, 0).stretch);
    place(panel->cbListType, row(panel->pnlXPOpt, 64, 0, 0, 4, 0).stretch);
    const BarRow cursor = row(panel->pnlXPOpt, 64, 76, 6, 4, 40);
    place(panel->edPlaceItemIndex, cursor.stretch);
    place(panel->sbGetFoldSetFromCurrent, cursor.right);
    const BarRow buttons = LayoutButtonPair(panel->Imager2->Width, 4, 6);
    place(panel->sbAddPlace, buttons.stretch);
    place(panel->sbApplyChanges, buttons.right);
    // A label longer than its room beside its edit ("Cursor to position:") takes a second line,
    // level with the edit's middle.
    TLabel* cursorLabel = panel->lbCursPos;
    TEdit* cursorEdit = panel->edPlaceItemIndex;
    // Sized to its text again at its new width (a wrapped label's width alone does not).
    cursorLabel->AutoSize = false;
    cursorLabel->WordWrap = true;
    cursorLabel->Width = std::max(0, cursorEdit->Left - 2 - cursorLabel->Left);
    cursorLabel->AutoSize = true;
    cursorLabel->Top = cursorEdit->Top + (cursorEdit->Height - cursorLabel->Height) / 2;
    if (!panel->placesCaption.IsEmpty())
        SetPlacesCaption(panel, panel->placesCaption);
}

namespace {

// The label shows the text, ended with "..." where it is wider than the room; measured as the label
// sizes itself, in its font on a memory context of the screen's kind.
void ShowFittedText(TLabel* label, const AnsiString& text, int32_t room)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, label->Font->Handle);
    label->Caption = EllipsizedToWidth(text, room, [dc](const AnsiString& part) {
        const std::wstring wide = WideText(part);
        SIZE size{};
        GetTextExtentPoint32W(dc, wide.c_str(), int(wide.size()), &size);
        return int32_t(size.cx);
    });
    SelectObject(dc, old);
    DeleteDC(dc);
}

} // namespace

void SetPlacesCaption(TfrmA* panel, const AnsiString& caption)
{
    panel->placesCaption = caption;
    TLabel* label = panel->lbPlacesCapt;
    TSpeedButton* button = panel->sbShowPlaceEditor;
    const int32_t room = (button->Visible ? button->Left - 2 : panel->Imager1->Width) - label->Left;
    ShowFittedText(label, caption, room);
}

void SetCategoryCaption(TfrmA* panel, const AnsiString& name)
{
    panel->categoryCaption = name;
    // As far from the strip's right edge as the label stands from its left.
    ShowFittedText(panel->lbCAT, name, panel->pnlCAT->Width - 2 * panel->lbCAT->Left);
}

void UpdatePanelRegion(TfrmA* panel)
{
    if (!panel->HandleAllocated())
        return;
    auto bounds = [](TControl* c) {
        return vWindowRect{c->Left, c->Top, c->Left + c->Width, c->Top + c->Height};
    };
    // The side strip is the closed panel's whole body, sizer included: as wide as the information
    // strip counts the panel, so that the strip never reaches past what is seen of the panel.
    const int32_t side = GetPanelWidth(panel);
    const PanelRegion region = GetPanelRegion(panel->sbOpClose->Down, side, panel->Height,
                                              bounds(panel->pnlCHold), bounds(panel->pnlCAT));
    // A window whose region is set again loses the pointer it holds under some window managers: the
    // region is given only when it changes (while the sizer is dragged it does not).
    if (!panel->SetShownRegion(region))
        return;
    vArray<TRect> rects;
    if (!region.wholeWindow)
        for (const vWindowRect& r : region.parts)
            rects.Add(TRect(r.left, r.top, r.right, r.bottom));
    MakeTransparentFormExcludeRects(panel, rects, true);
}
