// The driver template: the paint bracket over a shared canvas set, the preset tables, Activate and
// copies. Drawing goes to the recording driver; the device contexts and windows are RecordingGdi's.
#include "kelmlib/display/Vdisplay.h"
#include "kelmlib/display/Vengine.h"

#include "platform/Gdi.h"
#include "platform/Syscolor.h"
#include "support/RecordingDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::RecordingDriver;
using testsupport::RecordingGdi;

// Fixtures replace the platform's GDI with a recording one and attach drivers to a
// CANVASCOMMONSET, which holds the device context, window, paint count and lock that its drivers
// share. The bracket tests open and close BeginPaint through one or two drivers, then compare that
// set with the recorder's events and releases. The preset tests use a ledger of what each GDI
// object was made from to check the default tables, activation, copying and destruction. Each open
// needs its matching close, because the last close is the one that releases the context and the
// lock.
void* const windowA = reinterpret_cast<void*>(0x1000);
void* const windowB = reinterpret_cast<void*>(0x2000);

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    // Red goes in the low byte, as in a COLORREF: Rgb(240, 255, 255) gives 0xFFFFF0. DibSurface's
    // pixels have red in the high byte instead.
    return r | g << 8 | b << 16;
}

// RecordingGdi that also notes, at each release of a device context, what was released and the
// state of the canvas set at that moment.
class ReleaseWatchingGdi : public RecordingGdi {
public:
    // Holds copies taken during the call, because by the time a test looks, the closing bracket
    // has already cleared the set.
    struct Release {
        void* window;
        void* dc;
        int32_t paintCount;
        bool locked;
    };
    // Must point at the drivers' set before the first release, since ReleaseWindowDC reads through
    // it; the fixture's constructor sees to that.
    CANVASCOMMONSET* set = nullptr;
    std::vector<Release> releases;

    void ReleaseWindowDC(void* window, void* dc) override
    {
        releases.push_back({window, dc, set->PaintCount, set->Lock.Writing});
        RecordingGdi::ReleaseWindowDC(window, dc);
    }
};

class DisplayBracketTest : public ::testing::Test {
protected:
    ReleaseWatchingGdi gdi;
    // Members are destroyed in reverse order, so both drivers and the set go while the seam is
    // still in place, and the seam goes before the recorder it refers to. Keep this order when
    // adding members.
    platform::SeamOverride<platform::Gdi> seam{platform::GdiSeam, gdi};
    CANVASCOMMONSET set;
    RecordingDriver driver;
    // A second driver of the same host.
    RecordingDriver other;

    DisplayBracketTest()
    {
        gdi.AddWindow(windowA);
        gdi.AddWindow(windowB);
        gdi.set = &set;
        driver.Common = &set;
        other.Common = &set;
    }

    // The state after the last close: count 0, no context, no window, lock not held for writing.
    // It reads the set without taking the lock, so call it when no other thread can be inside a
    // bracket.
    void ExpectClosed()
    {
        EXPECT_EQ(set.PaintCount, 0);
        EXPECT_EQ(set.DC, nullptr);
        EXPECT_EQ(set.Window, nullptr);
        EXPECT_FALSE(set.Lock.Writing);
    }
};

TEST_F(DisplayBracketTest, NestedBracketsShareOneContext)
{
    driver.BeginPaint(true, windowA);
    EXPECT_EQ(set.DC, RecordingGdi::DCOf(windowA));
    EXPECT_EQ(set.Window, windowA);
    // The same thread opens again through another driver, so the lock must admit the thread that
    // already holds it; otherwise this call would wait for itself.
    other.BeginPaint(true, windowA);
    driver.BeginPaint(true, windowA);
    EXPECT_EQ(set.PaintCount, 3);
    EXPECT_EQ(other.GetHandle(), RecordingGdi::DCOf(windowA));

    // A close passes no window, as the set remembers which one to release. These two closes bring
    // the count from 3 to 1, so the context must stay; the third brings it to 0 and releases it.
    driver.BeginPaint(false, nullptr);
    other.BeginPaint(false, nullptr);
    EXPECT_EQ(gdi.releaseDC, 0);
    EXPECT_EQ(set.DC, RecordingGdi::DCOf(windowA));
    driver.BeginPaint(false, nullptr);

    EXPECT_EQ(gdi.events, (std::vector<std::string>{"GetDC", "ReleaseDC"}));
    ExpectClosed();
    EXPECT_EQ(driver.CheckHandle(), nullptr);
    EXPECT_EQ(driver.GetWinHandle(), nullptr);
}

