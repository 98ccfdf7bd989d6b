/*
 * Builds the template editor's window in code and carries templates between its fields, a work
 * template for captures and the library in the launcher's settings object. A drag runs press,
 * moves, release: the release either captures the dialog into the work template and the fields, or
 * extends the file-name box field. Nothing enters the library until the add button reads the
 * fields into a fresh template. Library and title changes are counted in edits_, and that count
 * tags the save queued at close or stop, so the outcome coming back tells which changes it covers.
 * At the launcher's stop the order matters: Stop, then the pending saves, then the window pointer
 * cleared.
 */
#include "hooklib/panel/Templatesform.h"

#include "hooklib/Detect.h"
#include "hooklib/Detectmatch.h"
#include "hooklib/Dispatch_win.h"
#include "hooklib/Dkcore.h"
#include "hooklib/Exename.h"
#include "hooklib/Safesave.h"
#include "hooklib/Setup.h"
#include "hooklib/Shareddata.h"
#include "hooklib/panel/Panelform.h"

#include "kelmlib/base/Vclutil_win.h"

#include <algorithm>
#include <utility>

namespace {

// The launcher's editor: made on the first request, kept until the launcher stops.
TfrmDialogTemplates* templatesWindow = nullptr;

// Made on the first call and alive for the rest of the run, so the reference handed out stays
// valid.
TemplateMessages& SystemMessages()
{
    static SystemTemplateMessages messages;
    return messages;
}

// The editor's questions go through this while the form counts an open box: a stop of the launcher
// that comes in the box's message loop leaves the form standing, and the answer that follows then
// changes nothing.
class vOpenBoxes : public TemplateMessages {
public:
    // Both are references into the form: stopped_ has to be read after the box has closed, because
    // Stop may set it while the box is up. The form must outlive this object, which Stop ensures
    // by returning false while open_ is above 0.
    vOpenBoxes(int& open, const bool& stopped) : open_(open), stopped_(stopped) {}
    bool AskYesNo(const AnsiString& text, const AnsiString& caption) override
    {
        ++open_;
        const bool yes = TemplateMessagesSeam.Current().AskYesNo(text, caption);
        --open_;
        // A Yes given after the stop reads as No: stopped_ is true by then, so the library
        // function that asked gets a refusal.
        return yes && !stopped_;
    }
    void Warn(const AnsiString& text, const AnsiString& caption) override
    {
        ++open_;
        TemplateMessagesSeam.Current().Warn(text, caption);
        --open_;
    }

private:
    int& open_;
    const bool& stopped_;
};

// The owner passed to the control's constructor is what deletes it; the parent set here only
// decides where it is shown. The concrete type comes back, so creation and assignment fit in one
// expression.
template <class T>
T* Named(T* control, const char* name, TWinControl* parent)
{
    control->Name = AnsiString(name);
    control->Parent = parent;
    return control;
}

TLabel* NewLabel(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int x, int y)
{
    auto* label = Named(new TLabel(owner), name, parent);
    label->Caption = AnsiString(caption);
    label->Left = x;
    label->Top = y;
    label->Transparent = true;
    return label;
}

// A label whose text breaks into lines of the width.
TLabel* NewNote(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int x, int y,
                int width)
{
    TLabel* label = NewLabel(owner, parent, name, caption, x, y);
    label->Width = width;
    label->WordWrap = true;
    return label;
}

TEdit* NewEdit(TComponent* owner, TWinControl* parent, const char* name, int x, int y, int width)
{
    auto* edit = Named(new TEdit(owner), name, parent);
    edit->SetBounds(x, y, width, 21);
    return edit;
}

TSpeedButton* NewButton(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int x,
                        int y, int width)
{
    auto* button = Named(new TSpeedButton(owner), name, parent);
    button->Caption = AnsiString(caption);
    button->SetBounds(x, y, width, 25);
    return button;
}

// A page joins its page control through PageControl instead of a plain Parent, which is why this
// one does not go through Named.
TTabSheet* NewPage(TComponent* owner, TPageControl* pages, const char* name, const char* caption)
{
    auto* page = new TTabSheet(owner);
    page->Name = AnsiString(name);
    page->Caption = AnsiString(caption);
    page->PageControl = pages;
    return page;
}

void GiveHint(TControl* control, const char* hint)
{
    control->Hint = AnsiString(hint);
    control->ShowHint = true;
}

// Starts from an empty set, so bold replaces whatever other styles the font had.
void MakeBold(TControl* control)
{
    control->Font->Style = TFontStyles() << fsBold;
}

} // namespace

