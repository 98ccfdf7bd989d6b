// Case 15: editing operations of the edit engine. At the cursor in the middle of texts of 1,000,
// 10,000 and 100,000 lines, Enter's operation (InsertLines at the cursor) and a typed character
// (DoChar, which redraws what changed) are repeated, against the same edits on a
// std::vector<std::string> line buffer; the engine draws through a driver that measures text
// without drawing, so that the redraw's own work is timed. What one edit costs the engine must not
// grow with the text. Then LoadText of a 1 MB text against splitting it into a
// std::vector<std::string>. And keystrokes on one long line (10 KB, 1 MB, 10 MB, loaded from a text
// whose lines end in LF alone, which is one line): typing, Backspace, Delete and the arrows with the
// cursor in the middle, the engine set up as the edit component sets it up (the C++ colouring rules,
// character widths kept), through a driver whose measuring and drawing cost what they are given;
// with the peak memory the keys took. Then paints of a long line with the caret at its end and the
// view at its start, with the caret at column 0 or the line selected from there and the view at its
// end, and paging left from its end, each against paints of the same view with the caret in it.
// Last, paints of a view full of long lines scrolled right against the same view at column 0. Every
// ratio with a target is timed in turn in one child process.
#include "Cases.h"
#include "Editrules.h"
#include "Harness.h"

