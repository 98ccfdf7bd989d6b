// The launcher's template editor in this process, on the launcher's side of the library set up as
// the launcher sets it up (its settings object reads the shipped templates), with dialogs of this
// process to capture and the message boxes answered through the seam.
#include "hooklib/panel/Templatesform.h"

#include "hooklib/Detect.h"
#include "hooklib/Detectmatch.h"
#include "hooklib/Dispatch_win.h"
#include "hooklib/Dkcore.h"
#include "hooklib/SetupFixture_win.h"

#include "kelmlib/base/Vclutil_win.h"

#include "support/FailingDisk.h"
#include "support/HeldSaves.h"
#include "support/LayoutDialog_win.h"
#include "support/MessageBoxes.h"
#include "support/MouseDrag_win.h"
#include "support/Screenshot_win.h"
#include "support/WindowInput_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Answers the editor's questions with `yes` and keeps what was asked and warned; `during` runs while
// a box is open, as what the box's message loop would serve.
class AnsweringMessages : public TemplateMessages {
public:
    bool yes = true;
    std::function<void()> during;
    std::vector<std::string> log;

    bool AskYesNo(const AnsiString& text, const AnsiString&) override
    {
        log.push_back("ask:" + text.str());
        if (during)
            during();
        return yes;
    }
    void Warn(const AnsiString& text, const AnsiString&) override
    {
        log.push_back("warn:" + text.str());
        if (during)
            during();
    }
};

INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

// A dialog that no shipped template recognises: a label, a box, three buttons and a hidden fourth.
test_dialogs::DialogTemplate UnknownDialogTemplate()
{
    using test_dialogs::DialogTemplate;
    DialogTemplate t(DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 260, 120,
                     L"Unknown tool");
    t.Add(L"Static", L"Name:", WS_VISIBLE, 5, 8, 40, 10, 100);
    t.Add(L"Edit", L"", WS_VISIBLE | WS_BORDER, 50, 6, 150, 12, 101);
    t.Add(L"Button", L"One", WS_VISIBLE, 5, 40, 50, 14, 102);
    t.Add(L"Button", L"Two", WS_VISIBLE, 60, 40, 50, 14, 103);
    t.Add(L"Button", L"Three", WS_VISIBLE, 115, 40, 50, 14, 104);
    t.Add(L"Button", L"Hidden", 0, 170, 40, 50, 14, 105);
    return t;
}

// A modeless dialog of this thread at the top left corner of the screen, away from the editor.
struct ShownDialog {
    HWND window = nullptr;

    explicit ShownDialog(const test_dialogs::DialogTemplate& t)
    {
        window = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), t.Get(), nullptr, PlainDialogProc, 0);
        if (!window)
            return;
        SetWindowPos(window, HWND_TOP, 20, 20, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
        PumpPending();
    }
    ~ShownDialog()
    {
        if (window && IsWindow(window))
            DestroyWindow(window);
    }
    // A screen point inside the dialog, on a control near its top left corner.
    POINT Inside() const
    {
        RECT r{};
        GetWindowRect(window, &r);
        return POINT{r.left + 40, r.top + 45};
    }
};

POINT ScreenPoint(HWND window, POINT client)
{
    ClientToScreen(window, &client);
    return client;
}

std::vector<std::string> Items(TCustomListControl* list)
{
    std::vector<std::string> items;
    for (int i = 0; i < list->Items->Count; ++i)
        items.push_back(list->Items->Strings[i].str());
    return items;
}

std::vector<std::string> GridRows(TStringGrid* grid)
{
    std::vector<std::string> rows;
    for (int row = 0; row < grid->RowCount; ++row)
        rows.push_back(grid->GetCell(0, row).str() + "|" + grid->GetCell(1, row).str() + "|" +
                       grid->GetCell(2, row).str());
    return rows;
}

