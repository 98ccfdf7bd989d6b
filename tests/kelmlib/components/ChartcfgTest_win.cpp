#include "kelmlib/components/Chartcfg_win.h"

#include "classlib/core/Classes.h"
#include "classlib/core/Compreader.h"
#include "classlib/core/Exception.h"
#include "classlib/win/Compstream.h"
#include "kelmlib/base/Mime6.h"
#include "kelmlib/components/ChartcfgTest.h"
#include "kelmlib/components/Controlutil_win.h"
#include "support/Screenshot_win.h"
#include "support/ShownForm_win.h"
#include "support/WindowInput_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace chartcfgtest;

Bytes StreamOf(TChart* chart)
{
    TMemoryStream stream;
    WriteComponent(stream, chart);
    return Bytes(static_cast<const char*>(stream.GetMemory()), size_t(stream.GetSize()));
}

// The parts the configuration text carries, by the names their properties are written under.
bool Carried(const std::string& name)
{
    static const char* const parts[] = {"Title.",
                                        "SubTitle.",
                                        "Foot.",
                                        "SubFoot.",
                                        "Frame.",
                                        "Gradient.",
                                        "Legend.",
                                        "Zoom.",
                                        "LeftAxis.Title.",
                                        "TopAxis.Title.",
                                        "BottomAxis.Title.",
                                        "RightAxis.Title."};
    for (const char* part : parts)
        if (name.rfind(part, 0) == 0)
            return true;
    return false;
}

// What the chart's stream says of it, by property: the carried parts or all the others.
std::map<std::string, std::string> Written(TChart* chart, bool carried)
{
    const Bytes bytes = StreamOf(chart);
    const TComponentStreamImage image =
        ReadComponentStreamImage(reinterpret_cast<const uint8_t*>(bytes.data()), int64_t(bytes.size()));
    std::map<std::string, std::string> out;
    for (const TStreamProperty& p : image.properties) {
        if (Carried(p.name) != carried)
            continue;
        std::string value =
            std::to_string(p.value.type) + ":" + std::to_string(p.value.number) + ":" + p.value.text;
        for (const std::string& item : p.value.items)
            value += "|" + item;
        out[p.name] = value;
    }
    return out;
}

// A chart whose every carried part differs from a new chart's, and whose colour, bevel, grid and
// axis range differ too (which the text must not carry).
void Configure(TChart& chart)
{
    chart.Title->Text->Text = "Sales\n2026";
    chart.Title->Font->Color = clGreen;
    chart.Title->Alignment = taLeftJustify;
    chart.Title->Brush->Style = bsSolid;
    chart.Title->Color = clYellow;
    chart.Title->Frame->Visible = true;
    chart.SubTitle->Text->Text = "by month";
    chart.SubTitle->Visible = false;
    chart.Foot->Text->Text = "source: ledger";
    chart.Foot->Font->Style = TFontStyles() << fsItalic;
    chart.SubFoot->Text->Text = "draft";
    chart.SubFoot->Alignment = taRightJustify;
    chart.Frame->Color = clNavy;
    chart.Frame->Width = 3;
    chart.Gradient->Visible = true;
    chart.Gradient->StartColor = clAqua;
    chart.Gradient->EndColor = clFuchsia;
    chart.Gradient->Direction = gdLeftRight;
    chart.Legend->Visible = false;
    chart.Legend->Alignment = laBottom;
    chart.Legend->Color = clSilver;
    chart.Legend->Frame->Visible = false;
    chart.Zoom->Allow = false;
    chart.Zoom->Animated = true;
    chart.Zoom->AnimatedSteps = 20;
    chart.Zoom->MinPixels = 4;
    chart.Zoom->Pen->Color = clRed;
    chart.LeftAxis->Title->Caption = "Euro";
    chart.LeftAxis->Title->Font->Size = 14;
    chart.RightAxis->Title->Caption = "Units";
    chart.BottomAxis->Title->Caption = "Month";
    chart.BottomAxis->Title->Angle = 10;
    chart.TopAxis->Title->Caption = "Quarter";
    chart.Color = clWhite;
    chart.BevelOuter = bvLowered;
    chart.LeftAxis->Grid->Color = clRed;
    chart.LeftAxis->SetMinMax(-5, 5);
}

// The record kind of a configuration text.
int KindOf(const AnsiString& text)
{
    const Bytes record = RecordOf(text);
    return record.empty() ? -1 : int(uint8_t(record[0]));
}