TEST_F(DisplayBracketTest, ReleasesTheContextBeforeCountingDownAndUnlocking)
{
    driver.BeginPaint(true, windowA);
    driver.BeginPaint(false, nullptr);

    ASSERT_EQ(gdi.releases.size(), 1u);
    EXPECT_EQ(gdi.releases[0].window, windowA);
    EXPECT_EQ(gdi.releases[0].dc, RecordingGdi::DCOf(windowA));
    // The count is still 1 and the lock still held during the release. If the lock went first, a
    // waiting thread could open its bracket while the old context was still in the set.
    EXPECT_EQ(gdi.releases[0].paintCount, 1);
    EXPECT_TRUE(gdi.releases[0].locked);
    ExpectClosed();
}

TEST_F(DisplayBracketTest, OutermostBracketReplacesAHandedInContext)
{
    void* handedIn = reinterpret_cast<void*>(0x77);
    driver.SetHandle(handedIn);
    driver.BeginPaint(true, windowB);
    EXPECT_EQ(set.DC, RecordingGdi::DCOf(windowB));
    driver.BeginPaint(false, nullptr);
    ASSERT_EQ(gdi.releases.size(), 1u);
    // The 0x77 context was not obtained by the bracket, so it must not be released by it; the
    // single release is for the context taken from windowB.
    EXPECT_EQ(gdi.releases[0].dc, RecordingGdi::DCOf(windowB));
    ExpectClosed();
}

TEST_F(DisplayBracketTest, NestedBracketForAnotherWindowKeepsTheFirst)
{
    driver.BeginPaint(true, windowA);
    // A context is already held, so this open only raises the count: windowB is ignored and GetDC
    // stays at one call.
    other.BeginPaint(true, windowB);
    EXPECT_EQ(set.Window, windowA);
    EXPECT_EQ(set.DC, RecordingGdi::DCOf(windowA));
    other.BeginPaint(false, nullptr);
    EXPECT_EQ(set.Window, windowA);
    driver.BeginPaint(false, nullptr);

    EXPECT_EQ(gdi.getDC, 1);
    ASSERT_EQ(gdi.releases.size(), 1u);
    EXPECT_EQ(gdi.releases[0].window, windowA);
    EXPECT_EQ(gdi.releases[0].dc, RecordingGdi::DCOf(windowA));
    ExpectClosed();
}

TEST_F(DisplayBracketTest, NoContextForANullOrUnknownWindow)
{
    void* const unknown = reinterpret_cast<void*>(0x3000);
    for (void* window : {static_cast<void*>(nullptr), unknown}) {
        SCOPED_TRACE(window ? "unknown window" : "null window");
        // A context handed in before does not survive into the bracket either.
        driver.SetCanvas(reinterpret_cast<void*>(0x77));
        driver.BeginPaint(true, window);
        EXPECT_EQ(set.DC, nullptr);
        EXPECT_EQ(set.Window, nullptr);
        // The bracket counts as open even without a context, so that its close has something to
        // match and the lock is let go.
        EXPECT_EQ(set.PaintCount, 1);
        // Emptied so that the check below sees just what the two drawing calls add; without a
        // context they must add nothing.
        driver.calls.clear();
        driver.FillRect(0, 0, 10, 10);
        driver.TextOutA(0, 0, "x", -1);
        EXPECT_TRUE(driver.calls.empty()) << driver.Log();
        // A context handed in inside such a bracket is its giver's: closing clears it, releases
        // nothing.
        driver.SetHandle(reinterpret_cast<void*>(0x78));
        driver.BeginPaint(false, nullptr);
        ExpectClosed();
    }
    EXPECT_EQ(gdi.getDC, 0);
    EXPECT_EQ(gdi.releaseDC, 0);
}

