#include "classlib/win/StdCtrls.h"

#include "classlib/core/SysUtils.h"
#include "classlib/win/Buttons.h"
#include "classlib/win/ExtCtrls.h"

#include "support/GdiObjects_win.h"
#include "support/Screenshot_win.h"
#include "support/ShownForm_win.h"
#include "support/WindowInput_win.h"
#include "support/WindowPixels_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace {

const COLORREF red = RGB(255, 0, 0);
const COLORREF green = RGB(0, 255, 0);
const COLORREF blue = RGB(0, 0, 255);

// The smallest rectangle around the pixels of a colour in the window's client rectangle.
TRect PixelsOfColour(HWND window, const TRect& area, COLORREF colour)
{
    TRect found(area.right, area.bottom, area.left, area.top);
    HDC dc = GetDC(window);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (GetPixel(dc, x, y) == colour) {
                found.left = std::min<int>(found.left, x);
                found.top = std::min<int>(found.top, y);
                found.right = std::max<int>(found.right, x + 1);
                found.bottom = std::max<int>(found.bottom, y + 1);
            }
    ReleaseDC(window, dc);
    return found;
}

TLabel* LabelOn(TWinControl* parent, const char* caption)
{
    auto* label = new TLabel(parent);
    label->AutoSize = false;
    label->SetBounds(20, 20, 120, 40);
    label->Caption = caption;
    label->Font->Color = TColor(blue);
    label->Color = TColor(red);
    label->Parent = parent;
    return label;
}

} // namespace

TEST(Label, PaintsItsTextWhereAlignmentAndLayoutSay)
{
    const struct {
        TAlignment alignment;
        TTextLayout layout;
        bool transparent;
    } cases[] = {
        {taLeftJustify, tlTop, false},
        {taCenter, tlCenter, true},
        {taRightJustify, tlBottom, false},
    };
    for (const auto& c : cases) {
        ShownForm form;
        form.Color = TColor(green);
        TLabel* label = LabelOn(&form, "Wide");
        label->Alignment = c.alignment;
        label->Layout = c.layout;
        label->Transparent = c.transparent;
        const TRect bounds = label->BoundsRect;
        HWND window = form.Handle;
        const COLORREF background = c.transparent ? green : red;
        ASSERT_TRUE(
            PumpUntil([&] { return PixelOf(window, bounds.right - 1, bounds.bottom - 1) == background; }));
        const TRect text = PixelsOfColour(window, bounds, blue);
        ASSERT_GT(text.Width(), 10) << "no text painted";
        const int left = text.left - bounds.left, right = bounds.right - text.right;
        const int top = text.top - bounds.top, bottom = bounds.bottom - text.bottom;
        switch (c.alignment) {
        case taLeftJustify:
            EXPECT_LE(left, 2);
            break;
        case taCenter:
            EXPECT_LE(std::abs(left - right), 3);
            break;
        case taRightJustify:
            EXPECT_LE(right, 2);
            break;
        }
        if (c.layout == tlTop)
            EXPECT_LT(top, bottom);
        else if (c.layout == tlCenter)
            EXPECT_LE(std::abs(top - bottom), 4);
        else
            EXPECT_GT(top, bottom);
        RECT onScreen = bounds;
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&onScreen), 2);
        SaveScreenshotIn(ScreenshotFolder(), "Label-" + std::to_string(int(c.alignment)), &onScreen);
    }
}