// The text of a control's property (Text, Caption).
template <class Property>
std::string Str(const Property& property)
{
    return AnsiString(property).str();
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class TemplatesForm : public LauncherSetup {
protected:
    AnsweringMessages answers;
    platform::SeamOverride<TemplateMessages> answering{TemplateMessagesSeam, answers};
    vDKCore* core = nullptr;

    void SetUp() override
    {
        LauncherSetup::SetUp();
        ASSERT_TRUE(FirstCall());
        core = Launcher().core;
        ASSERT_NE(core, nullptr);
        ASSERT_GT(DetectTemplates(*core).Count, 0) << "the shipped templates were not read";
    }

    // The launcher's menu command 0, as its tray menu gives it.
    TfrmDialogTemplates* Open()
    {
        CallBackFunction(2, 0, 32, 33);
        PumpPending();
        return DialogTemplatesWindow();
    }
    std::string TemplatesFile() const { return core->templatesFile.str(); }
    std::vector<std::string> LibraryNames() const
    {
        std::vector<std::string> names;
        for (auto* n = DetectTemplates(*core).Head; n; n = n->Next)
            names.push_back(n->Item->Name.str());
        return names;
    }
    // The editor opened, with a preset of the name added to the library and not saved yet.
    TfrmDialogTemplates* OpenWithNewPreset(const char* name)
    {
        TfrmDialogTemplates* form = Open();
        if (form) {
            form->edPresetName->Text = AnsiString(name);
            form->btnAddPresetClick(form->btnAddPreset);
        }
        return form;
    }
    // The sight dragged from its picture and dropped at the point.
    static void DropSight(TfrmDialogTemplates* form, TControl* picture, POINT at)
    {
        const TPoint from = picture->ClientToScreen(TPoint{16, 16});
        SetForegroundWindow(form->Handle);
        PumpPending();
        DragWith(leftButton, POINT{from.x, from.y}, at);
    }
};

TEST_F(TemplatesForm, MenuCommandZeroOpensTheEditorAtTheBottomRightOfTheScreen)
{
    TfrmDialogTemplates* form = Open();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(IsWindowVisible(form->Handle));
    RECT r{};
    GetWindowRect(form->Handle, &r);
    EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYSCREEN));
    const LONG_PTR style = GetWindowLongPtrW(form->Handle, GWL_STYLE);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_TRUE(GetWindowLongPtrW(form->Handle, GWL_EXSTYLE) & WS_EX_TOPMOST);
    wchar_t caption[64] = {};
    GetWindowTextW(form->Handle, caption, 64);
    EXPECT_STREQ(caption, L"Dialog detection templates");
    EXPECT_EQ(Items(form->lbAvailPresets), LibraryNames());
    EXPECT_EQ(Items(form->cbDialogType),
              (std::vector<std::string>{"Open/Save", "Browse for folder", "Non standart"}));
    EXPECT_EQ(Str(form->lbApp->Caption), "<- Drag and drop this image to the opened dialog box");
    EXPECT_EQ(form->pcA->GetActivePage(), form->tsObjsInside);
    EXPECT_EQ(GridRows(form->sgClassObjList), (std::vector<std::string>{"Name|Min count|Max count", "||"}));
    for (const char* name : {"imgDrop",         "lbApp",         "lbDlgTitle",
                             "pcMain",          "tsMain",        "gbL",
                             "lbAvailPresets",  "btnDelPreset",  "edPresetName",
                             "btnAddPreset",    "edTitleMask",   "edAppName",
                             "cbDialogType",    "pcA",           "tsObjsInside",
                             "sgClassObjList",  "popmOnClasses", "miDeleteitem",
                             "tsControls",      "omgFNameBox",   "edFileNameEdObj",
                             "lbFileNameEdObj", "tsAdd",         "edAdditionalOffDetect",
                             "sbApply"})
        EXPECT_NE(form->FindComponent(name), nullptr) << name;
}