#include "kelmlib/edit/Veditengine.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace bench {
namespace {

volatile int64_t sink;

// Edits timed per text.
constexpr int32_t edits = 1000;

// Measures every character 6 pixels wide and every text 14 high, and draws nothing.
class MeasuringDriver : public vDisplayDriver<TCanvas> {
public:
    void TextExtent(const kl& text, int32_t& width, int32_t& height, int32_t count) override
    {
        width = 6 * (count < 0 ? (text.count > 0 ? text.count - 1 : 0) : count);
        height = 14;
    }
    void TextExtent(const char*, int32_t& width, int32_t& height, int32_t count) override
    {
        width = 6 * (count < 0 ? 0 : count);
        height = 14;
    }
    int32_t GetCharWidthA(char) override { return 6; }
};

// Measures and draws as a display system does: what a call costs grows with the characters it is
// given (6 pixels each, 14 high).
class CountingDriver : public vDisplayDriver<TCanvas> {
public:
    void TextExtent(const kl& text, int32_t& width, int32_t& height, int32_t count) override
    {
        TextExtent(text.data, width, height, count < 0 ? (text.count > 0 ? text.count - 1 : 0) : count);
    }
    void TextExtent(const char* text, int32_t& width, int32_t& height, int32_t count) override
    {
        width = 6 * Touch(text, count);
        height = 14;
    }
    int32_t GetCharWidthA(char) override { return 6; }
    void TextOutRect(int32_t, int32_t, const char* text, vRect<int32_t>*, int32_t count) override
    {
        drawn += Touch(text, count);
    }
    int64_t drawn = 0;

private:
    static int32_t Touch(const char* text, int32_t count)
    {
        int32_t n = 0;
        for (int32_t i = 0; text && i < count; ++i)
            n += static_cast<unsigned char>(text[i]) != 0;
        sink = n;
        return count < 0 ? 0 : count;
    }
};

// Line i of the texts: an indent and some words.
std::string LineText(int64_t i)
{
    return "    value = value + " + std::to_string(i) + "; // the line's remark";
}

// Batches of the edits on an engine holding an n-line text, the cursor in its middle line, the
// engine made once in the child: each batch is timed, and what it inserted then goes again (untimed),
// so that every batch edits the same text of n lines from the same view.
RepeatedWork EngineEdits(int64_t n)
{
    struct Edited {
        MeasuringDriver driver;
        vEditEngine engine;
        ~Edited() { engine.Driver = nullptr; }
    };
    auto kept = std::make_shared<std::unique_ptr<Edited>>();
    return [n, kept](int64_t times) {
        const auto middle = int32_t(n / 2);
        if (!*kept) {
            *kept = std::make_unique<Edited>();
            vEditEngine& engine = (*kept)->engine;
            engine.Driver = &(*kept)->driver;
            engine.VisualWidth = 600;
            engine.VisualHeight = 400;
            for (int64_t i = 0; i < n; ++i) {
                auto* line = new vEditLine;
                static_cast<kl&>(*line) = kl(LineText(i).c_str());
                engine.Lines.Add(line);
            }
        }
        vEditEngine& engine = (*kept)->engine;
        vShiftState none;
        double seconds = 0;
        for (int64_t t = 0; t < times; ++t) {
            engine.TopLine = middle - 10;
            engine.XScroll = 0;
            engine.CursorPos = engine.SelStart = engine.SelEnd = {10, middle};
            // The paint lays every line out once, as a host's first does.
            engine.RepaintAll(true);
            Stopwatch w;
            for (int32_t k = 0; k < edits; ++k) {
                engine.InsertLines(engine.CursorPos.y, 0);
                uint16_t character = 'x';
                engine.DoChar(character, none);
            }
            seconds += w.Seconds();
            if (engine.Lines.Count != n + edits)
                throw std::runtime_error("the lines were not inserted");
            // From the end of the line split first to the cursor behind the last character typed.
            const vPoint<int32_t> from{engine.Lines.GetAt(middle)->count - 1, middle};
            engine.CopyRangeToClipboard(from, engine.CursorPos, true, false);
            if (engine.Lines.Count != n)
                throw std::runtime_error("the inserted lines did not go");
        }
        sink = engine.CursorPos.y;
        return seconds;
    };
}

// The same edits on a vector of lines: the line split at the cursor, the rest indented as the line
// was, then the character inserted; after each batch the lines it made are joined again (untimed).
RepeatedWork VectorEdits(int64_t n)
{
    auto kept = std::make_shared<std::vector<std::string>>();
    return [n, kept](int64_t times) {
        std::vector<std::string>& lines = *kept;
        if (lines.empty()) {
            lines.reserve(size_t(n));
            for (int64_t i = 0; i < n; ++i)
                lines.push_back(LineText(i));
        }
        const size_t first = size_t(n / 2);
        double seconds = 0;
        for (int64_t t = 0; t < times; ++t) {
            size_t line = first, column = 10;
            Stopwatch w;
            for (int32_t k = 0; k < edits; ++k) {
                std::string& text = lines[line];
                const size_t indent =
                    text.find_first_not_of(' ') == std::string::npos ? 0 : text.find_first_not_of(' ');
                std::string tail = std::string(indent, ' ') + text.substr(std::min(column, text.size()));
                text.resize(std::min(column, text.size()));
                lines.insert(lines.begin() + std::ptrdiff_t(line) + 1, std::move(tail));
                ++line;
                column = indent;
                lines[line].insert(column, 1, 'x');
                ++column;
            }
            seconds += w.Seconds();
            lines[first] += lines[line].substr(column);
            lines.erase(lines.begin() + std::ptrdiff_t(first) + 1, lines.begin() + std::ptrdiff_t(line) + 1);
            if (int64_t(lines.size()) != n)
                throw std::runtime_error("the inserted lines did not go");
        }
        sink = int64_t(lines.size());
        return seconds;
    };
}

// A text of about size bytes: lines of LineText with CR LF between them.
std::string LoadedText(int64_t size)
{
    std::string text;
    text.reserve(size_t(size) + 64);
    for (int64_t i = 0; int64_t(text.size()) < size; ++i) {
        if (i > 0)
            text += "\r\n";
        text += LineText(i);
    }
    return text;
}

// Loading the text into a new engine (made and destroyed untimed).
Repetition EngineLoad(const std::string& text)
{
    return [&text] {
        const kl loaded(text.c_str());
        vEditEngine engine;
        Stopwatch w;
        engine.LoadText(loaded, false, false, false);
        const double seconds = w.Seconds();
        sink = engine.Lines.Count;
        return seconds;
    };
}

// Splitting the text into a new vector of lines (destroyed untimed).
Repetition VectorLoad(const std::string& text)
{
    return [&text] {
        Stopwatch w;
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t found = text.find("\r\n"); found != std::string::npos; found = text.find("\r\n", start)) {
            lines.emplace_back(text, start, found - start);
            start = found + 2;
        }
        lines.emplace_back(text, start);
        const double seconds = w.Seconds();
        sink = int64_t(lines.size());
        return seconds;
    };
}

