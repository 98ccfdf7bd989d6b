// Preparing the panel for a newly attached dialog, its skins, and the dialog's messages that the
// subclass procedure hands to the panel: hook input, file-dialog notifications, menu selection.
#include "hooklib/panel/Panelsetup.h"

#include "hooklib/Attach.h"
#include "hooklib/Bookmarks.h"
#include "hooklib/Detectmatch.h"
#include "hooklib/Dialogstate.h"
#include "hooklib/Dkcore.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Hookprocs_win.h"
#include "hooklib/Intfgetter_win.h"
#include "hooklib/Langtexts.h"
#include "hooklib/Panelcaptions.h"
#include "hooklib/Panelskin.h"
#include "hooklib/Safesave.h"
#include "hooklib/Shareddata.h"
#include "hooklib/panel/Companions.h"
#include "hooklib/panel/Dialogmove.h"
#include "hooklib/panel/Infostrip.h"
#include "hooklib/panel/Paneldock.h"
#include "hooklib/panel/Panelform.h"
#include "hooklib/panel/Panelmenu.h"

#include "kelmlib/base/Usefullib.h"
#include "kelmlib/base/Vclutil_win.h"

#include "classlib/core/SysUtils.h"

#include <windows.h>

#include <commdlg.h>

#include <algorithm>

namespace {

HWND Wnd(uintptr_t window)
{
    return reinterpret_cast<HWND>(window);
}

SharedBlock* View()
{
    return GetProcessView();
}

// The block's folder field as text; empty without a block.
AnsiString BlockFolder(char (SharedBlock::*field)[512])
{
    SharedBlock* view = View();
    return view ? GetBlockText(view->*field) : AnsiString();
}

// A component of the panel (or of its item menu) by its name.
TComponent* PanelComponent(TfrmA* panel, const char* name)
{
    // The panel's own component wins if both have one of that name. The item menu may not exist,
    // in which case the result is null and the caller skips the entry.
    if (TComponent* found = panel->FindComponent(name))
        return found;
    return panel->itemMenu ? panel->itemMenu->FindComponent(name) : nullptr;
}

// A hint can go to any control, while a caption goes to the first type that fits: label, speed
// button or menu item. A component of another type is left unchanged without notice.
void ApplyCaption(TComponent* component, CaptionProperty property, const AnsiString& text)
{
    if (property == CaptionProperty::hint) {
        if (auto* control = dynamic_cast<TControl*>(component))
            control->Hint = text;
        return;
    }
    if (auto* label = dynamic_cast<TLabel*>(component))
        label->Caption = text;
    else if (auto* button = dynamic_cast<TSpeedButton*>(component))
        button->Caption = text;
    else if (auto* item = dynamic_cast<TMenuItem*>(component))
        item->Caption = text;
}

// The interface texts of the block onto the panel's controls.
void TranslatePanel(TfrmA* panel, const SharedBlock& view)
{
    // Counts the strip texts met so far. They have no control of their own, so their order in
    // PanelCaptions decides the target: the first is the folder label, the second the "copy path"
    // caption, the third the "copy name and path" caption. Further ones are ignored.
    int strip = 0;
    for (const PanelCaption& entry : PanelCaptions()) {
        const AnsiString text = GetInterfaceTextAt(&view, entry.offset);
        if (entry.property == CaptionProperty::stripText) {
            AnsiString* targets[] = {&panel->folderLabelText, &panel->copyPathCaption,
                                     &panel->copyNameAndPathCaption};
            if (strip < 3)
                *targets[strip++] = text;
            continue;
        }
        if (TComponent* component = PanelComponent(panel, entry.control))
            ApplyCaption(component, entry.property, text);
    }
    // The side buttons' hints are the page captions without their colon.
    auto withoutLast = [](const AnsiString& caption) {
        // Drops the last character whatever it is, so "Files:" gives "Files". An empty caption is
        // returned as it is, since its length less one would be negative.
        return caption.IsEmpty() ? caption : AnsiString(caption.c_str(), caption.Length() - 1);
    };
    // Has to follow the loop, because it reads the captions that the loop has just translated.
    panel->sbRecFiles->Hint = withoutLast(panel->lbRecFiles->Caption);
    panel->sbRecDirs->Hint = withoutLast(panel->lbRecFolders->Caption);
}

TColor AsColor(int32_t value)
{
    return TColor(value);
}

// The title of the window, at most 256 characters.
WideString DialogTitleW(uintptr_t window)
{
    // One place more than the 256 characters, for the closing zero. The buffer starts zeroed, so a
    // window that gives no title yields an empty text.
    wchar_t title[257] = {};
    GetWindowTextW(Wnd(window), title, 257);
    return WideString(title);
}

// A picture file into an image; a file that cannot be read leaves what the image holds.
void LoadPictureQuietly(TImage* image, const AnsiString& file)
{
    try {
        image->Picture->LoadFromFile(file);
    } catch (const Exception&) {
    } catch (const std::exception&) {
    }
}

// Tells whether the pointer is over the control and leaves its position there in client, which
// callers use afterwards. For a control without a visible window the answer is false and client is
// not written. The right and bottom edges are outside: at a width of 100, x runs from 0 to 99.
bool CursorIn(TWinControl* control, TPoint& client)
{
    POINT p{};
    GetCursorPos(&p);
    if (!control->HandleAllocated() || !IsWindowVisible(control->Handle))
        return false;
    ScreenToClient(control->Handle, &p);
    client = TPoint{p.x, p.y};
    return p.x >= 0 && p.x < control->Width && p.y >= 0 && p.y < control->Height;
}

// Tells whether the keyboard focus is in one of the panel's own lists. OnHookMouseMessage then
// posts no selection change, as the user is working in the panel and not in the dialog.
bool ListHasFocus(TfrmA* panel)
{
    const HWND focus = GetFocus();
    for (TWinControl* list : std::initializer_list<TWinControl*>{panel->sgRecFiles, panel->sgRecDirs,
                                                                 panel->sgPlaces, panel->sgFound, panel->sg1})
        if (list->HandleAllocated() && list->Handle == focus)
            return true;
    return false;
}

// Posted, not sent, so the hook's caller goes on at once and the work is done when the dialog's
// thread next takes its messages. The code travels in wParam, and there is no notification
// structure to go with it.
void PostSelectionChange(vFoldDialog& record)
{
    PostMessageW(Wnd(record.window), UM_DIALOGNOTIFY, WPARAM(CDN_SELCHANGE), 0);
}

} // namespace