platform::Seam<TemplateMessages> TemplateMessagesSeam{SystemMessages};

bool SystemTemplateMessages::AskYesNo(const AnsiString& text, const AnsiString& caption)
{
    return AskYesNoQL(text, caption);
}

void SystemTemplateMessages::Warn(const AnsiString& text, const AnsiString& caption)
{
    WarnMessageQL(text, caption);
}

// ---------------------------------------------------------------------------------------------
// vDragPicture

vDragPicture::vDragPicture(TComponent* owner) : TGraphicControl(owner)
{
    SetBounds(0, 0, 32, 32);
    // The press saves this cursor in savedCursor_ and the release puts it back.
    Cursor = crHandPoint;
}

// Everything is measured from the control's size. At 32 by 32 the middle is 16: the inner ring
// covers pixels 13 to 19, since Rectangle leaves out its right and bottom edge. The upper arm runs
// from 2 to 10 and the lower from 22 to 29, as LineTo leaves out its end point, so two white
// pixels stay free between each arm and the ring.
void vDragPicture::Paint()
{
    const int w = Width;
    const int h = Height;
    Canvas->Pen->Color = clBlack;
    Canvas->Pen->Width = 1;
    Canvas->Brush->Style = bsSolid;
    Canvas->Brush->Color = clWhite;
    Canvas->Rectangle(0, 0, w, h);
    // A sight: two rings of squares and a cross with a gap in the middle.
    Canvas->Pen->Color = clRed;
    // Outlines only from here on: the white ground of the first rectangle shows through both
    // rings.
    Canvas->Brush->Style = bsClear;
    Canvas->Rectangle(5, 5, w - 5, h - 5);
    Canvas->Rectangle(w / 2 - 3, h / 2 - 3, w / 2 + 4, h / 2 + 4);
    Canvas->MoveTo(w / 2, 2);
    Canvas->LineTo(w / 2, h / 2 - 5);
    Canvas->MoveTo(w / 2, h / 2 + 6);
    Canvas->LineTo(w / 2, h - 2);
    Canvas->MoveTo(2, h / 2);
    Canvas->LineTo(w / 2 - 5, h / 2);
    Canvas->MoveTo(w / 2 + 6, h / 2);
    Canvas->LineTo(w - 2, h / 2);
}

// ---------------------------------------------------------------------------------------------
// TfrmDialogTemplates

TfrmDialogTemplates::TfrmDialogTemplates(TComponent* owner)
    : TForm(owner), workTemplate_(std::make_unique<vDialogDetectorSet>())
{
    Caption = AnsiString("Dialog detection templates");
    BorderStyle = bsSingle;
    // The controls must exist before the lines below fill them. The handlers are bound last, so
    // none of them runs while the initial values are set.
    BuildControls();
    dragging_ = 0;
    ResetLabels();
    // The position in this list is the template's type: ExchangeEditor stores ItemIndex as it is
    // and selects by it. The three entries must keep the order of the dialog type constants.
    cbDialogType->Items->Add(AnsiString("Open/Save"));
    cbDialogType->Items->Add(AnsiString("Browse for folder"));
    cbDialogType->Items->Add(AnsiString("Non standart"));
    // A new template is an Open/Save one: the type always reads as one of the three.
    cbDialogType->ItemIndex = dtFileDialog;
    // The window's frame is known once it exists: the client area is sized then, and the window put
    // in the bottom right corner of the primary screen's work area, so that a task bar along the
    // screen's edge covers none of it.
    (void)GetHandle();
    // The outer page control sets this size: 4 + 428 + 4 = 436 wide and 46 + 422 + 4 = 472 high.
    SetClientSize(436, 472);
    // Starts as the whole primary screen, which stays in use if the system does not give the work
    // area.
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The maximum keeps the top left corner on the screen when the window is larger than the work
    // area. With an area 1040 high and a window 500 high the top is 540; with an area only 400
    // high it is 0, not -100.
    SetBounds(std::max<int>(work.left, work.right - Width), std::max<int>(work.top, work.bottom - Height),
              Width, Height);
    pcA->ActivePage = tsObjsInside;
    // Gives the grid its header row and its rows from the still unused work template, through the
    // same path later templates take.
    ExchangeRulesGrid(*workTemplate_, true);

    OnDestroy = [this](TObject*) { FormDestroy(); };
    // Both pictures share the three drag handlers. The press takes the picture from Sender, and
    // the moves and the release go by dragSource_.
    imgDrop->OnMouseDown = omgFNameBox->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState k, int x,
                                                             int y) { imgDropMouseDown(s, b, k, x, y); };
    imgDrop->OnMouseMove = omgFNameBox->OnMouseMove = [this](TObject* s, TShiftState k, int x, int y) {
        imgDropMouseMove(s, k, x, y);
    };
    imgDrop->OnMouseUp = omgFNameBox->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState k, int x,
                                                         int y) { imgDropMouseUp(s, b, k, x, y); };
    btnAddPreset->OnClick = [this](TObject* s) { btnAddPresetClick(s); };
    btnDelPreset->OnClick = [this](TObject* s) { btnDelPresetClick(s); };
    lbAvailPresets->OnDblClick = [this](TObject* s) { lbAvailPresetsDblClick(s); };
    miDeleteitem->OnClick = [this](TObject* s) { miDeleteitemClick(s); };
    sbApply->OnClick = [this](TObject* s) { sbApplyClick(s); };
    cbDialogType->OnChange = [this](TObject* s) { cbDialogTypeChange(s); };
}

