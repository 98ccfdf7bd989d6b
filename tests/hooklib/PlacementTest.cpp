/*
 * Checks the conversion of dialog positions between pixels and thousandths of the screen. The
 * first tests run PerMilleOfScreen and PixelsOfPerMille against each other, then one stores a
 * rectangle through a dialog record and places it again from the application's set. The last test
 * feeds PlaceDialogPerMille hand-built requests whose results must leave room for a panel on the
 * right and a strip at the bottom.
 */
#include "hooklib/Placement.h"

#include "hooklib/Dialogstate.h"
#include "hooklib/Dkcore.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Foldsettings.h"
#include "hooklib/Shareddata.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace {

constexpr int32_t maxInt = std::numeric_limits<int32_t>::max();
constexpr int32_t minInt = std::numeric_limits<int32_t>::min();

TEST(Placement, PerMilleBothWays)
{
    // In the negative row, -48 * 1024 is -49152; adding 500 for rounding and then dividing by 1000
    // toward zero gives -48, not the nearer -49.
    struct Case {
        int32_t pixels, screen, perMille, back;
    } cases[] = {
        {800, 1024, 781, 800}, // stored truncated, read back to the nearest pixel
        {112, 1024, 109, 112},    {0, 1024, 0, 0}, {1024, 1024, 1000, 1024},
        {-50, 1024, -48, -48}, // left of the screen: both ways truncated toward zero
        {1, 1920, 0, 0},       // less than a thousandth is lost
        {2000, 1000, 2000, 2000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PerMilleOfScreen(c.pixels, c.screen), c.perMille) << c.pixels << "/" << c.screen;
        EXPECT_EQ(PixelsOfPerMille(c.perMille, c.screen), c.back) << c.perMille << "/" << c.screen;
    }
    // A screen size of zero or below gives 0 instead of a division by it.
    EXPECT_EQ(PerMilleOfScreen(500, 0), 0);
    EXPECT_EQ(PerMilleOfScreen(500, -768), 0);
    // Values of the settings file stop at the bounds.
    EXPECT_EQ(PixelsOfPerMille(maxInt, 1920), maxInt);
    EXPECT_EQ(PixelsOfPerMille(minInt, 1920), minInt);
    EXPECT_EQ(PerMilleOfScreen(maxInt, 1), maxInt);
}

TEST(Placement, RoundTripLosesLessThanAThousandthOfTheScreen)
{
    for (int32_t screen : {640, 768, 1024, 1080, 1920, 2560, 3840})
        for (int32_t pixels = 0; pixels <= screen; ++pixels) {
            const int32_t back = PixelsOfPerMille(PerMilleOfScreen(pixels, screen), screen);
            // The tolerance is a thousandth of the screen rounded up to whole pixels: 1 for 640, 2
            // for 1024, 4 for 3840.
            EXPECT_LE(std::abs(back - pixels), (screen + 999) / 1000) << pixels << "/" << screen;
        }
}

TEST(Placement, WhatTheDialogStoresIsWhereItShowsAgain)
{
    vDKCore settings;
    auto* app = new vFoldApplication(&settings);
    settings.applications.Add(app);
    // The record is not in the application's list; what is stored through it is read back from the
    // application it was built with.
    vFoldDialog record(app);
    struct Case {
        uint8_t kind;
        vWindowRect rect;
    } cases[] = {
        {dkFileDialog, {112, 60, 912, 560}},
        {dkBrowseFolder, {300, 100, 640, 442}},
    };
    for (const Case& c : cases) {
        record.dialogKind = c.kind;
        StorePlacementPerMille(record, c.rect, 1024, 768);
        PlacementRequest request;
        request.set = PlacementSetOf(*app, c.kind == dkBrowseFolder);
        request.screenWidth = 1024;
        request.screenHeight = 768;
        const vWindowRect shown = PlaceDialogPerMille(request);
        EXPECT_LE(std::abs(shown.left - c.rect.left), 1);
        EXPECT_LE(std::abs(shown.top - c.rect.top), 1);
        // Right and bottom come from a position plus a size, each converted on its own, so two
        // errors of one pixel can add up.
        EXPECT_LE(std::abs(shown.right - c.rect.right), 2);
        EXPECT_LE(std::abs(shown.bottom - c.rect.bottom), 2);
    }
    // Each kind has its own set.
    EXPECT_EQ(PlacementSetOf(*app, false).w, 781);
    // 340 of 1024 pixels is 332.03 thousandths; the file dialog's 781 must still stand after this
    // second store.
    EXPECT_EQ(PlacementSetOf(*app, true).w, 332);
}

PlacementRequest Request(vPerMilleRect set, bool sizable, int32_t panelWidth, int32_t stripHeight)
{
    PlacementRequest r;
    r.set = set;
    r.screenWidth = 1000;
    r.screenHeight = 800;
    r.sizable = sizable;
    // The current size counts only when sizable is false; otherwise the size comes from the set.
    r.currentWidth = 450;
    r.currentHeight = 300;
    r.panelWidth = panelWidth;
    r.stripHeight = stripHeight;
    return r;
}

TEST(Placement, DialogAndPanelStayOnTheScreen)
{
    // Screen 1000 x 800; a set of {w, h, x, y} thousandths is {w, h * 0.8, x, y * 0.8} pixels.
    struct Case {
        const char* what;
        PlacementRequest request;
        // Edges are left, top, right, bottom. With the panel, 400 + 500 + 210 passes 1000, so left
        // moves back to 1000 - 210 - 500 = 290. With the strip, top becomes 800 - 66 - 400 = 334.
        // A dialog of fixed size that exceeds the room keeps its size and starts at 0, 0.
        vWindowRect rect;
    } cases[] = {
        {"fits", Request({500, 500, 200, 250}, true, 210, 66), {200, 200, 700, 600}},
        {"panel would leave on the right",
         Request({500, 500, 400, 250}, true, 210, 66),
         {290, 200, 790, 600}},
        {"strip would leave at the bottom",
         Request({500, 500, 200, 800}, true, 30, 66),
         {200, 334, 700, 734}},
        {"left of and above the screen", Request({500, 500, -100, -20}, true, 30, 66), {0, 0, 500, 400}},
        {"too large: made to fit", Request({1500, 1200, 100, 100}, true, 210, 66), {0, 0, 790, 734}},
        {"fixed size keeps its size", Request({900, 900, 700, 100}, false, 210, 66), {340, 80, 790, 380}},
        {"fixed size larger than the room", Request({0, 0, 500, 500}, false, 700, 600), {0, 0, 450, 300}},
        {"no size is no size", Request({-300, 0, 100, 100}, true, 30, 0), {100, 80, 100, 80}},
        {"huge values", Request({maxInt, maxInt, maxInt, minInt}, true, 0, 0), {0, 0, 1000, 800}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceDialogPerMille(c.request), c.rect) << c.what;
}

} // namespace
