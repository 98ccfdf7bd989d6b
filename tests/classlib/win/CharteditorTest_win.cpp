/*
 * Runs the chart editor's modal form on real windows and checks it from inside its own loop,
 * through the global hook TeeOnShowEditor. A test hands its action to a HookScope and then opens
 * the editor; the plain function Hook counts the call and passes the form to that action, which
 * inspects the form and ends it. Once the opening call returns, the test looks at the chart, the
 * hook count and whether the owner window takes input again. The action and the count are globals,
 * so a HookScope must be alive before the editor opens, and scopes must not be nested.
 */
#include "classlib/win/Charteditor.h"

#include "platform/Entryguard.h"

#include "support/Screenshot_win.h"
#include "support/ShownForm_win.h"
#include "support/WindowInput_win.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

// What the test wants done when the editor shows; the hook itself is a plain function.
std::function<void(TChartEditForm*)>* onShow = nullptr;
int hookCalls = 0;

// Dereferences onShow without a check, so it may run only while a HookScope lives. It counts
// before calling the action, so a throwing action is still counted.
void Hook(TChartEditForm* form)
{
    ++hookCalls;
    (*onShow)(form);
}

// The hook installed for a scope, with the test's own action; the previous hook comes back.
class HookScope {
public:
    explicit HookScope(std::function<void(TChartEditForm*)> action) : action_(std::move(action))
    {
        // Each scope counts from zero, so a test with several scopes can expect the count of its
        // own block.
        hookCalls = 0;
        // Points into this object, so the scope has to stay where it was built for as long as the
        // hook is installed.
        onShow = &action_;
        TeeOnShowEditor = Hook;
    }
    ~HookScope()
    {
        TeeOnShowEditor = previous_;
        onShow = nullptr;
    }

private:
    std::function<void(TChartEditForm*)> action_;
    // The initializer runs before the constructor's body replaces the global, so this holds the
    // hook that was there before.
    TTeeOnShowEditor previous_ = TeeOnShowEditor;
};

// Stores a match through the HWND pointer passed in data. The class name is compared as well as
// the visibility, because the thread's other forms are visible too.
BOOL CALLBACK FindVisibleEditor(HWND window, LPARAM data)
{
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    if (std::wstring(name) == L"TChartEditForm" && IsWindowVisible(window))
        *reinterpret_cast<HWND*>(data) = window;
    // TRUE keeps the enumeration going, so with several matches the last one is kept.
    return TRUE;
}

// The editor window of the thread still on the screen, if any.
HWND VisibleEditor()
{
    HWND found = nullptr;
    // Looks at top-level windows of the calling thread only, so it must be called on the thread
    // that runs the editor.
    EnumThreadWindows(GetCurrentThreadId(), FindVisibleEditor, reinterpret_cast<LPARAM>(&found));
    return found;
}

} // namespace

