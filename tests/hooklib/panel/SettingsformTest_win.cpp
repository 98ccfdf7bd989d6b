#include "hooklib/panel/Settingsform.h"

#include "hooklib/SetupFixture_win.h"

#include "hooklib/Dispatch_win.h"
#include "hooklib/Dkcore.h"
#include "hooklib/Foldvalues.h"
#include "hooklib/Langtexts.h"
#include "hooklib/Setup.h"
#include "hooklib/Shareddata.h"
#include "hooklib/panel/Aboutform.h"
#include "hooklib/panel/Panellists.h"

#include "support/ModalSteps_win.h"
#include "support/Screenshot_win.h"
#include "support/WindowInput_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Answers the window's question and records its questions and warnings.
struct FakeBoxes : ListsSystem {
    // The answer is Yes unless a test sets it otherwise, and it holds for later questions until
    // changed.
    bool answer = true;
    std::vector<std::string> questions;
    std::vector<std::string> warnings;
    // What happens while the box shows (the launcher's stop, say).
    std::function<void()> during;

    bool AskYesNo(const AnsiString& text, const AnsiString&) override
    {
        // Recorded before the callback runs, so the question can still be checked when the
        // callback destroys the window that asked it.
        questions.push_back(text.str());
        if (during)
            during();
        // Read after the callback, which could therefore still change the answer.
        return answer;
    }
    void Warn(const AnsiString& text, const AnsiString&) override { warnings.push_back(text.str()); }
};

// Joins the names from head to tail, each closed by a bar, so order counts: a.exe then b.exe gives
// "a.exe|b.exe|", and an empty list gives an empty string.
std::string Names(vRecentCollection& list)
{
    std::string out;
    for (auto* n = list.items.Head; n; n = n->Next)
        out += AnsiString(n->Item->name).str() + "|";
    return out;
}

// Same format as Names, read from the grid's first column. The two differ for an empty list: the
// grid keeps one empty row, so this gives "|" where Names gives nothing.
std::string Rows(TStringGrid* grid)
{
    std::string out;
    for (int row = 0; row < grid->RowCount; ++row)
        out += grid->GetCell(0, row).str() + "|";
    return out;
}

// Replaces the contents of the core's list only. A window already open keeps its old rows until it
// is filled again.
void SetList(vRecentCollection& list, const std::vector<const char16_t*>& names)
{
    list.items.Clear();
    for (const char16_t* name : names)
        list.items.Add(new vOneDir(WideString(name)));
}

class SettingsWindowTest : public LauncherSetup {
protected:
    FakeBoxes boxes;
    // Built from boxes, so it must be declared after it: members are destroyed in reverse order,
    // which ends the override while boxes still exists.
    platform::SeamOverride<ListsSystem> boxesInPlace{ListsSystemSeam, boxes};
    // Borrowed from the launcher once the first call has succeeded; the fixture does not delete
    // it.
    vDKCore* core = nullptr;

    void SetUp() override
    {
        LauncherSetup::SetUp();
        // A failed ASSERT in the base class returns only from the base SetUp, so the failure has
        // to be checked here before going on.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(FirstCall());
        core = Launcher().core;
        ASSERT_NE(core, nullptr);
        SetList(core->blAppL, {u"black.exe"});
        SetList(core->whAppL, {u"white.exe"});
    }

    // The window as the launcher's menu command shows it, without the command's modal loop, so that
    // the test drives it; the flag and the cache as a test left them.
    TfrmSettings* Open()
    {
        BringLauncherWindowForward(MakeSettingsWindow());
        TfrmSettings* window = SettingsWindow();
        EXPECT_NE(window, nullptr);
        PumpPending();
        // Comes after the pending messages are handled, so that a change seen later was caused by
        // the test's own action and not by opening the window.
        Launcher().idleSave.Reset();
        return window;
    }
    // Expected captions are looked up by entry number instead of being spelled out, so the tests
    // do not depend on the wording.
    std::string Text(int entry) { return GetInterfaceText(View(), entry).str(); }
    void PlantCache()
    {
        // The values only have to differ from zero, which is what CacheCleared looks for.
        View()->allowedCacheWindow = 0x1234;
        View()->allowedCacheAnswer = 1;
    }
    // Both fields must be zero; a cache reset by half does not count as cleared.
    bool CacheCleared() { return View()->allowedCacheWindow == 0 && View()->allowedCacheAnswer == 0; }
};