// Closes every chart editor of the thread from inside its modal loop: a thread timer, which the
// loop's DispatchMessage runs.
class EditorCloser {
public:
    EditorCloser() : timer_(SetTimer(nullptr, 0, 20, &Tick)) {}
    EditorCloser(const EditorCloser&) = delete;
    EditorCloser& operator=(const EditorCloser&) = delete;
    ~EditorCloser() { KillTimer(nullptr, timer_); }

private:
    UINT_PTR timer_;

    // A named callback: a lambda does not convert to the system's calling convention in the 32-bit
    // build.
    static BOOL CALLBACK CloseEditor(HWND window, LPARAM)
    {
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (std::wstring(name) == L"TChartEditForm" && IsWindowVisible(window))
            PostMessageW(window, WM_CLOSE, 0, 0);
        return TRUE;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        EnumThreadWindows(GetCurrentThreadId(), &CloseEditor, 0);
    }
};

// What a hook saw of the editor form.
struct EditorSeen {
    int calls = 0;
    TTeeOnShowEditor installed = nullptr; // TeeOnShowEditor while the hook ran
    std::vector<std::string> tabsShown;   // the tab sheets with TabVisible
    std::vector<std::string> pagesShown;  // the tab sheets with Visible
    LRESULT tabItems = -1;                // the items of the page control's window
    std::string firstTab;                 // the text of its first item
    bool chosenWindowVisible = false;
    bool addVisible = true;
    bool deleteVisible = true;
    std::string labelFont;
    std::string titleText;
    std::string axisTitle;
};

EditorSeen* seen = nullptr;
std::string screenshotName;

// The hook a program had installed before the editor functions: it looks at the form, takes a
// picture of it and closes it.
void LookAndClose(TChartEditForm* form)
{
    EditorSeen& s = *seen;
    ++s.calls;
    s.installed = TeeOnShowEditor;
    for (int i = 0; i < form->MainPage->PageCount; ++i) {
        TTabSheet* page = form->MainPage->Pages[i];
        if (page->TabVisible)
            s.tabsShown.push_back(AnsiString(page->Name).str());
        if (page->Visible)
            s.pagesShown.push_back(AnsiString(page->Name).str());
    }
    PumpPending();
    HWND tabs = form->MainPage->Handle;
    s.tabItems = SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0);
    wchar_t text[64] = {};
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    if (SendMessageW(tabs, TCM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)))
        s.firstTab = std::string(text, text + wcslen(text));
    auto* chosen = static_cast<TTabSheet*>(form->FindComponent(ChartEditorPageName()));
    s.chosenWindowVisible = chosen && chosen->HandleAllocated() && IsWindowVisible(chosen->Handle);
    s.addVisible = form->BAdd->Visible;
    s.deleteVisible = form->BDelete->Visible;
    s.labelFont = AnsiString(form->LTitleText->Font->Name).str();
    s.titleText = AnsiString(form->ETitleText->Text).str();
    s.axisTitle = AnsiString(form->EAxisTitle->Text).str();
    RECT area;
    GetWindowRect(form->Handle, &area);
    SaveScreenshotIn(ScreenshotFolder(), screenshotName, &area);
    form->Close();
}

void Throw(TChartEditForm*)
{
    throw std::runtime_error("hook failed");
}

// Sets TeeOnShowEditor and _oldHShow for a test and puts both back after it.
class HookState {
public:
    explicit HookState(TTeeOnShowEditor hook) : teeHook_(TeeOnShowEditor), oldHook_(_oldHShow)
    {
        TeeOnShowEditor = hook;
    }
    HookState(const HookState&) = delete;
    HookState& operator=(const HookState&) = delete;
    ~HookState()
    {
        TeeOnShowEditor = teeHook_;
        _oldHShow = oldHook_;
    }

private:
    TTeeOnShowEditor teeHook_;
    TTeeOnShowEditor oldHook_;
};

} // namespace