TEST_F(DisplayBracketTest, NestedBracketTakesTheContextAnOuterOneCouldNotHave)
{
    driver.BeginPaint(true, nullptr);
    other.BeginPaint(true, windowB);
    EXPECT_EQ(set.DC, RecordingGdi::DCOf(windowB));
    EXPECT_EQ(set.Window, windowB);
    other.BeginPaint(false, nullptr);
    // Two opens and one close leave a count of 1, so the context that the inner bracket obtained
    // lives on until the outer one closes.
    EXPECT_EQ(gdi.releaseDC, 0);
    driver.BeginPaint(false, nullptr);
    ASSERT_EQ(gdi.releases.size(), 1u);
    // The release goes by the window kept in the set, not by the argument of the outermost open,
    // which was null here.
    EXPECT_EQ(gdi.releases[0].window, windowB);
    ExpectClosed();
}

TEST_F(DisplayBracketTest, CloseWithoutAnOpenBracketDoesNothing)
{
    driver.BeginPaint(false, nullptr);
    ExpectClosed();
    // An unmatched close must neither push the count below zero nor unlock a lock it does not
    // hold.
    EXPECT_EQ(set.Lock.Counter, 0);
    // The lock still works for a bracket afterwards.
    driver.BeginPaint(true, windowA);
    driver.BeginPaint(false, nullptr);
    // One close too many: the count is already 0, so the release below stays at one.
    driver.BeginPaint(false, nullptr);
    EXPECT_EQ(gdi.releaseDC, 1);
    ExpectClosed();

    // Without a canvas set nothing happens at all.
    RecordingDriver loose;
    loose.BeginPaint(true, windowA);
    loose.BeginPaint(false, nullptr);
    // This single GetDC belongs to the bracket above; the driver without a set added none.
    EXPECT_EQ(gdi.getDC, 1);
}