AnsiString GetImagesFolder()
{
    return BlockFolder(&SharedBlock::dataFolder) + "\\images";
}

// Keeps %APPDATA% as literal text, so the result has to be expanded before it can serve as a path.
AnsiString GetImagesFolderUnexpanded()
{
    return AnsiString("%APPDATA%\\") + "KelmSoft_Quillvane" + "\\cfg\\images";
}

AnsiString GetBookmarksFolder()
{
    SharedBlock* view = View();
    // Without a block the whole result is empty, not a bare "\bookmarks", so a caller can tell
    // that there is no folder.
    return view ? GetBlockText(view->dataFolder) + "\\bookmarks" : AnsiString();
}

AnsiString GetSkinFolder()
{
    return BlockFolder(&SharedBlock::programFolder) + "\\skin";
}

// Walks the control tree and colours by Tag, so a control takes part in a skin through its Tag
// alone. Image boxes and labels read the same Tag numbers differently: 1 on a box sets background
// and border, 1 on a label sets the font colour for dark ground. Other Tag values keep their
// colours.
void ApplySkinColors(TWinControl* container, int32_t bk, int32_t outline, int32_t dark, int32_t onDark,
                     int32_t onLight)
{
    for (int i = 0; i < container->ControlCount; ++i) {
        TControl* child = container->GetControl(i);
        if (auto* box = dynamic_cast<TImager*>(child)) {
            switch (box->Tag) {
            case 1:
                // The background is the outline made lighter by 0x10 in each channel: 0x202020
                // gives 0x303030. The sum is done unsigned because signed overflow would be
                // undefined.
                box->BkColor = AsColor(int32_t(uint32_t(outline) + 0x101010u));
                box->BorderColor = AsColor(outline);
                break;
            case 2:
                box->BkColor = AsColor(bk);
                // A box whose border holds this value keeps it through every skin; overwriting it
                // would lose the mark for the next skin as well.
                if (box->BorderColor != TColor(0x1FFFFFFF))
                    box->BorderColor = AsColor(outline);
                break;
            case 3:
                box->BorderColor = AsColor(outline);
                break;
            case 4:
                box->BorderColor = AsColor(dark);
                break;
            default:
                break;
            }
            box->Invalidate();
        } else if (auto* label = dynamic_cast<TLabel*>(child)) {
            if (label->Tag == 1)
                label->Font->Color = AsColor(onDark);
            else if (label->Tag == 2)
                label->Font->Color = AsColor(onLight);
        }
        // Tested apart from the branches above, not as another else, so a box or any other
        // windowed control that holds children has them coloured too.
        if (auto* windowed = dynamic_cast<TWinControl*>(child))
            ApplySkinColors(windowed, bk, outline, dark, onDark, onLight);
    }
}