TfrmDialogTemplates::~TfrmDialogTemplates()
{
    // Has to happen here and not in a base destructor: the OnDestroy handler resets workTemplate_,
    // a member already gone by the time the base is destroyed.
    DoDestroy();
}

// The form owns all that is made here, so the member pointers are never deleted by hand. They have
// no initial value, so each container must be created before the controls that name it as parent,
// and nothing may use a control before this has run.
void TfrmDialogTemplates::BuildControls()
{
    imgDrop = Named(new vDragPicture(this), "imgDrop", this);
    imgDrop->SetBounds(8, 8, 32, 32);
    lbApp = NewLabel(this, this, "lbApp", "", 48, 8);
    lbDlgTitle = NewLabel(this, this, "lbDlgTitle", "", 48, 26);

    pcMain = Named(new TPageControl(this), "pcMain", this);
    pcMain->SetBounds(4, 46, 428, 422);
    tsMain = NewPage(this, pcMain, "tsMain", "Main");
    tsAdd = NewPage(this, pcMain, "tsAdd", "Additional");

    gbL = Named(new TGroupBox(this), "gbL", tsMain);
    gbL->Caption = AnsiString("Templates library");
    gbL->SetBounds(4, 2, 412, 118);
    lbAvailPresets = Named(new TListBox(this), "lbAvailPresets", gbL);
    lbAvailPresets->SetBounds(8, 18, 300, 92);
    GiveHint(lbAvailPresets, "Double click to edit template");
    lbLoadNote = NewNote(this, gbL, "lbLoadNote", "Double click to Load template to editor", 316, 18, 90);
    btnDelPreset = NewButton(this, gbL, "btnDelPreset", "-", 316, 84, 25);
    GiveHint(btnDelPreset, "Delete selected preset");

    gbTemplate = Named(new TGroupBox(this), "gbTemplate", tsMain);
    gbTemplate->Caption = AnsiString("Dialog template");
    gbTemplate->SetBounds(4, 124, 412, 268);
    lbPresetName = NewLabel(this, gbTemplate, "lbPresetName", "Preset name:", 8, 22);
    edPresetName = NewEdit(this, gbTemplate, "edPresetName", 128, 18, 150);
    btnAddPreset = NewButton(this, gbTemplate, "btnAddPreset", "Add to library", 284, 16, 120);
    MakeBold(btnAddPreset);
    GiveHint(btnAddPreset, "Add this dialog detection preset to list");
    lbTitleMask = NewLabel(this, gbTemplate, "lbTitleMask", "Dialog title mask:", 8, 48);
    edTitleMask = NewEdit(this, gbTemplate, "edTitleMask", 128, 44, 276);
    GiveHint(edTitleMask, "Masks: ?* available. Ex:  ?ave*");
    lbAppName = NewLabel(this, gbTemplate, "lbAppName", "Application exe mask:", 8, 72);
    edAppName = NewEdit(this, gbTemplate, "edAppName", 128, 68, 276);
    lbDialogType = NewLabel(this, gbTemplate, "lbDialogType", "Dialog type:", 8, 96);
    cbDialogType = Named(new TComboBox(this), "cbDialogType", gbTemplate);
    cbDialogType->Style = csDropDownList;
    cbDialogType->SetBounds(128, 92, 150, 120);

    pcA = Named(new TPageControl(this), "pcA", gbTemplate);
    pcA->SetBounds(4, 118, 404, 146);
    tsObjsInside = NewPage(this, pcA, "tsObjsInside", "Objects inside dialog");
    tsControls = NewPage(this, pcA, "tsControls", "Controls");

    sgClassObjList = Named(new TVStringGrid(this), "sgClassObjList", tsObjsInside);
    sgClassObjList->SetBounds(2, 2, 392, 70);
    sgClassObjList->ColCount = 3;
    // Two rows before the fixed one is declared: a grid needs at least one ordinary row below its
    // header.
    sgClassObjList->RowCount = 2;
    sgClassObjList->FixedCols = 0;
    sgClassObjList->FixedRows = 1;
    sgClassObjList->DefaultRowHeight = 18;
    // The columns take 206 + 80 + 80 = 366 of the 392 pixels, which leaves room for the grid lines
    // and a vertical scroll bar.
    sgClassObjList->SetColWidth(0, 206);
    sgClassObjList->SetColWidth(1, 80);
    sgClassObjList->SetColWidth(2, 80);
    sgClassObjList->Options = TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine,
                                           goRangeSelect,   goEditing,       goTabs};
    GiveHint(sgClassObjList, "Right click - menu;  remove all objects to detect with dialog caption only");
    // A menu is a component without a parent window, so it is named by hand and reaches the user
    // only through the grid's PopupMenu.
    popmOnClasses = new TPopupMenu(this);
    popmOnClasses->Name = AnsiString("popmOnClasses");
    miDeleteitem = new TMenuItem(this);
    miDeleteitem->Name = AnsiString("miDeleteitem");
    miDeleteitem->Caption = AnsiString("Delete item");
    popmOnClasses->Items->Add(miDeleteitem);
    sgClassObjList->PopupMenu = popmOnClasses;
    lbObjectsWarning = NewNote(this, tsObjsInside, "lbObjectsWarning",
                               "WARNING! Most of the listed objects created after detection. Try to remove "
                               "objects (right click)  one by one and test DialogBox again.",
                               2, 76, 392);

    lbDragNote = NewLabel(this, tsControls, "lbDragNote", "Drag and drop this images to :", 4, 10);
    omgFNameBox = Named(new vDragPicture(this), "omgFNameBox", tsControls);
    omgFNameBox->SetBounds(180, 2, 32, 32);
    lbFileNameBox = NewLabel(this, tsControls, "lbFileNameBox", "File name edit box:", 4, 44);
    MakeBold(lbFileNameBox);
    edFileNameEdObj = NewEdit(this, tsControls, "edFileNameEdObj", 130, 40, 262);
    lbFileNameEdObj = NewLabel(this, tsControls, "lbFileNameEdObj", "-", 4, 68);

    lbOfficeTitles = NewLabel(this, tsAdd, "lbOfficeTitles",
                              "Additional MS Office detection titles (ex: Save;Add;Insert):", 8, 8);
    edAdditionalOffDetect = NewEdit(this, tsAdd, "edAdditionalOffDetect", 8, 28, 320);
    // Shown only until RefreshLibraryList puts in the titles the settings object holds.
    edAdditionalOffDetect->Text = AnsiString("Save");
    sbApply = NewButton(this, tsAdd, "sbApply", "Apply", 334, 26, 70);
}