TEST_F(TemplatesForm, ADialogATemplateRecognisesIsNamedAndTheEditorStaysAsItWas)
{
    TfrmDialogTemplates* form = Open();
    ASSERT_NE(form, nullptr);
    form->edPresetName->Text = AnsiString("Mine");
    ShownDialog dialog(test_dialogs::StandardFileDialogTemplate());
    ASSERT_NE(dialog.window, nullptr);
    ASSERT_NE(DetectDialogKind(*core, uintptr_t(dialog.window)), dkNone);
    const std::string matched = core->matchedTemplateName.ToAnsiString().str();

    DropSight(form, form->imgDrop, dialog.Inside());

    EXPECT_EQ(Str(form->lbApp->Caption), "This window is already matched with '" + matched + "' template");
    EXPECT_EQ(Str(form->edPresetName->Text), "Mine");
    EXPECT_EQ(form->WorkTemplate().rules.Count, 0);
    EXPECT_EQ(GridRows(form->sgClassObjList), (std::vector<std::string>{"Name|Min count|Max count", "||"}));
}

TEST_F(TemplatesForm, AnUnknownDialogBecomesTheNextFileOpenDialogWithOneRowPerVisibleClass)
{
    ShownDialog dialog(UnknownDialogTemplate());
    ASSERT_NE(dialog.window, nullptr);
    ASSERT_EQ(DetectDialogKind(*core, uintptr_t(dialog.window)), dkNone);
    TfrmDialogTemplates* form = Open();
    ASSERT_NE(form, nullptr);

    DropSight(form, form->imgDrop, dialog.Inside());

    EXPECT_EQ(Str(form->edPresetName->Text), "FileOpenDialog1");
    EXPECT_EQ(Str(form->edTitleMask->Text), "Unknown tool*");
    EXPECT_NE(Lower(Str(form->edAppName->Text)).find("hooklib_panel_tests.exe"), std::string::npos)
        << Str(form->edAppName->Text);
    EXPECT_EQ(GridRows(form->sgClassObjList),
              (std::vector<std::string>{"Name|Min count|Max count", "Static|1|1", "Edit|1|1", "Button|3|3"}));
    EXPECT_EQ(Str(form->lbApp->Caption), "<- Drag and drop this image to the opened dialog box");
    EXPECT_EQ(form->WorkTemplate().className.ToAnsiString().str(), "#32770");

    // With "FileOpenDialog1" taken (by a template that does not recognise the dialog), the next is 2.
    auto* taken = new vDialogDetectorSet;
    taken->Name = "FileOpenDialog1";
    taken->titleMask = kl("Nothing like it");
    DetectTemplates(*core).Add(taken);
    form->edPresetName->Text = AnsiString();
    DropSight(form, form->imgDrop, dialog.Inside());
    EXPECT_EQ(Str(form->edPresetName->Text), "FileOpenDialog2");
}

TEST_F(TemplatesForm, ThePictureOfTheControlsPageAddsTheClassSpecOfTheControlItIsDroppedOn)
{
    ShownDialog dialog(UnknownDialogTemplate());
    ASSERT_NE(dialog.window, nullptr);
    TfrmDialogTemplates* form = Open();
    ASSERT_NE(form, nullptr);
    form->pcA->ActivePage = form->tsControls;
    PumpPending();
    HWND edit = GetDlgItem(dialog.window, 101);
    RECT r{};
    GetWindowRect(edit, &r);
    const POINT onEdit{r.left + 5, r.top + 3};

    DropSight(form, form->omgFNameBox, onEdit);
    EXPECT_EQ(Str(form->edFileNameEdObj->Text), "Static,Edit,Button");
    DropSight(form, form->omgFNameBox, onEdit);
    EXPECT_EQ(Str(form->edFileNameEdObj->Text), "Static,Edit,Button") << "the same spec again";
    form->edFileNameEdObj->Text = AnsiString("A,B,C");
    DropSight(form, form->omgFNameBox, onEdit);
    EXPECT_EQ(Str(form->edFileNameEdObj->Text), "A,B,C;Static,Edit,Button");
}

