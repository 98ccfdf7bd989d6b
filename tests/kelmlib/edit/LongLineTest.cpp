// Keys on long lines: what a key costs follows what it changes, not the length of the line. The
// colouring after an edit is found around the edit and must be what colouring the whole line gives;
// a key allocates and lays out only what it touches.
#include "kelmlib/edit/Vcoloring.h"
#include "kelmlib/edit/Veditengine.h"

#include "platform/Clipboard.h"
#include "support/HeldClipboard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

// Bytes handed out by operator new in this program, so that a test can see what a key allocates.
std::atomic<int64_t> allocatedBytes{0};

} // namespace

// The replacements below pair malloc with free on purpose; GCC sees the library's operator new inlined
// into a container and its memory freed by free, and warns where a test's containers are destroyed.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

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
// What std::stable_sort takes for its buffer: freed through the replaced delete too.
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    allocatedBytes.fetch_add(int64_t(size), std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept
{
    return ::operator new(size, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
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
        measured += count > 0 ? count : 0;
        width = 6 * (count > 0 ? count : 0);
        height = 14;
    }
    int32_t GetCharWidthA(char) override
    {
        ++characters;
        ++measured;
        return 6;
    }
    void TextOutRect(int32_t x, int32_t, const char* text, vRect<int32_t>*, int32_t count) override
    {
        characters += count > 0 ? count : 0;
        // What lands in the view (600 pixels wide): each character by its left pixel.
        for (int32_t i = 0; i < count; ++i) {
            const int64_t left = int64_t(x) + 6 * int64_t(i);
            if (left >= -6 && left < 600) {
                shown[int32_t(left)] = text[i];
                ++inView;
            }
        }
    }
    // Characters measured or drawn; measured; drawn where the view shows them.
    int64_t characters = 0;
    int64_t measured = 0;
    int64_t inView = 0;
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

// One line of 10 MB of code in an engine set up as the edit component sets it up, in a view of 600 by
// 400 pixels, not drawn yet.
struct TenMegabyteLine {
    static constexpr int32_t length = 10 * megabyte;
    CountingDriver driver;
    vEditEngine engine;

    explicit TenMegabyteLine(uint64_t seed)
    {
        Random random(seed);
        AddRules(engine);
        engine.LoadText(kl(CodeText(random, length).c_str()), false, false, true);
        engine.SetVisualSize(600, 400);
        engine.PersistentSelection = true;
        engine.CharWidths.SetSize(256);
        engine.Driver = &driver;
    }
    ~TenMegabyteLine() { engine.Driver = nullptr; }
    TenMegabyteLine(const TenMegabyteLine&) = delete;
    TenMegabyteLine& operator=(const TenMegabyteLine&) = delete;
};

// A paint with the caret at the end of a line of 10 MB and the view at its start (the scroll bar
// dragged back after End) used to measure the whole line on the way to the caret. It measures what
// a paint with the caret in view measures; scrolling to the caret then still finds it.
TEST(LongLineTest, APaintWithTheCaretRightOfTheViewMeasuresWhatItDraws)
{
    constexpr int32_t length = TenMegabyteLine::length;
    TenMegabyteLine line(11);
    ASSERT_EQ(line.engine.Lines.Count, 1);
    vEditEngine& engine = line.engine;
    CountingDriver& driver = line.driver;
    const auto paint = [&](int32_t caret) {
        engine.CursorPos = engine.SelStart = engine.SelEnd = {caret, 0};
        engine.XScroll = 0;
        const int64_t before = driver.characters;
        engine.RepaintAll(false);
        return driver.characters - before;
    };
    const int64_t inView = paint(10);
    EXPECT_GT(inView, 0);
    EXPECT_LE(paint(length), inView);
    EXPECT_LE(paint(length / 2), inView);
    EXPECT_LE(paint(length), inView);

    engine.MakeCursorVisible();
    EXPECT_EQ(engine.XScroll, 600 - (int64_t(6) * length + engine.GuiterWidth + 2 + 1));
    engine.RepaintAll(false);
    EXPECT_GE(engine.CaretRect.left, engine.GuiterWidth);
    EXPECT_LE(engine.CaretRect.right, 600);
}

// Paints of the view at the end of a line of 10 MB with the caret or a selection left of it, and
// paints paging left from the end, used to lay the line out from column 0 up to the view: a caret
// left of the view, a mark that began before it, or a kept column too far back each cost every
// paint the whole line up to the view. Each measures about what a paint with the caret in view
// does. The first paint of the view measures the line up to it once.
TEST(LongLineTest, APaintMeasuresWhatItDrawsWhateverLiesLeftOfTheView)
{
    constexpr int32_t length = TenMegabyteLine::length;
    TenMegabyteLine line(13);
    ASSERT_EQ(line.engine.Lines.Count, 1);
    vEditEngine& engine = line.engine;
    CountingDriver& driver = line.driver;
    // The view at the line's end, as the scroll bar dragged to its end leaves it.
    const int32_t atEnd = 600 - (6 * length + engine.GuiterWidth + 2 + 1);
    const auto paint = [&](vPoint<int32_t> from, vPoint<int32_t> caret, int32_t xScroll) {
        engine.SelStart = from;
        engine.CursorPos = engine.SelEnd = caret;
        engine.XScroll = xScroll;
        const int64_t before = driver.characters;
        engine.RepaintAll(false);
        return driver.characters - before;
    };
    const vPoint<int32_t> inViewCaret{length - 10, 0};
    paint(inViewCaret, inViewCaret, atEnd);
    const int64_t inView = paint(inViewCaret, inViewCaret, atEnd);
    ASSERT_GT(inView, 0);

    struct Case {
        const char* what;
        vPoint<int32_t> from, caret;
    };
    const Case cases[] = {
        {"the caret at column 0", {0, 0}, {0, 0}},
        {"the caret in the middle", {length / 2, 0}, {length / 2, 0}},
        {"the whole line selected (Home, Shift+End)", {0, 0}, {length, 0}},
        {"then Shift+Left", {0, 0}, {length - 1, 0}},
        {"the whole line selected from its end", {length, 0}, {0, 0}},
        {"a selection from the middle into the view", {length / 2, 0}, {length - 5, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_LE(paint(c.from, c.caret, atEnd), 2 * inView)
            << c.what << "; with the caret in view: " << inView;
        EXPECT_LE(paint(c.from, c.caret, atEnd), 2 * inView) << c.what << ", painted again";
    }

    // The caret left of the view is placed where it is: scrolling to it shows it.
    paint({length / 2, 0}, {length / 2, 0}, atEnd);
    engine.MakeCursorVisible();
    engine.RepaintAll(false);
    EXPECT_GE(engine.CaretRect.left, engine.GuiterWidth);
    EXPECT_LE(engine.CaretRect.right, 600);

    // End, then pages of the view's width to the left.
    uint16_t endKey = 35;
    vShiftState none;
    engine.KeyDown(endKey, none, nullptr);
    engine.RepaintAll(false);
    const int32_t page = 600 - engine.GuiterWidth;
    int64_t worst = 0;
    for (int k = 1; k <= 30; ++k) {
        const vPoint<int32_t> caret = engine.CursorPos;
        worst = std::max(worst, paint(caret, caret, engine.XScroll + page));
    }
    EXPECT_LE(worst, 2 * inView) << "the costliest of 30 pages left from the end";
}

// A view full of long lines scrolled right (a CSV export, a log, minified data) used to cost every
// paint the whole of every line up to the view once more than eight lines were in it: the engine kept
// the columns of eight lines only, taken in turn, so each line's were gone before it was painted again
// (28 lines of 1 MB: 15 million characters measured a paint). Every line a paint lays out keeps them
// now, the line below the view too: each paint after the first at a place measures about what it
// draws, wherever the view stands and whatever the caret, and what the engine keeps follows the view.
TEST(LongLineTest, APaintOfAViewFullOfLongLinesMeasuresWhatItDraws)
{
    struct Case {
        const char* what;
        int32_t length;
        bool coloured;
    };
    const Case cases[] = {{"lines of 1 MB", megabyte, false}, {"lines of 100 KB, coloured", 100 << 10, true}};
    // The view shows 29 lines (400 pixels, 14 a line); the 30th is measured below it.
    constexpr int32_t lines = 32, shownLines = 29;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Random random(17);
        const std::string line = CodeText(random, size_t(c.length));
        std::string text;
        for (int32_t l = 0; l < lines; ++l)
            text += (l > 0 ? "\r\n" : "") + line;
        CountingDriver driver;
        vEditEngine engine;
        if (c.coloured)
            AddRules(engine);
        engine.LoadText(kl(text.c_str()), false, false, true);
        ASSERT_EQ(engine.Lines.Count, lines);
        engine.SetVisualSize(600, 400);
        engine.PersistentSelection = true;
        engine.CharWidths.SetSize(256);
        engine.Driver = &driver;

        struct Cost {
            int64_t measured, inView;
        };
        const auto paint = [&](int32_t xScroll, vPoint<int32_t> caret) {
            engine.CursorPos = engine.SelStart = engine.SelEnd = caret;
            engine.XScroll = xScroll;
            const Cost before{driver.measured, driver.inView};
            engine.RepaintAll(false);
            return Cost{driver.measured - before.measured, driver.inView - before.inView};
        };
        const int32_t half = c.length / 2;
        struct View {
            const char* where;
            int32_t xScroll, topLine;
        };
        const View views[] = {{"in the middle", -6 * half + 300, 0},
                              {"near the start", -6 * 3000, 0},
                              {"at the end", 600 - (6 * c.length + engine.GuiterWidth + 2 + 1), 0},
                              {"in the middle, two lines down", -6 * half + 300, 2}};
        const vPoint<int32_t> carets[] = {{half, 5}, {0, 0}, {c.length, 12}, {100, lines - 1}};
        for (const View& v : views) {
            engine.TopLine = v.topLine;
            // The first paint here lays the lines out from where the paints before kept columns.
            paint(v.xScroll, carets[0]);
            for (const vPoint<int32_t>& caret : carets)
                for (int k = 0; k < 2; ++k) {
                    const Cost cost = paint(v.xScroll, caret);
                    EXPECT_GE(cost.inView, 90 * shownLines) << v.where;
                    EXPECT_LE(cost.measured, 8 * cost.inView)
                        << v.where << ", the caret at " << caret.x << ", " << caret.y << ", painted "
                        << (k == 0 ? "once" : "twice");
                }
            // The lines kept for are those the view shows, the one below it and a few more.
            EXPECT_LE(int64_t(std::size(engine.LayoutAnchors)), shownLines + 1 + 8) << v.where;
        }
    }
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
        // End places the caret where it is, half a megabyte right of the view: the line is measured
        // from the view to its end once, and the other line, in view too, from its kept column to the
        // view the scroll brings (the cursor line is drawn from a column kept near the caret).
        EXPECT_LT(laidOut, move.key == 35 ? 2 * megabyte : 20000) << move.name;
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

// Measures each character by its code and by the ink it is drawn in (4 to 8 pixels), so that a layout
// that starts from a wrong column, or under a wrong drawing state, puts characters at other pixels;
// records what shows in the view (the text area, from the gutter's right edge at pixel 2 to 600): each
// character, with its ink, by its pixels. A character drawn wholly left of the text area is clipped
// away: a layout may start behind it.
class VaryingDriver : public vDisplayDriver<TCanvas> {
public:
    // Fonts are told apart by their ink; the presets serve inside a highlight, as a driver's do.
    VaryingDriver() { LoadPresets(); }
    int32_t WidthOf(char c) const { return 4 + (uint8_t(c) & 3) + (ink_ != 0 ? 1 : 0); }
    void ApplyFont(const vFont& font) override { ink_ = font.Ink; }
    void ApplyFont(int32_t n) override
    {
        if (const vFont* font = FontAt(n))
            ink_ = font->Ink;
    }
    void TextExtent(const kl& text, int32_t& width, int32_t& height, int32_t count) override
    {
        TextExtent(text.data, width, height, count < 0 ? (text.count > 0 ? text.count - 1 : 0) : count);
    }
    void TextExtent(const char* text, int32_t& width, int32_t& height, int32_t count) override
    {
        width = 0;
        for (int32_t i = 0; i < count; ++i)
            width += WidthOf(text[i]);
        height = 14;
    }
    int32_t GetCharWidthA(char c) override { return WidthOf(c); }
    void TextOutRect(int32_t x, int32_t y, const char* text, vRect<int32_t>*, int32_t count) override
    {
        int64_t left = x;
        for (int32_t i = 0; i < count; ++i) {
            if (left + WidthOf(text[i]) > textAreaLeft && left < 600)
                shown[{y, int32_t(left)}] = {text[i], ink_};
            left += WidthOf(text[i]);
        }
    }
    // By top pixel, then left pixel.
    std::map<std::pair<int32_t, int32_t>, std::pair<char, uint32_t>> shown;
    // The clip's left edge: the engine's gutter is 2 pixels wide.
    static constexpr int64_t textAreaLeft = 2;

private:
    uint32_t ink_ = 0;
};

// Holds the text a paste takes.
using HeldText = HeldClipboard;

// A text in an engine set up as the edit component sets it up, coloured by the C++ rules (each rule's
// font of its own ink) or not coloured at all.
struct ViewedText {
    VaryingDriver driver;
    vEditEngine engine;

    ViewedText(const std::string& text, bool coloured)
    {
        if (coloured) {
            AddRules(engine);
            for (int32_t i = 0; i < engine.ColoringRules.Index.count; ++i)
                engine.ColoringRules.Index.data[i]->RuleFont.Ink = uint32_t(i + 1);
        }
        engine.LoadText(kl(text.c_str()), false, false, true);
        engine.SetVisualSize(600, 400);
        engine.PersistentSelection = true;
        engine.CharWidths.SetSize(256);
        engine.Driver = &driver;
    }
    ~ViewedText() { engine.Driver = nullptr; }
    ViewedText(const ViewedText&) = delete;
    ViewedText& operator=(const ViewedText&) = delete;
};

// What an engine shows once its view is drawn again, and where a click and the caret's column land.
struct Shown {
    std::map<std::pair<int32_t, int32_t>, std::pair<char, uint32_t>> characters;
    int32_t caretLeft, caretRight, caretTop;
    std::vector<int32_t> clicks;
    int32_t caretPixel;
};

Shown Redrawn(ViewedText& t)
{
    t.driver.shown.clear();
    t.engine.RepaintAll(false);
    Shown s{t.driver.shown, t.engine.CaretRect.left, t.engine.CaretRect.right, t.engine.CaretRect.top, {}, 0};
    const int32_t l = t.engine.CursorPos.y;
    for (const int32_t x : {10, 200, 590})
        s.clicks.push_back(t.engine.GetSymbolPosAtPix(l, x, false, false));
    s.caretPixel = t.engine.GetSymbolPosAtPix(l, t.engine.CursorPos.x, true, false);
    return s;
}

// The engine, as it is after its edits and moves, shows what an engine shows that was given its text,
// caret and view afresh and lays every line out from column 0; the caret is inside the view, and
// every line is coloured as colouring it whole colours it. With sameRecords the fresh engine takes the
// lines' records as they are instead (Home and End trim a line's blanks without colouring it again).
// A host's move scrolls nothing (the caret is laid out where it is, in view or not); the next key
// brings it into view.
void ExpectAsFresh(ViewedText& edited, bool coloured, const std::string& step, bool inView = true,
                   bool sameRecords = false)
{
    vEditEngine& e = edited.engine;
    if (inView) {
        EXPECT_GE(e.CaretRect.left, e.GuiterWidth) << step << ": the caret left of the view";
        EXPECT_LE(e.CaretRect.right, e.VisualWidth) << step << ": the caret right of the view";
    }
    ViewedText fresh(std::string(e.GetText().data), coloured);
    fresh.engine.CursorPos = fresh.engine.PrevCursorPos = e.CursorPos;
    fresh.engine.SelStart = e.SelStart;
    fresh.engine.SelEnd = e.SelEnd;
    fresh.engine.XScroll = e.XScroll;
    fresh.engine.TopLine = e.TopLine;
    fresh.engine.IsOverwrite = e.IsOverwrite;
    fresh.engine.MarkLine = e.MarkLine;
    fresh.engine.MarkFrom = e.MarkFrom;
    fresh.engine.MarkTo = e.MarkTo;
    for (int32_t l = 0; sameRecords && l < e.Lines.Count; ++l)
        fresh.engine.Lines.GetAt(l)->PackedAppear = e.Lines.GetAt(l)->PackedAppear;
    const Shown now = Redrawn(edited), whole = Redrawn(fresh);
    EXPECT_FALSE(now.characters.empty()) << step;
    EXPECT_TRUE(now.characters == whole.characters) << step << ": other characters or pixels";
    EXPECT_EQ(now.caretLeft, whole.caretLeft) << step;
    EXPECT_EQ(now.caretRight, whole.caretRight) << step;
    EXPECT_EQ(now.caretTop, whole.caretTop) << step;
    EXPECT_EQ(now.clicks, whole.clicks) << step << ": clicks land on other columns";
    EXPECT_EQ(now.caretPixel, whole.caretPixel) << step;
    for (int32_t l = 0; coloured && !sameRecords && l < e.Lines.Count; ++l)
        EXPECT_EQ(PackedOf(*e.Lines.GetAt(l)), WholeLineColouring(*e.Lines.GetAt(l)))
            << step << ", line " << l;
}

enum class Act { Paste, Cut, End, Home, Right, Left, HostMove, View };

struct Action {
    Act act;
    vPoint<int32_t> at{0, 0}; // where a paste goes, a cut starts, the host puts the caret or the view goes
    vPoint<int32_t> to{0, 0}; // where a cut ends
    int32_t pasted = 0;       // characters pasted, then CR LF
};

struct Exactness {
    const char* name;
    bool coloured;
    int lines;
    int32_t length; // characters of each line
    int32_t column; // the caret's column on line 0, the view scrolled to it
    std::vector<Action> actions;
};

// The caret at the point, in the middle of a view scrolled to it (the pixel found by a layout from
// column 0), without a redraw.
void ShowAt(vEditEngine& e, vPoint<int32_t> at)
{
    e.CursorPos = e.PrevCursorPos = e.SelStart = e.SelEnd = at;
    // The pixel is the view's: XScroll is in it.
    e.XScroll = std::min(0, e.XScroll + 300 - e.GetSymbolPosAtPix(at.y, at.x, true, false));
}

void Apply(ViewedText& t, HeldText& clipboard, const Action& a, Random& random)
{
    vEditEngine& e = t.engine;
    vShiftState none, shift;
    shift.Include(vssShift);
    uint16_t key = 0;
    switch (a.act) {
    case Act::Paste:
        clipboard.text = CodeText(random, size_t(a.pasted)) + "\r\n";
        e.CursorPos = e.SelStart = e.SelEnd = a.at;
        key = 45;
        e.KeyDown(key, shift, nullptr);
        return;
    case Act::Cut:
        e.SelStart = a.at;
        e.CursorPos = e.SelEnd = a.to;
        key = 46;
        e.KeyDown(key, shift, nullptr);
        return;
    case Act::HostMove:
        e.MoveCursorTo(a.at.x, a.at.y, nullptr, true, false);
        return;
    case Act::View:
        ShowAt(e, a.at);
        return;
    case Act::End:
        key = 35;
        break;
    case Act::Home:
        key = 36;
        break;
    case Act::Right:
        key = 39;
        break;
    case Act::Left:
        key = 37;
        break;
    }
    e.KeyDown(key, none, nullptr);
}

const char* ActName(Act act)
{
    static const char* const names[] = {"paste", "cut", "End", "Home", "Right", "Left", "host move", "view"};
    return names[int(act)];
}

class KeptColumnExactness : public ::testing::TestWithParam<Exactness> {};

// Pastes and cuts that leave the line as long as it was (its buffer and its records' count too), and
// End, Home, Right, Left and a host's cursor move to a column outside the view, on long and short
// lines, coloured or not: after each, the view is what a fresh engine's whole layout shows.
TEST_P(KeptColumnExactness, TheViewIsWhatAWholeLayoutShows)
{
    const Exactness& c = GetParam();
    Random random(uint64_t(c.length) * 7 + uint64_t(c.column));
    std::string text = CodeText(random, size_t(c.length));
    for (int l = 1; l < c.lines; ++l)
        text += "\r\n" + CodeText(random, size_t(c.length));
    HeldText clipboard;
    platform::SeamOverride<platform::Clipboard> seam(platform::ClipboardSeam, clipboard);
    ViewedText t(text, c.coloured);
    vEditEngine& e = t.engine;
    // The caret at the column, in the middle of the view, and the view drawn (which keeps a column of
    // each long line left of it).
    ShowAt(e, {c.column, 0});
    e.RepaintAll(false);
    ExpectAsFresh(t, c.coloured, std::string(c.name) + ", at the start");
    int step = 0;
    for (const Action& a : c.actions) {
        Apply(t, clipboard, a, random);
        ExpectAsFresh(t, c.coloured,
                      std::string(c.name) + ", " + ActName(a.act) + " (" + std::to_string(++step) + ")",
                      a.act != Act::HostMove);
    }
}

const Action pasteLineAt100{Act::Paste, {100, 0}, {0, 0}, 39900};
const Action cutTo100Below{Act::Cut, {100, 0}, {100, 1}};
const Action backInTheMiddle{Act::HostMove, {30000, 0}}, viewInTheMiddle{Act::View, {30000, 0}};
const Action end{Act::End}, home{Act::Home}, right{Act::Right}, left{Act::Left};

INSTANTIATE_TEST_SUITE_P(
    Steps, KeptColumnExactness,
    ::testing::Values(
        Exactness{"paste, coloured",
                  true,
                  1,
                  40000,
                  30000,
                  {pasteLineAt100, viewInTheMiddle, backInTheMiddle, right}},
        Exactness{"paste, plain",
                  false,
                  1,
                  40000,
                  30000,
                  {pasteLineAt100, viewInTheMiddle, backInTheMiddle, right}},
        Exactness{
            "cut, coloured", true, 2, 40000, 30000, {cutTo100Below, viewInTheMiddle, backInTheMiddle, right}},
        Exactness{
            "cut, plain", false, 2, 40000, 30000, {cutTo100Below, viewInTheMiddle, backInTheMiddle, left}},
        Exactness{"End on a plain line", false, 1, 3000, 0, {end, home, end, left}},
        Exactness{"End on a short coloured line", true, 1, 150, 0, {end, home, end, left}},
        Exactness{"End and Home on a long coloured line", true, 1, 40000, 20000, {end, home, end}},
        Exactness{"host move right of the view, plain",
                  false,
                  1,
                  3000,
                  0,
                  {Action{Act::HostMove, {2500, 0}}, right, Action{Act::HostMove, {10, 0}}, left}},
        Exactness{"host move right of the view, coloured",
                  true,
                  1,
                  150,
                  0,
                  {Action{Act::HostMove, {140, 0}}, right, Action{Act::HostMove, {3, 0}}, left}},
        Exactness{"host move on a long coloured line",
                  true,
                  2,
                  40000,
                  20000,
                  {Action{Act::HostMove, {39000, 0}}, left, Action{Act::HostMove, {5000, 1}}, right}}),
    [](const ::testing::TestParamInfo<Exactness>& info) {
        std::string name;
        for (const char ch : std::string(info.param.name))
            name += std::isalnum(uint8_t(ch)) ? ch : '_';
        return name;
    });

// The last layout of a line can end with a run whose left edge is at pixel -1, which once also meant
// "lay out to a column only" to the next layout: the next line then showed its first character only.
TEST(KeptColumnTest, ARunStartingAtPixelMinusOneIsAnOrdinaryRun)
{
    // Line 0 is two runs, "ab" and the symbol ";" (5 and 6 pixels before it); the text begins 4 pixels
    // right of the view's origin, so the scroll puts ";" at pixel -1.
    ViewedText t("ab;\r\nabcdefghij", true);
    vEditEngine& e = t.engine;
    e.XScroll = -16;
    e.CursorPos = e.PrevCursorPos = e.SelStart = e.SelEnd = {3, 1};
    const Shown shown = Redrawn(t);
    std::string second;
    for (const auto& [pixel, drawn] : shown.characters)
        if (pixel.first >= 14 && pixel.second >= 0)
            second += drawn.first;
    // a, b and c lie left of the view (at -12, -7 and -1).
    EXPECT_EQ(second, "defghij") << "the visible characters of the second line";
}

// A removal that takes a line from 65,536 characters to 65,535 brings the end of a token at the line's
// end into what the packed form holds: the line is coloured as colouring it whole colours it.
TEST(LongLineTest, ALineShortenedToWhatThePackedFormHoldsKeepsItsLastEndRecord)
{
    Random random(5);
    vShiftState none;
    for (const char* ending : {"unsigned", "x\"abc", "// comment", "int"}) {
        for (const int32_t column : {0, 1000, 65000, 65530}) {
            std::string text = CodeText(random, 65536 - std::strlen(ending) - 1) + " " + ending;
            vEditEngine engine;
            AddRules(engine);
            engine.LoadText(kl(text.c_str()), false, false, true);
            vEditLine& line = *engine.Lines.GetAt(0);
            ASSERT_EQ(line.count - 1, 65536);
            engine.CursorPos = engine.SelStart = engine.SelEnd = {column, 0};
            uint16_t key = 46;
            engine.KeyDown(key, none, nullptr);
            ASSERT_EQ(line.count - 1, 65535);
            EXPECT_EQ(PackedOf(line), WholeLineColouring(line)) << ending << ", removed at " << column;
        }
    }
}

// Random edits and moves on two long lines, coloured and not, each followed by the comparison with a
// fresh engine's whole layout: typing, Backspace, Delete, Enter, pastes and cuts of a line or across
// lines, End, Home, the arrows, a host's cursor move and a view moved to a column.
TEST(KeptColumnTest, RandomStepsShowWhatAWholeLayoutShows)
{
    for (const bool coloured : {true, false}) {
        Random random(coloured ? 21 : 22);
        const std::string text = CodeText(random, 12000) + "\r\n" + CodeText(random, 12000);
        HeldText clipboard;
        platform::SeamOverride<platform::Clipboard> seam(platform::ClipboardSeam, clipboard);
        ViewedText t(text, coloured);
        vEditEngine& e = t.engine;
        ShowAt(e, {9000, 0});
        e.RepaintAll(false);
        vShiftState none;
        const auto Shifted = [&](uint16_t key) {
            vShiftState shift;
            shift.Include(vssShift);
            e.KeyDown(key, shift, nullptr);
        };
        for (int step = 0; step < 150; ++step) {
            const int32_t l = int32_t(random.Below(uint32_t(e.Lines.Count)));
            const int32_t length = e.Lines.GetAt(l)->count - 1;
            const vPoint<int32_t> somewhere{int32_t(random.Below(uint32_t(length + 1))), l};
            const uint32_t what = random.Below(12);
            std::string name;
            bool inView = true;
            if (what < 3) {
                const uint16_t keys[] = {'x', 8, 46};
                uint16_t key = keys[what];
                // Typing and deleting happen at a caret in view.
                ShowAt(e, somewhere);
                if (what == 0)
                    e.DoChar(key, none);
                else
                    e.KeyDown(key, none, nullptr);
                name = what == 0 ? "typing" : what == 1 ? "Backspace" : "Delete";
            } else if (what < 5) {
                clipboard.text = CodeText(random, 1 + random.Below(3000)) + (what == 4 ? "\r\n" : "");
                ShowAt(e, somewhere);
                Shifted(45);
                name = "paste";
            } else if (what < 6) {
                // Across lines while there are two, else within the line.
                const int32_t below =
                    e.Lines.Count > 1 ? 1 + int32_t(random.Below(uint32_t(e.Lines.Count - 1))) : 0;
                e.SelStart = {int32_t(random.Below(3000)), 0};
                e.CursorPos = e.SelEnd = {int32_t(random.Below(3000)) + (below ? 0 : 3000), below};
                Shifted(46);
                name = "cut";
            } else if (what < 10) {
                const uint16_t keys[] = {35, 36, 37, 39};
                uint16_t key = keys[what - 6];
                e.KeyDown(key, none, nullptr);
                name = "key " + std::to_string(key);
            } else if (what < 11) {
                e.MoveCursorTo(somewhere.x, somewhere.y, nullptr, true, false);
                name = "host move";
                inView = false;
            } else {
                ShowAt(e, somewhere);
                name = "view";
                inView = false;
            }
            ExpectAsFresh(t, coloured,
                          (coloured ? "coloured, step " : "plain, step ") + std::to_string(step) + " " + name,
                          inView, true);
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

// Typing, Backspace, Delete, Enter and a join on lines of a view full of long lines, coloured and
// not, the view moved to each edit: every line's kept columns follow its edits, whichever lines the
// view shows, and each view is what a fresh engine's whole layout of the same records shows (Enter
// trims the blanks it leaves at the end of the line without colouring it again).
TEST(KeptColumnTest, EditsInAViewFullOfLongLinesShowWhatAWholeLayoutShows)
{
    for (const bool coloured : {true, false}) {
        Random random(coloured ? 41 : 42);
        std::string text = CodeText(random, 5000);
        for (int l = 1; l < 34; ++l)
            text += "\r\n" + CodeText(random, 5000);
        ViewedText t(text, coloured);
        vEditEngine& e = t.engine;
        ShowAt(e, {3000, 2});
        e.RepaintAll(false);
        vShiftState none;
        for (int step = 0; step < 40; ++step) {
            // A line the view shows, at a column near the view's middle.
            const int32_t l = std::min(e.Lines.Count - 1, e.TopLine + int32_t(random.Below(29)));
            const int32_t length = e.Lines.GetAt(l)->count - 1;
            const int32_t column = std::min(length, 2500 + int32_t(random.Below(1000)));
            ShowAt(e, {column, l});
            const uint32_t what = random.Below(5);
            uint16_t key = 0;
            if (what == 0) {
                key = 'x';
                e.DoChar(key, none);
            } else {
                const uint16_t keys[] = {8, 46, 13, 8};
                key = keys[what - 1];
                // A join: Backspace at the start of the line.
                if (what == 4 && l > 0)
                    e.CursorPos = e.PrevCursorPos = e.SelStart = e.SelEnd = {0, l};
                e.KeyDown(key, none, nullptr);
            }
            ExpectAsFresh(t, coloured,
                          std::string(coloured ? "coloured" : "plain") + ", step " + std::to_string(step) +
                              ", key " + std::to_string(key) + " on line " + std::to_string(l),
                          false, true);
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

// Selections and a marked range that begin left of the view, a caret left of it, overwrite mode, and
// typing in view between them, on two long lines, coloured and not: each view is what a fresh
// engine's whole layout shows, the caret where it is even left of the view.
TEST(KeptColumnTest, MarksAndCaretsLeftOfTheViewShowWhatAWholeLayoutShows)
{
    for (const bool coloured : {true, false}) {
        Random random(coloured ? 31 : 32);
        const std::string text = CodeText(random, 12000) + "\r\n" + CodeText(random, 12000);
        ViewedText t(text, coloured);
        vEditEngine& e = t.engine;
        ShowAt(e, {9000, 0});
        e.RepaintAll(false);
        const auto somewhere = [&] {
            const int32_t l = int32_t(random.Below(uint32_t(e.Lines.Count)));
            return vPoint<int32_t>{int32_t(random.Below(uint32_t(e.Lines.GetAt(l)->count))), l};
        };
        // The view moved to a column of the cursor line, the caret and the selection left as they are.
        const auto viewAt = [&](int32_t column) {
            const int32_t l = e.CursorPos.y;
            e.XScroll = std::min(0, e.XScroll + 300 - e.GetSymbolPosAtPix(l, column, true, false));
        };
        vShiftState none, shift;
        shift.Include(vssShift);
        for (int step = 0; step < 150; ++step) {
            const uint32_t what = random.Below(7);
            std::string name;
            if (what == 0) {
                e.SelStart = somewhere();
                e.CursorPos = e.SelEnd = somewhere();
                viewAt(int32_t(random.Below(12000)));
                name = "selection";
            } else if (what == 1) {
                const uint16_t keys[] = {35, 36, 37, 39};
                uint16_t key = keys[random.Below(4)];
                e.KeyDown(key, shift, nullptr);
                name = "shift+key " + std::to_string(key);
            } else if (what == 2) {
                viewAt(int32_t(random.Below(12000)));
                name = "view";
            } else if (what == 3) {
                // Typing happens at a caret in view.
                ShowAt(e, somewhere());
                uint16_t key = 'x';
                e.DoChar(key, none);
                name = "typing";
            } else if (what == 4) {
                e.MarkLine = random.Below(2) ? 0 : 14;
                e.MarkFrom = int32_t(random.Below(12000));
                e.MarkTo = e.MarkFrom + 1 + int32_t(random.Below(4000));
                name = "marked range";
            } else if (what == 5) {
                e.IsOverwrite = !e.IsOverwrite;
                name = "overwrite";
            } else {
                e.SelStart = e.SelEnd = e.CursorPos;
                viewAt(int32_t(random.Below(12000)));
                name = "no selection";
            }
            ExpectAsFresh(t, coloured,
                          (coloured ? "coloured, step " : "plain, step ") + std::to_string(step) + " " + name,
                          false, true);
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

// The triples of packed records in the reverse order.
std::vector<uint16_t> Reversed(const std::vector<uint16_t>& packed)
{
    std::vector<uint16_t> reversed;
    for (size_t i = packed.size() / 3; i-- > 0;)
        reversed.insert(reversed.end(), packed.begin() + std::ptrdiff_t(3 * i),
                        packed.begin() + std::ptrdiff_t(3 * i + 3));
    return reversed;
}

// A layout reads a line's records where they lie only while the engine knows them to be in position
// order. Records a host gave in another order are drawn as the same records in order are; once the
// engine colours the line again (the same characters), and after an edit that changes the colouring
// before the view, the layouts read the records the colouring wrote, not what the engine knew of the
// earlier ones: the view, the clicks and the caret are a fresh engine's.
TEST(KeptColumnTest, RecordsColouredAgainAreReadAsTheColouringWroteThem)
{
    Random random(31);
    const std::string text = CodeText(random, 40000);
    ViewedText t(text, true);
    vEditEngine& e = t.engine;
    const std::vector<uint16_t> coloured = PackedOf(*e.Lines.GetAt(0));
    e.LoadText(kl(text.c_str()), false, false, false);
    vEditLine& line = *e.Lines.GetAt(0);
    for (const uint16_t v : Reversed(coloured))
        line.PackedAppear.Add(v);
    ShowAt(e, {30000, 0});
    const Shown given = Redrawn(t);
    EXPECT_FALSE(e.PackedIndexOf(line).Ordered);
    ViewedText fresh(text, true);
    fresh.engine.CursorPos = fresh.engine.PrevCursorPos = fresh.engine.SelStart = fresh.engine.SelEnd =
        e.CursorPos;
    fresh.engine.XScroll = e.XScroll;
    const Shown inOrder = Redrawn(fresh);
    EXPECT_FALSE(given.characters.empty());
    EXPECT_TRUE(given.characters == inOrder.characters) << "records out of order";
    EXPECT_EQ(given.clicks, inOrder.clicks);
    EXPECT_EQ(given.caretPixel, inOrder.caretPixel);

    e.DoSyntaxHighLight(0);
    ASSERT_EQ(PackedOf(line), coloured);
    EXPECT_TRUE(e.PackedIndexOf(line).Ordered);
    ExpectAsFresh(t, true, "coloured again");
    vShiftState none;
    for (const uint16_t key : {uint16_t(35), uint16_t(36), uint16_t(39)}) {
        uint16_t pressed = key;
        e.KeyDown(pressed, none, nullptr);
        ExpectAsFresh(t, true, "key " + std::to_string(key) + " after colouring again");
    }
    // A quote typed near the start makes what follows it a quoted text up to the next quote.
    ShowAt(e, {100, 0});
    uint16_t quote = '"';
    e.DoChar(quote, none);
    ShowAt(e, {30000, 0});
    ExpectAsFresh(t, true, "a quote typed before the view");
    uint16_t endKey = 35;
    e.KeyDown(endKey, none, nullptr);
    ExpectAsFresh(t, true, "End after the quote");
}

} // namespace