// Chart A's text applied to chart B gives B every carried part of A, exactly, also where A has a
// new chart's value and B had its own; B's series, axis ranges, colour, bevel and grid stay.
TEST(ChartCfg, TheTextOfOneChartGivesAnotherItsLook)
{
    TChart a(nullptr);
    TChart b(nullptr);
    Configure(b);
    Configure(a);
    a.Title->Text->Text = "A's title";
    a.Legend->Visible = true; // a new chart's value, where B's differs
    a.Gradient->Visible = false;
    a.RightAxis->Title->Caption = "";
    a.Color = clLime;
    a.LeftAxis->Grid->Color = clBlue;
    a.LeftAxis->SetMinMax(0, 1000);
    b.Title->Text->Text = "B's title";
    b.Zoom->AnimatedSteps = 3;
    b.LeftAxis->Title->Caption = "B's axis";
    TLineSeries series(nullptr);
    series.ParentChart = &b;
    series.AddXY(1, 10);
    series.AddXY(2, 20);
    const std::map<std::string, std::string> bOthers = Written(&b, false);
    ASSERT_NE(Written(&a, true), Written(&b, true));

    SetChartCfg(&b, GetChartCfg(&a));

    EXPECT_EQ(Written(&b, true), Written(&a, true));
    EXPECT_EQ(Written(&b, false), bOthers);
    EXPECT_EQ(b.Title->Text->Count, 1);
    EXPECT_EQ(b.Title->Text->Strings[0], AnsiString("A's title"));
    EXPECT_EQ(b.SubTitle->Text->Strings[0], AnsiString("by month"));
    EXPECT_TRUE(b.Legend->Visible);
    EXPECT_FALSE(b.Gradient->Visible);
    EXPECT_EQ(b.Zoom->AnimatedSteps, 20);
    EXPECT_EQ(b.LeftAxis->Title->Caption, AnsiString("Euro"));
    EXPECT_EQ(b.RightAxis->Title->Caption, AnsiString(""));
    EXPECT_EQ(b.BottomAxis->Title->Angle, 10);
    EXPECT_EQ(b.Frame->Width, 3);
    ASSERT_EQ(b.SeriesCount(), 1);
    EXPECT_EQ(b.Series[0], &series);
    EXPECT_EQ(series.Count(), 2);
    EXPECT_EQ(series.YValue[1], 20);
    EXPECT_FALSE(b.LeftAxis->Automatic);
    EXPECT_EQ(b.LeftAxis->Minimum, -5);
    EXPECT_EQ(b.LeftAxis->Maximum, 5);
    EXPECT_EQ(b.Color, clWhite);
    EXPECT_EQ(b.LeftAxis->Grid->Color, clRed);
}

// A text made by a chart of absurd sizes: fonts a million pixels high, pens a million pixels wide,
// titles of thousands of lines. The chart it is applied to takes sizes it can show, and paints.
TEST(ChartCfg, AHostileTextIsBroughtWithinWhatAChartShows)
{
    constexpr int huge = 1000000;
    TChart hostile(nullptr);
    std::string lines;
    for (int i = 0; i < 3000; ++i)
        lines += "W\n";
    for (TChartTitle* title : {hostile.Title, hostile.SubTitle, hostile.Foot, hostile.SubFoot}) {
        title->Text->Text = lines.c_str();
        title->Font->Height = -huge;
        title->Frame->Visible = true;
        title->Frame->Width = huge;
    }
    hostile.Frame->Width = huge;
    hostile.Legend->Font->Height = huge;
    hostile.Legend->Frame->Width = -huge;
    hostile.Zoom->Pen->Width = huge;
    for (TChartAxis* axis : {hostile.BottomAxis, hostile.TopAxis, hostile.LeftAxis, hostile.RightAxis}) {
        axis->Title->Caption = "Wide";
        axis->Title->Font->Height = -huge;
    }
    const AnsiString text = GetChartCfg(&hostile);
    ASSERT_FALSE(text.IsEmpty());

    ShownForm form(100, 100, 400, 300);
    auto* chart = new TChart(&form);
    chart->SetBounds(0, 0, 380, 260);
    chart->Parent = &form;
    TLineSeries series(nullptr);
    series.ParentChart = chart;
    series.Title = "Values";
    series.AddXY(1, 10);
    series.AddXY(2, 20);
    PumpPending();
    SetChartCfg(chart, text);

    for (TChartTitle* title : {chart->Title, chart->SubTitle, chart->Foot, chart->SubFoot}) {
        EXPECT_EQ(title->Text->Count, maxChartCfgTitleLines);
        EXPECT_EQ(title->Text->Strings[0], AnsiString("W"));
        EXPECT_EQ(title->Font->Height, -maxChartCfgFontHeight);
        EXPECT_EQ(title->Frame->Width, maxChartCfgPenWidth);
    }
    EXPECT_EQ(chart->Frame->Width, maxChartCfgPenWidth);
    EXPECT_EQ(chart->Legend->Font->Height, maxChartCfgFontHeight);
    EXPECT_EQ(chart->Legend->Frame->Width, 0);
    EXPECT_EQ(chart->Zoom->Pen->Width, maxChartCfgPenWidth);
    for (TChartAxis* axis : {chart->BottomAxis, chart->TopAxis, chart->LeftAxis, chart->RightAxis}) {
        EXPECT_EQ(axis->Title->Caption, AnsiString("Wide"));
        EXPECT_EQ(axis->Title->Font->Height, -maxChartCfgFontHeight);
    }

    // The chart paints with them, and leaves the process's heap whole.
    HWND window = chart->Handle;
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    RECT pending{};
    EXPECT_FALSE(GetUpdateRect(window, &pending, FALSE));
    EXPECT_TRUE(HeapValidate(GetProcessHeap(), 0, nullptr));
}

