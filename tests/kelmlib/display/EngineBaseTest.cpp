// The engine base: hit tests, held keys, the colours kept in the driver's presets, the driver's
// ownership and invalidation.
#include "kelmlib/display/Vengine.h"

#include "platform/Gdi.h"
#include "platform/Syscolor.h"
#include "support/RecordingDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::RecordingDriver;
using testsupport::RecordingGdi;

// The override answers false for any key and does nothing more, so what the tests see comes from
// the base class.
class TestEngine : public vInteractiveEngine {
public:
    bool ProcessCommandKey(uint16_t) override { return false; }
};

// A driver that tells when it goes, and which engine it was still attached to then.
class WatchedDriver : public RecordingDriver {
public:
    // Both point at variables of the test, since the driver itself no longer exists when the
    // results are read. Those variables must outlive the driver.
    bool* gone;
    vInteractiveEngine** attachedAtEnd;

    WatchedDriver(bool* goneFlag, vInteractiveEngine** attached) : gone(goneFlag), attachedAtEnd(attached) {}
    // A destructor's body runs before the base classes are destroyed, so the inherited
    // AttachedEngine can still be read here.
    ~WatchedDriver() override
    {
        *gone = true;
        *attachedAtEnd = AttachedEngine;
    }
};

// RecordingGdi counting the pens made and the objects freed.
class CountingGdi : public RecordingGdi {
public:
    // Counts from the construction of the fixture, so a test compares it with an earlier reading
    // and not with zero.
    int pensMade = 0;
    // Addresses in the order they were freed. They serve for comparison and must not be used as
    // objects again.
    std::vector<void*> freed;

    void* MakePen(const platform::LogPen& r) override
    {
        ++pensMade;
        return RecordingGdi::MakePen(r);
    }
    void FreeObject(void* object) override
    {
        freed.push_back(object);
        RecordingGdi::FreeObject(object);
    }
};

class EngineBaseTest : public ::testing::Test {
protected:
    // The order of these members matters: gdi exists before the seam refers to it, and the driver
    // and engine come after both. Destruction runs the other way, so the engine goes first, then
    // the driver, with gdi and the seam still in place.
    CountingGdi gdi;
    platform::SeamOverride<platform::Gdi> seam{platform::GdiSeam, gdi};
    CANVASCOMMONSET set;
    RecordingDriver driver;
    TestEngine engine;

    EngineBaseTest() { driver.Common = &set; }

    // The engine draws through the shared driver, which has a device context.
    void Attach()
    {
        // The engine gets a plain pointer to a fixture member, so it must not be told that it owns
        // this driver. The context handle is just a non-null value with no real device context
        // behind it.
        engine.Driver = &driver;
        driver.AttachedEngine = &engine;
        driver.SetCanvas(reinterpret_cast<void*>(1));
    }
};