TEST_F(TemplatesForm, ACapturedTemplateOutlivesItsDialogAndIsAddedToTheLibrary)
{
    TfrmDialogTemplates* form = Open();
    ASSERT_NE(form, nullptr);
    {
        ShownDialog dialog(UnknownDialogTemplate());
        ASSERT_NE(dialog.window, nullptr);
        form->CaptureWindow(dialog.window);
    }
    PumpPending();
    EXPECT_EQ(Str(form->edPresetName->Text), "FileOpenDialog1");
    form->btnAddPresetClick(form->btnAddPreset);
    EXPECT_EQ(LibraryNames().back(), "FileOpenDialog1");
    EXPECT_EQ(Items(form->lbAvailPresets).back(), "FileOpenDialog1");
    const vDialogDetectorSet* added = DetectTemplates(*core).FindByName("FileOpenDialog1");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->rules.Count, 3);
    EXPECT_EQ(added->titleMask.ToAnsiString().str(), "Unknown tool*");
    EXPECT_TRUE(answers.log.empty());
    EXPECT_TRUE(form->HasUnsavedChanges());

    // A dialog that is gone when the sight is dropped captures nothing.
    ShownDialog gone(UnknownDialogTemplate());
    const HWND window = gone.window;
    DestroyWindow(window);
    form->edPresetName->Text = AnsiString("Kept");
    form->CaptureWindow(window);
    EXPECT_EQ(Str(form->edPresetName->Text), "Kept");
}

TEST_F(TemplatesForm, AddingCorrectsTheNameAndAsksBeforeItOverwritesOrDeletes)
{
    TfrmDialogTemplates* form = Open();
    ASSERT_NE(form, nullptr);
    const std::vector<std::string> shipped = LibraryNames();
    auto add = [&](const char* name, const char* titleMask) {
        form->edPresetName->Text = AnsiString(name);
        form->edTitleMask->Text = AnsiString(titleMask);
        form->btnAddPresetClick(form->btnAddPreset);
    };

    add("", "first");
    add("my preset", "second");
    EXPECT_EQ(Str(form->edPresetName->Text), "my_preset");
    std::vector<std::string> expected = shipped;
    expected.insert(expected.end(), {"DialogPreset", "my_preset"});
    EXPECT_EQ(LibraryNames(), expected);
    EXPECT_EQ(Items(form->lbAvailPresets), expected);
    EXPECT_TRUE(answers.log.empty());

    answers.yes = false;
    add("DialogPreset", "declined");
    EXPECT_EQ(LibraryNames(), expected);
    EXPECT_EQ(DetectTemplates(*core).FindByName("DialogPreset")->titleMask.ToAnsiString().str(), "first");

    answers.yes = true;
    add("DialogPreset", "third");
    expected = shipped;
    expected.insert(expected.end(), {"my_preset", "DialogPreset"});
    EXPECT_EQ(LibraryNames(), expected) << "the overwritten template goes to the end";
    EXPECT_EQ(DetectTemplates(*core).FindByName("DialogPreset")->titleMask.ToAnsiString().str(), "third");

    add(shipped.front().c_str(), "changed");
    EXPECT_EQ(LibraryNames(), expected);
    EXPECT_EQ(answers.log, (std::vector<std::string>{
                               "ask:Template with name 'DialogPreset' already exists, overwrite ?",
                               "ask:Template with name 'DialogPreset' already exists, overwrite ?",
                               "warn:Can`t modify system preset.",
                           }));

    answers.log.clear();
    ASSERT_TRUE(SelectComboBoxText(AnsiString(shipped.front()), form->lbAvailPresets));
    form->btnDelPresetClick(form->btnDelPreset);
    ASSERT_TRUE(SelectComboBoxText(AnsiString("my_preset"), form->lbAvailPresets));
    form->btnDelPresetClick(form->btnDelPreset);
    expected = shipped;
    expected.push_back("DialogPreset");
    EXPECT_EQ(LibraryNames(), expected);
    EXPECT_EQ(Items(form->lbAvailPresets), expected);
    EXPECT_EQ(answers.log, (std::vector<std::string>{"warn:Can`t delete system preset.",
                                                     "ask:Delete preset 'my_preset' ?"}));

    // A double click on a library template loads it into the editor.
    SetForegroundWindow(form->Handle);
    PointerTo(ScreenPoint(form->lbAvailPresets->Handle, POINT{12, 6}));
    for (int click = 0; click < 2; ++click) {
        SendButton(MOUSEEVENTF_LEFTDOWN);
        SendButton(MOUSEEVENTF_LEFTUP);
    }
    PumpUntil([&] { return Str(form->edPresetName->Text) == shipped.front(); }, 3000);
    EXPECT_EQ(Str(form->edPresetName->Text), shipped.front());
    EXPECT_EQ(form->sgClassObjList->GetRowCount(), DetectTemplates(*core).GetAt(0)->rules.Count + 1);
}