// Keystrokes timed per long line: rounds of seven keys that leave the text as it was.
constexpr int32_t keyRounds = 200;
constexpr int32_t keysPerRound = 7;

// Resets the peak resident size of this process that the system keeps.
void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A size the system tells of this process ("VmHWM:" its peak resident size since the last
// ResetPeakMemory, "VmRSS:" its resident size now), in bytes; -1 when it does not tell.
int64_t MemoryOfProcess(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == field) {
            int64_t kilobytes = -1;
            status >> kilobytes;
            return kilobytes < 0 ? -1 : kilobytes * 1024;
        }
    return -1;
}

// What the keystrokes on a line took beyond the memory held before them (the largest of the
// repetitions; the child process writes it for the parent).
struct KeyMemory {
    std::string path;
    int64_t Read() const
    {
        std::ifstream in(path);
        int64_t bytes = -1;
        in >> bytes;
        return bytes;
    }
};

// The text of a long line: C++-like code whose lines end in LF alone (so the engine takes it as one
// line), without "//", which would make the rest of the line one comment.
std::string LongLineText(int64_t size)
{
    std::string text = CppLikeText(size, '\n');
    for (size_t at = text.find("//"); at != std::string::npos; at = text.find("//", at))
        text[at + 1] = '*';
    return text;
}

// An engine set up as the edit component sets its engine up (the C++ rules, character widths kept),
// drawing through driver in a view of 600 by 400 pixels, holding text.
void SetUpAsTheComponent(vEditEngine& engine, CountingDriver& driver, const std::string& text)
{
    engine.Driver = &driver;
    engine.VisualWidth = 600;
    engine.VisualHeight = 400;
    engine.CharWidths.SetSize(256);
    engine.PersistentSelection = true;
    AddCppColouringRules(engine);
    engine.WordDelimiters = kl(" \t()[]{};,.<>=+-*/&|!~?:\"'");
    engine.LoadText(kl(text.c_str()), false, false, true);
}

// A long line in an engine set up as the edit component sets its engine up, made in the child when
// first asked for: the line's text (or texts) kept with it, through a counting driver.
struct LongLines {
    CountingDriver driver;
    vEditEngine engine;
    ~LongLines() { engine.Driver = nullptr; }
};