TEST_F(SettingsWindowTest, RadioButtonsSwitchTheModeAndTheListShown)
{
    TfrmSettings* window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->ClientWidth, 420);
    EXPECT_EQ(window->ClientHeight, 330);
    // The button's bottom edge must lie within the client height of the main page.
    EXPECT_LE(window->sbOk->Top + window->sbOk->Height, window->tsMain->ClientHeight) << "OK is cut off";
    EXPECT_TRUE(window->rgExcludeMode->Checked);
    EXPECT_EQ(Rows(window->sgExclList), "black.exe|");
    EXPECT_EQ(window->lbModeDescr->GetCaption().str(), Text(66));

    // One click and what must follow from it; description and instruction are entry numbers for
    // Text.
    struct Step {
        TRadioButton* button;
        bool whiteListActive;
        const char* rows;
        int description;
        int instruction;
    };
    // The window opens in exclude mode, so the first step clicks the other button to make a real
    // change and the second step switches back.
    const Step steps[] = {
        {window->rgInclMode, true, "white.exe|", 68, 69},
        {window->rgExcludeMode, false, "black.exe|", 66, 67},
    };
    for (const Step& step : steps) {
        // Planted again for each step, because the click before it has cleared the cache.
        PlantCache();
        // SendMessage to a window of the same thread returns only after the click was handled, so
        // the checks can follow without pumping messages.
        SendMessageW(step.button->Handle, BM_CLICK, 0, 0);
        EXPECT_EQ(core->isWhiteListActive, step.whiteListActive);
        EXPECT_EQ(Rows(window->sgExclList), step.rows);
        EXPECT_EQ(window->lbModeDescr->GetCaption().str(), Text(step.description));
        EXPECT_EQ(window->lbT->GetCaption().str(), Text(step.instruction));
        EXPECT_TRUE(Launcher().idleSave.Changed()) << "the idle save does not know of the change";
        EXPECT_TRUE(CacheCleared()) << "dialogs would be answered from the other mode's list";
        Launcher().idleSave.Reset();
    }
    // The interface texts reach the other controls too.
    EXPECT_EQ(window->rgInclMode->GetCaption().str(), Text(71));
    EXPECT_EQ(window->tsOther->GetCaption().str(), Text(83));
    EXPECT_EQ(window->cbDNCMS->GetCaption().str(), Text(89));
}

TEST_F(SettingsWindowTest, DropOnAProgramsWindowPutsItAtTheTopOfTheListOfTheMode)
{
    for (bool safeMode : {false, true}) {
        core->isWhiteListActive = safeMode;
        SetList(core->blAppL, {u"black.exe"});
        SetList(core->whAppL, {u"white.exe"});
        TfrmSettings* window = Open();
        ASSERT_NE(window, nullptr);
        // The mode was set on the core directly, without a radio button. The sender here is the
        // window itself, and the pass in safe mode still expects the drop to land in the white
        // list.
        window->rgExcludeModeClick(window);
        // A window of this test program, in front, with the pointer on it.
        HWND target = MakeWindow("QlvnTestDropTarget", DefWindowProcA, "target");
        ASSERT_NE(target, nullptr);
        // The target covers x from 500 to 699 and y from 400 to 549, so the pointer position 600,
        // 475 used below is its middle. Being topmost keeps other windows from covering that
        // point.
        SetWindowPos(target, HWND_TOPMOST, 500, 400, 200, 150, SWP_SHOWWINDOW);
        PumpPending();
        PlantCache();

        window->imgDropMouseDown(window->imgDrop, mbLeft, TShiftState(), 5, 5);
        // The handlers get the same 5, 5 throughout; only the real pointer moves, and it decides
        // which window is found.
        SetCursorPos(600, 475);
        window->imgDropMouseMove(window->imgDrop, TShiftState(), 5, 5);
        EXPECT_TRUE(window->lbFoundApp->Visible);
        EXPECT_FALSE(window->lbT->Visible);
        // The target window belongs to this process, so the program found is the test executable
        // itself.
        EXPECT_EQ(window->lbFoundApp->GetCaption().str(), "hooklib_panel_tests.exe")
            << "the window under the pointer: " << window->windowUnderMouse << ", the target " << target;
        window->imgDropMouseUp(window->imgDrop, mbLeft, TShiftState(), 5, 5);

        vRecentCollection& list = safeMode ? core->whAppL : core->blAppL;
        EXPECT_EQ(Names(list),
                  safeMode ? "hooklib_panel_tests.exe|white.exe|" : "hooklib_panel_tests.exe|black.exe|");
        // The list of the other mode must stay as it was planted.
        EXPECT_EQ(Names(safeMode ? core->blAppL : core->whAppL), safeMode ? "black.exe|" : "white.exe|");
        EXPECT_EQ(Rows(window->sgExclList), Names(list));
        EXPECT_FALSE(window->lbFoundApp->Visible);
        EXPECT_TRUE(window->lbT->Visible);
        EXPECT_EQ(window->lbFoundApp->GetCaption().str(), "...");
        EXPECT_EQ(window->dragging, 0);
        EXPECT_TRUE(CacheCleared());
        EXPECT_TRUE(Launcher().idleSave.Changed());

        // The same program again stays one entry.
        window->imgDropMouseDown(window->imgDrop, mbLeft, TShiftState(), 5, 5);
        // Names the target directly, without moving the pointer.
        window->PointAt(target);
        window->imgDropMouseUp(window->imgDrop, mbLeft, TShiftState(), 5, 5);
        // Two entries are the dropped program and the one planted at the start; a duplicate would
        // make three.
        EXPECT_EQ(list.items.Count, 2);
        DestroyWindow(target);
        // Without this the next pass would not start from a newly made window.
        DestroySettingsWindow();
    }
}