// Reads the skin file, sets pictures and colours, and last tells the child windows to reload.
// Called when a dialog is attached and again when the user picks a skin, so it must work over an
// earlier skin. Without a panel it does nothing; the info strip and the places form are coloured
// if they exist.
void LoadSkin(vFoldDialog& record, const AnsiString& skinName)
{
    TfrmA* panel = record.panel;
    if (!panel)
        return;
    const AnsiString folder = GetSkinFolder();
    std::string bytes;
    // A file that is missing, unreadable or over the size limit counts as an empty one.
    // ReadPanelSkin still returns a skin for it, so the colours below are applied in any case.
    if (ReadFileWithinLimit(folder + "\\" + skinName, bytes) != FileRead::read)
        bytes.clear();
    const vPanelSkin skin = ReadPanelSkin(AnsiString(bytes.data(), int(bytes.size())));
    // Emptied first, because LoadPictureQuietly keeps the old picture on failure; otherwise the
    // former skin's picture would remain here.
    panel->imgHImg->Picture->Assign(nullptr);
    if (!skin.imgH.IsEmpty())
        LoadPictureQuietly(panel->imgHImg, folder + "\\" + skin.imgH);
    if (!skin.imgV.IsEmpty())
        LoadPictureQuietly(panel->imgVImg, folder + "\\" + skin.imgV);
    ApplySkinColors(panel, skin.bk, skin.outline, skin.dark, skin.onDark, skin.onLight);

    // The settings from here on come after the walk by Tag and so win over what it gave the same
    // controls. The frame colour is derived from the skin's dark colour and used again for the
    // info strip.
    const TColor darkFrame = AsColor(int32_t(GetSelectedColor2(uint32_t(skin.dark), 16, 16, 16)));
    panel->pnlCAT->BorderColor = darkFrame;
    panel->edCName->Color = AsColor(skin.bk);
    panel->pnlCAT->BkColor = AsColor(skin.dark);
    panel->lbCAT->Font->Color = AsColor(skin.onDark);
    panel->imgL->BorderColor = AsColor(skin.border);
    for (TImager* edge : {panel->imgR, panel->imgTop, panel->imgBot, panel->pnlSizer})
        edge->BorderColor = panel->imgL->BorderColor;
    panel->pnlSizer->BkColor = panel->imgL->BorderColor;

    if (TfrmInfoPanel* strip = record.infoPanel) {
        strip->pnlB->BkColor = AsColor(skin.border);
        strip->pnlPrev->BkColor = AsColor(skin.border);
        strip->lbCurPath->Font->Color = AsColor(skin.onDark);
        strip->lbSz->Font->Color = AsColor(skin.onDark);
        strip->imgB->BkColor = AsColor(int32_t(uint32_t(skin.bk) - 0x101010u));
        strip->imgB->BorderColor = darkFrame;
    }
    if (record.places)
        record.places->imgBk->BkColor = AsColor(skin.bk);

    // Sent after the colours are in place, so that the children handle the message with the new
    // skin. A form without a window yet is passed over; touching its handle is left to the code
    // that shows it.
    if (record.infoPanel && record.infoPanel->HandleAllocated())
        SendMessageToChildren(record.infoPanel->Handle, UM_IMAGERELOAD);
    if (panel->HandleAllocated())
        SendMessageToChildren(panel->Handle, UM_IMAGERELOAD);
}