// Rounds of keystrokes on a long line: the engine made once in the child, with the caret in the
// middle and the view scrolled to it, as typing along the line leaves it; the rounds leave the text
// as it was. What the rounds took beyond the memory held before them goes to memory.
RepeatedWork LongLineKeys(const std::string& text, const KeyMemory& memory)
{
    auto kept = std::make_shared<std::unique_ptr<LongLines>>();
    return [&text, &memory, kept](int64_t times) {
        if (!*kept) {
            *kept = std::make_unique<LongLines>();
            SetUpAsTheComponent((*kept)->engine, (*kept)->driver, text);
            if ((*kept)->engine.Lines.Count != 1)
                throw std::runtime_error("the text is not one line");
        }
        vEditEngine& engine = (*kept)->engine;
        engine.CursorPos = {int32_t(text.size() / 2), 0};
        engine.SelStart = engine.SelEnd = engine.CursorPos;
        engine.XScroll = int32_t(-6 * int64_t(text.size() / 2) + 300);
        engine.RepaintAll(true);
        vShiftState none;
        const int64_t before = MemoryOfProcess("VmRSS:");
        ResetPeakMemory();
        Stopwatch w;
        for (int64_t k = 0; k < times * keyRounds; ++k) {
            uint16_t a = 'a', b = 'b';
            engine.DoChar(a, none);
            engine.DoChar(b, none);
            for (uint16_t key : {uint16_t(37), uint16_t(39), uint16_t(8), uint16_t(37), uint16_t(46)}) {
                uint16_t pressed = key;
                engine.KeyDown(pressed, none, nullptr);
            }
        }
        const double seconds = w.Seconds();
        const int64_t peak = MemoryOfProcess("VmHWM:");
        if (engine.Lines.Count != 1 || engine.Lines.GetAt(0)->count != int32_t(text.size()) + 1 ||
            engine.CursorPos.x != int32_t(text.size() / 2))
            throw std::runtime_error("the keys did not leave the text as it was");
        if (peak >= 0 && before >= 0) {
            const int64_t used = std::max<int64_t>(peak - before, 0);
            if (used > memory.Read())
                std::ofstream(memory.path) << used;
        }
        sink = (*kept)->driver.drawn;
        return seconds;
    };
}

// Caret moves timed per long line: rounds of five that leave the text and the view as they were.
constexpr int32_t moveKeysPerRound = 5;
// Line breaks timed per long line: rounds of Enter, Backspace and End.
constexpr int32_t breakKeysPerRound = 3;

// The line without blanks at its ends, and the caret near its middle behind no blank.
struct MovedLine {
    std::string text;
    size_t caret;
};

MovedLine ForMoves(std::string line)
{
    line.erase(0, line.find_first_not_of(' '));
    line.erase(line.find_last_not_of(' ') + 1);
    size_t caret = line.size() / 2;
    while (caret + 1 < line.size() && line[caret - 1] == ' ')
        ++caret;
    return {std::move(line), caret};
}

// Rounds on the first of two long lines (the same text twice), the caret near the middle and the view
// scrolled to it, each round putting the caret and the view back: with breaks, Enter, Backspace and
// End; else a click at the caret, Down, Up, Home and End. The line starts and ends with no blank and
// the caret stands behind none, so that no move trims, Enter does not indent and Backspace joins the
// two halves again. The engine is made in the child when first asked for.
RepeatedWork LongLineMoves(const MovedLine& line, bool breaks)
{
    auto kept = std::make_shared<std::unique_ptr<LongLines>>();
    return [&line, breaks, kept](int64_t times) {
        const vPoint<int32_t> middle{int32_t(line.caret), 0};
        const int32_t scroll = int32_t(-6 * int64_t(line.caret) + 300);
        if (!*kept) {
            *kept = std::make_unique<LongLines>();
            SetUpAsTheComponent((*kept)->engine, (*kept)->driver, line.text + "\r\n" + line.text);
            if ((*kept)->engine.Lines.Count != 2)
                throw std::runtime_error("the text is not two lines");
        }
        vEditEngine& engine = (*kept)->engine;
        engine.CursorPos = engine.SelStart = engine.SelEnd = middle;
        engine.XScroll = scroll;
        engine.RepaintAll(true);
        const int32_t clickX = engine.CaretRect.left + 1, clickY = 7;
        vShiftState none, click;
        click.Include(vssLeftButton);
        auto key = [&engine, &none](uint16_t code, vBorderSet direction) {
            vBorders dir;
            if (direction != vbsNone)
                dir.Include(direction);
            engine.KeyDown(code, none, &dir);
        };
        Stopwatch w;
        for (int64_t k = 0; k < times * keyRounds; ++k) {
            if (breaks) {
                key(13, vbsNone);
                key(8, vbsNone);
            } else {
                engine.MouseDown(clickX, clickY, click);
                key(40, vbsDown);
                key(38, vbsUp);
                key(36, vbsNone);
            }
            key(35, vbsNone);
            engine.CursorPos = engine.SelStart = engine.SelEnd = middle;
            engine.XScroll = scroll;
        }
        const double seconds = w.Seconds();
        if (engine.Lines.Count != 2 || engine.Lines.GetAt(0)->count != int32_t(line.text.size()) + 1)
            throw std::runtime_error("the moves did not leave the text as it was");
        sink = (*kept)->driver.drawn;
        return seconds;
    };
}

