// Frames, progress bars, formulas and marked-up cell texts drawn on the recording driver.
#include "kelmlib/display/Vdisplay.h"

#include "kelmlib/base/Vuseful.h"
#include "support/RecordingDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using testsupport::DrawCall;
using testsupport::RecordingDriver;

namespace {

// Also records which numbered pen and brush presets are applied.
class PresetDriver : public RecordingDriver {
public:
    // Strokes reads these entries by name. The note is stored before the base class applies the
    // preset, so it stands ahead of anything the base call may record.
    void ApplyPen(int32_t n) override
    {
        Note("ApplyPen", n);
        RecordingDriver::ApplyPen(n);
    }
    void ApplyBrush(int32_t n) override
    {
        Note("ApplyBrush", n);
        RecordingDriver::ApplyBrush(n);
    }

private:
    // Appends an entry that carries only a name and the preset number. The other fields of
    // DrawCall keep their defaults, so readers of these entries may use args[0] and nothing beyond
    // it.
    void Note(const char* name, int32_t n)
    {
        DrawCall call;
        call.name = name;
        call.args = {n};
        calls.push_back(call);
    }
};

// A driver with a live device context and nothing recorded yet.
struct Live {
    // Declared before the driver because the driver keeps a pointer to it. Members are destroyed
    // in reverse order, so the set outlives the driver. A copied Live would still point at the set
    // of the original.
    CANVASCOMMONSET set;
    PresetDriver d;

    Live()
    {
        d.Common = &set;
        // The handle is only a non-null marker. ImagesFromTheImageSource expects exactly this
        // value to reach the image source.
        d.SetCanvas(reinterpret_cast<void*>(1));
        // Drops whatever the set-up recorded, so that a test can compare the complete call list
        // from its first entry.
        d.calls.clear();
    }
};

// The strokes of the recorded calls: "P1" pen preset 1 applied, "B6" brush preset 6 applied, "M x,y"
// MoveTo, "L x,y" LineTo (to), "F l,t,r,b" FillRect, "I l,t,r,b" InvertRect, "C l,t,r,b" SetClipRect,
// "R" RemoveClippings; separated by blanks. Every line must be drawn with the pen last applied.
std::string Strokes(RecordingDriver& d)
{
    std::string out;
    uint32_t penColour = 0;
    // Lines drawn before the first recorded ApplyPen are not checked for colour. The test of style
    // 1 needs this, since it clears the calls after selecting its pen.
    bool penKnown = false;
    // Joins the half-open range [from, to) with commas and stops early when the call has fewer
    // arguments.
    auto join = [](const std::vector<int32_t>& args, size_t from, size_t to) {
        std::string s;
        for (size_t i = from; i < to && i < args.size(); ++i)
            s += (i > from ? "," : "") + std::to_string(args[i]);
        return s;
    };
    for (const DrawCall& c : d.calls) {
        std::string item;
        if (c.name == "ApplyPen") {
            item = "P" + std::to_string(c.args[0]);
            // The colour is looked up when the strokes are built, not when the call was recorded.
            // A test that changes a preset between drawing and calling Strokes would compare
            // against the new colour.
            penColour = d.PenAt(c.args[0])->Log.lopnColor;
            penKnown = true;
        } else if (c.name == "ApplyBrush") {
            item = "B" + std::to_string(c.args[0]);
        } else if (c.name == "MoveTo") {
            item = "M" + join(c.args, 0, 2);
        } else if (c.name == "LineTo") {
            // The end point is in arguments 2 and 3, and argument 4 holds the colour the line was
            // drawn with.
            item = "L" + join(c.args, 2, 4);
            if (penKnown) {
                // EXPECT and not ASSERT, because a fatal assertion returns without a value and
                // cannot be used in a function that returns a string.
                EXPECT_EQ(uint32_t(c.args[4]), penColour) << "line drawn with another pen: " << c.Describe();
            }
        } else if (c.name == "FillRect") {
            item = "F" + join(c.args, 0, 4);
        } else if (c.name == "InvertRect") {
            item = "I" + join(c.args, 0, 4);
        } else if (c.name == "SetClipRect") {
            item = "C" + join(c.args, 0, 4);
        } else if (c.name == "RemoveClippings") {
            item = "R";
        } else {
            // Skipped before the joining below, so an ignored call does not leave a stray blank.
            continue;
        }
        out += (out.empty() ? "" : " ") + item;
    }
    return out;
}

// The strokes without the fills.
std::string WithoutFills(const std::string& strokes)
{
    std::string out;
    size_t start = 0;
    while (start < strokes.size()) {
        size_t end = strokes.find(' ', start);
        // The last item has no blank after it. Taking the end of the string here makes start pass
        // the size below, which ends the loop.
        if (end == std::string::npos)
            end = strokes.size();
        std::string item = strokes.substr(start, end - start);
        // The first letter is enough to tell a fill, as no other item of Strokes begins with F.
        if (item[0] != 'F')
            out += (out.empty() ? "" : " ") + item;
        start = end + 1;
    }
    return out;
}

// Nothing is drawn outside the rectangle.
void ExpectInside(RecordingDriver& d, const vRect<int32_t>& r)
{
    const DrawCall* outside = testsupport::FirstDrawnOutside(d.calls, r);
    // The streamed message is evaluated only when the check fails, so the null pointer of the good
    // case is never dereferenced.
    EXPECT_EQ(outside, nullptr) << outside->Describe() << " outside " << r.left << "," << r.top << ","
                                << r.right << "," << r.bottom;
}

// What DrawExtended gives back.
struct Extent {
    // Starts at -1, a size no test expects, so an output that DrawExtended leaves unwritten shows
    // up as a failure.
    int32_t width = -1;
    int32_t height = -1;
};

// Starts from whatever font the driver has at the moment. Repeated calls on one driver therefore
// see the font changes of the earlier texts.
Extent Extended(RecordingDriver& d, const vRect<int32_t>& r, const std::string& text, bool fill = false,
                bool measure = false)
{
    Extent e;
    d.DrawExtended(r, kl(text.c_str()), e.width, e.height, fill, measure);
    return e;
}

std::vector<std::string> Described(const std::vector<DrawCall>& calls)
{
    std::vector<std::string> out;
    for (const DrawCall& c : calls)
        out.push_back(c.Describe());
    return out;
}

// Images "pic" (16 x 20) and "wide" (40 x 8); any other name is not found.
class FakeImages : public vCustomNamedImageSource<TCanvas> {
public:
    struct Request {
        void* dc;
        int32_t x, y;
        std::string name;
        bool measureOnly;
    };
    std::vector<Request> requests;

