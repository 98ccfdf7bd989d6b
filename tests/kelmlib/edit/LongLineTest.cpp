// Keys on long lines: what a key costs follows what it changes, not the length of the line. The
// colouring after an edit is found around the edit and must be what colouring the whole line gives;
// a key allocates and lays out only what it touches.
#include "kelmlib/edit/Vcoloring.h"
#include "kelmlib/edit/Veditengine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace {

// Bytes handed out by operator new in this program, so that a test can see what a key allocates.
std::atomic<int64_t> allocatedBytes{0};

} // namespace

void* operator new(size_t size)
{
    allocatedBytes.fetch_add(int64_t(size), std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size)
{
    return ::operator new(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept
{
    std::free(p);
}

namespace {

// The rules of the edit component's C++ preset: keywords, comments to the end of the line, symbols,
// quoted texts.
void AddRules(vEditEngine& engine)
{
    const kl delimiters(" ()[]{};,.<>=+-*/&|!~?:\"'");
    auto* words = new vWordsColoringInfoHolder;
    kl("if int for return continue unsigned template do").SplitToArray(words->Words, " ", true, true);
    words->Delimiters = delimiters;
    auto* symbols = new vSymbolColoringInfoHolder;
    symbols->Symbols = kl("()[]{};,<>=+-*&|!~?:");
    vCustomColoringInfoHolder* const rules[] = {words, new vELCommentColoringInfoHolder, symbols,
                                                new vSBrColoringInfoHolder};
    for (vCustomColoringInfoHolder* rule : rules)
        engine.ColoringRules.Add(rule);
    engine.WordDelimiters = delimiters;
}

class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint32_t Below(uint32_t n)
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return uint32_t(state_ >> 33) % n;
    }

private:
    uint64_t state_;
};

// Code-like text of about length characters: keywords, names, symbols, quotes and now and then "//".
std::string CodeText(Random& random, size_t length)
{
    static const char* const pieces[] = {"if", "int ", "for", " return ", "continue", "x",
                                         " ",  "  ",   "(",   ")",        ";",        "\"",
                                         "'",  "/ ",   "//",  "unsigned", "ab",       "= "};
    std::string text;
    while (text.size() < length) {
        const uint32_t k = random.Below(uint32_t(std::size(pieces)));
        // A comment runs to the end of the line: only the last part of a line gets one.
        if (k == 14 && text.size() < length - length / 16)
            continue;
        text += pieces[k];
    }
    text.resize(length);
    return text;
}

// The packed appearance that colouring the whole text gives.
std::vector<uint16_t> WholeLineColouring(const kl& text)
{
    vEditEngine reference;
    AddRules(reference);
    auto* line = new vEditLine;
    static_cast<kl&>(*line) = text;
    reference.Lines.Add(line);
    reference.DoSyntaxHighLight(0);
    return std::vector<uint16_t>(line->PackedAppear.data, line->PackedAppear.data + line->PackedAppear.count);
}

std::vector<uint16_t> PackedOf(const vEditLine& line)
{
    return std::vector<uint16_t>(line.PackedAppear.data, line.PackedAppear.data + line.PackedAppear.count);
}

struct EditRun {
    const char* name;
    size_t length;
    // Texts, and keys on each: a quote or a comment typed makes the rest of a line one token, so every
    // text takes a few keys only.
    int texts, keys;
    // Where the keys go: anywhere, or around the end of what the packed form holds.
    bool nearPackLimit;
};

class LongLineColouringTest : public ::testing::TestWithParam<EditRun> {};

// Typed characters (quotes, slashes, letters of keywords, blanks), Backspace, Delete and
// Ctrl+Backspace at columns all over the line: after every key the line's appearance is the one
// colouring the whole line gives.
TEST_P(LongLineColouringTest, AnEditIsColouredAsTheWholeLineWouldBe)
{
    const EditRun run = GetParam();
    Random random(uint64_t(run.length) * 31 + uint64_t(run.keys));
    static const char typed[] = "\"'/ xifnt(;=ou";
    vShiftState none, ctrl;
    ctrl.Include(vssCtrl);
    for (int t = 0; t < run.texts; ++t) {
        vEditEngine engine;
        AddRules(engine);
        engine.PersistentSelection = true;
        engine.LoadText(kl(CodeText(random, run.length).c_str()), false, false, true);
        ASSERT_EQ(engine.Lines.Count, 1);
        vEditLine& line = *engine.Lines.GetAt(0);
        for (int k = 0; k < run.keys; ++k) {
            const int32_t length = line.count - 1;
            int32_t column = int32_t(random.Below(uint32_t(length + 1)));
            if (run.nearPackLimit)
                column = std::min(length, 0xFFFF - 40 + int32_t(random.Below(80)));
            engine.CursorPos = {column, 0};
            engine.SelStart = engine.SelEnd = engine.CursorPos;
            const uint32_t what = random.Below(10);
            if (what < 4) {
                uint16_t c = uint16_t(uint8_t(typed[random.Below(sizeof typed - 1)]));
                engine.DoChar(c, none);
            } else if (what < 6) {
                uint16_t key = 8;
                engine.KeyDown(key, none, nullptr);
            } else if (what < 9) {
                uint16_t key = 46;
                engine.KeyDown(key, none, nullptr);
            } else {
                uint16_t key = 8;
                engine.KeyDown(key, ctrl, nullptr);
            }
            ASSERT_EQ(PackedOf(line), WholeLineColouring(line))
                << run.name << ", text " << t << ", key " << k << " at " << column;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, LongLineColouringTest,
                         ::testing::Values(EditRun{"short", 300, 300, 5, false},
                                           EditRun{"long", 70000, 12, 4, false},
                                           EditRun{"at the packed form's end", 70000, 12, 4, true}),
                         [](const ::testing::TestParamInfo<EditRun>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ' || c == '\'')
                                     c = '_';
                             return name;
                         });

// Enter at columns all over a line and Backspace at the start of the new line, which joins the two
// again: the new line and the joined one are coloured as colouring them whole does, near the packed
// form's end too.
TEST(LongLineTest, ASplitAndAJoinAreColouredAsWholeLinesWouldBe)
{
    Random random(11);
    vShiftState none;
    for (const size_t length : {size_t(300), size_t(70000)}) {
        for (int t = 0; t < 6; ++t) {
            vEditEngine engine;
            AddRules(engine);
            engine.PersistentSelection = true;
            engine.LoadText(kl(CodeText(random, length).c_str()), false, false, true);
            for (int k = 0; k < 6; ++k) {
                const int32_t last = engine.Lines.GetAt(0)->count - 1;
                int32_t column = int32_t(random.Below(uint32_t(last + 1)));
                if (length > 0xFFFF && k % 2 == 1)
                    column = std::min(last, 0xFFFF - 40 + int32_t(random.Below(80)));
                engine.CursorPos = engine.SelStart = engine.SelEnd = {column, 0};
                uint16_t enter = 13, backspace = 8;
                engine.KeyDown(enter, none, nullptr);
                ASSERT_EQ(engine.Lines.Count, 2);
                // The split line keeps the colouring of its text before its trailing blanks go.
                ASSERT_EQ(PackedOf(*engine.Lines.GetAt(1)), WholeLineColouring(*engine.Lines.GetAt(1)))
                    << length << ", text " << t << ", split at " << column;
                engine.CursorPos = engine.SelStart = engine.SelEnd = {0, 1};
                while (engine.Lines.Count > 1)
                    engine.KeyDown(backspace, none, nullptr);
                ASSERT_EQ(PackedOf(*engine.Lines.GetAt(0)), WholeLineColouring(*engine.Lines.GetAt(0)))
                    << length << ", text " << t << ", joined at " << column;
            }
        }
    }
}

// Measures every character 6 pixels wide and 14 high, and counts the characters it is given to
// measure or draw.
class CountingDriver : public vDisplayDriver<TCanvas> {
public:
    void TextExtent(const kl& text, int32_t& width, int32_t& height, int32_t count) override
    {
        TextExtent(text.data, width, height, count < 0 ? (text.count > 0 ? text.count - 1 : 0) : count);
    }
    void TextExtent(const char*, int32_t& width, int32_t& height, int32_t count) override
    {
        characters += count > 0 ? count : 0;
        width = 6 * (count > 0 ? count : 0);
        height = 14;
    }
    int32_t GetCharWidthA(char) override
    {
        ++characters;
        return 6;
    }
    void TextOutRect(int32_t x, int32_t, const char* text, vRect<int32_t>*, int32_t count) override
    {
        characters += count > 0 ? count : 0;
        // What lands in the view (600 pixels wide): each character by its left pixel.
        for (int32_t i = 0; i < count; ++i) {
            const int64_t left = int64_t(x) + 6 * int64_t(i);
            if (left >= -6 && left < 600)
                shown[int32_t(left)] = text[i];
        }
    }
    int64_t characters = 0;
    std::map<int32_t, char> shown;
};

constexpr int32_t megabyte = 1 << 20;

// An engine set up as the edit component sets it up, holding one line of a megabyte of code with the
// caret in its middle, drawn once.
struct LongLineEngine {
    CountingDriver driver;
    vEditEngine engine;

    // lines: that many lines of a megabyte, each of its own text, the first ending in two blanks.
    explicit LongLineEngine(int lines = 1)
    {
        Random random(7);
        AddRules(engine);
        std::string text = CodeText(random, megabyte);
        for (int l = 1; l < lines; ++l) {
            text.replace(text.size() - 2, 2, "  ");
            text += "\r\n" + CodeText(random, megabyte);
        }
        engine.LoadText(kl(text.c_str()), false, false, true);
        // A view of 100 characters scrolled to the caret, as typing along the line leaves it.
        engine.SetVisualSize(600, 400);
        engine.XScroll = -6 * (megabyte / 2) + 300;
        engine.CursorPos = engine.SelStart = engine.SelEnd = {megabyte / 2, 0};
        engine.PersistentSelection = true;
        engine.CharWidths.SetSize(256);
        engine.Driver = &driver;
        engine.RepaintAll(true);
    }
    ~LongLineEngine() { engine.Driver = nullptr; }

    // Typing, the arrows, Backspace and Delete: the text is as it was afterwards.
    void Keys(int rounds)
    {
        struct Key {
            bool typed;
            uint16_t code;
        };
        static const Key round[] = {{true, 'a'}, {true, 'b'}, {false, 37}, {false, 39},
                                    {false, 8},  {false, 37}, {false, 46}};
        vShiftState none;
        for (int k = 0; k < rounds; ++k)
            for (const Key& key : round) {
                uint16_t code = key.code;
                if (key.typed)
                    engine.DoChar(code, none);
                else
                    engine.KeyDown(code, none, nullptr);
            }
    }
};

// A key used to unpack the line's appearance into one list per character (tens of bytes for every
// character of the line) each time the line was coloured or drawn.
TEST(LongLineTest, KeysOnALongLineAllocateWhatTheyChange)
{
    LongLineEngine e;
    e.Keys(1); // the line's buffer grows once, to take a typed character
    const int64_t before = allocatedBytes.load();
    e.Keys(10);
    const int64_t allocated = allocatedBytes.load() - before;
    EXPECT_LT(allocated, 256 * 1024) << "70 keys on a line of a megabyte";
    EXPECT_EQ(e.engine.Lines.GetAt(0)->count, megabyte + 1);
    EXPECT_EQ(e.engine.CursorPos.x, megabyte / 2);
}

// A key used to lay the line out (measuring, and drawing what lies left of the view) from its first
// column up to the view, in the middle of the line.
TEST(LongLineTest, KeysOnALongLineLayOutWhatIsInView)
{
    LongLineEngine e;
    e.Keys(1);
    const int64_t before = e.driver.characters;
    e.Keys(10);
    const int64_t laidOut = e.driver.characters - before;
    // A view holds 100 characters; every key lays the cursor line out a few times, from a column at
    // most a few thousand characters left of the view.
    EXPECT_LT(laidOut, 70 * 20000) << "characters measured or drawn for 70 keys on a line of a megabyte";
    EXPECT_EQ(e.engine.Lines.GetAt(0)->count, megabyte + 1);
}

// A layout that starts at a column left of the view shows what a layout from the line's start shows:
// the same characters at the same pixels, the caret at the same place.
TEST(LongLineTest, ALayoutFromLeftOfTheViewShowsWhatAWholeOneShows)
{
    LongLineEngine edited;
    edited.Keys(3);
    vShiftState none;
    uint16_t typed = 'q';
    edited.engine.DoChar(typed, none);
    edited.driver.shown.clear();
    edited.engine.RepaintAll(false);
    ASSERT_TRUE(edited.engine.LayoutAnchorHolds(*edited.engine.Lines.GetAt(0)));

    // The same text, cursor and view in an engine that has not laid the line out yet.
    LongLineEngine fresh;
    fresh.engine.LoadText(edited.engine.GetText(), false, false, true);
    fresh.engine.CursorPos = edited.engine.CursorPos;
    fresh.engine.SelStart = edited.engine.SelStart;
    fresh.engine.SelEnd = edited.engine.SelEnd;
    fresh.engine.XScroll = edited.engine.XScroll;
    fresh.engine.DropLayoutAnchors();
    fresh.driver.shown.clear();
    fresh.engine.RepaintAll(false);

    EXPECT_FALSE(edited.driver.shown.empty());
    EXPECT_EQ(edited.driver.shown, fresh.driver.shown);
    EXPECT_EQ(edited.engine.CaretRect.left, fresh.engine.CaretRect.left);
    EXPECT_EQ(edited.engine.CaretRect.right, fresh.engine.CaretRect.right);
}

// Up, Down, a click, Home, End, Enter and Backspace on two long lines, each with the redraw it causes.
struct Move {
    const char* name;
    uint16_t key;    // 0: a click at the caret; back: the caret and the view put back to the middle
    vBorderSet host; // the direction the host puts a vertical key into
};
constexpr uint16_t back = 0xFFFF;
const Move moves[] = {{"Down", 40, vbsDown},  {"Up", 38, vbsUp},         {"click", 0, vbsNone},
                      {"Home", 36, vbsNone},  {"End", 35, vbsNone},      {"back", back, vbsNone},
                      {"Enter", 13, vbsNone}, {"Backspace", 8, vbsNone}, {"back", back, vbsNone},
                      {"Down", 40, vbsDown},  {"Up", 38, vbsUp}};

void Press(LongLineEngine& e, const Move& move)
{
    vShiftState none;
    if (move.key == back) {
        e.engine.CursorPos = e.engine.SelStart = e.engine.SelEnd = {megabyte / 2, 0};
        e.engine.XScroll = -6 * (megabyte / 2) + 300;
        e.engine.RepaintAll(true);
        return;
    }
    if (move.key == 0) {
        vShiftState click;
        click.Include(vssLeftButton);
        e.engine.MouseDown(e.engine.CaretRect.left + 1, e.engine.CaretRect.top + 1, click);
        return;
    }
    vBorders dir;
    if (move.host != vbsNone)
        dir.Include(move.host);
    uint16_t key = move.key;
    e.engine.KeyDown(key, none, &dir);
}

// A move used to measure the line it leaves and the line it reaches from column 0 (into an array of a
// width per character of the line), and to give a line ending in blanks one list per character when
// it trimmed it; Enter copied the line's halves more than once, and after Enter and Backspace the
// line was laid out from column 0 again.
TEST(LongLineTest, MovesOnLongLinesLayOutAndAllocateWhatTheyChange)
{
    LongLineEngine e(2);
    for (const Move& move : moves) {
        const int64_t characters = e.driver.characters, bytes = allocatedBytes.load();
        Press(e, move);
        const int64_t laidOut = e.driver.characters - characters, allocated = allocatedBytes.load() - bytes;
        EXPECT_LT(laidOut, 20000) << move.name;
        // Enter moves the half of the line behind the caret (half a megabyte) to a new line, Backspace
        // moves it back; colouring and laying a line out read at most what its packed form holds.
        EXPECT_LT(allocated, (move.key == 13 || move.key == 8 ? megabyte * 2 : megabyte)) << move.name;
    }
    EXPECT_EQ(e.engine.Lines.Count, 2);
}

// The same moves, laid out from the kept columns and from column 0: the caret lands at the same
// place, the view scrolls alike and shows the same characters; Enter and the join that Backspace
// makes colour their lines as colouring each whole line does.
TEST(LongLineTest, MovesFromAKeptColumnLandWhereWholeLayoutsLand)
{
    LongLineEngine kept(2), whole(2);
    for (const Move& move : moves) {
        kept.driver.shown.clear();
        whole.driver.shown.clear();
        whole.engine.DropLayoutAnchors();
        Press(kept, move);
        Press(whole, move);
        whole.engine.DropLayoutAnchors();
        kept.engine.RepaintAll(false);
        whole.engine.RepaintAll(false);
        EXPECT_EQ(kept.engine.CursorPos.x, whole.engine.CursorPos.x) << move.name;
        EXPECT_EQ(kept.engine.CursorPos.y, whole.engine.CursorPos.y) << move.name;
        EXPECT_EQ(kept.engine.XScroll, whole.engine.XScroll) << move.name;
        EXPECT_EQ(kept.engine.CaretRect.left, whole.engine.CaretRect.left) << move.name;
        EXPECT_EQ(kept.engine.CaretRect.top, whole.engine.CaretRect.top) << move.name;
        EXPECT_EQ(kept.engine.CaretRect.bottom, whole.engine.CaretRect.bottom) << move.name;
        EXPECT_EQ(kept.driver.shown, whole.driver.shown) << move.name;
        EXPECT_EQ(std::string(kept.engine.GetText().data), std::string(whole.engine.GetText().data))
            << move.name;
        for (int32_t l = 0; l < kept.engine.Lines.Count; ++l) {
            EXPECT_EQ(PackedOf(*kept.engine.Lines.GetAt(l)), PackedOf(*whole.engine.Lines.GetAt(l)))
                << move.name << ", line " << l;
            EXPECT_EQ(PackedOf(*kept.engine.Lines.GetAt(l)), WholeLineColouring(*kept.engine.Lines.GetAt(l)))
                << move.name << ", line " << l;
        }
    }
    EXPECT_GT(kept.engine.CursorPos.x, 0);
}

} // namespace