TEST(Label, AutoSizeFollowsTheText)
{
    ShownForm form;
    auto* label = new TLabel(&form);
    label->SetBounds(200, 10, 10, 10);
    label->Parent = &form;
    label->Caption = "Some text";
    const int width = label->Width, height = label->Height;
    EXPECT_GT(width, 30);
    EXPECT_GT(height, 5);
    {
        // As the text measures on the screen in the label's font.
        HDC screen = GetDC(nullptr);
        HGDIOBJ old = SelectObject(screen, label->Font->Handle);
        RECT r{};
        DrawTextW(screen, L"Some text", -1, &r, DT_CALCRECT | DT_EXPANDTABS | DT_NOPREFIX);
        SelectObject(screen, old);
        ReleaseDC(nullptr, screen);
        EXPECT_EQ(width, r.right);
        EXPECT_EQ(height, r.bottom);
    }
    label->Caption = "Some text and more";
    EXPECT_GT(label->Width, width);
    EXPECT_EQ(label->Height, height);
    EXPECT_EQ(label->Left, 200);

    // Right-aligned: the right edge stays.
    label->Alignment = taRightJustify;
    const int right = label->Left + label->Width;
    label->Caption = "Short";
    EXPECT_EQ(label->Left + label->Width, right);

    // Wrapped: the width stays, the height takes the lines.
    label->WordWrap = true;
    label->Width = 40;
    label->Caption = "one two three four five six";
    EXPECT_EQ(label->Width, 40);
    EXPECT_GE(label->Height, 3 * height);
    // No text still takes a line.
    label->WordWrap = false;
    label->Caption = "";
    EXPECT_EQ(label->Height, height);
}

TEST(Edit, ChangeAndTextOutsideTheCodePage)
{
    ShownForm form;
    auto* edit = new TEdit(&form);
    edit->Parent = &form;
    int changes = 0;
    edit->OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, edit);
        ++changes;
    };
    // Typed: a character that code page 1251 lacks stays as it was typed.
    for (wchar_t ch : {L'a', wchar_t(0x4E2D), L'\x0416'})
        SendMessageW(edit->Handle, WM_CHAR, ch, 1);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(edit->GetTextW(), WideString(u"a\u4E2D\u0416"));
    EXPECT_EQ(AnsiString(edit->Text), AnsiString("a?\xC6"));

    // Set by the program, in UTF-16 and in the code page.
    edit->SetTextW(WideString(u"\u00E9\u4E2D"));
    EXPECT_EQ(edit->GetTextW(), WideString(u"\u00E9\u4E2D"));
    edit->Text = "\xC6";
    EXPECT_EQ(edit->GetTextW(), WideString(u"\u0416"));
    EXPECT_EQ(changes, 5);

    // A limit, and a box the user cannot type into.
    edit->Text = "";
    edit->MaxLength = 2;
    for (wchar_t ch : {L'x', L'y', L'z'})
        SendMessageW(edit->Handle, WM_CHAR, ch, 1);
    EXPECT_EQ(AnsiString(edit->Text), AnsiString("xy"));
    edit->ReadOnly = true;
    SendMessageW(edit->Handle, WM_CHAR, VK_BACK, 1);
    EXPECT_EQ(AnsiString(edit->Text), AnsiString("xy"));
}

namespace {

// A combo box and a list box on a page of the form that is not shown yet.
struct HiddenListControls {
    TPanel* page;
    TComboBox* combo;
    TListBox* list;

    explicit HiddenListControls(TWinControl* form)
        : page(new TPanel(form)), combo(new TComboBox(form)), list(new TListBox(form))
    {
        page->Visible = false;
        page->Parent = form;
        combo->Parent = page;
        list->Parent = page;
    }
    std::vector<TCustomListControl*> Both() const { return {combo, list}; }
};

} // namespace