    // The size goes back through LastWidth and LastHeight, in the same way for measuring and for
    // drawing. An unknown name sets both to 0, so the size of the previous image is not left
    // behind.
    void DrawHDC(void* dc, int32_t x, int32_t y, const AnsiString& name, bool measureOnly) override
    {
        requests.push_back({dc, x, y, name.c_str(), measureOnly});
        LastWidth = name == "pic" ? 16 : name == "wide" ? 40 : 0;
        LastHeight = name == "pic" ? 20 : name == "wide" ? 8 : 0;
    }
};

} // namespace

// --- DrawRect ---

TEST(CompositeDrawRect, StrokesOfEveryStyle)
{
    // L 10, T 20, R 50, B 40.
    struct Case {
        int32_t style;
        const char* strokes;
    };
    // End points follow the GDI rule that LineTo leaves out its last pixel and FillRect its right
    // and bottom edges. In style 0 the line to 50,19 thus still covers the corner 50,20, and the
    // fill 11,21,50,40 covers columns 11 to 49 and rows 21 to 39, just inside the frame. Style 8
    // has no frame and fills up to 51,41, edges included. Styles with an empty string draw
    // nothing, among them the values 200 and -1.
    const Case cases[] = {
        {0, "P1 M50,20 L10,20 L10,40 P2 L50,40 L50,19 F11,21,50,40"},
        {1, "M50,20 L10,20 L10,40 L50,40 L50,19"},
        {2, "P1 M10,20 L50,20 P2 L50,40 L9,40 F10,21,50,40"},
        {3, "P1 M10,20 L10,40 P2 L50,40 L50,20 F11,20,50,40"},
        {4, "P4 M10,40 L50,40 L50,19 F10,20,50,40"},
        {5, "P2 M50,20 L10,20 L10,40 P4 L50,40 L50,19 F11,21,50,40"},
        {6, "P4 M10,40 L51,40 F10,20,51,40"},
        {7, "P4 M50,40 L50,19 F10,20,50,41"},
        {8, "F10,20,51,41"},
        {9, "P1 M48,20 L10,20 L10,39 P2 M11,39 L49,39 L49,20 P3 M10,40 L50,40 L50,19 F11,21,49,39"},
        {10, ""},
        {11, "I10,20,50,40"},
        {12, "F11,20,49,39 P4 M10,39 L10,40 L11,40 M50,39 L50,40 L49,40 P1 M10,20 L10,39 P2 M11,39 L49,39 "
             "M49,20 L49,39 P3 M12,40 L48,40 L50,38 L50,19"},
        {13, "F11,20,49,39 P4 M10,39 L10,40 L11,40 M50,39 L50,40 L49,40 P1 M10,21 L10,39 P2 M11,39 L49,39 "
             "M49,21 L49,39 P3 M10,20 L50,20 M12,40 L48,40 L50,38 L50,19"},
        {14, "P3 M49,20 L10,20 L10,40 P2 M11,39 L49,39 L49,20 P1 M10,40 L50,40 L50,20 F11,21,49,39"},
        {15, ""},
        {200, ""},
        {-1, ""},
    };
    for (const Case& c : cases) {
        for (bool fill : {true, false}) {
            SCOPED_TRACE("style " + std::to_string(c.style) + (fill ? " filled" : " not filled"));
            // A new driver for each combination, so no pen or clip is carried over from the style
            // before.
            Live live;
            // Style 1 draws with the pen already selected.
            live.d.ApplyPen(7);
            // Removes the entry of pen 7 from the list while the pen itself stays selected.
            // Strokes then starts without a known pen.
            live.d.calls.clear();
            live.d.DrawRect({10, 20, 50, 40}, vFrameStyle(c.style), fill);
            // Without the fill the same lines are expected in the same order. Style 11 inverts the
            // rectangle whether or not a fill is asked for.
            const std::string expected = fill || c.style == 11 ? c.strokes : WithoutFills(c.strokes);
            EXPECT_EQ(Strokes(live.d), expected);
            // The last pen applied stays selected.
            const std::string s = c.strokes;
            // Finds the last pen in the expected text and reads one digit after it, so the pen
            // numbers in the table must stay below 10. Style 9 ends with P3, so pen 3 must be
            // active; style 8 has no P, so pen 7 must still be.
            const size_t lastPen = s.rfind('P');
            EXPECT_EQ(live.d.ActivePen, lastPen == std::string::npos ? 7 : s[lastPen + 1] - '0');
        }
    }
}

TEST(CompositeDrawRect, AddsTheOffsetsOnceThroughTheDriver)
{
    Live live;
    live.d.XOffset = 100;
    live.d.YOffset = 200;
    live.d.DrawRect({10, 20, 50, 40}, vfsRaised, true);
    // These are the strokes of style 0 in the table above, moved by 100 and 200. Offsets added
    // twice would give 210 instead of 110 for the left edge.
    EXPECT_EQ(Strokes(live.d), "P1 M150,220 L110,220 L110,240 P2 L150,240 L150,219 F111,221,150,240");
}

