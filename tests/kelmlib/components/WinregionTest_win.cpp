/*
 * Gives real windows a region made from child controls or rectangles, reads the region back from
 * the system and probes single points in it. WindowRegions supplies a new form for each test,
 * AddChild fills it, and ExpectProbes reads through ReadRegion. Two further tests check
 * RegionOfPieces without a window and RefreshWindow on nested windows.
 */
#include "kelmlib/components/Winregion_win.h"

#include "classlib/win/Forms.h"
#include "kelmlib/components/Imager_win.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The window's region as the system keeps it; null when it has none.
struct ReadRegion {
    // GetWindowRgn copies into a region that must already exist, so an empty one is made first.
    // This object owns that copy and deletes it; the window's own region is not touched.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    bool present = false;
    // ERROR is the answer for a window without a region, which is not the same as having an empty
    // one.
    explicit ReadRegion(HWND window) { present = GetWindowRgn(window, region) != ERROR; }
    ~ReadRegion() { DeleteObject(region); }
    bool Has(int x, int y) const { return present && PtInRegion(region, x, y); }
};

struct Probe {
    int x, y;
    bool inside;
};

void ExpectProbes(HWND window, const std::vector<Probe>& probes)
{
    ReadRegion read(window);
    // Without a region Has is false everywhere, and probes expected outside would pass for the
    // wrong reason.
    ASSERT_TRUE(read.present);
    for (const Probe& p : probes)
        EXPECT_EQ(read.Has(p.x, p.y), p.inside) << p.x << "," << p.y;
}

class WindowRegions : public ::testing::Test {
protected:
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);

    TGraphicControl* AddChild(int left, int top, int width, int height, bool visible)
    {
        auto* child = new TGraphicControl(form.get());
        child->Parent = form.get();
        child->SetBounds(left, top, width, height);
        child->Visible = visible;
        return child;
    }

    void SetUp() override { form->SetBounds(0, 0, 300, 200); }
};

TEST_F(WindowRegions, VisibleChildrenMakeTheRegionHiddenOnesAreLeftOut)
{
    AddChild(10, 10, 50, 40, true);
    AddChild(40, 30, 50, 40, true); // overlaps the first: the union counts
    AddChild(150, 10, 40, 40, false);
    auto* windowed = new TWinControl(form.get());
    windowed->Parent = form.get();
    windowed->SetBounds(200, 100, 30, 30);

    EXPECT_NE(MakeTransparentFormExcludeControls(form.get(), true), 0);
    // The two visible children cover x 10 to 59, y 10 to 49 and x 40 to 89, y 30 to 69. Point
    // 15,60 lies within their common bounds but in neither child, so it tells a union from a
    // bounding box.
    ExpectProbes(form->Handle, {
                                   {10, 10, true},
                                   {59, 49, true},
                                   {89, 69, true},
                                   {90, 70, false}, // right and bottom are exclusive
                                   {15, 60, false},
                                   {160, 20, false}, // the hidden child
                                   {215, 115, true}, // a windowed child counts as well
                                   {5, 5, false},
                               });
}

TEST_F(WindowRegions, NoVisibleChildRemovesTheRegion)
{
    AddChild(10, 10, 50, 40, true);
    ASSERT_NE(MakeTransparentFormExcludeControls(form.get(), true), 0);
    ASSERT_TRUE(ReadRegion(form->Handle).present);

    // The form's only child is hidden after a region was set, so the next call has to take the old
    // region away and still report success.
    form->GetControl(0)->Visible = false;
    EXPECT_NE(MakeTransparentFormExcludeControls(form.get(), true), 0);
    EXPECT_FALSE(ReadRegion(form->Handle).present);
}

TEST_F(WindowRegions, RectanglesMakeTheirUnionAndAnEmptyListRemovesTheRegion)
{
    vArray<TRect> rects;
    rects.Add(TRect(0, 0, 20, 200));
    rects.Add(TRect(10, 50, 120, 80));
    rects.Add(TRect(250, 150, 260, 160));
    EXPECT_NE(MakeTransparentFormExcludeRects(form.get(), rects, true), 0);
    // The second rectangle covers x 10 to 119 and y 50 to 79, so 120,60 and 100,80 fall just past
    // its exclusive edges.
    ExpectProbes(form->Handle, {
                                   {0, 0, true},
                                   {19, 199, true},
                                   {100, 60, true},
                                   {120, 60, false},
                                   {100, 80, false},
                                   {255, 155, true},
                                   {30, 10, false},
                               });
    EXPECT_EQ(rects.count, 3); // only read

    vArray<TRect> none;
    EXPECT_NE(MakeTransparentFormExcludeRects(form.get(), none, true), 0);
    EXPECT_FALSE(ReadRegion(form->Handle).present);
}