TEST_F(TemplatesForm, TheRulesGridAndTheTemplateGoBothWays)
{
    TfrmDialogTemplates* form = Open();
    ASSERT_NE(form, nullptr);
    vDialogDetectorSet original;
    original.Name = "Grid";
    original.type = dtNonStandard;
    original.titleMask = kl("Title*");
    original.appMask = kl("app.exe");
    original.editBoxClassName = kl("Static,Edit,Button");
    const struct {
        const char* className;
        int32_t minCount, maxCount;
    } rules[] = {{"Button", 2, 3}, {"Edit", 1, 1}, {"ComboBox", 0, 4}};
    for (const auto& r : rules) {
        auto* rule = new vOneDetectClass;
        rule->Name = GetUniqueNameInList("odc%d", original.rules);
        rule->className = kl(r.className);
        rule->minCount = r.minCount;
        rule->maxCount = r.maxCount;
        original.rules.Add(rule);
    }

    form->ExchangeEditor(original, true);
    EXPECT_EQ(
        GridRows(form->sgClassObjList),
        (std::vector<std::string>{"Name|Min count|Max count", "Button|2|3", "Edit|1|1", "ComboBox|0|4"}));
    EXPECT_EQ(form->cbDialogType->GetItemIndex(), dtNonStandard);
    vDialogDetectorSet copy;
    form->ExchangeEditor(copy, false);
    EXPECT_EQ(GetDetectorSetText(copy), GetDetectorSetText(original));

    // Typed counts read as numbers from their start; a row without class is dropped.
    form->sgClassObjList->SetCell(1, 2, AnsiString(" 7abc"));
    form->sgClassObjList->SetCell(0, 3, AnsiString());
    form->ExchangeRulesGrid(copy, false);
    ASSERT_EQ(copy.rules.Count, 2);
    EXPECT_EQ(copy.rules.GetAt(1)->minCount, 7);

    // "Delete item": the selected rows go; the last row below the header is only emptied.
    form->sgClassObjList->Selection = TGridRect{0, 1, 2, 1};
    form->miDeleteitemClick(form->miDeleteitem);
    EXPECT_EQ(GridRows(form->sgClassObjList),
              (std::vector<std::string>{"Name|Min count|Max count", "Edit| 7abc|1", "|0|4"}));
    form->sgClassObjList->Selection = TGridRect{0, 1, 2, 2};
    form->miDeleteitemClick(form->miDeleteitem);
    EXPECT_EQ(GridRows(form->sgClassObjList), (std::vector<std::string>{"Name|Min count|Max count", "||"}));
    EXPECT_EQ(form->sgClassObjList->GetFixedRows(), 1);
    form->sgClassObjList->SetCell(0, 1, AnsiString("Static"));
    form->miDeleteitemClick(form->miDeleteitem);
    EXPECT_EQ(GridRows(form->sgClassObjList), (std::vector<std::string>{"Name|Min count|Max count", "||"}));
}