// No chart gives no text; no chart or no text changes nothing.
TEST(ChartCfg, NoChartOrNoTextChangesNothing)
{
    EXPECT_TRUE(GetChartCfg(nullptr).IsEmpty());
    TChart a(nullptr);
    Configure(a);
    const AnsiString text = GetChartCfg(&a);
    EXPECT_NO_THROW(SetChartCfg(nullptr, text));
    TChart b(nullptr);
    b.Title->Text->Text = "kept";
    const Bytes before = StreamOf(&b);
    SetChartCfg(&b, "");
    EXPECT_EQ(StreamOf(&b), before);
}

// A configured chart's stream packs and is kept packed (kind 1); a chart whose title is random
// bytes does not pack and is stored (kind 2); both come back. A chart too large for the record gives
// no text.
TEST(ChartCfg, PackedWhenThatIsShorterElseStored)
{
    std::mt19937 random(28);
    std::string noise(3000, ' ');
    for (char& c : noise)
        do
            c = char(random());
        while (c == '\0' || c == '\r' || c == '\n');
    const struct {
        const char* what;
        bool configured;
        std::string title;
        int kind;
    } cases[] = {
        {"a usual chart", true, "Sales", 1},
        {"a random title", false, noise, 2},
        {"a stream beyond 64 KB", false, std::string(70000, 'x'), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TChart a(nullptr);
        if (c.configured)
            Configure(a);
        a.Title->Text->Text = AnsiString(c.title);
        const AnsiString text = GetChartCfg(&a);
        EXPECT_EQ(KindOf(text), c.kind);
        if (c.kind < 0) {
            EXPECT_TRUE(text.IsEmpty());
            continue;
        }
        TChart b(nullptr);
        SetChartCfg(&b, text);
        EXPECT_EQ(b.Title->Text->Strings[0], AnsiString(c.title));
        EXPECT_EQ(Written(&b, true), Written(&a, true));
    }
}

// A damaged text raises EReadError and leaves the chart as it was.
TEST(ChartCfg, DamagedTextsChangeNothing)
{
    TChart a(nullptr);
    Configure(a);
    const AnsiString text = GetChartCfg(&a);
    const Bytes record = RecordOf(text);
    ASSERT_EQ(record[0], 1);
    const size_t p = uint8_t(record[1]) | size_t(uint8_t(record[2])) << 8;
    const size_t s = uint8_t(record[3]) | size_t(uint8_t(record[4])) << 8;
    const Bytes packed = record.substr(5, p);
    const Bytes stream = StreamOf(&a);
    ASSERT_EQ(stream.size(), s);
    Bytes flipped = packed;
    flipped[p / 2] = char(flipped[p / 2] ^ 0x55);

    const struct {
        const char* what;
        AnsiString text;
    } cases[] = {
        {"cut by a group", AnsiString(text.str().substr(0, text.str().size() - 4))},
        {"cut in half", AnsiString(text.str().substr(0, text.str().size() / 2))},
        {"one group", AnsiString(text.str().substr(0, 4))},
        {"kind 3", TextOf("\x03" + record.substr(1))},
        {"kind 0", TextOf(Bytes(3, '\0'))},
        {"packed length past the end", TextOf("\x01" + Le16(int64_t(p) + 3) + Le16(int64_t(s)) + packed)},
        {"stored length past the end", TextOf("\x02" + Le16(int64_t(s) + 1) + stream)},
        {"unpacks short", TextOf("\x01" + Le16(int64_t(p)) + Le16(int64_t(s) + 1) + packed)},
        {"packed body damaged", TextOf("\x01" + Le16(int64_t(p)) + Le16(int64_t(s)) + flipped)},
        {"no component stream", TextOf("\x02" + Le16(12) + "not a chart!")},
        {"component stream cut", TextOf("\x02" + Le16(s - 1) + stream.substr(0, s - 1))},
        {"not the encoding's characters", "\"\";;\"\";;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TChart b(nullptr);
        b.Title->Text->Text = "kept";
        b.Legend->Alignment = laTop;
        const Bytes before = StreamOf(&b);
        EXPECT_THROW(SetChartCfg(&b, c.text), EReadError);
        EXPECT_EQ(StreamOf(&b), before);
    }
}

// The editor functions show only the chosen page, the speed buttons to add and delete series hidden
// and the small font set; the hook installed before runs once with the form, while hOnShowEditor is
// the installed one, and is the installed one again afterwards.
TEST(ChartCfg, TheEditorShowsOnlyTheChosenPage)
{
    const struct {
        const char* page;
        std::function<void(TChart*)> edit;
    } cases[] = {
        {"TabTitle", EditTitles},
        {"TabLegend", EditLegend},
        {"TabAxis", EditAxis},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        TChart chart(nullptr);
        chart.Title->Text->Text = "The title";
        chart.LeftAxis->Title->Caption = "Left";
        chart.BottomAxis->Title->Caption = "Bottom";
        EditorSeen s;
        seen = &s;
        screenshotName = std::string("ChartCfg.EditorShowsOnly") + c.page;
        const HookState hooks(LookAndClose);
        c.edit(&chart);
        seen = nullptr;

        EXPECT_EQ(s.calls, 1);
        EXPECT_EQ(s.installed, hOnShowEditor);
        EXPECT_EQ(TeeOnShowEditor, LookAndClose);
        EXPECT_EQ(_oldHShow, LookAndClose);
        EXPECT_EQ(ChartEditorPageName(), AnsiString(c.page));
        EXPECT_EQ(s.tabsShown, std::vector<std::string>{c.page});
        EXPECT_EQ(s.pagesShown, std::vector<std::string>{c.page});
        EXPECT_EQ(s.tabItems, 1);
        EXPECT_FALSE(s.firstTab.empty());
        EXPECT_TRUE(s.chosenWindowVisible);
        EXPECT_FALSE(s.addVisible);
        EXPECT_FALSE(s.deleteVisible);
        EXPECT_EQ(s.labelFont, "Small Fonts");
        EXPECT_EQ(s.titleText, "The title");
        EXPECT_EQ(s.axisTitle, "Left"); // the left axis
    }
}

// TeeOnShowEditor holds again what it held before: nothing, a hook that closes the editor, or one
// that throws (which goes on to the caller). A null chart opens nothing and changes nothing.
TEST(ChartCfg, TheHookIsPutBackOnEveryPath)
{
    TChart chart(nullptr);
    {
        const HookState hooks(nullptr);
        const EditorCloser closer;
        EditLegend(&chart);
        EXPECT_EQ(TeeOnShowEditor, nullptr);
        EXPECT_EQ(_oldHShow, nullptr);
    }
    {
        EditorSeen s;
        seen = &s;
        screenshotName = "ChartCfg.HookPutBack";
        const HookState hooks(LookAndClose);
        EditLegend(&chart);
        seen = nullptr;
        EXPECT_EQ(s.calls, 1);
        EXPECT_EQ(TeeOnShowEditor, LookAndClose);
    }
    {
        const HookState hooks(Throw);
        const EditorCloser closer;
        EXPECT_THROW(EditLegend(&chart), std::runtime_error);
        EXPECT_EQ(TeeOnShowEditor, Throw);
        EXPECT_EQ(_oldHShow, Throw);
    }
    {
        const HookState hooks(Throw);
        SetChartEditorPageName("TabAxis");
        EXPECT_NO_THROW(EditLegend(nullptr));
        EXPECT_EQ(TeeOnShowEditor, Throw);
        EXPECT_EQ(ChartEditorPageName(), AnsiString("TabAxis"));
    }
}

// An editor opened again from inside the hook a program installed runs that hook once more and
// puts everything back: hOnShowEditor never becomes its own previous hook.
TEST(ChartCfg, AnEditorOpenedFromTheHookDoesNotCallItself)
{
    static int calls = 0;
    static TChart* chart = nullptr;
    calls = 0;
    TChart c(nullptr);
    chart = &c;
    const TTeeOnShowEditor nested = [](TChartEditForm* form) {
        if (++calls == 1)
            EditAxis(chart);
        form->Close();
    };
    const HookState hooks(nested);
    EditLegend(&c);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(TeeOnShowEditor, nested);
    EXPECT_EQ(_oldHShow, nested);
}