// One round of the work in an engine made anew for each repetition (its set-up untimed), each in a
// child process: for rows without a target, which also time what the first rounds on a new engine
// cost.
Result MeasureAnew(const std::function<RepeatedWork()>& make)
{
    return Measure([&make] { return make()(1); });
}

// Paints timed per long line: the time of that many paints.
constexpr int32_t paints = 1000;

// Where the caret, the selection and the view of a long line stand while it is painted.
struct PaintedView {
    bool viewAtEnd;     // else at the line's start
    int64_t caret;      // from the line's start; a negative one from its end
    int64_t selectFrom; // the selection's other end, as caret; equal to caret: none
    // End first, then each paint a view's width further left (from the end again at the start).
    bool pagesLeft;
    // Paging, the caret put in the middle of each view (as Page Up would) instead of staying.
    bool caretInEachView = false;
};

struct PaintedLine {
    CountingDriver driver;
    vEditEngine engine;
    int32_t scroll = 0;
    int32_t page = 0;
};

// Paints of the long line text as view has it, each work `paints` of them, the engine set up in the
// child when first asked for (its first paint lays the line out up to the view, as opening the view
// does).
RepeatedWork LongLinePaints(const std::string& text, PaintedView view)
{
    auto kept = std::make_shared<std::unique_ptr<PaintedLine>>();
    return [&text, view, kept](int64_t times) {
        const int64_t length = int64_t(text.size());
        const auto column = [length](int64_t c) { return int32_t(c < 0 ? length + 1 + c : c); };
        if (!*kept) {
            *kept = std::make_unique<PaintedLine>();
            PaintedLine& p = **kept;
            SetUpAsTheComponent(p.engine, p.driver, text);
            if (p.engine.Lines.Count != 1)
                throw std::runtime_error("the text is not one line");
            // The view at the end as the scroll bar dragged to its end leaves it.
            const int64_t atEnd = 600 - (6 * length + p.engine.GuiterWidth + 2 + 1);
            p.scroll = view.viewAtEnd ? int32_t(atEnd) : 0;
            p.page = 600 - p.engine.GuiterWidth;
            p.engine.SelStart = {column(view.selectFrom), 0};
            p.engine.CursorPos = p.engine.SelEnd = {column(view.caret), 0};
            p.engine.XScroll = p.scroll;
            if (view.pagesLeft) {
                uint16_t end = 35;
                vShiftState none;
                p.engine.KeyDown(end, none, nullptr);
                p.scroll = p.engine.XScroll;
            }
            p.engine.RepaintAll(false);
        }
        PaintedLine& p = **kept;
        p.engine.XScroll = p.scroll;
        Stopwatch w;
        for (int64_t k = 0; k < times * paints; ++k) {
            if (view.pagesLeft)
                p.engine.XScroll = p.engine.XScroll + p.page > 0 ? p.scroll : p.engine.XScroll + p.page;
            if (view.caretInEachView) {
                const int64_t middle = (300 - int64_t(p.engine.XScroll) - p.engine.GuiterWidth - 2) / 6;
                p.engine.CursorPos = p.engine.SelStart =
                    p.engine.SelEnd = {int32_t(std::clamp<int64_t>(middle, 0, length)), 0};
            }
            p.engine.RepaintAll(false);
        }
        const double seconds = w.Seconds();
        if (!view.pagesLeft && p.engine.XScroll != p.scroll)
            throw std::runtime_error("the paints scrolled the view");
        sink = p.driver.drawn;
        return seconds;
    };
}