// Brings a panel to a newly attached dialog, in an order that matters: create the forms, fill in
// the record, read and restore the folder, load bookmarks and skin, lay out, then show and dock.
// The early steps run before the panel is shown, so the user does not see it change.
void SetupForDialog(vFoldDialog& record, uintptr_t window, const AnsiString& templateName, uint8_t kind)
{
    // Has to come first: the panel and the info strip are taken from the record below and used
    // without a check.
    CreateCompanionForms(record);
    TfrmA* panel = record.panel;
    SharedBlock* view = View();
    if (view)
        view->chosenFilePath[0] = 0;
    if (view)
        TranslatePanel(panel, *view);

    // The window and the kind must be in the record before the folder calls below, which get the
    // record and not the window.
    record.window = window;
    record.templateName = kl(templateName);
    record.dialogKind = kind;
    const InterfaceRef<IShellBrowser> browser = QueryShellBrowser(window);
    panel->dialogWindow = window;
    record.infoPanel->dialogWindow = window;

    // Read before the restore may move the dialog, so that "Home" leads back to the folder the
    // dialog itself opened in.
    record.startFolder = GetDialogCurrentFolder(record);
    vFoldApplication* app = record.owner;
    const WideString restore = GetFolderToRestore(record, app);
    // A folder-browsing dialog is not moved, even when a folder to restore is known.
    if (!restore.IsEmpty() && kind != dkBrowseFolder)
        GoToFolder(record, restore, false, false);
    ApplyDialogViewMode(record, browser.get(), app);
    // The holder lives just inside the lambda; what is kept is the answer whether the dialog
    // offers a folder view. It decides below whether pnlXPOpt is shown.
    const bool hasFolderView = [&] {
        IntfGetter holder(browser.get());
        return holder.folderView != nullptr;
    }();

    vDKCore* settings = PanelSettings(panel);
    if (app && settings) {
        const AnsiString folder = GetBookmarksFolder();
        // The resolved name is written back to the application, so that the name it keeps and the
        // category loaded next are the same one.
        app->catName = ResolveCategoryName(folder, app->catName);
        LoadCategory(*settings, folder, app->catName);
    }

    ApplyPanelStateForDialog(record, window);
    LoadSkin(record, settings ? settings->skinName : AnsiString());
    // Called as if clicked, without a sender, so the panel's parts take the shape that belongs to
    // the button states set just before.
    panel->sbOpCloseClick(nullptr);
    panel->sbOpICloseClick(nullptr);

    SetImageLibraryFileNames(panel->imageLibrary, GetImagesFolder());
    if (panel->itemMenu)
        panel->itemMenu->ResetImageRows(panelImageCount + 1);

    if (app) {
        // A negative group becomes 0. A group past the end is kept but not shown: with 5 rows,
        // group 4 is selected and group 7 leaves the bar's row as it is.
        if (app->activeGroup < 0)
            app->activeGroup = 0;
        if (app->activeGroup < panel->sg1->RowCount) {
            panel->sg1->Row = app->activeGroup;
            ShowGroup(record, app->activeGroup);
        }
    }
    panel->sizingStartHeight = panel->pnlBk->Height;
    panel->sizingStartWidth = panel->pnlBk->Width;
    LayoutSideBar(panel);
    panel->pnlXPOpt->Visible = hasFolderView;
    RefreshInfoStrip(record);

    // Laid out before it had a window: the window is made here, at its place, and shown.
    panel->ShowNoActivate();
    SetInfoStripOpen(panel, GetInfoOpenedForKind(settings, record));
    DockPanelToDialog(record, true);
    panel->Update();
    FocusFileNameBox(record);
    // Posted so that the redraw comes after this function has returned and the dialog has gone on
    // with its own messages.
    PostMessageW(panel->Handle, UM_REDRAWDIALOG, 0, 0);

    // The masks are in the product's code page, whatever the user's: the title is read in it too.
    const AnsiString title = WideToProductText(DialogTitleW(window));
    // Both marks are false without settings, as there are no masks to compare with.
    record.titleMatchesSave = settings && MatchMaskList(title, settings->saveTextMask);
    record.titleMatchesOpen = settings && MatchMaskList(title, settings->openTextMask);
}

void RefreshInfoStrip(vFoldDialog& record)
{
    if (!record.infoPanel)
        return;
    WideString folder, item;
    int32_t focus = 0;
    DialogStateSeam.Current().QueryDialogFolder(record.window, folder, item, focus, record.dialogKind);
    // A focused item is shown in preference to the folder; with no item the strip falls back to
    // the folder's own path.
    ShowPathInfo(record.infoPanel, item.IsEmpty() ? folder : item);
}

