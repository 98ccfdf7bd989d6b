// Copy, cut and paste of the edit engine through a fake clipboard in the clipboard seam.
#include "kelmlib/edit/Veditengine.h"

#include "platform/Clipboard.h"

#include "EditTextHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace edittext;

namespace {

// Holds one text; each step can be refused; records what was asked of it.
class FakeClipboard : public platform::Clipboard {
public:
    // Each flag makes its step return false after the bookkeeping: a refused Open still counts in
    // opens and records owner, and a refused SetText still counts in sets.
    bool refuseOpen = false;
    bool refuseEmpty = false;
    bool refuseSet = false;
    bool hasText = false;
    std::string text;
    uint32_t locale = 0;
    int opens = 0;
    int sets = 0;
    bool open = false;
    // Starts as a value no test passes, so a later nullptr here proves that Open was called with a
    // null window.
    void* owner = reinterpret_cast<void*>(1);

    // A refused Open leaves open false, so a caller that goes on to any other step, Close
    // included, trips the EXPECT_TRUE(open) there.
    bool Open(void* window) override
    {
        ++opens;
        owner = window;
        if (refuseOpen)
            return false;
        open = true;
        return true;
    }
    // The expectation catches a Close without a successful Open before it, and a second Close in a
    // row.
    void Close() override
    {
        EXPECT_TRUE(open);
        open = false;
    }
    // When refused, the old text stays, as the clipboard has not been emptied yet.
    bool Empty() override
    {
        EXPECT_TRUE(open);
        if (refuseEmpty)
            return false;
        hasText = false;
        text.clear();
        return true;
    }
    bool SetText(const std::string& t, uint32_t l) override
    {
        EXPECT_TRUE(open);
        ++sets;
        if (refuseSet)
            return false;
        hasText = true;
        text = t;
        locale = l;
        return true;
    }
    bool HasText() override
    {
        EXPECT_TRUE(open);
        return hasText;
    }
    // Without text it returns false and leaves t as it was.
    bool GetText(std::string& t) override
    {
        EXPECT_TRUE(open);
        if (!hasText)
            return false;
        t = text;
        return true;
    }

    // Fills the clipboard from the test's side, past Open and SetText, so opens and sets count
    // just the calls that come through the seam. It leaves locale alone.
    void Hold(const std::string& t)
    {
        hasText = true;
        text = t;
    }
};

// The order of the members matters: seam refers to clipboard, so it is built after it and
// destroyed before it, and engine lives wholly within the override.
class EditClipboard : public ::testing::Test {
protected:
    FakeClipboard clipboard;
    platform::SeamOverride<platform::Clipboard> seam{platform::ClipboardSeam, clipboard};
    vEditEngine engine;

