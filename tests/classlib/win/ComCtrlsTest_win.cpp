/*
 * Checks the page control against the native tab control beneath it, using messages to the tab
 * window and the visibility of the page windows. Each test builds a FivePages, whose fifth page
 * has no tab, so that page numbers and tab numbers can differ. Tests then change pages by program
 * or by mouse messages and compare three views: the control's properties, the native selection and
 * the page on the screen. Drawing, page sizes and the image list are checked on the same fixture.
 */
#include "classlib/win/ComCtrls.h"

#include "support/Screenshot_win.h"
#include "support/ShownForm_win.h"
#include "support/WindowInput_win.h"
#include "support/WindowPixels_win.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <vector>

namespace {

// Five pages with owner-drawn tabs of one width, the last one's tab hidden, on a shown form.
struct FivePages {
    ShownForm form{100, 100, 420, 320};
    TPageControl* control;
    std::vector<TTabSheet*> sheets;

    // The form owns the control and the sheets, so the fixture deletes nothing itself; form is
    // declared first because the control needs it.
    FivePages() : control(new TPageControl(&form))
    {
        control->SetBounds(10, 10, 300, 200);
        control->OwnerDraw = true;
        control->MultiLine = true;
        control->HotTrack = true;
        control->TabWidth = 26;
        control->TabHeight = 20;
        for (const char* caption : {"A", "B", "C", "D", "E"}) {
            auto* sheet = new TTabSheet(&form);
            sheet->Caption = caption;
            sheet->PageControl = control;
            sheets.push_back(sheet);
        }
        // Leaves five pages but four tabs.
        sheets[4]->TabVisible = false;
        control->Parent = &form;
        PumpPending();
    }

    HWND Tabs() { return control->Handle; }
    // The index counts native tabs, not pages, and the rectangle is in the tab window's client
    // coordinates.
    TRect TabRect(int index)
    {
        RECT r{};
        SendMessageW(Tabs(), TCM_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r));
        return r;
    }
    // Gives -1 when no tab is selected.
    int Selected() { return int(SendMessageW(Tabs(), TCM_GETCURSEL, 0, 0)); }
    // Answers the index of the one visible page, -1 for none and -2 for more than one. With pages
    // 1 and 3 visible, shown goes from -1 to 1 and then to -2.
    int Shown()
    {
        int shown = -1;
        for (size_t i = 0; i < sheets.size(); ++i)
            if (IsWindowVisible(sheets[i]->Handle))
                shown = shown == -1 ? int(i) : -2;
        return shown;
    }
};

} // namespace

TEST(PageControl, AHiddenTabsPageIsActivatedByTheProgram)
{
    FivePages f;
    int changes = 0;
    f.control->OnChange = [&](TObject*) { ++changes; };
    EXPECT_EQ(f.control->PageCount, 5);
    EXPECT_EQ(f.control->Pages[3], f.sheets[3]);
    // One past the last page gives null instead of failing.
    EXPECT_EQ(f.control->Pages[5], nullptr);
    EXPECT_EQ(SendMessageW(f.Tabs(), TCM_GETITEMCOUNT, 0, 0), 4);
    EXPECT_EQ(f.control->ActivePage, f.sheets[0]); // the first page added
    EXPECT_EQ(f.Shown(), 0);

    f.control->ActivePage = f.sheets[4];
    EXPECT_EQ(f.control->ActivePageIndex, 4);
    EXPECT_EQ(f.Shown(), 4);
    EXPECT_EQ(f.Selected(), -1); // no tab stands for it

    f.control->ActivePageIndex = 2;
    EXPECT_EQ(f.Shown(), 2);
    EXPECT_EQ(f.Selected(), 2);
    // A tab hidden before the active one: the selection moves with its page.
    f.sheets[0]->TabVisible = false;
    // Page 2 is still active, but with the tab of page 0 gone it is the second tab, number 1.
    EXPECT_EQ(f.Selected(), 1);
    EXPECT_EQ(changes, 0); // the program's changes are not the user's
}