// Lines of the text of a view of long lines: the view shows 29 (400 pixels, 14 a line) and measures
// the 30th.
constexpr int32_t viewLines = 32;

// Paints of a view of long lines (viewLines copies of the line, one a line) scrolled to show the line
// from its column first on, the caret on the sixth line in view. The engine is made in the child when
// first asked for, its first paint laying the lines out up to the view; each work is `paints` paints.
RepeatedWork ViewOfLongLinesPaints(const std::string& line, int32_t first)
{
    auto kept = std::make_shared<std::unique_ptr<LongLines>>();
    return [&line, first, kept](int64_t times) {
        // Column first at the text area's left edge, where column 0 is at XScroll 0.
        const int32_t scroll = int32_t(-6 * int64_t(first));
        if (!*kept) {
            std::string text;
            text.reserve(size_t(viewLines) * (line.size() + 2));
            for (int32_t l = 0; l < viewLines; ++l)
                text += (l > 0 ? "\r\n" : "") + line;
            *kept = std::make_unique<LongLines>();
            vEditEngine& engine = (*kept)->engine;
            SetUpAsTheComponent(engine, (*kept)->driver, text);
            if (engine.Lines.Count != viewLines)
                throw std::runtime_error("the text is not the view's lines");
            engine.CursorPos = engine.SelStart = engine.SelEnd = {first + 10, 5};
            engine.XScroll = scroll;
            engine.RepaintAll(false);
        }
        vEditEngine& engine = (*kept)->engine;
        Stopwatch w;
        for (int64_t k = 0; k < times * paints; ++k)
            engine.RepaintAll(false);
        const double seconds = w.Seconds();
        if (engine.XScroll != scroll)
            throw std::runtime_error("the paints scrolled the view");
        sink = (*kept)->driver.drawn;
        return seconds;
    };
}

// "per edit: ... ns at 1K lines, ... ns at 100K lines: ratio ...": what one operation cost in the two
// measurements of count operations each.
std::string PerOperationNote(const char* operation, const Result& few, const std::string& fewName,
                             const Result& many, const std::string& manyName, int64_t count)
{
    if (few.state != Result::ok || many.state != Result::ok)
        return std::string("per ") + operation + ": not measured";
    const double perFew = few.seconds / double(count) * 1e9, perMany = many.seconds / double(count) * 1e9;
    char note[200];
    std::snprintf(note, sizeof note, "per %s: %.0f ns %s, %.0f ns %s: ratio %.2f", operation, perFew,
                  fewName.c_str(), perMany, manyName.c_str(), perMany / perFew);
    return note;
}

} // namespace