TEST_F(SettingsWindowTest, DropWhereNoProgramIsNamedAddsNothing)
{
    TfrmSettings* window = Open();
    ASSERT_NE(window, nullptr);
    HWND gone = MakeWindow("QlvnTestGoneTarget", DefWindowProcA, "gone");
    // The handle is not null but no longer names a window, which is a different case from the null
    // handle tried beside it.
    DestroyWindow(gone);
    for (HWND target : {HWND(nullptr), gone}) {
        window->imgDropMouseDown(window->imgDrop, mbLeft, TShiftState(), 5, 5);
        window->PointAt(target);
        EXPECT_FALSE(window->lbFoundApp->Visible);
        window->imgDropMouseUp(window->imgDrop, mbLeft, TShiftState(), 5, 5);
        EXPECT_EQ(Names(core->blAppL), "black.exe|");
    }
    // A release without a press (the press went elsewhere) adds nothing either.
    window->PointAt(window->Handle);
    window->imgDropMouseUp(window->imgDrop, mbLeft, TShiftState(), 5, 5);
    EXPECT_EQ(Names(core->blAppL), "black.exe|");
    // Covers the whole test: neither the two empty drops nor the stray release may mark the
    // settings as changed.
    EXPECT_FALSE(Launcher().idleSave.Changed());
}