TEST_F(WindowRegions, ASecondRegionReplacesTheFirst)
{
    vArray<TRect> rects;
    rects.Add(TRect(0, 0, 20, 20));
    ASSERT_NE(MakeTransparentFormExcludeRects(form.get(), rects, false), 0);
    AddChild(100, 100, 10, 10, true);
    ASSERT_NE(MakeTransparentFormExcludeControls(form.get(), false), 0);
    // Point 5,5 was in the first region. Finding it outside shows that the regions are not merged.
    ExpectProbes(form->Handle, {{5, 5, false}, {105, 105, true}});
}

TEST_F(WindowRegions, AnImageBoxIsRoundedByItsBorderWidth)
{
    // A subclass counts as an image box as well.
    class Box : public TImager {
        using TImager::TImager;
    };
    // The border width serves as the corner size. A box at 10,10 of 40 by 30 ends at pixel 49,39;
    // with width 6 its corner pixels are cut while 16,10 on the top edge stays, and with width 0
    // the corners stay too.
    struct Case {
        TImager* box;
        int borderWidth;
        std::vector<Probe> probes;
    } cases[] = {
        {new TImager(form.get()),
         6,
         {{10, 10, false}, {49, 39, false}, {16, 10, true}, {30, 25, true}, {50, 25, false}}},
        {new Box(form.get()), 6, {{10, 10, false}, {49, 10, false}, {10, 39, false}, {30, 10, true}}},
        {new TImager(form.get()), 0, {{10, 10, true}, {49, 39, true}, {49, 10, true}, {50, 25, false}}},
    };
    for (const Case& c : cases) {
        c.box->BorderWidth = c.borderWidth;
        c.box->SetBounds(10, 10, 40, 30);
        // All boxes exist from the start, but each joins the form only in its own round, so the
        // region comes from one box at a time.
        c.box->Parent = form.get();
        EXPECT_NE(MakeTransparentFormExcludeControls(form.get(), true), 0);
        ExpectProbes(form->Handle, c.probes);
        // Removed before the next round, or this box would still add its area to the following
        // region.
        delete c.box;
    }
}

TEST(RegionOfPieces, RoundedCornersAreCutSquareOnesKept)
{
    struct Case {
        // The first piece has the same bounds and corner as the image box of border width 6 above,
        // and the same probes.
        vRegionPiece piece;
        std::vector<Probe> probes;
    } cases[] = {
        {{10, 10, 50, 40, 6},
         {{10, 10, false}, {49, 39, false}, {16, 10, true}, {30, 25, true}, {50, 25, false}}},
        {{10, 10, 50, 40, 0}, {{10, 10, true}, {49, 39, true}, {50, 25, false}, {30, 40, false}}},
    };
    for (const Case& c : cases) {
        // The caller owns the returned region and deletes it after probing. An empty list gives
        // null and leaves nothing to delete.
        HRGN region = RegionOfPieces({c.piece});
        ASSERT_NE(region, nullptr);
        for (const Probe& p : c.probes)
            EXPECT_EQ(bool(PtInRegion(region, p.x, p.y)), p.inside)
                << c.piece.corner << ": " << p.x << "," << p.y;
        DeleteObject(region);
    }
    EXPECT_EQ(RegionOfPieces({}), nullptr);
}

TEST(RefreshWindow, InvalidatesTheWindowAndEveryDescendant)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 200);
    auto* child = new TWinControl(&form);
    child->Parent = &form;
    child->SetBounds(10, 10, 100, 100);
    auto* grandchild = new TWinControl(&form);
    // Owned by the form but placed inside the child, which makes it a window two levels down.
    grandchild->Parent = child;
    grandchild->SetBounds(5, 5, 50, 50);
    // The windows must be visible, because the system collects no update area for hidden ones.
    form.Show();
    const HWND windows[] = {form.Handle, child->Handle, grandchild->Handle};
    for (HWND w : windows) {
        // Showing the form leaves areas waiting to be painted. Painting and then validating clears
        // them, so an update area found later can only come from RefreshWindow.
        UpdateWindow(w);
        ValidateRect(w, nullptr);
    }

    EXPECT_TRUE(RefreshWindow(form.Handle));
    for (HWND w : windows) {
        RECT update{};
        // The result is nonzero only when some area waits to be painted. FALSE keeps the query
        // from erasing the background.
        EXPECT_TRUE(GetUpdateRect(w, &update, FALSE));
    }
}

} // namespace