void RunEditOpsCases()
{
    if (!CaseSelected(15))
        return;
    PrintHeader(
        "15. Edit engine: Enter and a typed character at the cursor (target: 100K lines within 1.5x "
        "of 1K per edit); LoadText (target: within 3x of a vector split); keys and moves on one long line "
        "(target: 1 MB within 2x of 10 KB per key and per move); paints with the caret or a selection left "
        "or right of the view, pages left from the end and a view full of long lines scrolled right "
        "(target: within 1.5x of the caret in view, of the view at column 0)");
    // Every ratio with a target is timed in turn in one child: the engine's edits at the two sizes,
    // the engine against the vector at each size (no target), the load against the split.
    const int64_t sizes[] = {Scaled(1000), Scaled(10000), Scaled(100000)};
    Series series;
    for (int64_t n : sizes) {
        const auto [ours, anchor] = MeasureInTurn(EngineEdits(n), VectorEdits(n));
        series.Row("InsertLines + DoChar x " + std::to_string(edits) + ", " + CountText(n) + " lines", n,
                   ours, anchor);
    }
    const auto [last, first] = MeasureInTurn(EngineEdits(sizes[2]), EngineEdits(sizes[0]));
    PrintNote(PerOperationNote("edit", first, "at " + CountText(sizes[0]) + " lines", last,
                               "at " + CountText(sizes[2]) + " lines", edits));
    CheckTarget("cost of an edit at " + CountText(sizes[2]) + " lines / at " + CountText(sizes[0]),
                Ratio(last, first), 1.5);
    const std::string text = LoadedText(Scaled(1 << 20));
    const auto [loaded, split] =
        MeasureInTurn(EachTimeAnew(EngineLoad(text)), EachTimeAnew(VectorLoad(text)));
    PrintRow("LoadText, " + SizeText(int64_t(text.size())), loaded, split, Target{3});

    // Keystrokes on one long line: what a key costs must not grow with the line (target: 1 MB
    // within 2x of 10 KB per key, the two timed in turn).
    const TempDir folder;
    const int64_t lengths[] = {Scaled(10 << 10), Scaled(1 << 20), Scaled(10 << 20)};
    const std::string lines[] = {LongLineText(lengths[0]), LongLineText(lengths[1]),
                                 LongLineText(lengths[2])};
    std::vector<KeyMemory> memories;
    for (int64_t length : lengths)
        memories.push_back(KeyMemory{folder.Path() + "/keymemory" + std::to_string(length)});
    const auto [longKeys, shortKeys] =
        MeasureInTurn(LongLineKeys(lines[1], memories[1]), LongLineKeys(lines[0], memories[0]));
    const Result longestKeys = MeasureAnew([&] { return LongLineKeys(lines[2], memories[2]); });
    Series keys;
    std::string notes;
    for (size_t i = 0; i < 3; ++i) {
        const Result& ours = i == 0 ? shortKeys : i == 1 ? longKeys : longestKeys;
        keys.Row(std::to_string(keyRounds * keysPerRound) + " keys on a line of " + SizeText(lengths[i]),
                 lengths[i], ours, Result());
        const int64_t used = memories[i].Read();
        notes += (notes.empty() ? "memory the keys took: " : ", ") + SizeText(lengths[i]) + " line " +
                 (used < 0 ? std::string("not measured") : SizeText(used));
    }
    PrintNote(notes);
    PrintNote(PerOperationNote("key", shortKeys, "on " + SizeText(lengths[0]), longKeys,
                               "on " + SizeText(lengths[1]), keyRounds * keysPerRound));
    CheckTarget("cost of a key on " + SizeText(lengths[1]) + " / on " + SizeText(lengths[0]),
                Ratio(longKeys, shortKeys), 2);

    // Rows of the rounds on the three lengths, and the cost of one operation on the first two against
    // its target (ratioAtMost 0: none; with a target the two are timed in turn).
    const MovedLine moved[] = {ForMoves(lines[0]), ForMoves(lines[1]), ForMoves(lines[2])};
    const auto moveRows = [&lengths, &moved](bool breaks, const std::string& what, const char* operation,
                                             int32_t perRound, double ratioAtMost) {
        Result shortLine, longLine;
        if (ratioAtMost > 0) {
            std::tie(longLine, shortLine) =
                MeasureInTurn(LongLineMoves(moved[1], breaks), LongLineMoves(moved[0], breaks));
        } else {
            shortLine = MeasureAnew([&] { return LongLineMoves(moved[0], breaks); });
            longLine = MeasureAnew([&] { return LongLineMoves(moved[1], breaks); });
        }
        const Result longest = MeasureAnew([&] { return LongLineMoves(moved[2], breaks); });
        Series rows;
        for (size_t i = 0; i < 3; ++i)
            rows.Row(std::to_string(keyRounds * perRound) + " " + what + " on lines of " +
                         SizeText(lengths[i]),
                     lengths[i],
                     i == 0   ? shortLine
                     : i == 1 ? longLine
                              : longest,
                     Result());
        PrintNote(PerOperationNote(operation, shortLine, "on " + SizeText(lengths[0]), longLine,
                                   "on " + SizeText(lengths[1]), keyRounds * perRound));
        if (ratioAtMost > 0)
            CheckTarget(std::string("cost of a ") + operation + " on " + SizeText(lengths[1]) + " / on " +
                            SizeText(lengths[0]),
                        Ratio(longLine, shortLine), ratioAtMost);
    };
    // Caret moves on long lines: the same target. A click, Down, Up, Home and End start from the
    // columns kept left of the view and near the caret (run starts, runs being at most 256
    // characters), stop at the view's edge or at the caret, and read only the packed colouring
    // records they pass: what a move costs is what it lays out, about a view on every line. The
    // 10 MB row adds the first End of each measurement, laid out from the middle to the line's end.
    moveRows(false, "moves and clicks", "move", moveKeysPerRound, 2);

    // Line breaks (no target): Enter and Backspace each move the half of the line behind the caret
    // once, and End after them measures from the last column kept before the caret to the line's
    // end, since the join changed the text behind every column kept beyond it. All three grow with
    // the line and are bounded by it: one block move each, one layout of the half it measures.
    moveRows(true, "of Enter, Backspace and End", "break", breakKeysPerRound, 0);

    // Paints of a long line with the caret, a selection or a kept column left or right of the view,
    // each against the same paints of the same views with the caret in them (and the selection
    // beginning in the view; paging, the caret put in each page's view) (target: within 1.5x): a
    // paint measures what it draws, not the line up to a caret right of the view, nor the line from
    // column 0 for a caret or a selection left of it, and paging left from the line's end starts
    // near each new view. Each side is timed in turn with the other.
    struct PaintRow {
        const char* what;
        PaintedView view, anchor;
    };
    const PaintedView inViewAtStart{false, 10, 10, false}, inViewAtEnd{true, -10, -10, false};
    const PaintRow paintRows[] = {
        {"caret at the end, view at the start", {false, -1, -1, false}, inViewAtStart},
        {"caret at column 0, view at the end", {true, 0, 0, false}, inViewAtEnd},
        {"line selected from column 0, view at the end", {true, -1, 0, false}, {true, -1, -50, false}},
        {"pages left from the end", {true, -1, -1, true}, {true, -1, -1, true, true}},
    };
    for (const PaintRow& row : paintRows) {
        Series rows;
        for (size_t i : {size_t(1), size_t(2)}) {
            const auto [ours, anchor] =
                MeasureInTurn(LongLinePaints(lines[i], row.view), LongLinePaints(lines[i], row.anchor));
            rows.Row(std::to_string(paints) + " paints, " + row.what + ", " + SizeText(lengths[i]),
                     lengths[i], ours, anchor, Target{1.5});
        }
    }

    // A view full of long lines (a CSV export, a log) scrolled right, against a view at column 0 of
    // lines that begin with what the scrolled view shows, so that both show the same characters in
    // the same colours (the view stays within the 65,535 columns the packed colouring holds) (target:
    // within 1.5x): every line in view, and the one below it, starts where the paint before began its
    // view; once a paint measured every line from column 0 as soon as more than eight were in view.
    Series view;
    for (const int64_t length : {Scaled(100 << 10), lengths[1]}) {
        const std::string& line = length == lengths[1] ? lines[1] : LongLineText(length);
        // A line of the C++-like text begins there: its colouring does not depend on what is before.
        const size_t from = line.find('\n', size_t(length / 2 < 50000 ? length / 2 : 50000)) + 1;
        const std::string rest = line.substr(from);
        const auto [ours, anchor] =
            MeasureInTurn(ViewOfLongLinesPaints(line, int32_t(from)), ViewOfLongLinesPaints(rest, 0));
        view.Row(std::to_string(paints) + " paints, " + std::to_string(viewLines) + " lines of " +
                     SizeText(length) + ", view at column " + std::to_string(from),
                 length, ours, anchor, Target{1.5});
    }
}

} // namespace bench