// Filling controls on a hidden page makes no windows; the windows, made when the page shows, get
// the items, the selection and the text that were set.
TEST(ListControls, ItemsSelectionAndTextWaitForTheWindow)
{
    ShownForm form;
    HiddenListControls hidden(&form);
    TPanel* page = hidden.page;
    TComboBox* combo = hidden.combo;
    TListBox* list = hidden.list;
    auto* edit = new TEdit(&form);
    edit->Parent = page;

    for (TCustomListControl* control : hidden.Both()) {
        for (const char* item : {"one", "two", "four"})
            control->Items->Add(AnsiString(item));
        control->Items->Insert(2, "three");
        control->ItemIndex = 3;
        control->Items->Delete(0); // the selection moves with its item
        EXPECT_EQ(control->Items->Count, 3);
        EXPECT_EQ(AnsiString(control->Items->Strings[1]), AnsiString("three"));
        EXPECT_EQ(int(control->ItemIndex), 2);
    }
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    edit->SetTextW(WideString(u"\u0416x"));
    EXPECT_EQ(edit->GetTextW(), WideString(u"\u0416x"));
    EXPECT_EQ(changes, 1); // a change as with a window
    for (TWinControl* control : std::initializer_list<TWinControl*>{page, combo, list, edit})
        EXPECT_FALSE(control->HandleAllocated());

    page->Visible = true;
    ASSERT_TRUE(combo->HandleAllocated());
    ASSERT_TRUE(list->HandleAllocated());
    EXPECT_EQ(SendMessageW(combo->Handle, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(combo->Handle, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessageW(list->Handle, LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(list->Handle, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(AnsiString(combo->Items->Strings[0]), AnsiString("two"));
    wchar_t text[16] = {};
    GetWindowTextW(edit->Handle, text, 16);
    EXPECT_EQ(std::wstring(text), L"\x0416x");
    EXPECT_EQ(changes, 1); // the window made with the text is no change

    // From now on the window is asked.
    combo->Items->Clear();
    EXPECT_EQ(SendMessageW(combo->Handle, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(int(combo->ItemIndex), -1);
}

// Each item's object stays beside its text: kept while there is no window, given to the window with
// the items, and kept when the item's text is replaced.
TEST(ListControls, ItemObjectsFollowTheirItems)
{
    ShownForm form;
    HiddenListControls hidden(&form);
    TObject first, second;
    for (TCustomListControl* control : hidden.Both()) {
        control->Items->AddObject("first", &first);
        control->Items->Add("plain");
        control->Items->Insert(0, "top");
        control->Items->Objects[2] = &second;
    }
    hidden.page->Visible = true;
    for (TCustomListControl* control : hidden.Both()) {
        ASSERT_TRUE(control->HandleAllocated());
        EXPECT_EQ(static_cast<TObject*>(control->Items->Objects[0]), nullptr);
        EXPECT_EQ(static_cast<TObject*>(control->Items->Objects[1]), &first);
        EXPECT_EQ(static_cast<TObject*>(control->Items->Objects[2]), &second);
        control->Items->Strings[1] = "renamed";
        EXPECT_EQ(static_cast<TObject*>(control->Items->Objects[1]), &first);
        EXPECT_EQ(control->Items->AddObject("last", &second), 3);
        EXPECT_EQ(static_cast<TObject*>(control->Items->Objects[3]), &second);
        EXPECT_THROW((void)static_cast<TObject*>(control->Items->Objects[4]), EStringListError);
    }
}

namespace {

struct DrawnItem {
    int index;
    TRect rect;
    TOwnerDrawState state;
};

// An owner-drawn list box of three items on a shown form.
TListBox* OwnerDrawnList(TWinControl* parent, TListBoxStyle style)
{
    auto* list = new TListBox(parent);
    list->Style = style;
    list->ItemHeight = 20;
    list->SetBounds(10, 10, 150, 120);
    for (const char* item : {"alpha", "beta", "gamma"})
        list->Items->Add(item);
    return list;
}

} // namespace

// OnDrawItem draws each item in the rectangle ItemRect gives, and the selected one knows it.
TEST(ListBox, OwnerDrawnItemsAreDrawnByOnDrawItem)
{
    ShownForm form;
    TListBox* list = OwnerDrawnList(&form, lbOwnerDrawFixed);
    const COLORREF colours[] = {red, green, blue};
    std::vector<DrawnItem> drawn;
    list->OnDrawItem = [&](TWinControl* control, int index, const TRect& rect, TOwnerDrawState state) {
        EXPECT_EQ(control, list);
        drawn.push_back({index, rect, state});
        list->Canvas->Brush->Color = TColor(colours[index]);
        list->Canvas->FillRect(rect);
    };
    list->ItemIndex = 1;
    list->Parent = &form;
    HWND window = list->Handle;
    for (int i = 0; i < 3; ++i) {
        const TRect r = list->ItemRect(i);
        EXPECT_EQ(r.top, 20 * i);
        EXPECT_EQ(r.Height(), 20);
        ASSERT_TRUE(PumpUntil([&] { return PixelOf(window, r.right - 2, r.top + 10) == colours[i]; }))
            << "item " << i;
        auto it = std::find_if(drawn.begin(), drawn.end(), [i](const DrawnItem& d) { return d.index == i; });
        ASSERT_NE(it, drawn.end());
        EXPECT_EQ(it->rect.top, r.top);
        EXPECT_EQ(it->rect.bottom, r.bottom);
        EXPECT_EQ(it->state.Contains(odSelected), i == 1);
    }
    EXPECT_EQ(list->ItemRect(3).Height(), 0) << "past the items";
    EXPECT_EQ(list->ItemRect(-1).Height(), 0);
}

// Without OnDrawItem the list box draws the item's text on its colour, the selected item on the
// highlight colour.
TEST(ListBox, OwnerDrawnItemsWithoutAHandlerShowTheirTexts)
{
    ShownForm form;
    TListBox* list = OwnerDrawnList(&form, lbOwnerDrawFixed);
    list->Color = TColor(green);
    list->Font->Color = TColor(blue);
    list->ItemIndex = 2;
    list->Parent = &form;
    HWND window = list->Handle;
    const TRect plain = list->ItemRect(0), selected = list->ItemRect(2);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    ASSERT_TRUE(
        PumpUntil([&] { return PixelOf(window, selected.right - 3, selected.top + 10) == highlight; }));
    EXPECT_EQ(PixelOf(window, plain.right - 3, plain.top + 10), green);
    const TRect text = PixelsOfColour(window, plain, blue);
    EXPECT_GT(text.Width(), 10) << "the item's text";
    EXPECT_LE(text.left - plain.left, 4);
}

// A list of lbOwnerDrawVariable asks OnMeasureItem for each item's height; a fixed one never asks.
TEST(ListBox, OnMeasureItemGivesTheHeightsOfAVariableList)
{
    for (TListBoxStyle style : {lbOwnerDrawVariable, lbOwnerDrawFixed}) {
        ShownForm form;
        TListBox* list = OwnerDrawnList(&form, style);
        std::vector<int> asked;
        list->OnMeasureItem = [&](TWinControl* control, int index, int& height) {
            EXPECT_EQ(control, list);
            EXPECT_EQ(height, 20);
            asked.push_back(index);
            height = 12 + 10 * index;
        };
        list->Parent = &form;
        list->Items->Add("delta"); // measured when it comes, too
        for (int i = 0; i < 4; ++i) {
            const int expected = style == lbOwnerDrawVariable ? 12 + 10 * i : 20;
            EXPECT_EQ(list->ItemRect(i).Height(), expected) << "style " << int(style) << " item " << i;
        }
        if (style == lbOwnerDrawVariable)
            EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 3}));
        else
            EXPECT_TRUE(asked.empty());
    }
}

TEST(CheckBox, ClickAndProgramChangeFireOnClick)
{
    ShownForm form;
    auto* box = new TCheckBox(&form);
    box->Caption = "Check";
    box->Checked = true; // before the window: given to it when it is made
    int clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    box->Parent = &form;
    EXPECT_EQ(SendMessageW(box->Handle, BM_GETCHECK, 0, 0), BST_CHECKED);
    wchar_t text[16] = {};
    GetWindowTextW(box->Handle, text, 16);
    EXPECT_EQ(std::wstring(text), L"Check");

    SendMessageW(box->Handle, BM_CLICK, 0, 0);
    EXPECT_FALSE(box->Checked);
    EXPECT_EQ(clicks, 1);
    box->Checked = true;
    EXPECT_EQ(clicks, 2);
    box->Checked = true; // no change, no click
    EXPECT_EQ(clicks, 2);
}

TEST(RadioButton, CheckingOneClearsItsSiblingsOnly)
{
    ShownForm form;
    auto* first = new TRadioButton(&form);
    auto* second = new TRadioButton(&form);
    first->Parent = &form;
    second->Parent = &form;
    second->Top = 30;
    // A button of another parent is not a sibling.
    auto* box = new TGroupBox(&form);
    box->Parent = &form;
    box->Top = 60;
    auto* elsewhere = new TRadioButton(&form);
    elsewhere->Parent = box;
    elsewhere->Checked = true;
    int firstClicks = 0;
    first->OnClick = [&](TObject*) { ++firstClicks; };
    first->Checked = true;
    EXPECT_EQ(firstClicks, 1);

    SendMessageW(second->Handle, BM_CLICK, 0, 0);
    EXPECT_TRUE(second->Checked);
    EXPECT_FALSE(first->Checked);
    EXPECT_EQ(SendMessageW(first->Handle, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(second->Handle, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(elsewhere->Checked);
    // A click on the checked one changes nothing and fires nothing.
    SendMessageW(first->Handle, BM_CLICK, 0, 0);
    EXPECT_EQ(firstClicks, 2);
    SendMessageW(first->Handle, BM_CLICK, 0, 0);
    EXPECT_EQ(firstClicks, 2);
}

TEST(RadioGroup, ItemIndexFromClicksAndTheProgram)
{
    ShownForm form;
    auto* group = new TRadioGroup(&form);
    group->Caption = "Order";
    group->SetBounds(10, 10, 200, 100);
    group->Columns = 2;
    group->Parent = &form;
    for (const char* item : {"Up", "Down", "None"})
        group->Items->Add(item);
    std::vector<int> clicked;
    group->OnClick = [&](TObject*) { clicked.push_back(group->ItemIndex); };
    auto button = [&](const wchar_t* caption) {
        return FindWindowExW(group->Handle, nullptr, L"Button", caption);
    };
    auto checked = [&](const wchar_t* caption) {
        return SendMessageW(button(caption), BM_GETCHECK, 0, 0) == BST_CHECKED;
    };
    ASSERT_NE(button(L"None"), nullptr);
    EXPECT_EQ(group->ItemIndex, -1);

    group->ItemIndex = 1;
    EXPECT_TRUE(checked(L"Down"));
    SendMessageW(button(L"None"), BM_CLICK, 0, 0);
    EXPECT_EQ(group->ItemIndex, 2);
    EXPECT_TRUE(checked(L"None"));
    EXPECT_FALSE(checked(L"Down"));
    group->ItemIndex = 7; // outside: none
    EXPECT_EQ(clicked, (std::vector<int>{1, 2, -1}));

    // Two columns: the third button heads the second.
    RECT first, third;
    GetWindowRect(button(L"Up"), &first);
    GetWindowRect(button(L"None"), &third);
    EXPECT_EQ(third.top, first.top);
    EXPECT_GT(third.left, first.right - 1);

    // New items make new buttons; the index stays while its item does.
    group->ItemIndex = 0;
    group->Items->Delete(2);
    EXPECT_EQ(button(L"None"), nullptr);
    EXPECT_EQ(group->ItemIndex, 0);
    EXPECT_TRUE(checked(L"Up"));
}

TEST(GdiObjects, ThousandPaintsOfASpeedButtonAndALabelLeakNothing)
{
    ShownForm form;
    auto* button = new TSpeedButton(&form);
    button->SetBounds(10, 10, 60, 24);
    button->Caption = "Go";
    button->Flat = true;
    TBitmap glyph;
    glyph.SetSize(16, 16);
    glyph.Canvas->Brush->Color = TColor(blue);
    glyph.Canvas->FillRect(Rect(4, 4, 12, 12));
    button->Glyph = &glyph;
    button->Parent = &form;
    TLabel* label = LabelOn(&form, "Label");
    label->Top = 50;
    for (int i = 0; i < 5; ++i) {
        button->Repaint();
        label->Repaint();
    }
    const int before = LiveGdiObjects();
    for (int i = 0; i < 1000; ++i) {
        button->Down = i % 2 == 0; // not in a group: stays up
        button->Repaint();
        label->Repaint();
    }
    EXPECT_EQ(LiveGdiObjects(), before);
}

namespace {

struct ScrollEvent {
    TScrollCode code;
    int scrollPos;
    int positionThen; // the bar's Position while the handler runs
    friend bool operator==(const ScrollEvent&, const ScrollEvent&) = default;
};

} // namespace

// Each scroll message the parent gets fires OnScroll with the code and the position the scroll
// will leave, before the position changes; the handler's position is the one taken.
TEST(ScrollBar, OnScrollComesBeforeEveryUserScroll)
{
    ShownForm form{100, 100, 360, 260};
    auto* vertical = new TScrollBar(&form);
    vertical->Kind = sbVertical;
    vertical->SetBounds(300, 10, 20, 200);
    auto* horizontal = new TScrollBar(&form);
    horizontal->SetBounds(10, 10, 200, 20);
    for (TScrollBar* bar : {vertical, horizontal}) {
        bar->SetParams(0, 100, 50, 10);
        bar->Parent = &form;
    }
    const struct {
        WORD message;
        TScrollCode code;
        int scrollPos;
    } cases[] = {
        {SB_LINEUP, scLineUp, 49},
        {SB_LINEDOWN, scLineDown, 51},
        {SB_PAGEUP, scPageUp, 40},
        {SB_PAGEDOWN, scPageDown, 60},
        {SB_TOP, scTop, 0},
        {SB_BOTTOM, scBottom, 91}, // the box shows the last 10 positions
        {SB_ENDSCROLL, scEndScroll, 50},
    };
    for (TScrollBar* bar : {vertical, horizontal})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.message) + (bar == vertical ? " vertical" : " horizontal"));
            bar->Position = 50;
            std::vector<ScrollEvent> events;
            bar->OnScroll = [&](TObject* sender, TScrollCode code, int& pos) {
                EXPECT_EQ(sender, bar);
                events.push_back({code, pos, bar->Position});
            };
            PostMessageW(form.Handle, bar == vertical ? WM_VSCROLL : WM_HSCROLL, c.message,
                         LPARAM(HWND(bar->Handle)));
            ASSERT_TRUE(PumpUntil([&] { return !events.empty(); }));
            EXPECT_EQ(events, (std::vector<ScrollEvent>{{c.code, c.scrollPos, 50}}));
            EXPECT_EQ(bar->Position, c.scrollPos);
        }

    // The handler decides where the scroll ends.
    vertical->Position = 50;
    vertical->OnScroll = [](TObject*, TScrollCode, int& pos) { pos = 7; };
    SendMessageW(form.Handle, WM_VSCROLL, SB_PAGEDOWN, LPARAM(HWND(vertical->Handle)));
    EXPECT_EQ(vertical->Position, 7);
}

// Dragging the box reports scTrack with the track position at each step, then the position where
// it was set down and the end of the scroll.
TEST(ScrollBar, DraggingTheBoxReportsTrackPositions)
{
    ShownForm form{100, 100, 360, 300};
    auto* bar = new TScrollBar(&form);
    bar->Kind = sbVertical;
    bar->SetBounds(100, 10, 20, 240);
    bar->SetParams(0, 100, 0, 10);
    bar->Parent = &form;
    std::vector<ScrollEvent> events;
    bar->OnScroll = [&](TObject*, TScrollCode code, int& pos) {
        events.push_back({code, pos, bar->Position});
    };
    PumpPending();

    const int arrow = GetSystemMetrics(SM_CYVSCROLL);
    const TPoint from = bar->ClientToScreen(TPoint(10, arrow + 4));
    ASSERT_TRUE(PlacePointer(from.x, from.y));
    // The system tracks the box in a loop of its own inside the button's message: the rest of the
    // drag comes from another thread.
    std::atomic<bool> released{false};
    std::thread user([&] {
        Sleep(300);
        for (int step = 1; step <= 4; ++step) {
            MovePointer(from.x, from.y + 20 * step);
            Sleep(150);
        }
        LeftButton(false);
        released = true;
    });
    LeftButton(true);
    const bool done =
        PumpUntil([&] { return released.load() && !events.empty() && events.back().code == scEndScroll; });
    user.join();
    ASSERT_TRUE(done);

    std::vector<int> tracks;
    for (const ScrollEvent& e : events)
        if (e.code == scTrack) {
            EXPECT_EQ(e.positionThen, tracks.empty() ? 0 : tracks.back()); // each step's position taken
            tracks.push_back(e.scrollPos);
        }
    ASSERT_FALSE(tracks.empty());
    EXPECT_TRUE(std::is_sorted(tracks.begin(), tracks.end()));
    EXPECT_GT(tracks.back(), 20);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2].code, scPosition);
    EXPECT_EQ(events[events.size() - 2].scrollPos, tracks.back());
    EXPECT_EQ(bar->Position, tracks.back());
}

namespace {

TComboBox* ComboOn(TWinControl* parent, std::initializer_list<const char*> items)
{
    auto* combo = new TComboBox(parent);
    combo->SetBounds(10, 10, 120, 150);
    for (const char* item : items)
        combo->Items->Add(item);
    return combo;
}

} // namespace

// What the user does with a combo box comes as OnChange (a pick in the list, with the picked text
// already in the edit field, and typing there) and OnDropDown; the program's own selection is no
// change. (Under Wine the pick is told before the edit field shows it, and typing keeps the index.)
TEST(ComboBox, PickingAndTypingCallChange)
{
    ShownForm form;
    TComboBox* combo = ComboOn(&form, {"alpha", "beta", "gamma"});
    combo->Parent = &form;
    std::vector<std::string> events;
    combo->OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, combo);
        events.push_back("change " + std::to_string(int(combo->ItemIndex)) + " " + combo->GetText().c_str());
    };
    combo->OnDropDown = [&](TObject*) { events.push_back("drop"); };

    combo->ItemIndex = 1;
    EXPECT_TRUE(events.empty());
    combo->SetFocus();
    PumpPending();
    TypeKey(VK_DOWN);
    ASSERT_TRUE(PumpUntil([&] { return events.size() == 1; }, 2000));
    EXPECT_EQ(events[0], "change 2 gamma");
    TypeKey('X');
    ASSERT_TRUE(PumpUntil([&] { return events.size() == 2; }, 2000));
    EXPECT_EQ(events[1], "change 2 x");

    combo->ItemIndex = 2;
    combo->DroppedDown = true;
    EXPECT_TRUE(combo->DroppedDown);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2], "drop");
    TypeKey(VK_UP);
    TypeKey(VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return !combo->DroppedDown && events.size() >= 4; }, 2000));
    EXPECT_EQ(events.back(), "change 1 beta");
    PumpPending();
    EXPECT_EQ(combo->GetText(), AnsiString("beta"));
}

