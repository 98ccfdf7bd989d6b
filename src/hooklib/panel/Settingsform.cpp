/*
 * Builds and runs the launcher's settings window: the choice between two working modes, the
 * program list of the active mode, the title masks and the two "do not close" switches. An edit
 * goes straight into the launcher's settings and is marked for the idle save, so OK merely closes
 * the window. Handlers open an Operation first and return early when the shared block or the
 * settings are missing. Programs enter the list by dragging the picture: mouse down starts the
 * drag, moves record the program under the pointer, and mouse up adds it. Closing hides the form
 * for reuse; deletion is shared between DestroySettingsWindow and ShowSettingsWindow, because a
 * form must outlive its message boxes and its modal loop.
 */
#include "hooklib/panel/Settingsform.h"

#include "hooklib/Dispatch_win.h"
#include "hooklib/Dkcore.h"
#include "hooklib/Exename.h"
#include "hooklib/Langtexts.h"
#include "hooklib/Launcherlists.h"
#include "hooklib/Panelcaptions.h"
#include "hooklib/Setup.h"
#include "hooklib/Shareddata.h"
#include "hooklib/panel/Aboutform.h"
#include "hooklib/panel/Panellists.h"

#include "classlib/win/ScreenCursors.h"
#include "kelmlib/base/Usefullib.h"
#include "platform/Entryguard.h"

#include <algorithm>

namespace {

// The one settings window, or null. DestroySettingsWindow clears it before the form is deleted,
// and ShowSettingsWindow compares against it to learn that this happened during its modal loop.
TfrmSettings* settingsWindow = nullptr;

constexpr int settingsClientWidth = 420;
constexpr int settingsClientHeight = 330;

// What lbFoundApp shows while the drag points at no program.
constexpr char noAppCaption[] = "...";

// The interface texts the window shows.
enum : int {
    // Entry numbers for GetInterfaceText. The captions that do not depend on the mode have their
    // numbers written directly in rgExcludeModeClick.
    textDeleteBefore = 36,
    textDeleteAfter = 37,
    textBlackListDescr = 66,
    textBlackListDrag = 67,
    textWhiteListDescr = 68,
    textWhiteListDrag = 69,
    textSafeModeNeedsList = 74,
};

// The launcher's settings and a view of the shared block for the length of one operation; an
// operation does nothing without either.
struct Operation {
    // Opens an existing block rather than creating one; view stays null if that fails, which makes
    // the operation false.
    TMappedMemory block{TMappedMemory::mmOpen};
    vDKCore* core = Launcher().core;

    explicit operator bool() const { return block.view && core; }
    AnsiString Text(int entry) const { return GetInterfaceText(block.view, entry); }
    // A list change: dialog processes must ask afresh, and the idle save writes it.
    void ListChanged() const
    {
        ClearAllowedCache(block.view);
        Launcher().idleSave.MarkChanged();
    }
};

// Returns the control with its own type, so that creating, placing and storing it fit in one
// expression.
template <class Control>
Control* Place(Control* control, TWinControl* parent, const char* name, int x, int y, int w, int h)
{
    control->Name = name;
    control->SetBounds(x, y, w, h);
    control->Parent = parent;
    return control;
}

// With w left at 0 the label keeps the size it has once its caption is set, which is why the
// caption is assigned before Width and Height are read. A given w turns automatic sizing off and
// wraps the text inside that width instead.
TLabel* NewLabel(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int x, int y,
                 int w = 0, int h = 0)
{
    auto* label = new TLabel(owner);
    if (w) {
        label->AutoSize = false;
        label->WordWrap = true;
    }
    label->Caption = caption;
    return Place(label, parent, name, x, y, w ? w : label->Width, h ? h : label->Height);
}

TSpeedButton* NewButton(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int x,
                        int y, int w, int h)
{
    auto* button = new TSpeedButton(owner);
    button->Caption = caption;
    return Place(button, parent, name, x, y, w, h);
}

// Both mask fields share their column and width, so just the vertical position varies; it is 4
// pixels above that of the label beside it (42 against 46, 70 against 74).
TEdit* NewMaskEdit(TComponent* owner, TWinControl* parent, const char* name, int y)
{
    auto* edit = Place(new TEdit(owner), parent, name, 130, y, 270, 21);
    edit->Hint = "Case insensitive. Multiple masks : mask1;mask2";
    edit->ShowHint = true;
    return edit;
}

} // namespace