TEST_F(TemplatesForm, ApplyStoresTheOfficeTitlesAndClosingSavesTheTemplateFile)
{
    TfrmDialogTemplates* form = Open();
    ASSERT_NE(form, nullptr);
    form->edAdditionalOffDetect->Text = AnsiString("Save;Add;");
    form->sbApplyClick(form->sbApply);
    ASSERT_EQ(core->addOffStrs.Count, 3);
    EXPECT_EQ(core->addOffStrs.GetAt(2)->ToAnsiString().str(), "");
    form->edPresetName->Text = AnsiString("Closing");
    form->btnAddPresetClick(form->btnAddPreset);
    EXPECT_TRUE(form->HasUnsavedChanges());

    SendMessageW(form->Handle, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindowVisible(form->Handle));
    EXPECT_EQ(DialogTemplatesWindow(), form) << "closing keeps the window";
    FinishLauncherSaves(false);
    EXPECT_FALSE(form->HasUnsavedChanges());
    vDKCore saved;
    ASSERT_TRUE(LoadDetectFile(saved, core->templatesFile));
    ASSERT_NE(DetectTemplates(saved).FindByName("Closing"), nullptr);
    EXPECT_EQ(saved.addOffStrs.Count, 3);

    // The fields keep what they hold between openings.
    form->edTitleMask->Text = AnsiString("typed*");
    EXPECT_EQ(Open(), form);
    EXPECT_EQ(Str(form->edTitleMask->Text), "typed*");
    EXPECT_NE(DetectTemplates(*core).FindByName("Closing"), nullptr);
}

TEST_F(TemplatesForm, OpeningAnOpenEditorAgainKeepsItsUnsavedChanges)
{
    TfrmDialogTemplates* form = Open();
    ASSERT_NE(form, nullptr);
    form->edPresetName->Text = AnsiString("Unsaved");
    form->btnAddPresetClick(form->btnAddPreset);
    // Another copy of the file meanwhile: an opening that read it would drop the addition.
    {
        vDKCore other;
        ASSERT_TRUE(SaveDetectFile(other, core->templatesFile));
    }
    EXPECT_EQ(Open(), form);
    EXPECT_NE(DetectTemplates(*core).FindByName("Unsaved"), nullptr);
    EXPECT_NE(Items(form->lbAvailPresets).back(), std::string());
    EXPECT_EQ(Items(form->lbAvailPresets).back(), "Unsaved");

    // Closed, the next opening reads the file the close saved.
    SendMessageW(form->Handle, WM_CLOSE, 0, 0);
    FinishLauncherSaves(false);
    DetectTemplates(*core).Clear();
    EXPECT_EQ(Open(), form);
    EXPECT_NE(DetectTemplates(*core).FindByName("Unsaved"), nullptr);
}

TEST_F(TemplatesForm, TheLauncherStopSavesWhatTheEditorHasNotSaved)
{
    TfrmDialogTemplates* form = Open();
    ASSERT_NE(form, nullptr);
    form->edPresetName->Text = AnsiString("AtTheStop");
    form->btnAddPresetClick(form->btnAddPreset);
    const std::string file = TemplatesFile();
    ASSERT_TRUE(Shutdown());
    EXPECT_EQ(DialogTemplatesWindow(), nullptr);
    vDKCore saved;
    ASSERT_TRUE(LoadDetectFile(saved, AnsiString(file)));
    EXPECT_NE(DetectTemplates(saved).FindByName("AtTheStop"), nullptr);
}

// The launcher stops with unsaved edits whose save fails: the stop waits for that save while the editor
// can still take its outcome, and its last notices say the edits are lost and why.
TEST_F(TemplatesForm, AStopWhoseSaveFailsSaysSoInTheLaunchersLastNotices)
{
    ASSERT_NE(OpenWithNewPreset("Refused"), nullptr);
    const std::string file = TemplatesFile();
    CapturedBoxes boxes;
    FailingDisk disk;
    disk.FailAt(SafeSaveStep::write);
    ASSERT_TRUE(Shutdown());
    std::string told;
    for (const auto& box : boxes.shown)
        if (box.first.find(file + "\" could not be saved: ") != std::string::npos)
            told = box.first;
    ASSERT_FALSE(told.empty()) << "the stop's failed save of the templates was not told";
    EXPECT_NE(told.find("lost"), std::string::npos) << told;
}