// --- DrawProgressBar100 ---

TEST(CompositeProgressBar, FullBarIsFourBlocksTheLastCutAtTheClip)
{
    // The largest value makes 30 * percent far too big for 32 bits, yet the strokes must be the
    // same as for 100.
    for (int32_t percent : {100, 1000, 2147483647}) {
        SCOPED_TRACE(percent);
        Live live;
        live.d.DrawProgressBar100(100, 50, 30, 12, false, percent);
        // Each step is a block 6 wide and a separator line, so blocks start at 102, 109, 116 and
        // 123. The next would start at 130, beyond the clip's right edge at 128. The last block
        // reaches 129 and is cut there, which leaves nothing for brush 9.
        EXPECT_EQ(Strokes(live.d),
                  "P2 M129,50 L100,50 L100,61 P4 L129,61 L129,49 " // sunken frame
                  "P1 M128,51 L101,51 L101,60 L128,60 L128,50 "    // inner frame in pen 1
                  "C101,51,128,60 P1 "                             // clip to the inside
                  "B6 F102,52,108,60 M108,52 L108,60 F109,52,115,60 M115,52 L115,60 "
                  "F116,52,122,60 M122,52 L122,60 F123,52,129,60 M129,52 L129,60 " // blocks
                  "R B9");                                                         // nothing remains
    }
}

TEST(CompositeProgressBar, EmptyBarFillsTheInsideFromTheLeft)
{
    // The last value is the smallest 32-bit integer. It is written as a subtraction because
    // 2147483648 does not fit an int before the minus sign is applied.
    for (int32_t percent : {0, -50, -2147483647 - 1}) {
        SCOPED_TRACE(percent);
        Live live;
        live.d.DrawProgressBar100(100, 50, 30, 12, false, percent);
        // With nothing filled, brush 6 is not applied at all, and the single fill in brush 9
        // covers the inside from the clip's left edge at 101.
        EXPECT_EQ(Strokes(live.d), "P2 M129,50 L100,50 L100,61 P4 L129,61 L129,49 "
                                   "P1 M128,51 L101,51 L101,60 L128,60 L128,50 C101,51,128,60 P1 R B9 "
                                   "F101,52,128,60");
    }
}

TEST(CompositeProgressBar, PartlyFilledBarLeavesTheRestInBrush9)
{
    // 75 % of 50 is 37 pixels: steps while p < x + 36, so five blocks; the rest starts at the fifth
    // step's separator.
    Live live;
    live.d.DrawProgressBar100(0, 0, 50, 10, false, 75);
    const std::string s = Strokes(live.d);
    // Blocks start at 2, 9, 16, 23 and 30. The next start, 37, is no longer below 36. The last
    // block ends at 30 + 6 = 36, where the fill in brush 9 begins.
    EXPECT_NE(
        s.find("B6 F2,2,8,8 M8,2 L8,8 F9,2,15,8 M15,2 L15,8 F16,2,22,8 M22,2 L22,8 F23,2,29,8 M29,2 L29,8 "
               "F30,2,36,8 M36,2 L36,8 R B9 F36,2,48,8"),
        std::string::npos)
        << s;
}

TEST(CompositeProgressBar, StaysInsideItsRectangleWhateverItIsAsked)
{
    struct Case {
        int32_t width, height, percent;
    };
    // Includes bars too small to hold the two frames, bars one pixel wide or high, and zero and
    // negative sizes.
    const Case cases[] = {{30, 12, 100}, {30, 12, 2147483647}, {7, 5, 100},  {3, 3, 100},
                          {2, 2, 100},   {2, 12, 55},          {1, 12, 100}, {0, 12, 100},
                          {30, 1, 100},  {-5, -5, 100},        {9, 4, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                     std::to_string(c.percent));
        Live live;
        live.d.DrawProgressBar100(40, 30, c.width, c.height, false, c.percent);
        // A negative size counts as an empty rectangle, so -5 x -5 allows only {40, 30, 40, 30}.
        ExpectInside(live.d, {40, 30, 40 + std::max(c.width, 0), 30 + std::max(c.height, 0)});
        // A clip opened is closed again.
        EXPECT_FALSE(live.d.clipActive);
    }
}

TEST(CompositeProgressBar, HugeBarDrawsNoStepBeyondItsClip)
{
    // The filled part is a hundred thousand times the bar: only the steps inside are drawn.
    Live live;
    live.d.DrawProgressBar100(0, 0, 100, 10, false, 10000000);
    // Blocks start at 2, 9 and so on up to 93, which makes 14. The next start, 100, lies beyond
    // the clip's right edge at 98, and the block at 93 ends at 99, so there is no further fill for
    // the rest.
    EXPECT_EQ(live.d.Named("FillRect").size(), 14u);
    for (const DrawCall& c : live.d.Named("FillRect"))
        EXPECT_LT(c.args[0], 98) << c.Describe();
}

// --- DrawSimpleFormula ---

TEST(CompositeFormula, RaisedSmallerIndexThenBaseAgain)
{
    // "x", "|\" (smaller, raised), "2", "|r" (base), "+1". The default font measures 6 x 14, the
    // index font (6 points: height -8) 4 x 11.
    Live live;
    // Worked through: "x" takes 10 to 16, the raised "2" starts at 16 with y 20 - 3 = 17 and takes
    // 4, so "+" follows at 20 and "1" at 26. The width is 6 + 4 + 6 + 6 = 22.
    vPoint<int32_t> size = live.d.DrawSimpleFormula(10, 20, kl("x|\\2|r+1"), false);
    std::vector<std::string> texts;
    // The font height is appended by hand, as the described call shows only its arguments and
    // text.
    for (const DrawCall& c : live.d.Named("TextRect"))
        texts.push_back(c.Describe() + " h" + std::to_string(c.fontHeight));
    const std::vector<std::string> expected = {
        "TextRect(0,0,100000,100000,10,20,1,'x') h-11",
        "TextRect(0,0,100000,100000,16,17,1,'2') h-8",
        "TextRect(0,0,100000,100000,20,20,1,'+') h-11",
        "TextRect(0,0,100000,100000,26,20,1,'1') h-11",
    };
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(size.x, 22);
    EXPECT_EQ(size.y, 17); // from 17 (the raised index) to 34
    // The base font is selected again, exactly.
    EXPECT_EQ(live.d.dc.font.lfHeight, -11);
    EXPECT_STREQ(live.d.dc.font.lfFaceName, "Tahoma");
    EXPECT_EQ(live.d.GetFontSize(), -11);
}