// The keys typed into the edit field are the box's: its OnKeyDown and OnKeyPress see them, and a key a
// handler takes (sets to 0) never reaches the field.
TEST(ComboBox, KeysTypedIntoTheEditFieldFireTheBoxsKeyEvents)
{
    ShownForm form;
    TComboBox* combo = ComboOn(&form, {"alpha"});
    combo->Parent = &form;
    std::vector<WORD> down;
    std::string pressed;
    combo->OnKeyDown = [&](TObject* sender, WORD& key, TShiftState) {
        EXPECT_EQ(sender, combo);
        down.push_back(key);
        if (key == VK_RETURN)
            key = 0;
    };
    combo->OnKeyPress = [&](TObject*, char& key) {
        pressed += key;
        if (key == 'b')
            key = 0;
    };
    combo->SetFocus();
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetComboBoxInfo(combo->Handle, &info));
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == info.hwndItem; }, 2000))
        << "the edit field has no focus";
    for (const WORD key : {WORD('A'), WORD('B'), WORD(VK_RETURN), WORD('C')})
        TypeKey(key);
    ASSERT_TRUE(PumpUntil([&] { return combo->GetText() == AnsiString("ac"); }, 2000))
        << "the field holds '" << combo->GetText().c_str() << "'";
    EXPECT_EQ(down, (std::vector<WORD>{'A', 'B', VK_RETURN, 'C'}));
    EXPECT_EQ(pressed, "ab\rc");
}