TEST_F(DisplayBracketTest, PainterClosesWhenAnExceptionLeavesItsScope)
{
    // Unwinding destroys inner before outer, so the count goes 2, 1, 0 and the context is released
    // once, by outer.
    try {
        vPainter<vCustomDisplayDriver> outer(&driver, windowA);
        vPainter<vCustomDisplayDriver> inner(&other, windowA);
        EXPECT_EQ(set.PaintCount, 2);
        throw std::runtime_error("drawing failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(gdi.events, (std::vector<std::string>{"GetDC", "ReleaseDC"}));
    ExpectClosed();
    EXPECT_EQ(set.Lock.Counter, 0);
}

TEST_F(DisplayBracketTest, SecondThreadWaitsForTheOpenBracket)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool aboutToOpen = false, entered = false, done = false;
    // What the second thread finds when its bracket has opened.
    int releasedBefore = -1;
    int32_t countInside = -1;
    void* dcInside = nullptr;

    driver.BeginPaint(true, windowA);
    std::thread second([&] {
        {
            // Announced before BeginPaint, because that call blocks for as long as the main
            // thread's bracket is open.
            std::lock_guard<std::mutex> hold(mutex);
            aboutToOpen = true;
        }
        changed.notify_all();
        other.BeginPaint(true, windowB);
        {
            // The main thread's close changes the recorder's counters, so they are read under the
            // recorder's own lock.
            std::lock_guard<std::mutex> gdiHold(gdi.lock);
            releasedBefore = gdi.releaseDC;
        }
        {
            std::lock_guard<std::mutex> hold(mutex);
            // Copied while this thread's bracket is open, as its close clears the set again.
            countInside = set.PaintCount;
            dcInside = set.DC;
            entered = true;
        }
        changed.notify_all();
        other.BeginPaint(false, nullptr);
        {
            std::lock_guard<std::mutex> hold(mutex);
            done = true;
        }
        changed.notify_all();
    });

    bool enteredWhileOpen = false;
    {
        std::unique_lock<std::mutex> hold(mutex);
        // EXPECT rather than ASSERT until the join: a fatal failure would return with the thread
        // still joinable, and destroying such a std::thread ends the whole process.
        EXPECT_TRUE(changed.wait_for(hold, std::chrono::seconds(30), [&] { return aboutToOpen; }));
        // The second thread gets its chance to reach the lock; it must not get past it.
        enteredWhileOpen = changed.wait_for(hold, std::chrono::milliseconds(200), [&] { return entered; });
    }
    EXPECT_FALSE(enteredWhileOpen);
    EXPECT_EQ(set.Window, windowA);
    driver.BeginPaint(false, nullptr);
    {
        std::unique_lock<std::mutex> hold(mutex);
        EXPECT_TRUE(changed.wait_for(hold, std::chrono::seconds(30), [&] { return done; }));
    }
    // After the join the second thread's results can be read without the mutex.
    second.join();

    EXPECT_EQ(releasedBefore, 1);
    // 1 and not 2: the second thread's bracket is an outermost one that began after the first had
    // ended, not a nested one.
    EXPECT_EQ(countInside, 1);
    EXPECT_EQ(dcInside, RecordingGdi::DCOf(windowB));
    EXPECT_EQ(gdi.events, (std::vector<std::string>{"GetDC", "ReleaseDC", "GetDC", "ReleaseDC"}));
    ExpectClosed();
}

// --- Presets ---

// Remembers what every GDI object was made from, and the kinds of the objects freed, in order.
class LedgerGdi : public RecordingGdi {
public:
    struct Made {
        char kind;
        uint32_t colour;
        // Pens: style, width; brushes: style; fonts: weight, height.
        int32_t a, b;
    };
    // Keyed by handle, with an entry removed when its object is freed, so a missing entry means
    // the object is gone or was not made here.
    std::map<void*, Made> live;
    std::string freed;

    void* MakeFont(const platform::LogFont& r) override
    {
        // A GDI font carries no colour, so this is 0; the ink is kept in vFont and checked there.
        return Note(RecordingGdi::MakeFont(r), {'F', 0, r.lfWeight, r.lfHeight});
    }
    void* MakePen(const platform::LogPen& r) override
    {
        // The width of a LOGPEN is a POINT, of which x holds the width.
        return Note(RecordingGdi::MakePen(r), {'P', r.lopnColor, int32_t(r.lopnStyle), r.lopnWidth.x});
    }
    void* MakeBrush(const platform::LogBrush& r) override
    {
        return Note(RecordingGdi::MakeBrush(r), {'B', r.lbColor, int32_t(r.lbStyle), 0});
    }
    void FreeObject(void* object) override
    {
        auto found = live.find(object);
        // The kind has to be read before the entry is erased. A handle that isn't live, such as
        // one freed twice, adds '?' and so spoils a comparison with the expected letters.
        freed += found == live.end() ? '?' : found->second.kind;
        if (found != live.end())
            live.erase(found);
        RecordingGdi::FreeObject(object);
    }

private:
    void* Note(void* handle, Made made)
    {
        // Assignment replaces an old entry, so a handle value that GDI hands out again describes
        // its newest object.
        live[handle] = made;
        return handle;
    }
};

class DisplayPresetsTest : public ::testing::Test {
protected:
    LedgerGdi gdi;
    platform::SeamOverride<platform::Gdi> seam{platform::GdiSeam, gdi};
    CANVASCOMMONSET set;
    RecordingDriver driver;

    DisplayPresetsTest() { driver.Common = &set; }

    // The driver draws: its set has a device context.
    void Live() { driver.SetCanvas(reinterpret_cast<void*>(1)); }

    const LedgerGdi::Made& MadeOf(void* handle)
    {
        // Static because it is returned by reference. Its kind '-' equals none of 'F', 'P' and
        // 'B', so ExpectMade fails for a handle that is not live.
        static const LedgerGdi::Made none{'-', 0, 0, 0};
        auto found = gdi.live.find(handle);
        return found == gdi.live.end() ? none : found->second;
    }
    // The live GDI object was made from these values.
    void ExpectMade(void* handle, const LedgerGdi::Made& expected)
    {
        const LedgerGdi::Made& made = MadeOf(handle);
        EXPECT_EQ(made.kind, expected.kind);
        EXPECT_EQ(made.colour, expected.colour);
        EXPECT_EQ(made.a, expected.a);
        EXPECT_EQ(made.b, expected.b);
    }
};

// Expected values of one preset, with n its number in the driver's table; BrushRow and FontRow
// work the same way.
struct PenRow {
    int32_t n;
    uint32_t colour;
    uint8_t mode;
    int8_t style;
    int32_t width;
};
struct BrushRow {
    int32_t n;
    uint32_t colour;
    int8_t style;
};
struct FontRow {
    int32_t n;
    uint32_t ink;
    bool bold;
};

TEST_F(DisplayPresetsTest, DefaultTables)
{
    // Button faces and windows differ in every scheme the tests meet, so a mixed-up index shows.
    ASSERT_NE(platform::SysColor(15), platform::SysColor(5));
    const PenRow pens[] = {
        {0, Rgb(0, 0, 0), 4, 0, 1},   {1, Rgb(240, 255, 255), 4, 0, 1}, {2, Rgb(128, 128, 128), 4, 0, 1},
        {3, Rgb(0, 0, 0), 4, 0, 1},   {4, Rgb(192, 192, 192), 4, 0, 1}, {5, Rgb(0, 0, 0), 3, 0, 1},
        {6, Rgb(0, 128, 0), 4, 0, 3}, {7, Rgb(192, 192, 192), 4, 0, 1}, {8, Rgb(192, 192, 192), 4, 0, 1},
        {9, Rgb(0, 0, 0), 4, 2, 1},
    };
    const BrushRow brushes[] = {
        {0, Rgb(0, 0, 0), 0},
        {1, Rgb(255, 255, 255), 0},
        {2, Rgb(255, 255, 255), 0},
        {3, Rgb(128, 128, 128), 0},
        {4, Rgb(0, 0, 0), 0},
        {5, Rgb(192, 192, 192), 0},
        {6, Rgb(0, 0, 128), 0},
        {7, Rgb(64, 64, 64), 0},
        // The system colours of button faces and of windows, as they are when the presets load.
        {8, platform::SysColor(15), 0},
        {9, platform::SysColor(5), 0},
        {10, platform::SysColor(5), 1},
        {11, Rgb(0, 128, 128), 0},
        {12, Rgb(175, 151, 124), 0},
        {13, Rgb(224, 224, 224), 0},
        {14, Rgb(138, 209, 219), 0},
    };
    const FontRow fonts[] = {
        {0, Rgb(0, 0, 0), false},       {1, Rgb(0, 0, 0), false},   {2, Rgb(0, 0, 0), false},
        {3, Rgb(255, 255, 255), false}, {4, Rgb(0, 0, 0), false},   {5, Rgb(0, 0, 0), true},
        {6, Rgb(255, 255, 255), true},  {7, Rgb(255, 0, 0), false},
    };

    EXPECT_EQ(driver.Pens.Count, 10);
    EXPECT_EQ(driver.Brushes.Count, 15);
    EXPECT_EQ(driver.Fonts.Count, 8);
    for (const PenRow& row : pens) {
        SCOPED_TRACE("pen " + std::to_string(row.n));
        vPen* pen = driver.PenAt(row.n);
        ASSERT_NE(pen, nullptr);
        EXPECT_EQ(pen->Color, row.colour);
        EXPECT_EQ(pen->Mode, row.mode);
        EXPECT_EQ(pen->Style, row.style);
        EXPECT_EQ(pen->Width, row.width);
        // Checked apart from the fields: a preset could hold the right values while its GDI object
        // was made from others.
        ExpectMade(pen->Handle, {'P', row.colour, row.style, row.width});
    }
    for (const BrushRow& row : brushes) {
        SCOPED_TRACE("brush " + std::to_string(row.n));
        vBrush* brush = driver.BrushAt(row.n);
        ASSERT_NE(brush, nullptr);
        EXPECT_EQ(brush->Color, row.colour);
        EXPECT_EQ(brush->Style, row.style);
        ExpectMade(brush->Handle, {'B', row.colour, row.style, 0});
    }
    for (const FontRow& row : fonts) {
        SCOPED_TRACE("font " + std::to_string(row.n));
        vFont* font = driver.FontAt(row.n);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->Ink, row.ink);
        EXPECT_EQ(font->Paper, 0x80000000u);
        EXPECT_EQ(font->Style.Contains(fsBold), row.bold);
        EXPECT_EQ(std::string(font->Log.lfFaceName), "Tahoma");
        // A bold row must give a font of weight 700, any other row 400; all share the height -11.
        ExpectMade(font->Handle, {'F', 0, row.bold ? 700 : 400, -11});
    }

    // The presets load once: a second call adds nothing.
    driver.LoadPresets();
    EXPECT_EQ(driver.Pens.Count, 10);
    EXPECT_EQ(driver.Brushes.Count, 15);
    EXPECT_EQ(driver.Fonts.Count, 8);
}