TEST(CompositeFormula, CodesMoveAndResizeTheCharacters)
{
    // Base 6 x 14: quarter 3, half 7. Index 4 x 11.
    struct Case {
        const char* formula;
        std::vector<std::string> placed; // x,y,height of each character
        int32_t width, height;
    };
    // A move counts from the base position and does not add to the one before. After "|\" has put
    // "b" at 47, "|h" puts "c" at 47 too, not at 44. The small size stays until "|r". The height
    // spans the topmost to the lowest edge: in the first case from 47 to 57 + 14 = 71, which is
    // 24. An unknown code such as "|z" is swallowed, while a lone "|" or "_" at the end still
    // takes the room of one character. Codes alone give no size.
    const Case cases[] = {
        {"a|hb|lc", {"0,50,-11", "6,47,-11", "12,57,-11"}, 18, 24},
        {"a|/b|rc", {"0,50,-11", "6,57,-8", "10,50,-11"}, 16, 18},
        {"a|db|uc|rd", {"0,50,-11", "6,50,-8", "10,50,-8", "14,50,-11"}, 20, 14},
        {"a|\\b|hc", {"0,50,-11", "6,47,-8", "10,47,-8"}, 14, 17},
        {"a|zb", {"0,50,-11", "6,50,-11"}, 12, 14},
        {"a|", {"0,50,-11", "6,50,-11"}, 12, 14},
        {"a_", {"0,50,-11", "6,50,-11"}, 12, 14},
        {"", {}, 0, 0},
        {"|h|\\|r", {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        Live live;
        vPoint<int32_t> size = live.d.DrawSimpleFormula(0, 50, kl(c.formula), false);
        std::vector<std::string> placed;
        for (const DrawCall& t : live.d.Named("TextRect"))
            placed.push_back(std::to_string(t.args[4]) + "," + std::to_string(t.args[5]) + "," +
                             std::to_string(t.fontHeight));
        EXPECT_EQ(placed, c.placed);
        EXPECT_EQ(size.x, c.width);
        EXPECT_EQ(size.y, c.height);
        EXPECT_EQ(live.d.dc.font.lfHeight, -11);
    }
}

TEST(CompositeFormula, UnderscoreDrawsOneCharacterInTheSymbolFace)
{
    Live live;
    // The face of the context as each character is drawn.
    vPoint<int32_t> size = live.d.DrawSimpleFormula(10, 20, kl("_ab_c_d"), false);
    std::vector<std::string> seen;
    for (const DrawCall& c : live.d.calls)
        if (c.name == "ChangeFont" || c.name == "TextRect")
            seen.push_back(c.Describe());
    // The face changes only when it has to: "c" and "d" are both Symbol characters, so no change
    // stands between them. No ChangeFont follows the last character either, although the context
    // must end up with Tahoma again. Symbol characters are drawn with a clip of 10000 and the
    // others with 100000.
    const std::vector<std::string> expected = {
        "ChangeFont('Symbol')",
        "TextRect(0,0,10000,10000,10,20,1,'a')",
        "ChangeFont('Tahoma')",
        "TextRect(0,0,100000,100000,16,20,1,'b')",
        "ChangeFont('Symbol')",
        "TextRect(0,0,10000,10000,22,20,1,'c')",
        "TextRect(0,0,10000,10000,28,20,1,'d')",
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(size.x, 24);
    EXPECT_STREQ(live.d.dc.font.lfFaceName, "Tahoma");
    EXPECT_EQ(live.d.dc.font.lfHeight, -11);
}

TEST(CompositeFormula, MeasuringDrawsNothingAndGivesTheSameSize)
{
    for (const char* formula : {"x|\\2|r+1", "_a|/i|rb", "a|lb", ""}) {
        SCOPED_TRACE(formula);
        // Two separate drivers, so that both passes start from the same font and neither can lean
        // on state left by the other.
        Live drawn, measured;
        vPoint<int32_t> a = drawn.d.DrawSimpleFormula(3, 4, kl(formula), false);
        vPoint<int32_t> b = measured.d.DrawSimpleFormula(3, 4, kl(formula), true);
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
        EXPECT_TRUE(measured.d.Drawn().empty()) << measured.d.Log();
        EXPECT_EQ(measured.d.dc.font.lfHeight, -11);
    }
}

TEST(CompositeFormula, KeepsTheCallersFontWhateverItIs)
{
    // A bold 14-pixel Courier with red ink: the index is smaller, and afterwards the font is the
    // caller's again, not a size rounded through points.
    Live live;
    // The font's Log has to be filled from its properties before the handle is created from that
    // Log. A negative height means character height in pixels, and the ink has red in its lowest
    // byte, as in a Windows COLORREF.
    vFont font;
    font.Name = kl("Courier");
    font.Height = -14;
    font.Style.Include(fsBold);
    font.Ink = 0x0000FF;
    VFontToVLOGFONT(&font, &font.Log);
    font.CreateHandleFromLog();
    live.d.ApplyFont(font);
    live.d.DrawSimpleFormula(0, 0, kl("a|/b_c|rd"), false);
    const std::vector<DrawCall> texts = live.d.Named("TextRect");
    // Fatal, because the lines below index up to texts[3].
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].fontHeight, -14);
    // Heights are negative, so a greater value means a smaller font.
    EXPECT_GT(texts[1].fontHeight, -14);
    EXPECT_EQ(texts[3].fontHeight, -14);
    EXPECT_EQ(live.d.dc.font.lfHeight, -14);
    EXPECT_EQ(live.d.dc.font.lfWeight, 700);
    EXPECT_STREQ(live.d.dc.font.lfFaceName, "Courier");
    EXPECT_EQ(live.d.dc.ink, 0x0000FFu);
}

// --- DrawExtended ---

TEST(CompositeExtended, PlainTextTakesItsWidthPlus10AndHeightPlus2)
{
    Live live;
    auto [width, height] = Extended(live.d, {10, 5, 210, 35}, "abc");
    EXPECT_EQ(width, 18 + 10);
    EXPECT_EQ(height, 14 + 2);
    // The text is drawn one pixel below the top, and its clip ends 4 before the right edge: 210 -
    // 4 = 206.
    EXPECT_EQ(Described(live.d.Drawn()), std::vector<std::string>{"TextRect(10,6,206,35,10,6,1,'abc')"});
}

TEST(CompositeExtended, EmptyTextOnlyFills)
{
    Live live;
    auto [width, height] = Extended(live.d, {10, 5, 210, 35}, "", true, false);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(Described(live.d.Drawn()).size(), 1u);
    EXPECT_EQ(live.d.Drawn()[0].name, "FillRect");
    live.d.calls.clear();
    int32_t w = -1, h = -1;
    // Here the text is a default-constructed string and no fill is asked for. Both sizes must
    // still be written, and the whole call list must stay empty, font and colour calls included.
    live.d.DrawExtended({10, 5, 210, 35}, kl(), w, h, false, false);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_TRUE(live.d.calls.empty());
}

TEST(CompositeExtended, PiecesFollowEachOther)
{
    Live live;
    auto [width, height] = Extended(live.d, {10, 5, 210, 35}, "ab:|:|cde", true, false);
    // ":|" separates the pieces. The empty piece in the middle gives an empty TextRect at 22 and
    // does not move the position, so "cde" starts at 22 as well. The margin of 10 is added once to
    // 12 + 18.
    const std::vector<std::string> expected = {
        "FillRect(10,5,210,35,0)",
        "TextRect(10,6,206,35,10,6,1,'ab')",
        "TextRect(22,6,206,35,22,6,1,'')",
        "TextRect(22,6,206,35,22,6,1,'cde')",
    };
    EXPECT_EQ(Described(live.d.Drawn()), expected);
    EXPECT_EQ(width, 30 + 10);
    EXPECT_EQ(height, 16);
}

TEST(CompositeExtended, TabStops)
{
    // Rect left 10: the tab of Name is 10 + the number.
    struct Case {
        const char* text;
        std::vector<std::string> drawn;
        int32_t width;
    };
    // In the first case the next piece starts at 10 + 100 = 110, and "Name" is clipped 4 before
    // that, at 106. The number may be decimal or hexadecimal with 0x or $, and a fraction is cut
    // off. "$A" puts the tab at 20, which is less than the 24 pixels "Name" needs, so it is
    // clipped at 16 and "Value" still starts at 20. The width counts text that found no room: with
    // the tab at the right edge it is 200 + 30 + 10 although "Value" is not drawn.
    const Case cases[] = {
        {"Name:%100:|Value",
         {"TextRect(10,6,106,35,10,6,1,'Name')", "TextRect(110,6,206,35,110,6,1,'Value')"},
         100 + 30 + 10},
        {"Name:%0x64:|Value",
         {"TextRect(10,6,106,35,10,6,1,'Name')", "TextRect(110,6,206,35,110,6,1,'Value')"},
         130 + 10},
        {"Name:%$64:|Value",
         {"TextRect(10,6,106,35,10,6,1,'Name')", "TextRect(110,6,206,35,110,6,1,'Value')"},
         130 + 10},
        {"Name:%$A:|Value",
         {"TextRect(10,6,16,35,10,6,1,'Name')", "TextRect(20,6,206,35,20,6,1,'Value')"},
         50},
        {"Name:%50.9:|Value",
         {"TextRect(10,6,56,35,10,6,1,'Name')", "TextRect(60,6,206,35,60,6,1,'Value')"},
         90},
        // A tab that is not the only ":%" of its piece is none; the body is what comes before.
        {"Name:%50:%60:|Value",
         {"TextRect(10,6,206,35,10,6,1,'Name')", "TextRect(34,6,206,35,34,6,1,'Value')"},
         54 + 10},
        // A tab works out to 0 (-10 + left 10): none.
        {"Name:%-10:|Value",
         {"TextRect(10,6,206,35,10,6,1,'Name')", "TextRect(34,6,206,35,34,6,1,'Value')"},
         64},
        // Beyond the right edge: the tab is the edge, and Value has no room left.
        {"Name:%100000:|Value", {"TextRect(10,6,206,35,10,6,1,'Name')"}, 200 + 30 + 10},
        // A tab on the last piece moves x there; text clipped before it.
        {"Name:%4", {}, 4 + 10},
        // A tab ends an attribute piece too.
        {"[Bold#1]:%40:|V", {"TextRect(50,6,206,35,50,6,1,'V')"}, 40 + 7 + 10},
        // ... but not a bar value or width.
        {"[Int#5]:%40:|V", {"TextRect(10,6,206,35,10,6,1,'V')"}, 6 + 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Live live;
        auto [width, height] = Extended(live.d, {10, 5, 210, 35}, c.text);
        EXPECT_EQ(Described(live.d.Drawn()), c.drawn);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, 16);
    }
}

TEST(CompositeExtended, FirstAttributeInOrderWinsAndEndsThePiece)
{
    // Resolved at run time instead of written as a number, since this name stands for a system
    // colour that depends on the machine.
    const uint32_t window = VColorToRGB(GetNamedColor(AnsiString("clWindow")));
    struct Case {
        std::string text;
        std::vector<std::string> changes;
    };
    // The cases show the order: Color comes before Size, Size before Font and Font before Bold,
    // wherever they stand in the piece. Int and Width come before these, so such a piece changes
    // no font. Text around an attribute, like the x and y in the second case, is not drawn. The
    // size limit works out as 40 * 72 / 99 = 29, and a size below 1 becomes 1.
    const Case cases[] = {
        {"[Bold#1][Font#Arial][Size#12][Color#clRed]", {"ChangeFontInk(255)"}},
        {"x[Bold#1][Font#Arial][Size#12]y", {"ChangeFontSize(12)"}},
        {"[Bold#1][Font#Arial]", {"ChangeFont('Arial')"}},
        {"[Bold#7]", {"ChangeFontBold(1)"}},
        {"[Bold#0x1]", {"ChangeFontBold(1)"}},
        {"[Size#12][Color#clNone]", {"ChangeFontSize(12)"}},
        {"[Size#9.8]", {"ChangeFontSize(9)"}},
        {"[Color#$FF0000]", {"ChangeFontInk(16711680)"}},
        {"[Color#0x00FF00]", {"ChangeFontInk(65280)"}},
        {"[Color#clWindow]", {"ChangeFontInk(" + std::to_string(int32_t(window)) + ")"}},
        // At most the size whose character height is the rectangle's (40 pixels at 99 per inch).
        {"[Size#2000000000]", {"ChangeFontSize(29)"}},
        {"[Size#-3]", {"ChangeFontSize(1)"}},
        {"[Int#5][Size#12]", {}},
        {"[Width#5][Color#clRed]", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Live live;
        auto [width, height] = Extended(live.d, {0, 0, 200, 40}, c.text);
        std::vector<std::string> changes;
        // Searching backwards from position 0 is a prefix test, so it catches ChangeFont itself as
        // well as its Size, Ink and Bold variants.
        for (const DrawCall& call : live.d.calls)
            if (call.name.rfind("ChangeFont", 0) == 0)
                changes.push_back(call.Describe());
        EXPECT_EQ(changes, c.changes);
        EXPECT_TRUE(live.d.Drawn().empty()) << live.d.Log();
        EXPECT_EQ(width, 0);
        EXPECT_EQ(height, 0);
    }
    // Bold with a value that is no number turns bold off; a definition that is not closed is none,
    // and the piece is text.
    Live live;
    Extended(live.d, {0, 0, 200, 40}, "[Bold#2]:|[Bold#zero]");
    EXPECT_FALSE(live.d.dc.font.lfWeight >= 700);
    Extended(live.d, {0, 0, 200, 40}, "[Size#12");
    EXPECT_EQ(Described(live.d.Drawn()), std::vector<std::string>{"TextRect(0,1,196,40,0,1,1,'[Size#12')"});
}

TEST(CompositeExtended, FontChangesApplyToTheFollowingPiecesAndStay)
{
    // Measuring has to change the font too, because later pieces are measured with it. The font
    // left behind is therefore checked in both passes.
    for (bool measure : {false, true}) {
        Live live;
        auto [width, height] =
            Extended(live.d, {0, 0, 300, 40}, "a:|[Size#15]:|[Color#clRed]:|[Bold#1]:|b", false, measure);
        if (!measure) {
            const std::vector<DrawCall> texts = live.d.Named("TextRect");
            ASSERT_EQ(texts.size(), 2u);
            EXPECT_EQ(texts[0].fontHeight, -11);
            EXPECT_EQ(texts[1].fontHeight, -20); // 15 points at 99 pixels per inch
            EXPECT_TRUE(texts[1].bold);
            EXPECT_EQ(texts[1].ink, 0x0000FFu);
            EXPECT_EQ(texts[1].args[4], 6);
        }
        // 6 + (10 + 1), height of the larger font 20 + 3, plus 10 and 2.
        EXPECT_EQ(width, 17 + 10);
        EXPECT_EQ(height, 23 + 2);
        EXPECT_EQ(live.d.dc.font.lfHeight, -20);
        EXPECT_EQ(live.d.dc.ink, 0x0000FFu);
    }
}

TEST(CompositeExtended, ColourNoneCountsAsAbsent)
{
    Live live;
    auto [width, height] = Extended(live.d, {0, 0, 200, 40}, "[Color#clNone]x");
    EXPECT_EQ(Described(live.d.Drawn()),
              std::vector<std::string>{"TextRect(0,1,196,40,0,1,1,'[Color#clNone]x')"});
    EXPECT_TRUE(live.d.Named("ChangeFontInk").empty());
    // The whole piece is taken as text, brackets included: 15 characters of 6 pixels, plus the
    // margin.
    EXPECT_EQ(width, 15 * 6 + 10);
}

TEST(CompositeExtended, TildeAndOtherHashBracesDrawNothing)
{
    // The bar is recognised only as exactly "{#hbar}". A missing or a doubled closing brace makes
    // it one of the forms that draw nothing.
    for (const char* text : {"~abc", "~", "{#vbar}", "{#hbar", "{#hbar}}"}) {
        SCOPED_TRACE(text);
        Live live;
        auto [width, height] = Extended(live.d, {0, 0, 200, 40}, text);
        EXPECT_TRUE(live.d.Drawn().empty()) << live.d.Log();
        EXPECT_EQ(width, 0);
        EXPECT_EQ(height, 0);
    }
    // They leave the text state as it was.
    Live live;
    // The skipped piece comes last, yet the margins for text are still added: 12 + 10 and 14 + 2.
    // A bar, formula or found image in its place would remove them.
    auto [width, height] = Extended(live.d, {0, 0, 200, 40}, "ab:|~x");
    EXPECT_EQ(width, 12 + 10);
    EXPECT_EQ(height, 16);
}

TEST(CompositeExtended, BarAtItsValueAndWidth)
{
    Live live;
    // The value and width pieces draw nothing themselves and are kept for the bar that follows.
    // The size is that of the bar alone, without the margins text gets.
    auto [width, height] = Extended(live.d, {10, 5, 210, 35}, "[Int#75]:|[Width#50]:|{#hbar}");
    EXPECT_EQ(width, 50);
    EXPECT_EQ(height, 10);
    // A 50 x 10 bar, centred in the 30-pixel height, 75 % filled: five blocks.
    const std::string s = Strokes(live.d);
    // The top is 5 + (30 - 10) / 2 = 15.
    EXPECT_EQ(s.rfind("P2 M59,15 L10,15 L10,24 ", 0), 0u) << s;
    EXPECT_NE(s.find("C11,16,58,23"), std::string::npos) << s;
    // Five blocks and one fill for the rest.
    EXPECT_EQ(live.d.Named("FillRect").size(), 6u) << s;
    EXPECT_NE(s.find("F40,17,46,23 M46,17 L46,23 R B9 F46,17,58,23"), std::string::npos) << s;
}

TEST(CompositeExtended, BarDefaultsAndHeights)
{
    struct Case {
        const char* text;
        vRect<int32_t> rect;
        int32_t width, height, fills;
    };
    // The second case is a full bar 30 wide: blocks at 2, 9, 16 and 23, and nothing left to fill.
    // In the last case the height is that of the text, 14, which exceeds the bar's 10 and gets no
    // margin of 2.
    const Case cases[] = {
        // Value 0, width 30: only the rest of the inside is filled.
        {"{#hbar}", {0, 0, 100, 20}, 30, 10, 1},
        // A low rectangle gives a low bar.
        {"[Int#100]:|{#hbar}", {0, 0, 100, 6}, 30, 6, 4},
        // Text after a bar: the text rule applies again.
        {"{#hbar}:|ab", {0, 0, 100, 20}, 30 + 12 + 10, 16, 1},
        // Text before it: no longer.
        {"ab:|{#hbar}", {0, 0, 100, 20}, 12 + 30, 14, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Live live;
        auto [width, height] = Extended(live.d, c.rect, c.text);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(int32_t(live.d.Named("FillRect").size()), c.fills) << live.d.Log();
    }
}

TEST(CompositeExtended, HugeRequestsFinishInsideTheRectangle)
{
    // Holds numbers that do not fit 32 bits, such as 0xFFFFFFFF and 1e300, one that does not even
    // fit a double, 1e5000, and negative widths, values and tabs. The fourth text puts a huge bar
    // after text that has already used up part of the room.
    const char* texts[] = {
        "[Width#2000000000]:|[Int#999]:|{#hbar}",
        "[Width#1e300]:|[Int#-7]:|{#hbar}",
        "[Width#0xFFFFFFFF]:|[Int#$7FFFFFFF]:|{#hbar}:|{#hbar}",
        "abcdefghijklmnopqrstuvwxyz:|[Width#2000000000]:|[Int#100]:|{#hbar}:|zz",
        "[Width#-2000000000]:|{#hbar}",
        "[Size#2000000000]:|W:|{#hbar}",
        "Name:%-2000000000000:|x:%1e5000:|{#hbar}",
    };
    const vRect<int32_t> r{10, 5, 210, 35};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        Live live;
        Extended(live.d, r, text, true, false);
        ExpectInside(live.d, r);
    }
    // The bar takes the whole rectangle.
    Live live;
    auto [width, height] = Extended(live.d, r, texts[0]);
    EXPECT_EQ(width, 200);
    // The clip ends 2 before the bar's right edge: 10 + 200 - 2 = 208.
    EXPECT_NE(Strokes(live.d).find("C11,16,208,23"), std::string::npos);
}

TEST(CompositeExtended, Formulas)
{
    Live live;
    auto [width, height] = Extended(live.d, {10, 5, 210, 35}, "a:|{%x|\\2|r+1}:|{%}");
    std::vector<std::string> placed;
    for (const DrawCall& c : live.d.Named("TextRect"))
        placed.push_back(c.text + "@" + std::to_string(c.args[4]) + "," + std::to_string(c.args[5]));
    // The formula starts at the rectangle's top, 5, while plain text starts one lower, at 6. The
    // raised "2" gets 5 - 3 = 2. The "|" codes inside the braces do not split the text, because
    // only ":|" does. The empty formula at the end adds no size.
    const std::vector<std::string> expected = {"a@10,6", "x@16,5", "2@22,2", "+@26,5", "1@32,5"};
    EXPECT_EQ(placed, expected);
    // The formula ends the text: no margin.
    EXPECT_EQ(width, 6 + 22);
    EXPECT_EQ(height, 17);
}

TEST(CompositeExtended, ImagesFromTheImageSource)
{
    Live live;
    FakeImages images;
    live.d.ImageSource = &images;
    auto [width, height] = Extended(live.d, {10, 5, 210, 35}, "ab:|{pic}:|{nope}:|{}:|cd");
    // Three requests, as the empty name is asked for like any other. Fatal, because the lines
    // below index into the list.
    ASSERT_EQ(images.requests.size(), 3u);
    EXPECT_EQ(images.requests[0].dc, reinterpret_cast<void*>(1));
    EXPECT_EQ(images.requests[0].x, 22);
    EXPECT_EQ(images.requests[0].y, 5);
    EXPECT_EQ(images.requests[0].name, "pic");
    EXPECT_FALSE(images.requests[0].measureOnly);
    EXPECT_EQ(images.requests[1].x, 38);
    EXPECT_EQ(images.requests[1].name, "nope");
    EXPECT_EQ(images.requests[2].name, "");
    EXPECT_EQ(
        Described(live.d.Named("TextRect")),
        (std::vector<std::string>{"TextRect(10,6,206,35,10,6,1,'ab')", "TextRect(38,6,206,35,38,6,1,'cd')"}));
    // The unknown and the empty image add nothing, so "cd" starts at 38, right after the 16 pixels
    // of "pic". The height is that of the image, the tallest piece, with the margin of 2 because
    // text comes last.
    EXPECT_EQ(width, 12 + 16 + 12 + 10);
    EXPECT_EQ(height, 20 + 2);
    // The font of the context was kept in preset 0 around the image and is selected again.
    EXPECT_EQ(live.d.dc.fontHandle, live.d.FontAt(0)->Handle);

    // An image last: no text margin.
    Live last;
    last.d.ImageSource = &images;
    const Extent e = Extended(last.d, {10, 5, 210, 35}, "ab:|{wide}");
    EXPECT_EQ(e.width, 12 + 40);
    EXPECT_EQ(e.height, 14);
}

TEST(CompositeExtended, ImagesWithoutASourceTakeNoRoom)
{
    Live live;
    auto [width, height] = Extended(live.d, {10, 5, 210, 35}, "ab:|{pic}");
    EXPECT_EQ(Described(live.d.Drawn()), std::vector<std::string>{"TextRect(10,6,206,35,10,6,1,'ab')"});
    // The margins for text remain here, unlike after an image that was found: the piece counts as
    // if it were not there.
    EXPECT_EQ(width, 12 + 10);
    EXPECT_EQ(height, 16);
}

TEST(CompositeExtended, MeasuringDrawsNothingAndGivesTheDrawnSize)
{
    // Random mark-up out of the pieces the reader knows, broken ones among them.
    const char* const parts[] = {"abc",
                                 "MW",
                                 "",
                                 "x y",
                                 "[Int#40]",
                                 "[Int#-5]",
                                 "[Int#999]",
                                 "[Width#25]",
                                 "[Width#2000000000]",
                                 "[Size#12]",
                                 "[Size#6]",
                                 "[Size#99999]",
                                 "[Bold#1]",
                                 "[Bold#0]",
                                 "[Font#Courier]",
                                 "[Color#clRed]",
                                 "[Color#clNone]x",
                                 "[Color#$FF]",
                                 "{#hbar}",
                                 "{#other}",
                                 "{%a|\\2|rb}",
                                 "{%_p|/i}",
                                 "{%}",
                                 "{%|u_a|d|lb|hc}",
                                 "{pic}",
                                 "{wide}",
                                 "{missing}",
                                 "{",
                                 "~skip",
                                 "[Size#",
                                 "]",
                                 "#",
                                 ":",
                                 "%",
                                 "|",
                                 "{#hbar}x",
                                 "[Int#",
                                 "Int#3]"};
    // The fixed seed makes the texts repeatable. The generator's sequence is laid down by the C++
    // standard, and the draws use the remainder instead of a library distribution, whose results
    // may differ between implementations.
    std::mt19937 random(20261216);
    for (int round = 0; round < 400; ++round) {
        std::string text;
        const int pieces = 1 + int(random() % 8);
        for (int i = 0; i < pieces; ++i) {
            if (i)
                text += ":|";
            text += parts[random() % std::size(parts)];
            // Glues a second part on without a separator, which yields pieces with two attributes
            // or with text beside a brace.
            if (random() % 3 == 0)
                text += parts[random() % std::size(parts)];
            // Tabs from -40 to 359, so some fall left of the rectangle and some beyond its right
            // edge, which is at most 319 away.
            if (random() % 4 == 0)
                text += ":%" + std::to_string(int(random() % 400) - 40);
            // After the tab above, this makes a second ":%" in the same piece, the case where
            // neither counts as a tab.
            if (random() % 16 == 0)
                text += ":%$1F";
        }
        // The width runs from 20 to 319 and the height from 0 to 39, so rectangles without any
        // height occur too. The values in the braces are evaluated from left to right, which keeps
        // the random sequence the same everywhere.
        const vRect<int32_t> r{7, 3, 7 + 20 + int32_t(random() % 300), 3 + int32_t(random() % 40)};
        SCOPED_TRACE(text);
        // New drivers in each round, because font changes stay on a driver after the call.
        Live drawn, measured;
        FakeImages drawnImages, measuredImages;
        drawn.d.ImageSource = &drawnImages;
        measured.d.ImageSource = &measuredImages;
        // The two pairs start with different values, so sizes that neither call wrote could not
        // pass as equal.
        int32_t w1 = -1, h1 = -1, w2 = -2, h2 = -2;
        drawn.d.DrawExtended(r, kl(text.c_str()), w1, h1, true, false);
        // A fill is asked for here as well, and measuring must leave it out.
        measured.d.DrawExtended(r, kl(text.c_str()), w2, h2, true, true);
        ASSERT_EQ(w1, w2);
        ASSERT_EQ(h1, h2);
        ASSERT_TRUE(measured.d.Drawn().empty()) << measured.d.Log();
        for (const FakeImages::Request& q : measuredImages.requests)
            ASSERT_TRUE(q.measureOnly);
        // Both passes must ask for the same number of images, including those that are not found.
        ASSERT_EQ(measuredImages.requests.size(), drawnImages.requests.size());
        ExpectInside(drawn.d, r);
        // ExpectInside only notes a failure and returns, so the loop has to stop itself. Otherwise
        // one fault could be reported for hundreds of texts.
        if (HasFailure())
            break;
    }
}
