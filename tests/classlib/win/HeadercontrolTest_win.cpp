/*
 * Checks that a header control's sections and the items of its Win32 header window stay the same
 * list. Sections are added, resized, moved and deleted through the control, and the window is then
 * asked for its texts, widths and rectangles with header messages. Input goes the other way too:
 * real mouse drags and hand-made WM_NOTIFY messages must raise the resize and click events, or
 * leave them alone. Tests that need a window set Parent and pump pending messages before reading
 * it; the bounds test works on a control without a parent.
 */
#include "classlib/win/ComCtrls.h"

#include "support/MouseDrag_win.h"
#include "support/ShownForm_win.h"
#include "support/WindowInput_win.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Shown = std::vector<std::pair<std::wstring, int>>;

// The items of the header's window: their texts and widths.
Shown WindowItems(THeaderControl* header)
{
    Shown items;
    const HWND window = header->Handle;
    const int count = int(SendMessageW(window, HDM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        // The buffer is cleared on each pass, so a failed read yields an empty text instead of the
        // previous item's.
        wchar_t text[64] = {};
        HDITEMW item{};
        item.mask = HDI_TEXT | HDI_WIDTH;
        item.pszText = text;
        item.cchTextMax = 64;
        SendMessageW(window, HDM_GETITEMW, WPARAM(i), reinterpret_cast<LPARAM>(&item));
        items.emplace_back(text, item.cxy);
    }
    return items;
}

// The sections as the window should show them.
Shown SectionItems(THeaderControl* header)
{
    Shown items;
    for (int i = 0; i < header->Sections->Count; ++i) {
        THeaderSection* s = header->Sections->Items[i];
        items.emplace_back(WideText(s->Text), int(s->Width));
    }
    return items;
}

// Text is set before Width, so once the window exists each of the two assignments has to reach an
// item that is already there.
THeaderSection* AddSection(THeaderControl* header, const char* text, int width)
{
    THeaderSection* s = header->Sections->Add();
    s->Text = text;
    s->Width = width;
    return s;
}

} // namespace

TEST(HeaderControl, SectionsReachTheWindowBeforeAndAfterItIsMade)
{
    ShownForm form(100, 100, 400, 200);
    auto* header = new THeaderControl(&form);
    int resizes = 0;
    // Set before the first section is added, so the final check for zero covers every change the
    // test makes.
    header->OnSectionResize = [&](THeaderControl*, THeaderSection*) { ++resizes; };
    AddSection(header, "Name", 120);
    AddSection(header, "Size", 60);
    // Sections are held without a window up to here; setting Parent below is what lets them become
    // items.
    EXPECT_FALSE(header->HandleAllocated());
    header->Parent = &form;
    PumpPending();
    EXPECT_EQ(WindowItems(header), (Shown{{L"Name", 120}, {L"Size", 60}}));

    THeaderSection* date = AddSection(header, "Date", 80);
    (*header->Sections)[0]->Width = 100;
    header->Sections->Items[1]->Text = "Bytes";
    EXPECT_EQ(WindowItems(header), (Shown{{L"Name", 100}, {L"Bytes", 60}, {L"Date", 80}}));
    // Left is the sum of the widths before the section, 100 + 60 = 160, and Right adds its own 80
    // to give 240.
    EXPECT_EQ(date->Index, 2);
    EXPECT_EQ(date->Left, 160);
    EXPECT_EQ(date->Right, 240);

    // The window's own rectangle of the item agrees with Left and Right.
    RECT r{};
    SendMessageW(header->Handle, HDM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.left, date->Left);
    EXPECT_EQ(r.right, date->Right);

    // Moving a section must carry its item along: Date goes from place 2 to 0, and its Left falls
    // from 160 to 0.
    date->Index = 0;
    EXPECT_EQ(WindowItems(header), (Shown{{L"Date", 80}, {L"Name", 100}, {L"Bytes", 60}}));
    EXPECT_EQ(date->Left, 0);
    // Index 1 is now Name, so Date and Bytes remain. With two sections left, 2 is the first index
    // past the end and must throw, as -1 does.
    header->Sections->Delete(1);
    EXPECT_EQ(WindowItems(header), SectionItems(header));
    EXPECT_EQ(header->Sections->Count, 2);
    EXPECT_THROW(header->Sections->Delete(2), EListError);
    EXPECT_THROW(header->Sections->Items[-1], EListError);

    header->Sections->Clear();
    EXPECT_EQ(SendMessageW(header->Handle, HDM_GETITEMCOUNT, 0, 0), 0);
    EXPECT_EQ(resizes, 0); // the program's changes are not the user's
}

TEST(HeaderControl, WidthsStayWithinTheirBounds)
{
    // Each row sets MinWidth, then MaxWidth, then Width, on a fresh section (50 wide, 0 to 10000).
    struct Case {
        int min, max, width;
        int wantMin, wantMax, wantWidth;
    };
    // The order of the three assignments matters. In {20, 40, 70} the maximum first narrows 50 to
    // 40, then 70 is cut to 40. In {30, 10, 35} a maximum below the minimum is raised to 30, which
    // also fixes the width at 30. In {12000, 5, 1} the minimum is cut to 10000 and pulls the
    // maximum and the width up to it.
    const Case cases[] = {
        {0, 10000, 70, 0, 10000, 70},   {20, 40, 70, 20, 40, 40},           {20, 40, 5, 20, 40, 20},
        {30, 10, 35, 30, 30, 30},       {0, 20000, 12000, 0, 10000, 10000}, {-5, -5, -1, 0, 0, 0},
        {60, 10000, 50, 60, 10000, 60}, {12000, 5, 1, 10000, 10000, 10000},
    };
    THeaderControl header(nullptr);
    for (const Case& c : cases) {
        header.Sections->Clear();
        THeaderSection* s = header.Sections->Add();
        s->MinWidth = c.min;
        s->MaxWidth = c.max;
        s->Width = c.width;
        EXPECT_EQ(s->MinWidth, c.wantMin) << c.min << " " << c.max << " " << c.width;
        EXPECT_EQ(s->MaxWidth, c.wantMax) << c.min << " " << c.max << " " << c.width;
        EXPECT_EQ(s->Width, c.wantWidth) << c.min << " " << c.max << " " << c.width;
    }
    // A MinWidth above the width widens the section; a MaxWidth below it narrows it.
    THeaderSection* s = header.Sections->Add();
    s->Width = 50;
    s->MinWidth = 80;
    EXPECT_EQ(s->Width, 80);
    // The minimum has to come down first: while it is 80, a maximum of 30 would be raised to 80
    // and the width would not shrink.
    s->MinWidth = 0;
    s->MaxWidth = 30;
    EXPECT_EQ(s->Width, 30);
}