TEST_F(SettingsWindowTest, DeleteKeyAndButtonRemoveTheSelectedProgramsAfterYes)
{
    struct Case {
        const char* how;
        bool answer;
        const char* left;
    };
    // Both ways of deleting are tried with both answers. Yes leaves only the unselected c.exe, No
    // leaves the three names.
    const Case cases[] = {
        {"key", true, "c.exe|"},
        {"button", true, "c.exe|"},
        {"key", false, "a.exe|b.exe|c.exe|"},
        {"button", false, "a.exe|b.exe|c.exe|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.how) + (c.answer ? ", Yes" : ", No"));
        SetList(core->blAppL, {u"a.exe", u"b.exe", u"c.exe"});
        TfrmSettings* window = Open();
        ASSERT_NE(window, nullptr);
        window->FillList();
        // Selects rows 0 to 1 of the only column, a.exe and b.exe. The question is expected to
        // name b.exe, the lower of the two.
        window->sgExclList->Selection = TGridRect{0, 0, 0, 1};
        boxes.answer = c.answer;
        // The recorder lives for the whole test, so the previous case's question has to go before
        // the count of one is checked.
        boxes.questions.clear();
        PlantCache();
        if (std::string(c.how) == "key")
            SendMessageW(window->sgExclList->Handle, WM_KEYDOWN, VK_DELETE, 0);
        else
            window->btnDelApp->OnClick(window->btnDelApp);
        ASSERT_EQ(boxes.questions.size(), 1u);
        EXPECT_EQ(boxes.questions[0], Text(36) + " 'b.exe' " + Text(37))
            << "the current row names the question";
        EXPECT_EQ(Names(core->blAppL), c.left);
        EXPECT_EQ(Rows(window->sgExclList), c.left);
        // After No the planted cache must survive and the idle save must see no change, so both
        // results equal the answer given.
        EXPECT_EQ(CacheCleared(), c.answer);
        EXPECT_EQ(Launcher().idleSave.Changed(), c.answer);
        DestroySettingsWindow();
    }
}

TEST_F(SettingsWindowTest, AStopWhileTheDeleteQuestionIsOpenLeavesTheListAndTheWindowAlone)
{
    TfrmSettings* window = Open();
    ASSERT_NE(window, nullptr);
    // The window is destroyed while the handler waits for its answer, and the handler then still
    // receives Yes.
    boxes.during = [] { DestroySettingsWindow(); };
    window->btnDelAppClick(window->btnDelApp);
    ASSERT_EQ(boxes.questions.size(), 1u);
    // The launcher no longer knows the window although the form object still exists, so the checks
    // below use the pointer taken at the start.
    EXPECT_EQ(SettingsWindow(), nullptr);
    EXPECT_EQ(Names(core->blAppL), "black.exe|") << "a Yes that came after the stop deleted";
    // The form stays (its handler had to return into it); hidden, it waits for the process to end.
    EXPECT_FALSE(IsWindowVisible(window->Handle));
    delete window; // the process goes on: later tests count the windows of the class
}

TEST_F(SettingsWindowTest, DeleteWithAnEmptyCurrentRowAsksNothing)
{
    SetList(core->blAppL, {});
    TfrmSettings* window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Rows(window->sgExclList), "|") << "an empty list keeps one empty row";
    // The key and the button are both tried, since they reach the deletion by different routes.
    SendMessageW(window->sgExclList->Handle, WM_KEYDOWN, VK_DELETE, 0);
    window->btnDelAppClick(window->btnDelApp);
    EXPECT_TRUE(boxes.questions.empty());
}

TEST_F(SettingsWindowTest, SafeModeWithAnEmptyWhiteListRefusesToClose)
{
    SetList(core->whAppL, {});
    TfrmSettings* window = Open();
    ASSERT_NE(window, nullptr);
    SendMessageW(window->rgInclMode->Handle, BM_CLICK, 0, 0);
    ASSERT_TRUE(core->isWhiteListActive);

    SendMessageW(window->Handle, WM_CLOSE, 0, 0);
    window->sbOk->OnClick(window->sbOk);
    EXPECT_TRUE(IsWindowVisible(window->Handle)) << "the window closed with an empty white list";
    // Two attempts to close, by the window's close message and by OK, give one warning each. The
    // assertion also guards the indexing below.
    ASSERT_EQ(boxes.warnings.size(), 2u);
    EXPECT_EQ(boxes.warnings[0], Text(74));

    // With a program in the white list, or in normal mode, it closes: hidden, kept.
    for (bool withProgram : {true, false}) {
        if (withProgram)
            core->whAppL.AddItem(WideString(u"editor.exe"));
        else
            SendMessageW(window->rgExcludeMode->Handle, BM_CLICK, 0, 0);
        // The previous pass hid the window, so it is shown again for the closing to have something
        // to hide.
        window->Show();
        window->sbOk->OnClick(window->sbOk);
        EXPECT_FALSE(IsWindowVisible(window->Handle));
        EXPECT_TRUE(IsWindow(window->Handle)) << "closing destroyed the window";
        // Empties the white list again, so that in the second pass only the switch to normal mode
        // can be what lets the window close.
        core->whAppL.items.Clear();
    }
    EXPECT_EQ(boxes.warnings.size(), 2u);
}