TEST_F(EngineBaseTest, IsInPixRectIncludesAllFourEdges)
{
    // The area runs from x 10 to 10 + 30 = 40 and from y 20 to 20 + 40 = 60, with both ends
    // counted. So 41 and 61 are the first coordinates outside on the far sides.
    engine.SetXYOffset(10, 20);
    engine.SetVisualSize(30, 40);
    struct Row {
        int32_t x, y;
        bool inside;
    } const rows[] = {
        {10, 20, true},  {40, 20, true},  {10, 60, true},  {40, 60, true},  {25, 40, true}, {9, 20, false},
        {41, 20, false}, {10, 19, false}, {10, 61, false}, {41, 61, false}, {0, 0, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(engine.IsInPixRect(row.x, row.y), row.inside) << row.x << ", " << row.y;

    // An area at the end of the coordinate range does not wrap around.
    engine.SetXYOffset(INT32_MAX - 5, 0);
    // In 32 bits the right edge, INT32_MAX - 5 + 100, would wrap to INT32_MIN + 94. INT32_MAX
    // would then fall outside the area although it lies only 5 past the left edge.
    engine.SetVisualSize(100, 100);
    EXPECT_TRUE(engine.IsInPixRect(INT32_MAX, 50));
    EXPECT_FALSE(engine.IsInPixRect(INT32_MIN, 50));
}

TEST_F(EngineBaseTest, IsInRectsNormalisesAndTakesTheFirstInArrayOrder)
{
    ObjArray<vRect<int32_t>> rects;
    rects.Add({0, 0, 5, 5});
    // Read with its corners in order, this covers x 10 to 50 and y 20 to 60. The point (35, 35)
    // therefore lies in this rectangle and in the next one, and the lower index wins.
    rects.Add({50, 60, 10, 20}); // stored reversed
    rects.Add({30, 30, 40, 40}); // overlaps the one before
    struct Row {
        int32_t x, y;
        int32_t found; // index, or -1
    } const rows[] = {
        {20, 30, 1}, {10, 20, 1}, {50, 60, 1}, {35, 35, 1},  {45, 55, 1},
        {5, 5, 0},   {0, 0, 0},   {6, 5, -1},  {51, 40, -1}, {-1, 0, -1},
    };
    for (const Row& row : rows) {
        // A hit is a pointer to the element in the array itself, not to a normalised copy, so for
        // index 1 the caller still sees the reversed corners.
        vRect<int32_t>* found = engine.IsInRects(row.x, row.y, rects);
        EXPECT_EQ(found, row.found < 0 ? nullptr : &rects.data[row.found]) << row.x << ", " << row.y;
    }
    // The array is left as it was.
    EXPECT_EQ(rects.data[1], (vRect<int32_t>{50, 60, 10, 20}));

    ObjArray<vRect<int32_t>> empty;
    EXPECT_EQ(engine.IsInRects(0, 0, empty), nullptr);
}

TEST_F(EngineBaseTest, KeyHandlersKeepTheShiftStateAndHeldKeys)
{
    constexpr uint16_t shiftKey = 16, controlKey = 17, letterA = 'A';
    // The two flags are the state expected after the step, not part of the input.
    struct Step {
        bool down;
        uint16_t key;
        bool shiftHeld, ctrlHeld;
    };
    // In the second sequence Shift goes down while Control is held, and releasing Control must
    // leave Shift held. The last one shows that an ordinary key disturbs neither.
    const std::vector<std::vector<Step>> sequences = {
        {{true, shiftKey, true, false}, {false, shiftKey, false, false}},
        {{true, controlKey, false, true}, {true, shiftKey, true, true}, {false, controlKey, true, false}},
        {{true, letterA, false, false}, {false, letterA, false, false}},
        {{true, shiftKey, true, false}, {true, letterA, true, false}, {false, letterA, true, false}},
    };
    for (size_t s = 0; s < sequences.size(); ++s) {
        // Held keys build up over the steps, and the second sequence ends with Shift still down,
        // so each sequence needs an engine of its own.
        TestEngine fresh;
        for (size_t i = 0; i < sequences[s].size(); ++i) {
            const Step& step = sequences[s][i];
            vShiftState shift;
            // The member passed follows the step number and has nothing to do with the key: step 0
            // passes member 0, step 1 member 1. This tells ShiftState, taken from the argument,
            // apart from HeldKeys, worked out from the key.
            shift.Include(V_Classes__1(i % 12));
            // A copy that is compared again after the call, because the handlers must leave the
            // key code unchanged.
            uint16_t key = step.key;
            if (step.down)
                fresh.KeyDown(key, shift, nullptr);
            else
                fresh.KeyUp(key, shift, nullptr);
            SCOPED_TRACE("sequence " + std::to_string(s) + ", step " + std::to_string(i));
            EXPECT_EQ(fresh.HeldKeys.Contains(vssShift), step.shiftHeld);
            EXPECT_EQ(fresh.HeldKeys.Contains(vssCtrl), step.ctrlHeld);
            // No other member of the set may appear, so pressing the letter A must leave no trace
            // in HeldKeys.
            for (int m = 0; m < 12; ++m) {
                if (m != vssShift && m != vssCtrl) {
                    EXPECT_FALSE(fresh.HeldKeys.Contains(V_Classes__1(m))) << "member " << m;
                }
            }
            // The shift state is the one passed with the event, whatever the key.
            EXPECT_EQ(fresh.ShiftState.bits[0], shift.bits[0]);
            EXPECT_EQ(fresh.ShiftState.bits[1], shift.bits[1]);
            EXPECT_EQ(key, step.key);
        }
    }
}

// Pointers to the getter and setter let one loop cover each colour. Pens and brushes are numbered
// separately, so preset has a meaning only together with pen.
struct ColourAccess {
    const char* name;
    vEngineColor (vInteractiveEngine::*get)();
    void (vInteractiveEngine::*set)(vEngineColor);
    bool pen;
    int32_t preset;
};

// The two grid colours live in pens because lines are drawn with them; the other five live in
// brushes. The engine reaches them by these fixed numbers, so renumbering the presets breaks this
// table.
const ColourAccess colourAccessors[] = {
    {"selection", &vInteractiveEngine::GetColorOfSelection, &vInteractiveEngine::SetColorOfSelection, false,
     14},
    {"horizontal grid", &vInteractiveEngine::GetColorOfHGrid, &vInteractiveEngine::SetColorOfHGrid, true, 8},
    {"vertical grid", &vInteractiveEngine::GetColorOfVGrid, &vInteractiveEngine::SetColorOfVGrid, true, 7},
    {"focus", &vInteractiveEngine::GetColorOfFocus, &vInteractiveEngine::SetColorOfFocus, false, 11},
    {"marked line", &vInteractiveEngine::GetColorOfMarkedLine, &vInteractiveEngine::SetColorOfMarkedLine,
     false, 12},
    {"outside", &vInteractiveEngine::GetColorOfOutBk, &vInteractiveEngine::SetColorOfOutBk, false, 13},
    {"background", &vInteractiveEngine::GetColorOfBk, &vInteractiveEngine::SetColorOfBk, false, 9},
};

TEST_F(EngineBaseTest, ColoursLiveInTheirPresetsAndSelectNothing)
{
    Attach();
    // Pen 8 and brush 14 are themselves in the table, as horizontal grid and selection. The loop
    // therefore also changes presets that are active at that moment, where selecting the new
    // object would be most tempting.
    driver.ActivatePen(8);
    driver.ActivateBrush(14);
    uint32_t colour = 0x102030;
    for (const ColourAccess& access : colourAccessors) {
        SCOPED_TRACE(access.name);
        // Each accessor gets its own colour, from 0x102031 to 0x102037, so a getter that read
        // another accessor's preset would return a different value.
        ++colour;
        driver.calls.clear();
        (engine.*access.set)(vEngineColor(colour));
        EXPECT_EQ((engine.*access.get)(), vEngineColor(colour));
        if (access.pen) {
            vPen* pen = driver.PenAt(access.preset);
            // The colour is held twice, in the preset's own field and in the log record, and the
            // two must stay equal.
            EXPECT_EQ(pen->Color, colour);
            EXPECT_EQ(pen->Log.lopnColor, colour);
        } else {
            vBrush* brush = driver.BrushAt(access.preset);
            EXPECT_EQ(brush->Color, colour);
            EXPECT_EQ(brush->Log.lbColor, colour);
        }
        // Nothing is selected; the presets active before stay so.
        EXPECT_TRUE(driver.calls.empty()) << driver.Log();
        EXPECT_EQ(driver.ActivePen, 8);
        EXPECT_EQ(driver.ActiveBrush, 14);
    }
    // No other preset changed.
    EXPECT_EQ(driver.BrushAt(10)->Color, platform::SysColor(5));
    // Pen 6 lies next to the grid pens 7 and 8, and brush 10 lies between the written brushes 9
    // and 11, so a number wrong by one would show here.
    EXPECT_EQ(driver.PenAt(6)->Color, 0x008000u);
}

// A GDI pen cannot change colour once made, so the setter has to make a new object and free the
// old one. Exactly one of each is expected: a missing free would leak a handle on every change.
TEST_F(EngineBaseTest, PenColourReplacesThePensObject)
{
    Attach();
    vPen* pen = driver.PenAt(7);
    // Read before the call, because the preset object stays the same while its Handle is
    // overwritten.
    void* old = pen->Handle;
    int made = gdi.pensMade;
    gdi.freed.clear();
    engine.SetColorOfVGrid(0x0000FF);
    EXPECT_EQ(gdi.pensMade, made + 1);
    EXPECT_EQ(gdi.freed, std::vector<void*>{old});
    EXPECT_NE(pen->Handle, nullptr);
    // Width and style stay in the new record.
    EXPECT_EQ(pen->Log.lopnWidth.x, 1);
    EXPECT_EQ(pen->Log.lopnStyle, 0u);
}

// A set high bit marks a system colour whose number is in the low byte: 0x8000000F becomes
// SysColor(15). The preset stores the resolved colour, so the getter returns that and not the
// value that was passed.
TEST_F(EngineBaseTest, SetColorOfBkWithASystemColour)
{
    Attach();
    struct Row {
        vEngineColor colour;
        uint32_t rgb;
    } const rows[] = {
        {vEngineColor(0x8000000F), platform::SysColor(15)}, // button face
        {vEngineColor(0x80000008), platform::SysColor(8)},  // window text
        {vEngineColor(0x00123456), 0x00123456u},            // a plain colour as it is
    };
    // If these two colours were equal, the first two rows could not show which number had been
    // looked up.
    ASSERT_NE(platform::SysColor(15), platform::SysColor(8));
    for (const Row& row : rows) {
        engine.SetColorOfBk(row.colour);
        EXPECT_EQ(driver.BrushAt(9)->Color, row.rgb);
        EXPECT_EQ(driver.BrushAt(9)->Log.lbColor, row.rgb);
        EXPECT_EQ(engine.GetColorOfBk(), vEngineColor(row.rgb));
        EXPECT_EQ(vInteractiveEngine::ColorToRgb(row.colour), row.rgb);
    }
}

TEST_F(EngineBaseTest, WithoutADriverGettersGiveOneAndSettersDoNothing)
{
    // Attach is not called here, so the fixture's driver exists but engine.Driver is null. The
    // getters then return 1, whatever was passed to the setter.
    for (const ColourAccess& access : colourAccessors) {
        (engine.*access.set)(0x123456);
        EXPECT_EQ((engine.*access.get)(), 1) << access.name;
    }
    engine.LoadDefaultsFromCanvas();
    engine.Invalidate();
    engine.Refresh();
    // The engine keeps its own offset even when there is no driver to pass it on to.
    engine.SetXYOffset(3, 4);
    EXPECT_EQ(engine.XOffset, 3);
    EXPECT_EQ(engine.YOffset, 4);
    EXPECT_TRUE(gdi.events.empty());
    EXPECT_FALSE(engine.IsDisplayDriverAssigned());
}

TEST_F(EngineBaseTest, SetXYOffsetMovesTheDriverToo)
{
    Attach();
    engine.SetXYOffset(-7, 9);
    EXPECT_EQ(driver.XOffset, -7);
    EXPECT_EQ(driver.YOffset, 9);
    driver.calls.clear();
    // The driver adds its offset to the coordinates it is given, so the corner (0, 0) is recorded
    // as (-7, 9).
    driver.FillRect(0, 0, 1, 1);
    ASSERT_EQ(driver.calls.size(), 1u);
    EXPECT_EQ(driver.calls[0].args[0], -7);
    EXPECT_EQ(driver.calls[0].args[1], 9);
}

TEST_F(EngineBaseTest, DeleteCanvasKeepsASharedDriver)
{
    Attach();
    // The driver is a member of the fixture and not made with new, so deleting it would be an
    // error. DeleteCanvas must leave both links, engine to driver and driver to engine, intact.
    engine.OwnsDriver = false;
    engine.DeleteCanvas();
    EXPECT_EQ(engine.Driver, &driver);
    EXPECT_EQ(driver.AttachedEngine, &engine);
    EXPECT_TRUE(engine.IsDisplayDriverAssigned());
    // Still usable.
    engine.SetColorOfFocus(0x010203);
    EXPECT_EQ(driver.BrushAt(11)->Color, 0x010203u);
    engine.Driver = nullptr;
}

TEST_F(EngineBaseTest, DeleteCanvasDeletesAnOwnedDriver)
{
    bool gone = false;
    // Starts as a non-null pointer, so that finding null afterwards proves the link was cleared
    // before the driver's destructor ran.
    vInteractiveEngine* attachedAtEnd = &engine;
    auto* owned = new WatchedDriver(&gone, &attachedAtEnd);
    owned->AttachedEngine = &engine;
    engine.Driver = owned;
    engine.OwnsDriver = true;
    engine.DeleteCanvas();
    EXPECT_TRUE(gone);
    EXPECT_EQ(attachedAtEnd, nullptr);
    EXPECT_EQ(engine.Driver, nullptr);
    EXPECT_FALSE(engine.OwnsDriver);
    // A second call finds no driver and must do nothing.
    engine.DeleteCanvas();

    // The engine's destructor deletes the driver it owns too.
    gone = false;
    {
        TestEngine holder;
        holder.Driver = new WatchedDriver(&gone, &attachedAtEnd);
        holder.OwnsDriver = true;
    }
    EXPECT_TRUE(gone);
}

TEST_F(EngineBaseTest, InvalidateMarksTheAreaOfTheDriversWindowOnly)
{
    void* const window = reinterpret_cast<void*>(0x4000);
    gdi.AddWindow(window);
    engine.Driver = &driver;
    // The marked area is the visual size counted from (0, 0). The offset (5, 6) set below does not
    // enter into it, as the expected events show.
    engine.SetVisualSize(120, 45);
    engine.SetXYOffset(5, 6);

    // The driver has no window: nothing.
    engine.Invalidate();
    engine.Refresh();
    EXPECT_TRUE(gdi.events.empty());

    // Gives the driver a window and a context until the matching call with false. Both Invalidate
    // and Refresh mark the area, which gives two equal events between GetDC and ReleaseDC.
    driver.BeginPaint(true, window);
    engine.Invalidate();
    engine.Refresh();
    driver.BeginPaint(false, nullptr);
    EXPECT_EQ(gdi.events, (std::vector<std::string>{"GetDC", "Invalidate(0,0,120,45)",
                                                    "Invalidate(0,0,120,45)", "ReleaseDC"}));
    engine.Driver = nullptr;
}

TEST_F(EngineBaseTest, LoadDefaultsFromCanvasReadsTheContext)
{
    // Only the pointer is set here; without SetCanvas the driver has no context yet.
    engine.Driver = &driver;
    // No device context: nothing is read.
    engine.LoadDefaultsFromCanvas();
    EXPECT_EQ(engine.Font.Ink, 0u);
    EXPECT_EQ(engine.Brush.Color, 0u);

    Attach();
    driver.ApplyFont(5);
    // The ink is changed after preset 5 was applied, so the value read back has to come from the
    // context and not from the preset.
    driver.ChangeFontInk(0x00ABCDEF);
    driver.ApplyBrush(12);
    engine.LoadDefaultsFromCanvas();
    EXPECT_EQ(engine.Font.Ink, 0x00ABCDEFu);
    EXPECT_TRUE(engine.Font.Style.Contains(fsBold));
    EXPECT_EQ(engine.Brush.Color, driver.BrushAt(12)->Color);
    EXPECT_EQ(engine.Brush.Log.lbColor, driver.BrushAt(12)->Color);
    engine.Driver = nullptr;
}

TEST_F(EngineBaseTest, ColorToRgb)
{
    // The high bit decides: without it the value passes through unchanged. 0x80000010 has the low
    // byte 0x10 and gives SysColor(16).
    struct Row {
        vEngineColor colour;
        uint32_t rgb;
    } const rows[] = {
        {0, 0},
        {0x00FFFFFF, 0x00FFFFFF},
        {0x0000FF00, 0x0000FF00},
        {vEngineColor(0x80000005), platform::SysColor(5)},
        {vEngineColor(0x80000010), platform::SysColor(16)},
        // Only the low byte names the system colour.
        {vEngineColor(0xFF00FF05), platform::SysColor(5)},
    };
    for (const Row& row : rows)
        EXPECT_EQ(vInteractiveEngine::ColorToRgb(row.colour), row.rgb) << std::hex << row.colour;
}

} // namespace