    // Passes the engine's answer through. True does not mean that text was copied: a range with
    // nothing in it gives true as well.
    bool Copy(vPoint<int32_t> from, vPoint<int32_t> to, bool deleteRange, bool copy)
    {
        return engine.CopyRangeToClipboard(from, to, deleteRange, copy);
    }
};

TEST_F(EditClipboard, CopyPutsTheRangeWithLineBreaksTaggedWithItsLocale)
{
    // Points are {column, line} and the end is exclusive: {2, 0} to {3, 2} takes cd, the whole of
    // efg and hij but not k. Swapped ends give the same text. A column past the end of a line
    // counts as its end, so {9, 0} to {1, 1} begins with the line break, and {3, 1} to {9, 1} is
    // empty. An end line past the last one, as in {4, 9}, stops at the end of the text.
    struct Case {
        vPoint<int32_t> from, to;
        std::string text;
    } cases[] = {
        {{2, 0}, {3, 2}, "cd\r\nefg\r\nhij"},
        {{3, 2}, {2, 0}, "cd\r\nefg\r\nhij"},
        {{1, 0}, {3, 0}, "bc"},
        {{0, 1}, {0, 2}, "efg\r\n"},
        {{3, 1}, {9, 1}, ""},
        {{9, 0}, {1, 1}, "\r\ne"},
        {{0, 0}, {4, 9}, "abcd\r\nefg\r\nhijk"},
    };
    for (const Case& c : cases) {
        SetLines(engine, {"abcd", "efg", "hijk"});
        engine.CursorPos = {1, 1};
        clipboard.Hold("before");
        EXPECT_TRUE(Copy(c.from, c.to, false, true)) << Pos(c.from) << Pos(c.to);
        // An empty range must not empty the clipboard or set an empty text: what was held before
        // stays.
        EXPECT_EQ(clipboard.text, c.text.empty() ? "before" : c.text) << Pos(c.from) << Pos(c.to);
        // SetText is what writes locale, so the tag is compared just for the cases that copy
        // something.
        if (!c.text.empty()) {
            EXPECT_EQ(clipboard.locale, 0x0419u);
        }
        EXPECT_EQ(LinesOf(engine), (Lines{"abcd", "efg", "hijk"}));
        EXPECT_EQ(Pos(engine.CursorPos), Pos(1, 1));
        EXPECT_FALSE(clipboard.open);
    }
}

TEST_F(EditClipboard, CopyOpensTheClipboardWithTheDriversWindow)
{
    SetLines(engine, {"abcd"});
    EXPECT_TRUE(Copy({0, 0}, {2, 0}, false, true));
    // With no driver set the engine has no window to name and opens with null.
    EXPECT_EQ(clipboard.owner, nullptr);

    CANVASCOMMONSET set;
    set.Window = reinterpret_cast<void*>(0x5150);
    testsupport::RecordingDriver driver;
    driver.Common = &set;
    engine.Driver = &driver;
    EXPECT_TRUE(Copy({0, 0}, {2, 0}, false, true));
    EXPECT_EQ(clipboard.owner, set.Window);
    clipboard.Hold("xy");
    engine.PasteRangeFromClipboard(0, 0, false);
    EXPECT_EQ(clipboard.owner, set.Window);
    // The engine belongs to the fixture and outlives this body, while driver and set are locals;
    // the pointer is taken back before they go.
    engine.Driver = nullptr;
}

TEST_F(EditClipboard, CutOverThreeLinesLeavesHeadAndTail)
{
    SetLines(engine, {"abcd", "efg", "hijk"});
    engine.CursorPos = {3, 2};
    engine.SelStart = {2, 0};
    engine.SelEnd = {3, 2};
    EXPECT_TRUE(Copy(engine.SelStart, engine.SelEnd, true, true));

    // The head of the first line, ab, and the tail of the last, k, are joined into one line; efg
    // goes as a whole.
    EXPECT_EQ(LinesOf(engine), Lines{"abk"});
    EXPECT_EQ(clipboard.text, "cd\r\nefg\r\nhij");
    // The cursor goes to the start of the cut, where head and tail meet. The selection below does
    // not follow it: both its ends read column 3, the end of the joined abk.
    EXPECT_EQ(Pos(engine.CursorPos), Pos(2, 0));
    // The end that stood in the deleted lines went to the end of the line before them.
    EXPECT_EQ(Selection(engine), Pos(3, 0) + "-" + Pos(3, 0));
}

TEST_F(EditClipboard, CutOnOneLineAndReversed)
{
    SetLines(engine, {"abcdef", "x"});
    engine.SelStart = {4, 0};
    engine.SelEnd = {1, 0};
    EXPECT_TRUE(Copy(engine.SelStart, engine.SelEnd, true, true));
    // The start lies behind the end here, so the engine has to order them: columns 1 up to but not
    // including 4 hold bcd, and aef is left.
    EXPECT_EQ(LinesOf(engine), (Lines{"aef", "x"}));
    EXPECT_EQ(clipboard.text, "bcd");
    EXPECT_EQ(Pos(engine.CursorPos), Pos(1, 0));
    // A cut within one line lists that line alone as changed. ASSERT stops the test here if the
    // list is empty, before entry 0 is read.
    ASSERT_EQ(engine.ChangedLines.count, 1);
    EXPECT_EQ(engine.ChangedLines[0], 0);
}

TEST_F(EditClipboard, DeleteWithoutCopyLeavesTheClipboardAlone)
{
    SetLines(engine, {"abcd", "efg", "hijk"});
    clipboard.Hold("kept");
    EXPECT_TRUE(Copy({2, 0}, {3, 2}, true, false));
    EXPECT_EQ(LinesOf(engine), Lines{"abk"});
    // A delete without a copy must not even open the clipboard, so it cannot fail because another
    // program holds it.
    EXPECT_EQ(clipboard.opens, 0);
    EXPECT_EQ(clipboard.text, "kept");
}

// The copy has to succeed before the delete begins. Otherwise a cut that fails halfway would lose
// the text: gone from the editor and not on the clipboard.
TEST_F(EditClipboard, ARefusedClipboardFailsTheCopyAndDeletesNothing)
{
    enum Refusal { open, empty, set };
    for (Refusal refusal : {open, empty, set}) {
        // A fresh fake for each refusal, so no flag or open state carries over from the round
        // before.
        FakeClipboard refusing;
        refusing.refuseOpen = refusal == open;
        refusing.refuseEmpty = refusal == empty;
        refusing.refuseSet = refusal == set;
        // Stands in front of the fixture's override for this round. Declared after refusing, so it
        // is undone before the fake it refers to is destroyed.
        platform::SeamOverride<platform::Clipboard> inner{platform::ClipboardSeam, refusing};
        SetLines(engine, {"abcd", "efg", "hijk"});
        engine.CursorPos = {3, 2};
        engine.SelStart = {2, 0};
        engine.SelEnd = {3, 2};
        EXPECT_FALSE(Copy(engine.SelStart, engine.SelEnd, true, true)) << refusal;
        EXPECT_EQ(LinesOf(engine), (Lines{"abcd", "efg", "hijk"})) << refusal;
        EXPECT_EQ(Pos(engine.CursorPos), Pos(3, 2)) << refusal;
        EXPECT_EQ(Selection(engine), Pos(2, 0) + "-" + Pos(3, 2)) << refusal;
        // After a refused Empty or SetText the engine still has to close what it opened. After a
        // refused Open it must not call Close, which would trip the check in the fake.
        EXPECT_FALSE(refusing.open) << refusal;
        // A plain copy reports the refusal too, not just a cut.
        EXPECT_FALSE(Copy({0, 0}, {2, 0}, false, true)) << refusal;
    }
}

TEST_F(EditClipboard, NoRangeInTheTextCopiesAndDeletesNothing)
{
    SetLines(engine, {"abcd"});
    engine.CursorPos = {1, 0};
    const vPoint<int32_t> none{vNoPosition, vNoPosition};
    // Nothing to copy is a success, not a failure: the answer is true although the clipboard is
    // never opened.
    EXPECT_TRUE(Copy(none, none, true, true));
    // Both ends lie below the single line. Unlike a range that merely ends past the text, this one
    // has no part in it and is not pulled back to the last line.
    EXPECT_TRUE(Copy({0, 3}, {2, 5}, true, true));
    EXPECT_EQ(LinesOf(engine), Lines{"abcd"});
    EXPECT_EQ(Pos(engine.CursorPos), Pos(1, 0));
    EXPECT_EQ(clipboard.opens, 0);
}

TEST_F(EditClipboard, PasteInsertsLinesAndSelectsThem)
{
    // The expected cursor is the end of the pasted text, which is also selEnd. For two lines at
    // {1, 0}, abcd splits into a and bcd: 12 goes behind a, 345 before bcd, and the cursor stands
    // at {3, 1}. The tab case becomes nine blanks, so with the q the cursor is at column 10. A
    // full repaint is expected where the paste adds lines, and not where it stays within one; a
    // lone CR or LF does not break a line.
    struct Case {
        const char* what;
        std::string text;
        vPoint<int32_t> at;
        Lines after;
        vPoint<int32_t> cursor, selStart, selEnd;
        bool fullRepaint;
    } cases[] = {
        {"one line", "xyz", {2, 0}, {"abxyzcd", "next"}, {5, 0}, {2, 0}, {5, 0}, false},
        {"two lines", "12\r\n345", {1, 0}, {"a12", "345bcd", "next"}, {3, 1}, {1, 0}, {3, 1}, true},
        // A final CR LF: the line's tail goes to a line of its own, the cursor at its start.
        {"trailing line break",
         "xy\r\nzw\r\n",
         {2, 0},
         {"abxy", "zw", "cd", "next"},
         {0, 2},
         {2, 0},
         {0, 2},
         true},
        {"tab at the start",
         "\tq",
         {0, 1},
         {"abcd", std::string(9, ' ') + "qnext"},
         {10, 1},
         {0, 1},
         {10, 1},
         false},
        {"lone CR and LF stay", "a\rb\nc", {4, 0}, {"abcda\rb\nc", "next"}, {9, 0}, {4, 0}, {9, 0}, false},
        {"at the end of the text", "1\r\n2", {4, 1}, {"abcd", "next1", "2"}, {1, 2}, {4, 1}, {1, 2}, true},
    };
    for (const Case& c : cases) {
        SetLines(engine, {"abcd", "next"});
        // Cleared after the lines are set, so the value checked below comes from the paste.
        engine.NeedFullRepaint = false;
        clipboard.Hold(c.text);
        engine.PasteRangeFromClipboard(c.at.x, c.at.y, true);
        EXPECT_EQ(LinesOf(engine), c.after) << c.what;
        EXPECT_EQ(Pos(engine.CursorPos), Pos(c.cursor)) << c.what;
        EXPECT_EQ(Selection(engine), Pos(c.selStart) + "-" + Pos(c.selEnd)) << c.what;
        EXPECT_EQ(engine.NeedFullRepaint, c.fullRepaint) << c.what;
        EXPECT_FALSE(clipboard.open) << c.what;
    }
}

// Where a position falls in the engine's whole text: columns past a line's end count as its end.
size_t OffsetOf(vEditEngine& engine, vPoint<int32_t> p)
{
    const Lines lines = LinesOf(engine);
    size_t offset = 0;
    // Each line before p.y counts its length plus two for its CR LF. With abcd and next, the point
    // {9, 1} gives 4 + 2 = 6, plus 4 because column 9 is cut back to the length of next: 10. p.y
    // must be an existing line, as it indexes the list.
    for (int32_t l = 0; l < p.y; ++l)
        offset += lines[size_t(l)].size() + 2;
    return offset + std::min(size_t(p.x), lines[size_t(p.y)].size());
}

TEST_F(EditClipboard, CopyCutAndPasteAgreeWithTheWholeText)
{
    // Texts without tabs, lone CR and LF among them; ranges and paste points anywhere, also past
    // the ends of lines.
    const char* pieces[] = {"a", "bc", " ", "\r", "\n", "\r\n", "\r\n"};
    // A fixed seed gives the same sequence on every run, so the round number in a failure message
    // is enough to find the case again.
    std::mt19937 random(2323);
    // Draws from 0 to most - 1 pieces, so the text can be empty. A lone CR followed by a lone LF
    // makes a line break too.
    auto randomText = [&](int most) {
        std::string text;
        for (int i = int(random() % unsigned(most)); i > 0; --i)
            text += pieces[random() % std::size(pieces)];
        return text;
    };
    // Reads the engine's present text, so it must be called after the text is loaded, and the
    // engine must hold at least one line for the modulo. The column runs from 0 to length + 2, up
    // to two past the end.
    auto randomPoint = [&]() {
        const int32_t line = int32_t(random() % unsigned(engine.Lines.Count));
        const int32_t length = int32_t(LinesOf(engine)[size_t(line)].size());
        return vPoint<int32_t>{int32_t(random() % unsigned(length + 3)), line};
    };
    for (int round = 0; round < 300; ++round) {
        engine.LoadText(kl(randomText(14).c_str()), false, false, false);
        // Taken back from the engine, so the expected results build on the text as the engine
        // holds it.
        const std::string whole = TextOf(engine.GetText());
        const vPoint<int32_t> a = randomPoint(), b = randomPoint();
        // The points come in any order; as offsets they can be sorted and used to cut the expected
        // range out of one plain string.
        size_t from = OffsetOf(engine, a), to = OffsetOf(engine, b);
        if (from > to)
            std::swap(from, to);
        const std::string range = whole.substr(from, to - from);

        // No piece contains a dash, so finding it afterwards shows that an empty range left the
        // clipboard alone.
        clipboard.Hold("-");
        ASSERT_TRUE(Copy(a, b, true, true)) << round;
        EXPECT_EQ(clipboard.text, range.empty() ? "-" : range) << round;
        EXPECT_EQ(TextOf(engine.GetText()), whole.substr(0, from) + whole.substr(to)) << round;

        // The cut changed the text, so the whole is loaded again; the paste point is drawn after
        // that because it depends on the lines.
        engine.LoadText(kl(whole.c_str()), false, false, false);
        const vPoint<int32_t> at = randomPoint();
        const size_t offset = OffsetOf(engine, at);
        const std::string pasted = randomText(8);
        clipboard.Hold(pasted);
        engine.PasteRangeFromClipboard(at.x, at.y, true);
        EXPECT_EQ(TextOf(engine.GetText()), whole.substr(0, offset) + pasted + whole.substr(offset)) << round;
        // Positions are compared as offsets, which spares the test its own reckoning of lines and
        // columns: the selection spans exactly the pasted bytes and the cursor stands at their
        // end.
        EXPECT_EQ(OffsetOf(engine, engine.SelStart), offset) << round;
        EXPECT_EQ(OffsetOf(engine, engine.SelEnd), offset + pasted.size()) << round;
        EXPECT_EQ(OffsetOf(engine, engine.CursorPos), offset + pasted.size()) << round;
    }
}

TEST_F(EditClipboard, PasteWithoutSelectKeepsTheSelection)
{
    SetLines(engine, {"abcd"});
    engine.SelStart = {0, 0};
    engine.SelEnd = {1, 0};
    clipboard.Hold("x\r\ny");
    // Pasted behind the selection, whose positions therefore stay valid; with false as the last
    // argument the engine must not move them to the new text.
    engine.PasteRangeFromClipboard(4, 0, false);
    EXPECT_EQ(LinesOf(engine), (Lines{"abcdx", "y"}));
    EXPECT_EQ(Selection(engine), Pos(0, 0) + "-" + Pos(1, 0));
}

TEST_F(EditClipboard, PasteWithoutTextChangesNothing)
{
    SetLines(engine, {"abcd"});
    engine.CursorPos = {1, 0};
    engine.PasteRangeFromClipboard(1, 0, true); // no text on the clipboard
    clipboard.Hold("xyz");
    // The text is there but the clipboard will not open, so this call has to give up without
    // reading or closing it.
    clipboard.refuseOpen = true;
    engine.PasteRangeFromClipboard(1, 0, true);
    // From here the clipboard opens again and still holds xyz, so it is the line number alone that
    // stops the next two pastes.
    clipboard.refuseOpen = false;
    engine.PasteRangeFromClipboard(1, 1, true); // no such line
    engine.PasteRangeFromClipboard(1, -1, true);
    EXPECT_EQ(LinesOf(engine), Lines{"abcd"});
    EXPECT_EQ(Pos(engine.CursorPos), Pos(1, 0));
    EXPECT_FALSE(clipboard.open);
}

TEST_F(EditClipboard, ALongPasteScrollsTheLastPastedLineIntoView)
{
    // 14-pixel lines in 140 pixels: ten rows.
    LiveEngine live(200, 140);
    SetLines(live.engine, {"a", "b", "c", "d", "e"});
    live.engine.CalcSizes(0, -1);

    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    clipboard.Hold(text);
    live.engine.PasteRangeFromClipboard(0, 4, false);
    EXPECT_EQ(live.engine.Lines.Count, 35);
    EXPECT_EQ(Pos(live.engine.CursorPos), Pos(0, 34));
    EXPECT_EQ(live.engine.TopLine, 34 - 10 + 2);
    EXPECT_LT(34, live.engine.TopLine + live.engine.GetVisibleRowCount(true));

    // A paste that ends on a shown row leaves TopLine.
    live.engine.TopLine = 0;
    clipboard.Hold("x\r\ny");
    live.engine.PasteRangeFromClipboard(0, 1, false);
    EXPECT_EQ(live.engine.TopLine, 0);
}

} // namespace