// The order matters: the controls must exist before they take values, and they take values before
// the handlers could mistake that for a user's change. As no click has run by then, the mode
// handler is called by hand to fetch the texts.
TfrmSettings::TfrmSettings(TComponent* owner) : TForm(owner)
{
    Name = "frmSettings";
    Caption = "Quillvane Settings";
    BorderStyle = bsSingle;
    BuildControls();
    LoadFromSettings();
    BindHandlers();
    // The texts and the list of the mode, then the list once more.
    rgExcludeModeClick(rgInclMode->Checked ? rgInclMode : rgExcludeMode);
    // This needs the launcher's settings alone, so the list is filled even when the call above
    // returned early for want of the shared block.
    FillList();
}

void TfrmSettings::BuildControls()
{
    PlaceLauncherForm(this, settingsClientWidth, settingsClientHeight);

    pcMain = new TPageControl(this);
    pcMain->Name = "pcMain";
    pcMain->Parent = this;
    pcMain->Align = alClient;
    tsMain = new TTabSheet(this);
    tsMain->Name = "tsMain";
    tsMain->Caption = "Work mode";
    tsMain->PageControl = pcMain;
    tsOther = new TTabSheet(this);
    tsOther->Name = "tsOther";
    tsOther->Caption = "Other";
    tsOther->PageControl = pcMain;

    rgExcludeMode = Place(new TRadioButton(this), tsMain, "rgExcludeMode", 8, 8, 190, 20);
    rgExcludeMode->Caption = "Normal mode";
    rgExcludeMode->Checked = true;
    rgInclMode = Place(new TRadioButton(this), tsMain, "rgInclMode", 210, 8, 190, 20);
    rgInclMode->Caption = "Safe mode";
    lbModeDescr = NewLabel(this, tsMain, "lbModeDescr", "", 8, 34, 396, 28);
    imgDrop = Place(new TImager(this), tsMain, "imgDrop", 8, 66, 32, 32);
    imgDrop->BevelOuter = bvNone;
    imgDrop->ImagerShowMode = tismManualPos;
    imgDrop->Transparent = true;
    imgDrop->BkColor = clBtnFace;
    imgDrop->Cursor = crHandPoint;
    LoadLauncherPicture(imgDrop, "droptarget.bmp");
    // Shares its position with lbFoundApp below; ShowFoundApp shows one of the two at a time.
    lbT = NewLabel(this, tsMain, "lbT", "<- Drag and drop this image to the opened application", 46, 75);
    lbFoundApp = NewLabel(this, tsMain, "lbFoundApp", noAppCaption, 46, 75);
    lbFoundApp->Font->Style = TFontStyles() << fsBold;
    lbFoundApp->Visible = false;
    sgExclList = Place(new TVStringGrid(this), tsMain, "sgExclList", 8, 104, 396, 150);
    sgExclList->FixedCols = 0;
    sgExclList->FixedRows = 0;
    sgExclList->ColCount = 1;
    sgExclList->RowCount = 1;
    sgExclList->DefaultRowHeight = 18;
    sgExclList->SetColWidth(0, 372);
    // Range selection lets several rows be marked, and btnDelAppClick then removes the whole
    // range.
    sgExclList->Options = TGridOptions{goRowSelect, goRangeSelect};
    btnDelApp = NewButton(this, tsMain, "btnDelApp", "Delete from list", 8, 262, 150, 26);
    btnDelApp->Hint = "Delete selected applications from list";
    btnDelApp->ShowHint = true;
    sbOk = NewButton(this, tsMain, "sbOk", "OK", 314, 262, 90, 26);

    lbDialWillBe = NewLabel(
        this, tsOther, "lbDialWillBe",
        "Dialog will be differentiated to 'Open' or 'Save' if title  matched to next masks:", 8, 8, 396, 30);
    lbOpTM = NewLabel(this, tsOther, "lbOpTM", "'Open' text masks:", 8, 46);
    edOpenTextStrings = NewMaskEdit(this, tsOther, "edOpenTextStrings", 42);
    lbSaveTM = NewLabel(this, tsOther, "lbSaveTM", "'Save' text masks:", 8, 74);
    edSaveTextStrings = NewMaskEdit(this, tsOther, "edSaveTextStrings", 70);
    lbDoNotClo = NewLabel(this, tsOther, "lbDoNotClo",
                          "Do not close dialog, just insert recent file name for:", 8, 110, 396, 18);
    cbDNCMO = Place(new TCheckBox(this), tsOther, "cbDNCMO", 16, 132, 250, 20);
    cbDNCMO->Caption = "Open dialog box";
    cbDNCMS = Place(new TCheckBox(this), tsOther, "cbDNCMS", 16, 154, 250, 20);
    cbDNCMS->Caption = "Save dialog box";
    lbHoldDown =
        NewLabel(this, tsOther, "lbHoldDown", "(Hold down Ctrl key to inverse this function)", 8, 182);

    pcMain->ActivePage = tsMain;
}