// The edit field's settings: the typed letters' case, the length limit and the selection.
TEST(ComboBox, EditFieldSettings)
{
    const struct {
        TEditCharCase charCase;
        int maxLength;
        const char* typed;
        const char* kept;
    } cases[] = {
        {ecNormal, 0, "Ab", "Ab"},
        {ecUpperCase, 0, "Ab", "AB"},
        {ecLowerCase, 3, "AbCd", "abc"},
    };
    for (const auto& c : cases) {
        ShownForm form;
        TComboBox* combo = ComboOn(&form, {"one"});
        combo->CharCase = c.charCase; // kept for the window
        combo->Parent = &form;
        combo->MaxLength = c.maxLength;
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        ASSERT_TRUE(GetComboBoxInfo(combo->Handle, &info));
        for (const char* p = c.typed; *p; ++p)
            SendMessageW(info.hwndItem, WM_CHAR, WPARAM(*p), 1);
        EXPECT_EQ(combo->GetText(), AnsiString(c.kept)) << c.typed;
    }
    ShownForm form;
    TComboBox* combo = ComboOn(&form, {});
    EXPECT_EQ(int(combo->SelStart), 0) << "no window";
    combo->Parent = &form;
    combo->Text = "abcdef";
    combo->SelStart = 2;
    combo->SelLength = 3;
    EXPECT_EQ(int(combo->SelStart), 2);
    EXPECT_EQ(int(combo->SelLength), 3);
    DWORD start = 0, end = 0;
    SendMessageW(combo->Handle, CB_GETEDITSEL, WPARAM(&start), LPARAM(&end));
    EXPECT_EQ(start, 2u);
    EXPECT_EQ(end, 5u);
}