TEST(HeaderControl, DraggingADividerResizesTheSectionWithinItsBounds)
{
    ShownForm form(100, 100, 400, 200);
    auto* header = new THeaderControl(&form);
    THeaderSection* first = AddSection(header, "Name", 100);
    // Both bounds enclose the starting width of 100, so setting them leaves it unchanged and the
    // first drag starts from 100.
    first->MinWidth = 60;
    first->MaxWidth = 150;
    THeaderSection* second = AddSection(header, "Size", 80);
    header->Parent = &form;
    PumpPending();
    std::vector<std::pair<THeaderSection*, int>> resized;
    // The width is read inside the handler, so the test also requires that the section already has
    // its new width when the event arrives.
    header->OnSectionResize = [&](THeaderControl* sender, THeaderSection* section) {
        EXPECT_EQ(sender, header);
        resized.emplace_back(section, int(section->Width));
    };
    std::vector<THeaderSection*> clicked;
    header->OnSectionClick = [&](THeaderControl*, THeaderSection* section) { clicked.push_back(section); };

    const int middle = header->Height / 2;
    // The divider drags by the pointer's movement; past MaxWidth and MinWidth the width stops.
    struct Step {
        int by;
        int want;
    };
    // Each step starts from the width the last one left: 100 + 30 = 130, then 130 + 80 = 210 stops
    // at 150, then 150 - 200 = -50 stops at 60.
    for (const Step step : {Step{30, 130}, Step{80, 150}, Step{-200, 60}}) {
        resized.clear();
        // Right - 1 is the section's last pixel, where the divider can be gripped. It is read anew
        // in each step because the divider has moved.
        const TPoint from = header->ClientToScreen(TPoint(first->Right - 1, middle));
        const TPoint to = header->ClientToScreen(TPoint(first->Right - 1 + step.by, middle));
        DragWith(leftButton, from, to);
        // An assertion that ends the test, since back() on an empty vector is undefined.
        ASSERT_FALSE(resized.empty()) << step.by;
        EXPECT_EQ(resized.back(), std::make_pair(first, step.want)) << step.by;
        EXPECT_EQ(first->Width, step.want);
        EXPECT_EQ(WindowItems(header)[0].second, step.want);
        EXPECT_EQ(second->Left, step.want);
        // Widths reported on the way count as well as the last one: none may leave 60 to 150, even
        // for a moment.
        for (const auto& r : resized)
            EXPECT_TRUE(r.first == first && r.second >= 60 && r.second <= 150) << r.second;
    }
    EXPECT_TRUE(clicked.empty());

    // A click in the middle of a section is a click, not a resize.
    resized.clear();
    // After the last drag the second section runs from 60 to 140, so its middle, 100, is well away
    // from both dividers.
    const TPoint inSecond = header->ClientToScreen(TPoint((second->Left + second->Right) / 2, middle));
    DragWith(leftButton, inSecond, inSecond);
    EXPECT_EQ(clicked, std::vector<THeaderSection*>{second});
    EXPECT_TRUE(resized.empty());
}

TEST(HeaderControl, NotificationsOfOtherShapesAreNotReadAsItemChanges)
{
    ShownForm form(100, 100, 400, 200);
    auto* header = new THeaderControl(&form);
    AddSection(header, "Name", 100);
    header->Parent = &form;
    PumpPending();
    int resizes = 0, clicks = 0;
    header->OnSectionResize = [&](THeaderControl*, THeaderSection*) { ++resizes; };
    header->OnSectionClick = [&](THeaderControl*, THeaderSection*) { ++clicks; };
    // A notification that is a plain NMHDR (a right click) or a custom-draw record: what lies where
    // an item change keeps its item pointer is no pointer to read.
    struct Noted {
        // Laid out like NMHEADERW: the common header, two ints, then a pointer where that
        // structure has its item.
        NMHDR hdr;
        int a, b;
        void* notAnItem;
    };
    for (const UINT code : {UINT(NM_RCLICK), UINT(NM_CUSTOMDRAW), UINT(NM_RELEASEDCAPTURE)}) {
        Noted note{};
        note.hdr.hwndFrom = header->Handle;
        note.hdr.idFrom = UINT_PTR(GetDlgCtrlID(header->Handle));
        note.hdr.code = code;
        // An address that cannot be read, so code that took the record for an item change and
        // followed the pointer would crash here.
        note.notAnItem = reinterpret_cast<void*>(uintptr_t(0x10));
        // Sent to the form because a header window notifies its parent.
        SendMessageW(form.Handle, WM_NOTIFY, note.hdr.idFrom, reinterpret_cast<LPARAM>(&note));
    }
    EXPECT_EQ(resizes, 0);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(WindowItems(header), (Shown{{L"Name", 100}}));
}