// Turns input seen by the hook into hovering, scrolling and closing for the panel. The wheel and
// key release are finished in the switch; button messages are handled next, and what is left is
// treated as a pointer move. Both the panel and the places form must exist.
void OnHookMouseMessage(vFoldDialog& record, uintptr_t message, intptr_t)
{
    TfrmA* panel = record.panel;
    TfrmPlaces* places = record.places;
    if (!panel || !places)
        return;
    TPoint client{};
    const bool menusHidden =
        !(panel->itemMenu && panel->itemMenu->Visible) && !(places->itemMenu && places->itemMenu->Visible);
    switch (message) {
    case WM_MOUSEWHEEL:
        if (CursorIn(panel->sg1, client) && !panel->sg1->Focused()) {
            SharedBlock* view = View();
            if (!view)
                return;
            // The wheel distance is the signed high word of mouseData: 0x0078 is 120 and scrolls
            // one row up, 0xFF88 is -120 and scrolls one row down. The size of the distance does
            // not matter, just its sign.
            const auto delta = int16_t(HIWORD(view->lastMouseEvent.mouseData));
            const int rows = delta >= 0 ? -1 : 1;
            panel->sg1->TopRow =
                std::clamp(panel->sg1->TopRow + rows, 0, std::max(0, panel->sg1->RowCount - 1));
            LayoutSideBar(panel);
            view->lastMouseEvent.flags = 0;
        }
        return;
    case WM_KEYUP:
        if (record.dialogKind != dkBrowseFolder && !ListHasFocus(panel))
            PostSelectionChange(record);
        return;
    default:
        break;
    }
    const bool press = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
    const bool release = message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP;
    // Stands before the returns below, so that a left press closes the places form as well. A
    // press inside its list, or while its item menu is open, does not close it.
    if (press && places->Visible && !places->stayOpen && !CursorIn(places->sg, client) &&
        !(places->itemMenu && places->itemMenu->Visible))
        PostMessageW(places->Handle, UM_SHUTDOWN, 0, 0);
    if (release && record.dialogKind != dkBrowseFolder && !ListHasFocus(panel))
        PostSelectionChange(record);
    if (message == WM_LBUTTONDOWN) {
        // With an item menu open the press belongs to that menu and must not start a drag over the
        // lists. The release below clears the mark without this condition, so it cannot stay set.
        if (menusHidden)
            panel->hookLeftButtonDown = 1;
        return;
    }
    if (message == WM_LBUTTONUP) {
        panel->hookLeftButtonDown = 0;
        panel->sg1->Invalidate();
        return;
    }
    // The right and middle buttons end here; otherwise their messages would be passed on as
    // pointer moves.
    if (press || release)
        return;
    if (CursorIn(panel->sg1, client)) {
        TShiftState shift;
        // The button state comes from the mark kept by the hook, so the list sees a drag only if
        // the press was noted with the menus hidden.
        if (menusHidden && panel->hookLeftButtonDown)
            shift << ssLeft;
        if (panel->sg1->OnMouseMove)
            panel->sg1->OnMouseMove(panel->sg1, shift, client.x, client.y);
    } else if (places->Visible && CursorIn(places->sg, client)) {
        TShiftState shift;
        if (panel->hookLeftButtonDown)
            shift << ssLeft;
        places->sgMouseMove(places->sg, shift, client.x, client.y);
    }
}

// Takes the default extension straight from the notification's structure, which the posted handler
// below does not get. Anything but a selection change, or a structure without an extension, leaves
// the record's value as it is.
void OnDialogNotifySync(vFoldDialog& record, uint32_t code, const void* notification)
{
    if (code != uint32_t(CDN_SELCHANGE))
        return;
    const auto* notify = static_cast<const OFNOTIFYW*>(notification);
    const OPENFILENAMEW* ofn = FileDialogStructure(notify);
    if (!ofn || !ofn->lpstrDefExt)
        return;
    // The caller's character width, as the dialog tells it for the chosen file.
    const HWND receiver = notify->hdr.hwndFrom ? notify->hdr.hwndFrom : Wnd(record.window);
    // Decides whether the extension's characters are wide. With a file buffer the answer comes
    // from FileBufferIsWide; without one, from whether the receiving window is a Unicode window.
    const bool wide =
        ofn->lpstrFile && ofn->nMaxFile ? FileBufferIsWide(receiver, *ofn) : IsWindowUnicode(receiver);
    record.defaultExtension = ReadDefaultExtension(*ofn, wide);
}

// Handles the selection change that arrives by post, so it works from the code alone and asks the
// dialog afresh for its folder and item.
void OnDialogNotifyPosted(vFoldDialog& record, uint32_t code)
{
    if (code == uint32_t(CDN_SELCHANGE))
        RefreshInfoStrip(record);
}

void FocusPanelOnMenuSelect(vFoldDialog&)
{
    // The dialog's own menus leave the keyboard focus where the user has it: the panel takes the
    // focus only when it is clicked.
}