// Edits that cannot be saved as the editor closes are lost: the user is told so, with the file and the
// cause.
TEST_F(TemplatesForm, AClosingWhoseSaveFailsSaysTheEditsAreLost)
{
    TfrmDialogTemplates* form = Open();
    ASSERT_NE(form, nullptr);
    form->edPresetName->Text = AnsiString("Refused");
    form->btnAddPresetClick(form->btnAddPreset);
    FailingDisk disk;
    disk.FailAt(SafeSaveStep::write);
    SendMessageW(form->Handle, WM_CLOSE, 0, 0);
    FinishLauncherSaves(false);
    ASSERT_EQ(answers.log.size(), 1u) << "the lost edits were not told";
    EXPECT_NE(answers.log[0].find(TemplatesFile() + "\" could not be saved: "), std::string::npos)
        << answers.log[0];
    EXPECT_NE(answers.log[0].find("lost"), std::string::npos) << answers.log[0];
    EXPECT_TRUE(form->HasUnsavedChanges()) << "the edits that were not saved were dropped";
}

// The close hands the templates to the save worker and returns while the write waits (held at its
// first step). The edits stay unsaved until the write has ended well; an edit made after the close is
// not in the text being written and stays unsaved after it, until the next close writes it.
TEST_F(TemplatesForm, AClosingReturnsWhileItsSaveWaitsAndALaterEditStaysUnsaved)
{
    TfrmDialogTemplates* form = OpenWithNewPreset("AtTheClose");
    ASSERT_NE(form, nullptr);
    HeldSaves held;
    SendMessageW(form->Handle, WM_CLOSE, 0, 0);
    ASSERT_TRUE(held.AwaitReached(1)) << "the close began no save";
    EXPECT_TRUE(form->HasUnsavedChanges()) << "unsaved edits taken for saved before the write ended";
    EXPECT_EQ(Open(), form);
    EXPECT_NE(DetectTemplates(*core).FindByName("AtTheClose"), nullptr)
        << "the reopened editor dropped the edit";
    form->edPresetName->Text = AnsiString("AfterTheClose");
    form->btnAddPresetClick(form->btnAddPreset);

    held.Release();
    FinishLauncherSaves(false);
    EXPECT_TRUE(answers.log.empty()) << answers.log[0];
    EXPECT_TRUE(form->HasUnsavedChanges()) << "the edit made after the close was taken for saved";
    vDKCore saved;
    ASSERT_TRUE(LoadDetectFile(saved, core->templatesFile));
    EXPECT_NE(DetectTemplates(saved).FindByName("AtTheClose"), nullptr);
    EXPECT_EQ(DetectTemplates(saved).FindByName("AfterTheClose"), nullptr);

    SendMessageW(form->Handle, WM_CLOSE, 0, 0);
    FinishLauncherSaves(false);
    EXPECT_FALSE(form->HasUnsavedChanges());
    ASSERT_TRUE(LoadDetectFile(saved, core->templatesFile));
    EXPECT_NE(DetectTemplates(saved).FindByName("AfterTheClose"), nullptr);
}

TEST_F(TemplatesForm, AStopWhileAQuestionIsOpenLeavesTheLibraryAsItWas)
{
    TfrmDialogTemplates* form = Open();
    ASSERT_NE(form, nullptr);
    form->edPresetName->Text = AnsiString("Twice");
    form->btnAddPresetClick(form->btnAddPreset);
    const std::vector<std::string> before = LibraryNames();
    answers.during = [] { DestroyDialogTemplatesWindow(); };
    form->edTitleMask->Text = AnsiString("other*");
    form->btnAddPresetClick(form->btnAddPreset);
    EXPECT_EQ(DialogTemplatesWindow(), nullptr);
    EXPECT_EQ(LibraryNames(), before);
    EXPECT_EQ(DetectTemplates(*core).FindByName("Twice")->titleMask.ToAnsiString().str(), "");
    // The stop saved what was there before the question.
    vDKCore saved;
    ASSERT_TRUE(LoadDetectFile(saved, core->templatesFile));
    EXPECT_NE(DetectTemplates(saved).FindByName("Twice"), nullptr);
    // The form stays (its handler had to return into it); hidden, it waits for the process to end.
    EXPECT_FALSE(IsWindowVisible(form->Handle));
}