TEST_F(DisplayPresetsTest, ActivateSelectsOnlyWhenAnotherPresetIsActive)
{
    Live();
    // Pointers to members let one sequence of calls run for pens, brushes and fonts alike.
    struct Kind {
        const char* selection;
        void (RecordingDriver::*activate)(int32_t);
        int32_t RecordingDriver::*active;
    } const kinds[] = {
        {"SelectPen", &RecordingDriver::ActivatePen, &RecordingDriver::ActivePen},
        {"SelectBrush", &RecordingDriver::ActivateBrush, &RecordingDriver::ActiveBrush},
        {"SelectFont", &RecordingDriver::ActivateFont, &RecordingDriver::ActiveFont},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.selection);
        driver.calls.clear();
        (driver.*kind.activate)(3);
        EXPECT_EQ(driver.*kind.active, 3);
        (driver.*kind.activate)(3);
        // The first call selects, as preset 3 was not yet active; the repeat finds it active and
        // selects nothing.
        EXPECT_EQ(driver.Named(kind.selection).size(), 1u) << driver.Log();
        (driver.*kind.activate)(5);
        (driver.*kind.activate)(3);
        // Going to 5 and back to 3 changes the preset twice, so the one selection so far becomes
        // three.
        EXPECT_EQ(driver.Named(kind.selection).size(), 3u) << driver.Log();
        EXPECT_EQ(driver.*kind.active, 3);
    }

    // ApplyFont by number, then ActivateFont of the same preset: nothing the second time.
    driver.calls.clear();
    // ApplyFont also records 6 as the active font, which is why the ActivateFont call after it has
    // nothing to do.
    driver.ApplyFont(6);
    driver.ActivateFont(6);
    EXPECT_EQ(driver.Named("SelectFont").size(), 1u) << driver.Log();
}