void TfrmDialogTemplates::CreateParams(TCreateParams& params)
{
    // The base fills in the styles first; the changes below would be overwritten if they came
    // before it.
    TForm::CreateParams(params);
    params.Style &= ~DWORD(WS_MAXIMIZEBOX);
    params.ExStyle |= WS_EX_TOPMOST;
}

void TfrmDialogTemplates::WndProc(TMessage& message)
{
    // The message ends here. The default handling of WM_CLOSE destroys the window, while later
    // requests count on finding the same form.
    if (message.Msg == WM_CLOSE) {
        FormClose();
        Hide();
        message.Result = 0;
        return;
    }
    TForm::WndProc(message);
}

// Looked up on each call instead of being kept, so each handler tests for null and then does
// nothing.
vDKCore* TfrmDialogTemplates::Core()
{
    return LauncherSetupView() ? Launcher().core : nullptr;
}

HWND TfrmDialogTemplates::WindowUnderPointer()
{
    // Asked in screen coordinates, since the X and Y of the mouse handlers are relative to the
    // picture. WindowFromPoint gives the child window under the pointer, not its top-level window,
    // so the move handler has to climb to the dialog itself. Null stands for every failure.
    POINT at{};
    if (!GetCursorPos(&at))
        return nullptr;
    HWND window = WindowFromPoint(at);
    // The window may belong to a program that has just ended.
    return window && IsWindow(window) ? window : nullptr;
}