// A damaged file without a copy: the editor shows the shipped templates, and its save keeps the
// damaged file aside as ".bad" before it writes the templates anew; the user's bytes are never lost.
TEST_F(TemplatesForm, AFileThatCouldNotBeReadIsKeptAsideAndTheShippedTemplatesEdited)
{
    const std::string file = TemplatesFile();
    std::remove((file + ".bak").c_str());
    std::remove((file + ".bad").c_str());
    // Cut short after its first line: refused, and there is no copy to take instead.
    const std::string damaged = std::string(checkHeadLine) + "DDS {\n";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;

    TfrmDialogTemplates* form = Open();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->LoadFailed());
    form->edPresetName->Text = AnsiString("Saved");
    form->btnAddPresetClick(form->btnAddPreset);
    SendMessageW(form->Handle, WM_CLOSE, 0, 0);
    FinishLauncherSaves(false);
    EXPECT_TRUE(answers.log.empty());
    EXPECT_EQ(FileBytes(file + ".bad"), damaged);
    EXPECT_NE(FileBytes(file).find("_OpenSave"), std::string::npos) << "not the shipped templates";
    EXPECT_NE(FileBytes(file).find("} Saved;"), std::string::npos) << "the edit was not saved";
    EXPECT_FALSE(form->HasUnsavedChanges());
}

} // namespace

// The work area of the primary monitor made smaller for a scope, as a task bar along the screen's
// bottom makes it.
class TaskBarAtTheBottom {
public:
    explicit TaskBarAtTheBottom(int height)
    {
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &old_, 0);
        RECT smaller{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) - height};
        SystemParametersInfoW(SPI_SETWORKAREA, 0, &smaller, 0);
    }
    TaskBarAtTheBottom(const TaskBarAtTheBottom&) = delete;
    TaskBarAtTheBottom& operator=(const TaskBarAtTheBottom&) = delete;
    ~TaskBarAtTheBottom() { SystemParametersInfoW(SPI_SETWORKAREA, 0, &old_, 0); }

private:
    RECT old_{};
};

// The whole editor shows: its window inside the primary monitor's work area (a task bar covers none
// of its bottom edge), and every control of the window inside the client area of its holder.
TEST_F(TemplatesForm, TheWholeEditorShowsOnTheScreen)
{
    TaskBarAtTheBottom taskBar(40);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    ASSERT_EQ(work.bottom, GetSystemMetrics(SM_CYSCREEN) - 40) << "the work area could not be set";
    TfrmDialogTemplates* form = Open();
    ASSERT_NE(form, nullptr);
    PumpPending();
    RECT window{};
    GetWindowRect(form->Handle, &window);
    EXPECT_EQ(window.right, work.right);
    EXPECT_EQ(window.bottom, work.bottom);
    EXPECT_GE(window.left, work.left);
    EXPECT_GE(window.top, work.top);
    std::function<void(TWinControl*)> inside = [&](TWinControl* holder) {
        RECT client{};
        GetClientRect(holder->Handle, &client);
        for (int i = 0; i < holder->ControlCount; ++i) {
            TControl* control = holder->GetControl(i);
            if (!control->Visible)
                continue;
            SCOPED_TRACE(Str(control->Name));
            EXPECT_GE(control->Left, 0);
            EXPECT_GE(control->Top, 0);
            EXPECT_LE(control->Left + control->Width, client.right);
            EXPECT_LE(control->Top + control->Height, client.bottom);
            if (auto* inner = dynamic_cast<TWinControl*>(control); inner && inner->HandleAllocated())
                inside(inner);
        }
    };
    inside(form);
    SaveScreenshotIn(ScreenshotFolder(), "templates-editor", &window);
}