// The dropped list holds DropDownCount items, fewer when there are fewer.
TEST(ComboBox, DropDownCountSetsTheDroppedListsHeight)
{
    for (int count : {3, 8}) {
        ShownForm form(100, 100, 300, 500);
        TComboBox* combo = ComboOn(&form, {});
        combo->SetBounds(10, 10, 120, 400);
        for (int i = 0; i < 20; ++i)
            combo->Items->Add(IntToStr(i));
        combo->DropDownCount = count;
        combo->Parent = &form;
        combo->DroppedDown = true;
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        ASSERT_TRUE(GetComboBoxInfo(combo->Handle, &info));
        RECT client;
        GetClientRect(info.hwndList, &client);
        const LRESULT itemHeight = SendMessageW(info.hwndList, LB_GETITEMHEIGHT, 0, 0);
        EXPECT_EQ(client.bottom / itemHeight, count) << "client height " << client.bottom;
        combo->DroppedDown = false;
    }
}

// A sorted list keeps its items in order, given before the window and after.
TEST(ListControls, SortedItemsStayInOrder)
{
    ShownForm form;
    HiddenListControls hidden(&form);
    for (TCustomListControl* control : hidden.Both()) {
        control->Sorted = true;
        for (const char* item : {"pear", "Apple", "fig"})
            control->Items->Add(item);
    }
    hidden.page->Visible = true;
    for (TCustomListControl* control : hidden.Both()) {
        EXPECT_EQ(control->Items->Add("kiwi"), 2);
        EXPECT_EQ(control->Items->Text, AnsiString("Apple\r\nfig\r\nkiwi\r\npear\r\n"));
    }
}