// The controls take the settings before the handlers are bound: setting them is no change.
void TfrmSettings::LoadFromSettings()
{
    // Without settings the controls keep what BuildControls gave them, with normal mode checked.
    const vDKCore* core = Launcher().core;
    if (!core)
        return;
    rgInclMode->Checked = core->isWhiteListActive;
    rgExcludeMode->Checked = !core->isWhiteListActive;
    cbDNCMO->Checked = core->doNotCloseModeForOpenD;
    cbDNCMS->Checked = core->doNotCloseModeForSaveD;
    // The masks are the product's own text (Cyrillic by default), in its code page.
    edOpenTextStrings->SetTextW(ProductTextToWide(core->openTextMask));
    edSaveTextStrings->SetTextW(ProductTextToWide(core->saveTextMask));
}

// The two radio buttons share one handler, and so do the two check boxes. Those handlers ignore
// the sender and read the controls themselves.
void TfrmSettings::BindHandlers()
{
    rgExcludeMode->OnClick = [this](TObject* s) { rgExcludeModeClick(s); };
    rgInclMode->OnClick = [this](TObject* s) { rgExcludeModeClick(s); };
    imgDrop->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState k, int x, int y) {
        imgDropMouseDown(s, b, k, x, y);
    };
    imgDrop->OnMouseMove = [this](TObject* s, TShiftState k, int x, int y) { imgDropMouseMove(s, k, x, y); };
    imgDrop->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState k, int x, int y) {
        imgDropMouseUp(s, b, k, x, y);
    };
    btnDelApp->OnClick = [this](TObject* s) { btnDelAppClick(s); };
    sgExclList->OnKeyDown = [this](TObject* s, WORD& key, TShiftState k) { sgExclListKeyPress(s, key, k); };
    sbOk->OnClick = [this](TObject* s) { sbOkClick(s); };
    cbDNCMO->OnClick = [this](TObject* s) { cbDNCMOClick(s); };
    cbDNCMS->OnClick = [this](TObject* s) { cbDNCMOClick(s); };
    edOpenTextStrings->OnChange = [this](TObject* s) { edOpenTextStringsChange(s); };
    edSaveTextStrings->OnChange = [this](TObject* s) { edSaveTextStringsChange(s); };
}