TEST(ChartEditor, OpensOnTheAskedPageBoundToItsPartAndRunsTheHookOnceBeforeTheLoop)
{
    // One way to open the editor: the page expected in front, the call that opens it, the action
    // on that page, and the check made on the chart afterwards.
    struct Case {
        const char* page;
        std::function<void(TChart&)> open;
        // Reads what the page's controls show, then changes the part through one of them.
        std::function<void(TChartEditForm*, TChart&)> onPage;
        std::function<void(TChart&)> check;
    };
    const Case cases[] = {
        {"TabTitle", [](TChart& c) { EditChartTitle(nullptr, c.Foot); },
         [](TChartEditForm* f, TChart&) {
             // The foot title was passed to EditChartTitle, so the radio group has to stand at
             // entry 2 rather than at its first one.
             EXPECT_EQ(int(f->RGTitles->ItemIndex), 2);
             EXPECT_EQ(AnsiString(f->ETitleText->Text), AnsiString("Foot text"));
             f->CBTitleVisible->Checked = false;
         },
         [](TChart& c) { EXPECT_FALSE(c.Foot->GetVisible()); }},
        {"TabLegend", [](TChart& c) { EditChartLegend(nullptr, &c); },
         [](TChartEditForm* f, TChart&) {
             EXPECT_TRUE(bool(f->CBLegendVisible->Checked));
             EXPECT_EQ(int(f->RGLegendPosition->ItemIndex), int(laRight));
             // The control is changed by the program, not by a click, and the chart still has to
             // follow: check expects laBottom.
             f->RGLegendPosition->ItemIndex = int(laBottom);
         },
         [](TChart& c) { EXPECT_EQ(c.Legend->GetAlignment(), laBottom); }},
        {"TabAxis", [](TChart& c) { EditChartAxis(nullptr, c.RightAxis); },
         [](TChartEditForm* f, TChart&) {
             EXPECT_EQ(int(f->RGAxes->ItemIndex), 1);
             EXPECT_EQ(AnsiString(f->EAxisTitle->Text), AnsiString("Right title"));
             f->CBGridVisible->Checked = false;
         },
         [](TChart& c) { EXPECT_FALSE(c.RightAxis->Grid->GetVisible()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        ShownForm owner(50, 50, 400, 300);
        TChart chart(&owner);
        chart.Name = "Chart1";
        chart.Parent = &owner;
        chart.Foot->Text->Add("Foot text");
        chart.RightAxis->Title->Caption = "Right title";
        TChartEditForm* seen = nullptr;
        // Captures the locals by reference, which holds because the action runs inside c.open
        // below, while they are all alive.
        HookScope hook([&](TChartEditForm* form) {
            seen = form;
            EXPECT_TRUE(IsWindowVisible(form->Handle));
            EXPECT_FALSE(IsWindowEnabled(owner.Handle)); // modal: the other windows wait
            ASSERT_NE(form->MainPage->GetActivePage(), nullptr);
            EXPECT_EQ(form->MainPage->GetActivePage()->Name, AnsiString(c.page));
            EXPECT_EQ(AnsiString(form->Caption), AnsiString("Editing Chart1"));
            for (const char* name :
                 {"TabSeries", "TabGeneral", "TabAxis", "TabTitle", "TabLegend", "BAdd", "BDelete"})
                EXPECT_NE(form->FindComponent(name), nullptr) << name;
            c.onPage(form, chart);
            PumpPending();
            RECT onScreen;
            // Screen coordinates, which tell the capture which part of the screen to keep.
            GetWindowRect(form->Handle, &onScreen);
            SaveScreenshotIn(ScreenshotFolder(), std::string("ChartEditor-") + c.page, &onScreen);
            form->Close();
        });
        // Returns only when the Close in the action has ended the modal loop, so the lines below
        // see the state after the editor.
        c.open(chart);
        EXPECT_EQ(hookCalls, 1);
        EXPECT_NE(seen, nullptr);
        EXPECT_EQ(VisibleEditor(), nullptr);
        EXPECT_TRUE(IsWindowEnabled(owner.Handle));
        // Reads the part itself, not the form, to show that the change made on the page reached
        // the chart and outlived the editor.
        c.check(chart);
    }
}

TEST(ChartEditor, TheLoopEndsOnTheWindowsCloseAndAThrowingHookLeavesNothingBehind)
{
    ShownForm owner(50, 50, 300, 200);
    TChart chart(&owner);
    {
        // The close the system sends for the caption's button reaches the loop.
        HookScope hook([](TChartEditForm* form) { PostMessageW(form->Handle, WM_CLOSE, 0, 0); });
        // The posted WM_CLOSE only waits in the queue while the hook runs; the loop fetches it
        // afterwards. The form is a local, so its window can still be asked about after ShowModal.
        TChartEditForm form(nullptr);
        form.Chart = &chart;
        EXPECT_EQ(form.ShowModal(), IDCANCEL);
        EXPECT_EQ(hookCalls, 1);
        EXPECT_FALSE(IsWindowVisible(form.Handle));
    }
    {
        // The close button ends it with IDOK.
        HookScope hook([](TChartEditForm* form) { form->BClose->Click(); });
        TChartEditForm form(nullptr);
        EXPECT_EQ(form.ShowModal(), IDOK);
    }
    {
        HookScope hook([](TChartEditForm*) { throw std::runtime_error("hook failed"); });
        // The exception has to travel from the hook through the modal call to this caller, with
        // the window gone and the owner enabled on the way out.
        EXPECT_THROW(EditChartLegend(nullptr, &chart), std::runtime_error);
        EXPECT_EQ(hookCalls, 1);
        EXPECT_EQ(VisibleEditor(), nullptr);
        EXPECT_TRUE(IsWindowEnabled(owner.Handle));
    }
    {
        // Without a part nothing is shown and the hook is not called.
        HookScope hook([](TChartEditForm* form) { form->Close(); });
        // With a null part the calls return without entering a loop; the Close in the action would
        // end one if it were entered.
        EditChartTitle(nullptr, nullptr);
        EditChartLegend(nullptr, nullptr);
        EditChartAxis(nullptr, nullptr);
        EXPECT_EQ(hookCalls, 0);
    }
}

TEST(ChartEditor, SeriesPageAddsALineSeriesOfTheChartsOwnerAndDeletesThePickedOne)
{
    ShownForm owner(50, 50, 300, 200);
    TChart chart(&owner);
    auto* first = new TPointSeries(&owner);
    first->Title = "First";
    first->ParentChart = &chart;
    // Taken with the first series already made, so one series added and one deleted must bring the
    // count back to this number.
    const int components = owner.ComponentCount();
    HookScope hook([&](TChartEditForm* form) {
        ASSERT_EQ(form->LBSeries->Items->GetCount(), 1);
        EXPECT_EQ(form->LBSeries->Items->Get(0), AnsiString("First"));
        // Calls the handler directly with the button as sender, so no mouse input is needed.
        form->BAdd->OnClick(form->BAdd);
        ASSERT_EQ(chart.SeriesCount(), 2);
        EXPECT_STREQ(chart.Series[1]->ClassName(), "TLineSeries");
        // The new series belongs to the chart's owner and not to the form, so it remains when the
        // form is destroyed.
        EXPECT_EQ(chart.Series[1]->GetOwner(), &owner);
        EXPECT_EQ(form->LBSeries->Items->GetCount(), 2);
        // Picks "First" at index 0. Its deletion moves the line series from index 1 to index 0,
        // where the checks after the loop look for it.
        form->LBSeries->ItemIndex = 0;
        form->BDelete->OnClick(form->BDelete);
        EXPECT_EQ(form->LBSeries->Items->GetCount(), 1);
        form->Close();
    });
    TChartEditForm form(nullptr);
    form.Chart = &chart;
    EXPECT_EQ(form.ShowModal(), IDCANCEL);
    EXPECT_EQ(hookCalls, 1);
    ASSERT_EQ(chart.SeriesCount(), 1);
    EXPECT_STREQ(chart.Series[0]->ClassName(), "TLineSeries");
    EXPECT_EQ(owner.ComponentCount(), components); // one added, one deleted
}

TEST(ChartEditor, AChartFreedWhileTheEditorIsOpenIsForgotten)
{
    ShownForm owner(50, 50, 300, 200);
    // On the heap, so that the action can free it while the modal loop is still running.
    auto* chart = new TChart(&owner);
    HookScope hook([&](TChartEditForm* form) {
        delete chart;
        EXPECT_EQ(form->GetChart(), nullptr);
        // The pages' controls no longer reach the chart or its parts.
        form->CBLegendVisible->Checked = false;
        form->CBGridVisible->Checked = false;
        form->CBTitleVisible->Checked = false;
        form->CBGradient->Checked = true;
        // Without a chart there is nothing to add a series to, so the list stays empty.
        form->BAdd->OnClick(form->BAdd);
        EXPECT_EQ(form->LBSeries->Items->GetCount(), 0);
        form->Close();
    });
    EditChartLegend(nullptr, chart);
    EXPECT_EQ(hookCalls, 1);
    EXPECT_TRUE(IsWindowEnabled(owner.Handle));
}

TEST(ChartEditor, AWindowDestroyedByTheHookEndsTheLoopAndGivesTheOwnerBack)
{
    ShownForm owner(50, 50, 300, 200);
    TChart chart(&owner);
    HookScope hook([](TChartEditForm* form) { DestroyWindow(form->Handle); });
    TChartEditForm form(&owner);
    form.Chart = &chart;
    // The window goes without any Close, so the loop has to notice the loss itself; it reports
    // IDCANCEL as for a closed window.
    EXPECT_EQ(form.ShowModal(), IDCANCEL);
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(VisibleEditor(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(owner.Handle));
}

TEST(ChartEditor, OnlyTheWindowsItDisabledAreGivenBack)
{
    // Two shown windows of the thread, one of them disabled by the program before the editor opens:
    // the editor disables the other and, when it ends, enables that one only.
    ShownForm enabled(50, 50, 300, 200);
    ShownForm disabledByProgram(400, 50, 300, 200);
    EnableWindow(disabledByProgram.Handle, FALSE);
    TChart chart(&enabled);
    // Compared with a later reading instead of with zero, since earlier tests in the process may
    // have raised the count.
    const uint32_t caught = platform::EntryCatchCount();
    HookScope hook([&](TChartEditForm* form) {
        EXPECT_FALSE(IsWindowEnabled(enabled.Handle));
        // Both windows are disabled at this point; only what the editor noted before it opened can
        // tell them apart when it ends.
        EXPECT_FALSE(IsWindowEnabled(disabledByProgram.Handle));
        form->Close();
    });
    EditChartLegend(nullptr, &chart);
    EXPECT_EQ(hookCalls, 1);
    EXPECT_TRUE(IsWindowEnabled(enabled.Handle));
    EXPECT_FALSE(IsWindowEnabled(disabledByProgram.Handle));
    EXPECT_EQ(platform::EntryCatchCount(), caught);
}