TEST_F(DisplayPresetsTest, OutOfRangePresetNumbersAreIgnored)
{
    // Drawing without a context records nothing, so one is set here; otherwise an empty log would
    // not show that the numbers were rejected.
    Live();
    EXPECT_EQ(driver.PenAt(10), nullptr);
    EXPECT_EQ(driver.PenAt(-1), nullptr);
    EXPECT_EQ(driver.BrushAt(15), nullptr);
    EXPECT_EQ(driver.BrushAt(-2), nullptr);
    EXPECT_EQ(driver.FontAt(8), nullptr);
    EXPECT_EQ(driver.FontAt(INT32_MIN), nullptr);

    // Gives all three tables a known active preset, so the checks at the end can tell that a
    // rejected number left it alone.
    driver.ActivatePen(2);
    driver.ActivateBrush(2);
    driver.ActivateFont(2);
    driver.calls.clear();
    // Just past each table, and far off.
    for (int32_t n : {-1, 10, 1000, INT32_MIN, INT32_MAX})
        driver.ActivatePen(n);
    for (int32_t n : {-1, 15, 1000, INT32_MIN, INT32_MAX})
        driver.ActivateBrush(n);
    for (int32_t n : {-1, 8, 1000, INT32_MIN, INT32_MAX})
        driver.ActivateFont(n);
    EXPECT_TRUE(driver.calls.empty()) << driver.Log();
    EXPECT_EQ(driver.ActivePen, 2);
    EXPECT_EQ(driver.ActiveBrush, 2);
    EXPECT_EQ(driver.ActiveFont, 2);
}

// An engine of no kind of its own, to reach the colour setters.
class PlainEngine : public vInteractiveEngine {
public:
    bool ProcessCommandKey(uint16_t) override { return false; }
};