TEST(PageControl, AClickOnATabChangesThePage)
{
    FivePages f;
    std::vector<TTabSheet*> changes;
    f.control->OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, f.control);
        changes.push_back(f.control->ActivePage);
    };
    // No tab before this one is hidden, so tab 2 belongs to page 2.
    const TRect tab = f.TabRect(2);
    const LPARAM at = At((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
    // SendMessageW returns after the message is handled, so the results can be checked without
    // pumping.
    SendMessageW(f.Tabs(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(f.Tabs(), WM_LBUTTONUP, 0, at);
    // Exactly one notification, and ActivePage already gives the new page when it arrives.
    EXPECT_EQ(changes, std::vector<TTabSheet*>{f.sheets[2]});
    EXPECT_EQ(f.Shown(), 2);
    EXPECT_EQ(f.Selected(), 2);
}

TEST(PageControl, OwnerDrawnTabsAreDrawnByOnDrawTab)
{
    FivePages f;
    // Keeps a copy of each call's arguments, since rect is only a reference during the call.
    struct Drawn {
        int index;
        TRect rect;
        bool active;
    };
    std::vector<Drawn> drawn;
    f.control->OnDrawTab = [&](TCustomTabControl* control, int tabIndex, const TRect& rect, bool active) {
        EXPECT_EQ(control, f.control);
        drawn.push_back({tabIndex, rect, active});
        control->Canvas->Brush->Color = active ? TColor(clRed) : TColor(clBlue);
        control->Canvas->FillRect(rect);
    };
    f.control->ActivePageIndex = 1;
    f.control->Repaint();
    // At least four, because a tab may be drawn more than once. Four tabs of 26 pixels need about
    // 104 of the control's 300, so none is pushed out of view.
    ASSERT_TRUE(PumpUntil([&] { return drawn.size() >= 4; }));
    std::vector<bool> seen(4);
    for (const Drawn& d : drawn) {
        ASSERT_GE(d.index, 0);
        ASSERT_LT(d.index, 4);
        seen[size_t(d.index)] = true;
        EXPECT_EQ(d.active, d.index == 1) << d.index;
        // Within the tab's own rectangle.
        const TRect tab = f.TabRect(d.index);
        // Two pixels of tolerance on each side.
        EXPECT_GE(d.rect.left, tab.left - 2) << d.index;
        EXPECT_LE(d.rect.right, tab.right + 2) << d.index;
        EXPECT_GE(d.rect.top, tab.top - 2) << d.index;
        EXPECT_LE(d.rect.bottom, tab.bottom + 2) << d.index;
    }
    EXPECT_EQ(seen, std::vector<bool>(4, true));
    EXPECT_EQ(f.TabRect(0).Width(), 26);
    const TRect active = f.TabRect(1);
    // Red is used for the active tab only, so a red middle shows both that the drawing reached the
    // screen and that the right tab was marked active.
    EXPECT_TRUE(PumpUntil([&] {
        return PixelOf(f.Tabs(), (active.left + active.right) / 2, (active.top + active.bottom) / 2) ==
               RGB(255, 0, 0);
    }));
    RECT onScreen;
    GetWindowRect(f.Tabs(), &onScreen);
    SaveScreenshotIn(ScreenshotFolder(), "PageControl-owner-drawn", &onScreen);
}

TEST(PageControl, PagesFillTheDisplayArea)
{
    FivePages f;
    // Asks the native control: with FALSE, TCM_ADJUSTRECT turns the client rectangle into the area
    // left for a page.
    auto display = [&] {
        RECT r;
        GetClientRect(f.Tabs(), &r);
        SendMessageW(f.Tabs(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
        return TRect(r);
    };
    for (TTabSheet* sheet : f.sheets)
        EXPECT_EQ(TRect(sheet->BoundsRect), display());
    EXPECT_GT(display().top, 15); // below the tabs
    f.control->SetBounds(10, 10, 360, 260);
    f.control->ActivePage = f.sheets[3];
    // The pages that are not shown must follow the new size too, including the one without a tab.
    for (TTabSheet* sheet : f.sheets)
        EXPECT_EQ(TRect(sheet->BoundsRect), display());
    EXPECT_GT(display().Width(), 330);

    // A page that leaves takes its tab along.
    delete f.sheets[1];
    // Five pages become four and four tabs become three; the active page moves from index 3 to 2.
    // The sheets vector still holds the freed pointer, so Shown must not be called after this.
    EXPECT_EQ(f.control->PageCount, 4);
    EXPECT_EQ(SendMessageW(f.Tabs(), TCM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(f.control->ActivePageIndex, 2);
}

TEST(PageControl, ImagesAreGivenToTheTabsAndForgottenWhenTheListGoes)
{
    FivePages f;
    // Made without an owner, so the test can delete it while the control still refers to it.
    auto* images = new TImageList(nullptr);
    f.control->Images = images;
    EXPECT_EQ(SendMessageW(f.Tabs(), TCM_GETIMAGELIST, 0, 0), reinterpret_cast<LRESULT>(images->Handle()));
    f.sheets[2]->ImageIndex = 3;
    TCITEMW item{};
    // The control fills in only the fields named by the mask.
    item.mask = TCIF_IMAGE;
    SendMessageW(f.Tabs(), TCM_GETITEMW, 2, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(item.iImage, 3);
    delete images;
    EXPECT_EQ(f.control->Images, nullptr);
    EXPECT_EQ(SendMessageW(f.Tabs(), TCM_GETIMAGELIST, 0, 0), 0);
}