void TfrmDialogTemplates::ShowPictureCursor(TControl* picture, TCursor cursor)
{
    // Must be set before the message goes out, because the parent answers it with the picture's
    // current cursor. The message claims a mouse move in the client area, wherever the pointer
    // really is.
    picture->Cursor = cursor;
    // The picture's parent holds the capture while the button is down and hears of no pointer over
    // other windows: it is asked for its cursor now.
    if (TWinControl* parent = picture->Parent; parent && parent->HandleAllocated())
        SendMessageW(parent->Handle, WM_SETCURSOR, WPARAM(HWND(parent->Handle)),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

// The waiting state of the two upper labels, used at the start, while the pointer is over no
// window and after a release. lbFileNameEdObj is left alone and keeps the last class shown.
void TfrmDialogTemplates::ResetLabels()
{
    lbApp->Caption = ResetAppLabelText();
    lbDlgTitle->Caption = AnsiString();
}

void TfrmDialogTemplates::RefreshLibraryList()
{
    vDKCore* core = Core();
    if (!core)
        return;
    // Taken before the list is cleared, which drops the selection. It is restored by name because
    // an index may shift: after the first of three entries is deleted, the former index 2 is 1.
    const AnsiString selected = GetComboBoxText(lbAvailPresets);
    lbAvailPresets->Items->Clear();
    for (auto* n = DetectTemplates(*core).Head; n; n = n->Next)
        lbAvailPresets->Items->Add(n->Item->Name);
    SelectComboBoxText(selected, lbAvailPresets);
    edAdditionalOffDetect->Text = OfficeTitlesText(core->addOffStrs);
}

// vTemplateEditorText stands between the fields and the template, so the conversion itself needs
// no window. The rules travel apart from it through the grid, and both halves are needed in either
// direction. Loading a template fills the fields only; later typing does not reach that template.
void TfrmDialogTemplates::ExchangeEditor(vDialogDetectorSet& detector, bool toEditor)
{
    vTemplateEditorText text;
    if (!toEditor) {
        text.name = edPresetName->Text;
        text.titleMask = edTitleMask->Text;
        text.appMask = edAppName->Text;
        text.type = cbDialogType->ItemIndex;
        text.fileNameBoxes = edFileNameEdObj->Text;
        ExchangeTemplate(detector, text, false);
        ExchangeRulesGrid(detector, false);
        return;
    }
    ExchangeTemplate(detector, text, true);
    edPresetName->Text = text.name;
    edTitleMask->Text = text.titleMask;
    edAppName->Text = text.appMask;
    // The end of a long path is what tells programs apart.
    if (edAppName->HandleAllocated())
        SendMessageW(edAppName->Handle, WM_KEYDOWN, VK_END, 0);
    edFileNameEdObj->Text = text.fileNameBoxes;
    // A type outside the list selects nothing: with three entries 0 to 2 are selected as they are,
    // while 3 or -1 gives -1.
    cbDialogType->ItemIndex = text.type >= 0 && text.type < cbDialogType->Items->Count ? text.type : -1;
    ExchangeRulesGrid(detector, true);
}

void TfrmDialogTemplates::ExchangeRulesGrid(vDialogDetectorSet& detector, bool toGrid)
{
    TVStringGrid* grid = sgClassObjList;
    if (!toGrid) {
        // The header counts as row 0 in both directions, so the cells read here have the shape
        // RulesToCells produced. The maximum keeps a negative count from turning into a huge size.
        vRuleCells cells(size_t(std::max(grid->GetRowCount(), 0)));
        for (int row = 0; row < int(cells.size()); ++row)
            for (int col = 0; col < 3; ++col)
                cells[size_t(row)][size_t(col)] = grid->GetCell(col, row);
        CellsToRules(cells, detector);
        return;
    }
    const vRuleCells cells = RulesToCells(detector);
    // The count is set first and every cell is then written, so nothing of a longer template
    // remains: going from six rows to three leaves rows 0 to 2, all new.
    grid->RowCount = int(cells.size());
    grid->FixedRows = 1;
    for (int row = 0; row < int(cells.size()); ++row)
        for (int col = 0; col < 3; ++col)
            grid->SetCell(col, row, cells[size_t(row)][size_t(col)]);
}

void TfrmDialogTemplates::CaptureWindow(HWND window)
{
    vDKCore* core = Core();
    if (!core || !window || !IsWindow(window))
        return;
    // A recognised window ends the capture with the fields and the work template untouched. The
    // matched name is read from the settings object straight after the detection.
    if (DetectDialogKind(*core, uintptr_t(window)) != dkNone) {
        lbApp->Caption = AlreadyMatchedText(core->matchedTemplateName.ToAnsiString());
        return;
    }
    // The name is worked out from the library as it stands now. The capture goes into the work
    // template and the fields only, so it does not count as a change to be saved.
    workTemplate_->Name = CapturedTemplateName(DetectTemplates(*core));
    FillDetectorSetFromWindow(*workTemplate_, uintptr_t(window));
    ExchangeEditor(*workTemplate_, true);
}

void TfrmDialogTemplates::imgDropMouseDown(TObject* Sender, TMouseButton Button, TShiftState, int, int)
{
    // The sender is needed just as a control, which both pictures are. Other buttons start no
    // drag, and the moves and the release then do nothing because dragging_ stays 0.
    auto* picture = dynamic_cast<TControl*>(Sender);
    if (!picture || Button != mbLeft)
        return;
    savedCursor_ = picture->Cursor;
    ShowPictureCursor(picture, crDrag);
    dragSource_ = picture;
    // Forgets the last drag's window: a press released without a move then has no target and
    // captures nothing.
    target_ = nullptr;
    dragging_ = 1;
}

void TfrmDialogTemplates::imgDropMouseMove(TObject*, TShiftState, int, int)
{
    if (!dragging_)
        return;
    target_ = WindowUnderPointer();
    if (!target_) {
        ResetLabels();
    } else if (dragSource_ == imgDrop) {
        // The program's name is read from the window right under the pointer, before the climb.
        // Over a button inside a dialog, target_ is first the button and then the dialog, so the
        // title below and the capture at the release are the dialog's. If no dialog is found above
        // it, the window itself stays the target.
        lbApp->Caption = AnsiString(GetWindowExeNameW(uintptr_t(target_)));
        if (const uintptr_t dialog = FindDialogAncestor(uintptr_t(target_)))
            target_ = HWND(dialog);
        lbDlgTitle->Caption = GetWindowTextAsString(uintptr_t(target_));
    } else {
        // No climb here: the class wanted is that of the control under the pointer, not of its
        // dialog.
        lbFileNameEdObj->Caption = BuildClassSpec(uintptr_t(target_));
    }
    // Painted at once, because Windows hands out paint messages only when no input is waiting, and
    // a drag keeps mouse moves coming.
    lbApp->Repaint();
}

void TfrmDialogTemplates::imgDropMouseUp(TObject*, TMouseButton, TShiftState, int, int)
{
    if (!dragging_)
        return;
    ShowPictureCursor(dragSource_, savedCursor_);
    // Before the capture, not after it: CaptureWindow may write the name of a matching template
    // into lbApp, and that text has to stay.
    ResetLabels();
    // Kept from the last move; its program may have closed it since.
    const HWND window = target_ && IsWindow(target_) ? target_ : nullptr;
    if (dragSource_ == omgFNameBox) {
        // The field's present text goes in along with the new class, so further drops add to it.
        if (window)
            edFileNameEdObj->Text = AppendClassSpec(edFileNameEdObj->Text, BuildClassSpec(uintptr_t(window)));
    } else {
        CaptureWindow(window);
    }
    dragging_ = 0;
    dragSource_ = nullptr;
    target_ = nullptr;
}

void TfrmDialogTemplates::btnAddPresetClick(TObject*)
{
    vDKCore* core = Core();
    if (!core)
        return;
    // The adjusted name goes back into the field first: ExchangeEditor below reads it from there,
    // and the user sees the name that is stored.
    edPresetName->Text = PresetNameOf(edPresetName->Text);
    // A new object for each click, since the library takes it over. The work template stays with
    // the form for the next capture.
    auto preset = std::make_unique<vDialogDetectorSet>();
    ExchangeEditor(*preset, false);
    vOpenBoxes boxes(openBoxes_, stopped_);
    // May ask the user through the boxes. Only a template really taken counts as a change, so a
    // refusal leaves edits_ as it was.
    if (AddPresetToLibrary(DetectTemplates(*core), std::move(preset), boxes))
        edits_.MarkChanged();
    RefreshLibraryList();
}

void TfrmDialogTemplates::btnDelPresetClick(TObject*)
{
    vDKCore* core = Core();
    // With an empty list there is nothing to select, so no question is asked.
    if (!core || lbAvailPresets->Items->Count == 0)
        return;
    vOpenBoxes boxes(openBoxes_, stopped_);
    if (DeletePresetFromLibrary(DetectTemplates(*core), GetComboBoxText(lbAvailPresets), boxes)) {
        edits_.MarkChanged();
        RefreshLibraryList();
    }
}

void TfrmDialogTemplates::lbAvailPresetsDblClick(TObject*)
{
    vDKCore* core = Core();
    if (!core)
        return;
    // The template is looked up by the selected name; a name the library does not hold gives null
    // and leaves the editor as it is.
    if (vDialogDetectorSet* detector = DetectTemplates(*core).FindByName(GetComboBoxText(lbAvailPresets)))
        ExchangeEditor(*detector, true);
}

void TfrmDialogTemplates::miDeleteitemClick(TObject*)
{
    TVStringGrid* grid = sgClassObjList;
    const TGridRect selection = grid->Selection;
    // The header and one row stay: a grid that loses its last row below the header would take the
    // header for a row.
    const int rows = grid->RowCount;
    // With five rows, a selection of 2 to 3 is simply deleted, while 1 to 4 covers every row below
    // the header and takes this branch. With two rows the branch is always taken, and the one row
    // is emptied.
    if (rows < 3 || (selection.Top <= 1 && selection.Bottom >= rows - 1)) {
        grid->RowCount = 2;
        grid->FixedRows = 1;
        for (int col = 0; col < 3; ++col)
            grid->SetCell(col, 1, AnsiString());
        return;
    }
    grid->DelSelectionRows();
}

void TfrmDialogTemplates::sbApplyClick(TObject*)
{
    vDKCore* core = Core();
    if (!core)
        return;
    // The titles take effect in the settings object at once, but reach the file only with the save
    // at close or stop.
    ApplyOfficeTitles(core->addOffStrs, edAdditionalOffDetect->Text);
    edits_.MarkChanged();
}

// Nothing to do on a change: the type is read from the box when the template is built.
void TfrmDialogTemplates::cbDialogTypeChange(TObject*) {}

void TfrmDialogTemplates::ReloadTemplates()
{
    vDKCore* core = Core();
    if (!core)
        return;
    // A damaged file without a copy: the shipped templates are edited, and saving keeps it aside.
    AnsiString notice;
    // A false result blocks SaveTemplates until a later load succeeds.
    loadFailed_ = !LoadDetectFileOrShipped(*core, LauncherProgramFolder(), notice);
    // What is in memory now came from the load, so no earlier change is left to be written. The
    // caller reloads only when nothing is unsaved.
    edits_.AllSaved();
    RefreshLibraryList();
}

bool TfrmDialogTemplates::SaveTemplates()
{
    vDKCore* core = Core();
    vSaveWorker* saves = Launcher().saves;
    if (!core || loadFailed_ || !saves)
        return false;
    // The number of changes so far is the save's tag. If it is 5 and two more edits follow, the
    // outcome tagged 5 settles the first five, and the form still counts as changed.
    lastSave_ = edits_.Made();
    // The text is built here, on the calling thread, so the worker never reads the templates, and
    // edits made meanwhile do not alter what it writes.
    saves->Queue(core->templatesFile, GetDetectText(*core), lastSave_);
    return true;
}

void TfrmDialogTemplates::SaveEnded(const vSaveOutcome& outcome)
{
    const SafeSaveResult& result = outcome.result;
    // Done before the test for a later save, because an older save that succeeded still settles
    // its own changes. With saves 5 and 7 queued, the outcome of 5 is recorded without a word, and
    // only that of 7 may tell the user something.
    if (result.Saved())
        edits_.Saved(outcome.tag);
    // A later save holds newer edits, and tells of itself.
    if (outcome.tag < lastSave_)
        return;
    // Edits that could not be saved are still held (the window keeps them, and the stop tries them
    // again), but may be lost: the user is told why.
    if (!result.Saved() && edits_.Changed())
        Tell(SafeSaveFailedMessage(outcome.fileName, result) + " The changes to the templates are lost.");
    else if (result.Saved() && !result.notice.IsEmpty() && !stopped_)
        Tell(result.notice); // a notice of the save that succeeded
}

void TfrmDialogTemplates::Tell(const AnsiString& text)
{
    // Once the launcher stops, what the editor has to say goes with its last notices.
    if (stopped_) {
        Launcher().notices.push_back(text);
        return;
    }
    // Counts the box as open, so a stop arriving while it is shown leaves the form standing.
    vOpenBoxes boxes(openBoxes_, stopped_);
    boxes.Warn(text, AnsiString());
}

// SaveTemplates also returns false without a settings object or a save worker. The warning speaks
// of an unreadable file, so it is given only when loadFailed_ is the cause and there are changes
// to lose.
void TfrmDialogTemplates::FormClose()
{
    // The save's outcome is told when it comes (SaveEnded); edits that cannot be saved at all are told
    // now.
    if (!SaveTemplates() && loadFailed_ && edits_.Changed())
        Tell(AnsiString(templatesNotSavedWarning));
}

void TfrmDialogTemplates::FormDestroy()
{
    // From here on no capture may run, as it would use the work template through an empty pointer.
    workTemplate_.reset();
}

bool TfrmDialogTemplates::Stop()
{
    // Set before anything else: it sends the warning below to the last notices instead of a box,
    // and turns the answer of a box still open into No.
    stopped_ = true;
    // The save is part of the condition and runs only when its left side holds, so a hidden window
    // without changes writes nothing.
    if ((IsWindowVisible(Handle) || edits_.Changed()) && !SaveTemplates() && loadFailed_ && edits_.Changed())
        Tell(AnsiString(templatesNotSavedWarning));
    Hide();
    return openBoxes_ == 0;
}

// ---------------------------------------------------------------------------------------------
// The launcher's requests

TfrmDialogTemplates* DialogTemplatesWindow()
{
    return templatesWindow;
}

void ShowDialogTemplatesWindow()
{
    // Made without an owner, so nothing but DestroyDialogTemplatesWindow deletes it.
    if (!templatesWindow)
        templatesWindow = new TfrmDialogTemplates(nullptr);
    TfrmDialogTemplates* form = templatesWindow;
    const HWND window = form->Handle;
    // An open window keeps what the user has not saved yet, and so does a closed one whose save
    // failed; otherwise the file may have changed since, and is read again.
    if (!IsWindowVisible(window) && !form->HasUnsavedChanges())
        form->ReloadTemplates();
    form->Show();
    // Showing a minimised window does not bring it back to size. Such a window still counts as
    // visible, so the test above has not reloaded its templates.
    if (IsIconic(window))
        ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
}

void DestroyDialogTemplatesWindow()
{
    TfrmDialogTemplates* form = templatesWindow;
    if (!form)
        return;
    const bool canGo = form->Stop();
    // The stop's save ends here, while the outcomes still reach the form: what it could not save is
    // told with the launcher's last notices.
    FinishLauncherSaves(false);
    // Cleared whether or not the form is deleted: from here on, outcomes of saves find no form and
    // are dropped.
    templatesWindow = nullptr;
    // A form that shows a box is left standing (the launcher is stopping): the box's answer returns
    // into its handler.
    if (canGo)
        delete form;
}

void DialogTemplatesSaveEnded(const vSaveOutcome& outcome)
{
    if (templatesWindow)
        templatesWindow->SaveEnded(outcome);
}