TEST_F(SettingsWindowTest, TypingInTheMaskEditsChangesTheMasksAtEveryKey)
{
    TfrmSettings* window = Open();
    ASSERT_NE(window, nullptr);
    window->pcMain->ActivePage = window->tsOther;
    PumpPending();
    // Pairs an edit with the core member it feeds, through a pointer to member, so one loop can
    // test both masks.
    struct Case {
        TEdit* edit;
        AnsiString vDKCore::*mask;
    };
    for (const Case& c : {Case{window->edOpenTextStrings, &vDKCore::openTextMask},
                          Case{window->edSaveTextStrings, &vDKCore::saveTextMask}}) {
        c.edit->Text = "";
        // Clearing the edit above may itself count as a change; the reset follows it so that the
        // final check proves the typing.
        Launcher().idleSave.Reset();
        SetFocus(c.edit->Handle);
        std::string typed;
        for (char key : std::string("*abc;d*")) {
            SendMessageW(c.edit->Handle, WM_CHAR, WPARAM(key), 0);
            typed += key;
            // Compared after each character, so the mask must pass through "*", "*a", "*ab" and so
            // on, and not only reach the final text.
            EXPECT_EQ((core->*c.mask).str(), typed);
        }
        EXPECT_TRUE(Launcher().idleSave.Changed());
    }
}

// The list's rows reach across it, the selected one too (an empty list shows one empty selected row),
// and leave room for the scroll bar once the list is longer than it shows.
TEST_F(SettingsWindowTest, TheListsRowsReachAcrossTheList)
{
    for (size_t count : {size_t(0), size_t(1), size_t(20)}) {
        SCOPED_TRACE(std::to_string(count) + " programs");
        std::vector<std::u16string> names;
        for (size_t i = 0; i < count; ++i)
            names.push_back(u"program" + std::u16string(1, char16_t(u'a' + i)) + u".exe");
        // The pointers are taken once names is complete. Adding to that vector can move its
        // strings, which would leave earlier pointers dangling.
        std::vector<const char16_t*> list;
        for (const std::u16string& name : names)
            list.push_back(name.c_str());
        SetList(core->blAppL, list);
        core->isWhiteListActive = false;
        TfrmSettings* window = Open();
        ASSERT_NE(window, nullptr);
        // The window is not destroyed between passes, so the grid is filled explicitly from the
        // list of this pass.
        window->FillList();
        PumpPending();
        RECT client{};
        GetClientRect(window->sgExclList->Handle, &client);
        // The client area excludes a scroll bar, so one comparison covers the short lists and the
        // list of 20, where the column has to be narrower by the bar's width.
        EXPECT_EQ(window->sgExclList->GetColWidth(0), client.right);
    }
}

// The dialog-title masks are the product's Cyrillic defaults: the window shows them as they read,
// whatever the user's code page (run in an English locale as well as in the tests' Russian one), and
// a Cyrillic letter typed there reaches the mask as the byte the titles are matched in.
TEST_F(SettingsWindowTest, TheCyrillicTitleMasksReadRightInAnyLocale)
{
    const vDKCore defaults;
    // Set before the window opens, so the test does not depend on the masks the fixture's core
    // holds.
    core->openTextMask = defaults.openTextMask;
    core->saveTextMask = defaults.saveTextMask;
    TfrmSettings* window = Open();
    ASSERT_NE(window, nullptr);
    window->pcMain->ActivePage = window->tsOther;
    PumpPending();
    std::printf("[ locale   ] ANSI code page %u\n", GetACP());
    const auto shown = [](TEdit* edit) {
        // Read as wide text, so no conversion through the process's code page can hide a wrong
        // letter.
        wchar_t text[64] = {};
        GetWindowTextW(edit->Handle, text, 64);
        return std::wstring(text);
    };
    EXPECT_EQ(shown(window->edOpenTextStrings), L"open;\u043e\u0442\u043a\u0440\u044b\u0442\u044c");
    EXPECT_EQ(shown(window->edSaveTextStrings), L"save;\u0441\u043e\u0445\u0440\u0430\u043d");
    RECT area{};
    GetWindowRect(window->Handle, &area);
    // The code page is part of the name, so runs in different locales keep separate pictures.
    SaveScreenshotIn(ScreenshotFolder(), "settings-title-masks-cp" + std::to_string(GetACP()), &area);

    window->edSaveTextStrings->Text = "";
    SetFocus(window->edSaveTextStrings->Handle);
    SendMessageW(window->edSaveTextStrings->Handle, WM_CHAR, WPARAM(0x0436), 0); // CYRILLIC SMALL LETTER ZHE
    // The byte is the letter's place in Windows-1251: the small letters start at U+0430 and 0xE0,
    // and U+0436 is six further, hence 0xE6.
    EXPECT_EQ(core->saveTextMask.str(), "\xe6");
}