void TfrmSettings::CreateParams(TCreateParams& params)
{
    TForm::CreateParams(params);
    // A single border with the system menu only.
    params.Style &= ~DWORD(WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
}

// Fitting the column needs the grid's own window, which may not exist yet when the constructor
// fills the list, so it is done here as well as in FillList.
void TfrmSettings::HandleCreated()
{
    TForm::HandleCreated();
    PlaceLauncherForm(this, settingsClientWidth, settingsClientHeight);
    if (sgExclList->HandleAllocated())
        FitListColumn(sgExclList);
}

// WM_CLOSE does not reach the base class: the form is hidden, not destroyed, and can be shown
// again. canClose starts as true because FormCloseQuery leaves it untouched when it has no
// settings to check.
void TfrmSettings::WndProc(TMessage& message)
{
    if (message.Msg == WM_CLOSE) {
        bool canClose = true;
        FormCloseQuery(this, canClose);
        if (canClose)
            Hide();
        message.Result = 0;
        return;
    }
    TForm::WndProc(message);
}

void TfrmSettings::rgExcludeModeClick(TObject*)
{
    Operation op;
    if (!op)
        return;
    const bool safeMode = rgInclMode->Checked;
    // Only a real switch counts as a change. In the constructor's call the radio buttons were just
    // set from this same flag, so nothing is marked for saving and the cache stays.
    if (op.core->isWhiteListActive != safeMode) {
        op.core->isWhiteListActive = safeMode;
        op.ListChanged();
    }
    lbModeDescr->Caption = op.Text(safeMode ? textWhiteListDescr : textBlackListDescr);
    lbT->Caption = op.Text(safeMode ? textWhiteListDrag : textBlackListDrag);
    rgExcludeMode->Caption = op.Text(70);
    rgInclMode->Caption = op.Text(71);
    btnDelApp->Caption = op.Text(72);
    tsMain->Caption = op.Text(73);
    tsOther->Caption = op.Text(83);
    lbDialWillBe->Caption = op.Text(84);
    lbOpTM->Caption = op.Text(85);
    lbSaveTM->Caption = op.Text(86);
    lbDoNotClo->Caption = op.Text(87);
    cbDNCMO->Caption = op.Text(88);
    cbDNCMS->Caption = op.Text(89);
    lbHoldDown->Caption = op.Text(90);
    FillList();
}

// Takes a fresh copy of the active list into rows_, where index i is grid row i; btnDelAppClick
// relies on that match. Three names give three rows, no names give one blank row.
void TfrmSettings::FillList()
{
    vDKCore* core = Launcher().core;
    if (!core)
        return;
    rows_ = ActiveAppNames(*core);
    // The grid keeps one row at least: an empty list shows one empty row.
    sgExclList->RowCount = std::max<int>(1, int(rows_.size()));
    // With an empty list the loop below does not run, so without this the first row would still
    // show the name that was deleted last.
    sgExclList->SetCell(0, 0, AnsiString());
    for (size_t i = 0; i < rows_.size(); ++i)
        sgExclList->SetCell(0, int(i), AnsiString(rows_[i]));
    // Its rows, the selected one too, across the list whether or not a scroll bar shows.
    if (sgExclList->HandleAllocated())
        FitListColumn(sgExclList);
}

// Any mouse button starts the drag. SetCursor returns the cursor it replaces, which imgDropMouseUp
// puts back.
void TfrmSettings::imgDropMouseDown(TObject*, TMouseButton, TShiftState, int, int)
{
    Operation op;
    if (!op)
        return;
    savedCursor_ = ::SetCursor(ScreenCursors().Get(crDrag));
    dragging = 1;
}

void TfrmSettings::imgDropMouseMove(TObject*, TShiftState, int, int)
{
    if (!dragging)
        return;
    Operation op;
    if (!op)
        return;
    // The event's coordinates are relative to the picture, while WindowFromPoint takes screen
    // coordinates, so the pointer is asked for directly.
    POINT at{};
    GetCursorPos(&at);
    PointAt(WindowFromPoint(at));
}

// Turns a window into the program name a drop would add. No window, one that is gone, one without
// a known program and the launcher's own all give an empty name; otherwise the folder is cut off,
// so C:\Tools\edit.exe becomes edit.exe.
void TfrmSettings::PointAt(HWND window)
{
    windowUnderMouse = window;
    // The window may be gone by now, and a handle from the system is checked like any other.
    const WideString exe = window && IsWindow(window) ? GetWindowExeNameW(uintptr_t(window)) : WideString();
    ShowFoundApp(exe.IsEmpty() || IsLauncherExe(exe) ? WideString() : ExtractFileNameW(exe));
}

// Swaps the drag hint for the program's name, or back when exe is empty. foundApp_ is the result
// that imgDropMouseUp uses, so clearing it here means that a release at this point adds nothing.
void TfrmSettings::ShowFoundApp(const WideString& exe)
{
    if (exe.IsEmpty()) {
        lbFoundApp->Visible = false;
        lbT->Visible = true;
        if (lbFoundApp->Caption != AnsiString(noAppCaption))
            lbFoundApp->Caption = noAppCaption;
        foundApp_ = WideString();
        return;
    }
    lbT->Visible = false;
    lbFoundApp->Visible = true;
    // This runs for each move of a drag; while the pointer stays over the same program the caption
    // is left alone.
    if (foundApp_.str() != exe.str()) {
        foundApp_ = exe;
        lbFoundApp->Caption = AnsiString(exe);
    }
}

// Adds the program found by the last move; the release position itself is not looked up. The
// cursor, the hint and the drag flag are reset even if the operation cannot run, so no drag is
// left half open.
void TfrmSettings::imgDropMouseUp(TObject*, TMouseButton, TShiftState, int, int)
{
    if (savedCursor_)
        ::SetCursor(savedCursor_);
    savedCursor_ = nullptr;
    Operation op;
    if (op && dragging && !foundApp_.IsEmpty()) {
        // When the list did not take the name, neither the cache nor the idle save is touched.
        if (AddToActiveAppList(*op.core, foundApp_))
            op.ListChanged();
        FillList();
        sgExclList->Row = sgExclList->RowCount - 1;
    }
    ShowFoundApp(WideString());
    dragging = 0;
}

void TfrmSettings::btnDelAppClick(TObject*)
{
    Operation op;
    if (!op)
        return;
    // An empty cell is the blank row of an empty list, so there is nothing to ask about.
    const AnsiString current = sgExclList->GetCell(0, sgExclList->Row);
    if (current.IsEmpty())
        return;
    const AnsiString question =
        DeleteAppQuestion(op.Text(textDeleteBefore), current, op.Text(textDeleteAfter));
    if (!AskYesNo(question))
        return;
    // Removal goes by name through rows_, which stays as it is until FillList, so the row numbers
    // remain valid while the list itself shrinks. Both ends of the selection are included, and the
    // bounds check drops rows that have no name behind them.
    const TGridRect selection = sgExclList->Selection;
    for (int row = selection.Top; row <= selection.Bottom; ++row)
        if (row >= 0 && size_t(row) < rows_.size() && RemoveFromActiveAppList(*op.core, rows_[size_t(row)]))
            op.ListChanged();
    FillList();
    // The selection stays near the deleted rows: with rows 2 and 3 of four removed, two remain and
    // min(2, 1) selects row 1. After the last name goes, the single blank row 0 is selected.
    sgExclList->Row = std::min(selection.Top, sgExclList->RowCount - 1);
}

void TfrmSettings::sgExclListKeyPress(TObject* Sender, WORD& Key, TShiftState)
{
    if (Key != VK_DELETE)
        return;
    btnDelAppClick(Sender);
    Key = 0;
}

void TfrmSettings::sbOkClick(TObject*)
{
    // Takes the same path as closing by the system menu, so the check in FormCloseQuery applies to
    // OK too.
    Perform(WM_CLOSE, 0, 0);
}

// Refuses the close when the chosen mode and the whAppL list do not allow it, and says why. The
// window is brought forward after the warning unless the launcher stopped while the box was open.
void TfrmSettings::FormCloseQuery(TObject*, bool& CanClose)
{
    Operation op;
    if (!op)
        return;
    CanClose = SettingsWindowMayClose(rgInclMode->Checked, op.core->whAppL);
    if (CanClose)
        return;
    if (Warn(op.Text(textSafeModeNeedsList)))
        BringLauncherWindowForward(this);
}

// While the box is open the count keeps Stop from allowing deletion, since the answer returns into
// this object. A yes given after the stop counts as no, so the caller does not go on to change the
// settings.
bool TfrmSettings::AskYesNo(const AnsiString& question)
{
    ++openBoxes_;
    const bool yes = ListsSystemSeam.Current().AskYesNo(question, AnsiString());
    --openBoxes_;
    return yes && !stopped_;
}

// The result is not an answer from the user: it tells whether the window is still in use after the
// box closed.
bool TfrmSettings::Warn(const AnsiString& text)
{
    ++openBoxes_;
    ListsSystemSeam.Current().Warn(text, AnsiString());
    --openBoxes_;
    return !stopped_;
}

// Returns true when the caller may delete the form. It can run twice for one form: first from
// DestroySettingsWindow, which gets false during the modal loop, then from ShowSettingsWindow once
// that loop has ended. stopped_ is never reset, so a stopped form stays out of use.
bool TfrmSettings::Stop()
{
    stopped_ = true;
    Hide();
    return openBoxes_ == 0 && !InModalLoop();
}

void TfrmSettings::cbDNCMOClick(TObject*)
{
    Operation op;
    if (!op)
        return;
    // Both switches are stored whichever was clicked. The program lists are unaffected, so
    // ClearAllowedCache is not called.
    op.core->doNotCloseModeForOpenD = cbDNCMO->Checked;
    op.core->doNotCloseModeForSaveD = cbDNCMS->Checked;
    Launcher().idleSave.MarkChanged();
}

// Runs on each change of the text, so it only updates the setting and marks it; the writing is
// left to the idle save. The conversion is the reverse of the one in LoadFromSettings.
void TfrmSettings::edOpenTextStringsChange(TObject*)
{
    Operation op;
    if (!op)
        return;
    op.core->openTextMask = WideToProductText(edOpenTextStrings->GetTextW());
    Launcher().idleSave.MarkChanged();
}

void TfrmSettings::edSaveTextStringsChange(TObject*)
{
    Operation op;
    if (!op)
        return;
    op.core->saveTextMask = WideToProductText(edSaveTextStrings->GetTextW());
    Launcher().idleSave.MarkChanged();
}

// Null when no window has been made or it was already given up; unlike MakeSettingsWindow, this
// does not create one.
TfrmSettings* SettingsWindow()
{
    return settingsWindow;
}

TfrmSettings* MakeSettingsWindow()
{
    // The form gets no owner, so nothing but the two deletes below frees it.
    if (!settingsWindow)
        settingsWindow = new TfrmSettings(nullptr);
    return settingsWindow;
}

void ShowSettingsWindow()
{
    TfrmSettings* form = MakeSettingsWindow();
    // A request while it shows (the panel's item, the tray menu) only brings it forward.
    if (form->Visible || form->InModalLoop()) {
        BringLauncherWindowForward(form);
        return;
    }
    // Returns when the modal loop ends. DestroySettingsWindow may have run in the meantime; it
    // does not delete a form in its modal loop, so the local pointer is still valid afterwards.
    ShowLauncherFormModal(form);
    // The launcher stopped while the window showed: the stop left the form to this call.
    if (form != settingsWindow && form->Stop())
        delete form;
}

void DestroySettingsWindow()
{
    // The pointer is cleared before Stop, so a second call finds nothing to do, and a
    // ShowSettingsWindow still in its loop sees that the form is now its own to delete.
    TfrmSettings* form = std::exchange(settingsWindow, nullptr);
    if (!form)
        return;
    // A form that shows a box, or whose modal loop runs, is left standing (the launcher is stopping):
    // the box's answer returns into its handler, and the loop into this library.
    if (form->Stop())
        delete form;
    else
        KeepLibraryLoaded();
}