TEST_F(DisplayPresetsTest, CreateCopySharesTheSetAndKeepsChangedPresets)
{
    Live();
    PlainEngine engine;
    engine.Driver = &driver;
    // These setters reach the driver through engine.Driver: the offset lands in XOffset and
    // YOffset, the selection colour in brush 14 and the grid colour in pen 8.
    engine.SetXYOffset(12, 34);
    engine.SetColorOfSelection(int32_t(Rgb(1, 2, 3)));
    engine.SetColorOfHGrid(int32_t(Rgb(4, 5, 6)));
    // Three different numbers, so that a copy mixing up pen, brush and font would show.
    driver.ActivatePen(4);
    driver.ActivateBrush(6);
    driver.ActivateFont(7);

    // The caller owns the copy, hence the unique_ptr.
    std::unique_ptr<vCanvasDriver> copy(driver.CreateCopy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Common, &set);
    EXPECT_EQ(copy->XOffset, 12);
    EXPECT_EQ(copy->YOffset, 34);
    EXPECT_EQ(copy->ActivePen, 4);
    EXPECT_EQ(copy->ActiveBrush, 6);
    EXPECT_EQ(copy->ActiveFont, 7);
    EXPECT_EQ(copy->FontHeight, 0);
    EXPECT_EQ(copy->ImageSource, nullptr);
    EXPECT_EQ(copy->BrushAt(14)->Color, Rgb(1, 2, 3));
    // The copy's own GDI object must be made from the changed colour, not from the default that
    // preset 14 started with.
    EXPECT_EQ(MadeOf(copy->BrushAt(14)->Handle).colour, Rgb(1, 2, 3));
    EXPECT_EQ(copy->PenAt(8)->Color, Rgb(4, 5, 6));
    EXPECT_EQ(MadeOf(copy->PenAt(8)->Handle).colour, Rgb(4, 5, 6));
    EXPECT_EQ(copy->FontAt(5)->Style.Contains(fsBold), true);

    // Same counts, and no handle shared with the original.
    ASSERT_EQ(copy->Pens.Count, 10);
    ASSERT_EQ(copy->Brushes.Count, 15);
    ASSERT_EQ(copy->Fonts.Count, 8);
    // Each driver frees its own presets when destroyed, so a shared handle would be freed twice
    // and would vanish from the surviving driver.
    for (int32_t n = 0; n < 10; ++n)
        EXPECT_NE(copy->PenAt(n)->Handle, driver.PenAt(n)->Handle) << "pen " << n;
    // (A hollow brush is the system's one stock brush wherever GDI makes it.)
    for (int32_t n = 0; n < 15; ++n) {
        // With the default styles this skips brush 10 alone.
        if (copy->BrushAt(n)->Style == 1)
            continue;
        EXPECT_NE(copy->BrushAt(n)->Handle, driver.BrushAt(n)->Handle) << "brush " << n;
    }
    for (int32_t n = 0; n < 8; ++n)
        EXPECT_NE(copy->FontAt(n)->Handle, driver.FontAt(n)->Handle) << "font " << n;

    // The copy goes; the original's objects stay.
    void* selection = driver.BrushAt(14)->Handle;
    copy.reset();
    // Had the copy freed this handle, its ledger entry would be gone and MadeOf would give colour
    // 0.
    EXPECT_EQ(MadeOf(selection).colour, Rgb(1, 2, 3));
    EXPECT_EQ(driver.Common, &set);
}

TEST_F(DisplayPresetsTest, DestructorFreesFontsThenBrushesThenPens)
{
    auto doomed = std::make_unique<RecordingDriver>();
    // Includes the objects of the fixture's own driver, so the check below compares a difference
    // rather than a total.
    size_t before = gdi.live.size();
    gdi.freed.clear();
    doomed.reset();
    // Constructing a driver is enough to load its presets: 8 fonts, 15 brushes and 10 pens,
    // together the 33 that must leave the ledger. A '?' here would mean a handle freed twice or
    // unknown.
    EXPECT_EQ(gdi.freed, std::string(8, 'F') + std::string(15, 'B') + std::string(10, 'P'));
    EXPECT_EQ(gdi.live.size(), before - 33);
}

} // namespace