TEST_F(SettingsWindowTest, CheckBoxesSetTheDoNotCloseOptions)
{
    // The two options start with opposite values, so check boxes wired to each other's option
    // would fail the checks.
    core->doNotCloseModeForOpenD = false;
    core->doNotCloseModeForSaveD = true;
    TfrmSettings* window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->cbDNCMO->Checked);
    EXPECT_TRUE(window->cbDNCMS->Checked);
    window->pcMain->ActivePage = window->tsOther;
    PumpPending();
    SendMessageW(window->cbDNCMO->Handle, BM_CLICK, 0, 0);
    SendMessageW(window->cbDNCMS->Handle, BM_CLICK, 0, 0);
    EXPECT_TRUE(core->doNotCloseModeForOpenD);
    EXPECT_FALSE(core->doNotCloseModeForSaveD);
    EXPECT_TRUE(Launcher().idleSave.Changed());
}

struct ClassCount {
    const wchar_t* name;
    int n = 0;
};

// Gets the counter through the callback's parameter; returning TRUE keeps the enumeration going to
// the next window.
BOOL CALLBACK CountIfOfClass(HWND window, LPARAM param)
{
    auto* count = reinterpret_cast<ClassCount*>(param);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (std::wstring(name) == count->name)
        ++count->n;
    return TRUE;
}

int CountWindowsOfClass(const wchar_t* name)
{
    ClassCount count{name};
    // Takes in this thread's top-level windows, hidden ones too, so a settings window that was
    // closed but kept still counts.
    EnumThreadWindows(GetCurrentThreadId(), CountIfOfClass, LPARAM(&count));
    return count.n;
}

// Hides the window, which ends its modal loop: what the steps do when they could not finish.
void HideSettingsWindow()
{
    if (TfrmSettings* window = SettingsWindow())
        window->Hide();
}

// Each request of the menu command shows the one window modally: the launcher's window waits
// (disabled) while it shows and the command returns once it is closed; a request while it shows, and
// the next one, bring the same window forward as it was left.
TEST_F(SettingsWindowTest, TheMenuCommandShowsTheSameWindowModallyAsItWasLeft)
{
    // Filled in by the steps while the window shows and checked after the command has returned.
    struct Showing {
        const char* what;
        bool shown = false;
        bool launcherWaits = false;
        HWND handle = nullptr;
        TTabSheet* page = nullptr;
        std::string rows{};
        int windows = 0;
    };
    Showing showings[] = {{"the first request"}, {"the next request"}};
    for (Showing& showing : showings) {
        SCOPED_TRACE(showing.what);
        const bool first = &showing == &showings[0];
        // Must exist before the command is called, because the command returns only once the
        // window is closed. A step that returns false is tried again; true ends the steps.
        ModalSteps steps(
            [&] {
                TfrmSettings* window = SettingsWindow();
                if (!window || !IsWindowVisible(window->Handle))
                    return false;
                showing.shown = true;
                showing.launcherWaits = !IsWindowEnabled(launcher);
                showing.handle = window->Handle;
                // Page and rows are noted before this step changes them, so the second pass
                // records what the first one left behind.
                showing.page = window->pcMain->ActivePage;
                showing.rows = Rows(window->sgExclList);
                if (first) {
                    window->pcMain->ActivePage = window->tsOther;
                    // Changes the list behind the window's back: if the repeated request filled
                    // the grid again, this name would appear in the rows.
                    core->blAppL.AddItem(WideString(u"meanwhile.exe"));
                    // The panel's item or the tray menu asks again while it shows.
                    CallBackFunction(2, 4, 32, 33);
                    EXPECT_EQ(SettingsWindow(), window);
                    EXPECT_TRUE(IsWindowVisible(window->Handle));
                    EXPECT_EQ(Rows(window->sgExclList), "black.exe|") << "the request reloaded the window";
                    SendMessageW(window->Handle, WM_CLOSE, 0, 0);
                } else {
                    window->sbOk->OnClick(window->sbOk);
                }
                // Counted after the closing: the kept window is hidden but still exists, so one is
                // expected, and a second would mean a request had made another.
                showing.windows = CountWindowsOfClass(L"TfrmSettings");
                return true;
            },
            HideSettingsWindow);
        CallBackFunction(2, 4, 32, 33);
        EXPECT_TRUE(steps.Finished()) << "the command returned before the window was closed";
        EXPECT_TRUE(showing.shown);
        EXPECT_TRUE(showing.launcherWaits) << "the launcher's window stayed enabled while the window showed";
        EXPECT_EQ(showing.windows, 1);
        ASSERT_NE(SettingsWindow(), nullptr);
        EXPECT_EQ(SettingsWindow()->Handle, showing.handle);
        EXPECT_FALSE(IsWindowVisible(showing.handle));
        EXPECT_TRUE(IsWindow(showing.handle)) << "closing destroyed the window";
        EXPECT_TRUE(IsWindowEnabled(launcher)) << "the launcher's window stays disabled";
    }
    EXPECT_EQ(showings[1].handle, showings[0].handle) << "the next request made another window";
    EXPECT_EQ(showings[1].page, SettingsWindow()->tsOther) << "the window did not come back as it was left";
    // The program added during the first showing is still absent, so the next request did not fill
    // the grid again either.
    EXPECT_EQ(showings[1].rows, "black.exe|");
}

// While the window shows, the launcher's own loop does not run: the window's loop serves the requests
// of the dialog processes, and a change is saved at the idle moment after it.
TEST_F(SettingsWindowTest, RequestsAndTheIdleSaveGoOnWhileTheWindowShows)
{
    const std::string file = core->settingsFile.str();
    // The file must not exist yet, for its appearance is taken below as proof of the save.
    ASSERT_EQ(GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES) << "saved before the test";
    std::atomic<bool> answered{false};
    // A plain bool suffices: the thread writes it before it sets the atomic flag, and the steps
    // read it only after they have seen that flag.
    bool delivered = false;
    std::thread dialog;
    bool answeredWhileShown = false;
    bool savedWhileShown = false;
    std::string title;
    ModalSteps steps(
        [&] {
            TfrmSettings* window = SettingsWindow();
            if (!window || !IsWindowVisible(window->Handle))
                return false;
            // A thread object that is joinable has been started, so the requests are sent once
            // although the step runs repeatedly.
            if (!dialog.joinable()) {
                // A dialog process asks for a window's title and marks the settings changed.
                dialog = std::thread([&] {
                    DWORD_PTR result = 0;
                    // Sent from another thread, the message is served only when the launcher's
                    // thread handles messages. A result of zero means failure or five seconds
                    // without an answer, and the second request then is not sent.
                    delivered = SendMessageTimeoutW(launcher, UM_COMMAND, CmdQueryTitle, LPARAM(launcher),
                                                    SMTO_NORMAL, 5000, &result) != 0 &&
                                SendMessageTimeoutW(launcher, UM_COMMAND, CmdMarkChanged, 0, SMTO_NORMAL,
                                                    5000, &result) != 0;
                    // Set after a failure too, so the steps go on and delivered tells the outcome.
                    answered = true;
                });
                // Returns to the modal loop, which has to serve the request; waiting here for the
                // thread would block the very thread that must answer it.
                return false;
            }
            if (!answered)
                return false;
            answeredWhileShown = delivered;
            title = GetBlockText(View()->textAnswer).str();
            // Keeps the window open until the change mark is gone and the file exists, so the save
            // is proved to happen before the closing.
            if (Launcher().idleSave.Changed() || GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES)
                return false;
            savedWhileShown = true;
            SendMessageW(window->Handle, WM_CLOSE, 0, 0);
            return true;
        },
        HideSettingsWindow);
    CallBackFunction(2, 4, 32, 33);
    // A thread object destroyed while joinable ends the process, but if the window never showed
    // there is no thread to join.
    if (dialog.joinable())
        dialog.join();
    EXPECT_TRUE(steps.Finished()) << "the command returned before the window was closed";
    EXPECT_TRUE(answeredWhileShown) << "a request of a dialog process was not served while the window showed";
    // The query was about the launcher's own window, so the answer is that window's title.
    EXPECT_EQ(title, "launcher");
    EXPECT_TRUE(savedWhileShown) << "the change was not saved while the window showed";
}

} // namespace
