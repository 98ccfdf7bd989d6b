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
// with the peak memory the keys took. Last, paints of a long line with the caret at its end and the
// view at its start, with the caret at column 0 or the line selected from there and the view at its
// end, and paging left from its end, each against paints of the same view with the caret in it.
#include "Cases.h"
#include "Editrules.h"
#include "Harness.h"

#include "kelmlib/edit/Veditengine.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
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

// The seconds of the edits on an engine holding an n-line text, the cursor in its middle line.
Result EngineEdits(int64_t n)
{
    return Measure([n] {
        MeasuringDriver driver;
        vEditEngine engine;
        engine.Driver = &driver;
        engine.VisualWidth = 600;
        engine.VisualHeight = 400;
        for (int64_t i = 0; i < n; ++i) {
            auto* line = new vEditLine;
            static_cast<kl&>(*line) = kl(LineText(i).c_str());
            engine.Lines.Add(line);
        }
        const auto middle = int32_t(n / 2);
        engine.TopLine = middle - 10;
        engine.CursorPos = {10, middle};
        // The first paint lays every line out once, as a host's does.
        engine.RepaintAll(true);
        vShiftState none;
        Stopwatch w;
        for (int32_t k = 0; k < edits; ++k) {
            engine.InsertLines(engine.CursorPos.y, 0);
            uint16_t character = 'x';
            engine.DoChar(character, none);
        }
        const double seconds = w.Seconds();
        if (engine.Lines.Count != n + edits)
            throw std::runtime_error("the lines were not inserted");
        sink = engine.CursorPos.y;
        engine.Driver = nullptr;
        return seconds;
    });
}

// The same edits on a vector of lines: the line split at the cursor, the rest indented as the line
// was, then the character inserted.
Result VectorEdits(int64_t n)
{
    return Measure([n] {
        std::vector<std::string> lines;
        lines.reserve(size_t(n));
        for (int64_t i = 0; i < n; ++i)
            lines.push_back(LineText(i));
        size_t line = size_t(n / 2), column = 10;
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
        const double seconds = w.Seconds();
        sink = int64_t(lines.size());
        return seconds;
    });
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

Result EngineLoad(const std::string& text)
{
    return Measure([&text] {
        const kl loaded(text.c_str());
        vEditEngine engine;
        Stopwatch w;
        engine.LoadText(loaded, false, false, false);
        const double seconds = w.Seconds();
        sink = engine.Lines.Count;
        return seconds;
    });
}

Result VectorLoad(const std::string& text)
{
    return Measure([&text] {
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
    });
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

Result LongLineKeys(const std::string& text, const KeyMemory& memory)
{
    return Measure([&text, &memory] {
        CountingDriver driver;
        vEditEngine engine;
        SetUpAsTheComponent(engine, driver, text);
        if (engine.Lines.Count != 1)
            throw std::runtime_error("the text is not one line");
        engine.CursorPos = {int32_t(text.size() / 2), 0};
        engine.SelStart = engine.SelEnd = engine.CursorPos;
        // The view scrolled to the caret, as typing along the line leaves it.
        engine.XScroll = int32_t(-6 * int64_t(text.size() / 2) + 300);
        engine.RepaintAll(true);
        vShiftState none;
        const int64_t before = MemoryOfProcess("VmRSS:");
        ResetPeakMemory();
        Stopwatch w;
        for (int32_t k = 0; k < keyRounds; ++k) {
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
        sink = driver.drawn;
        engine.Driver = nullptr;
        return seconds;
    });
}

// Caret moves timed per long line: rounds of five that leave the text and the view as they were.
constexpr int32_t moveKeysPerRound = 5;
// Line breaks timed per long line: rounds of Enter, Backspace and End.
constexpr int32_t breakKeysPerRound = 3;

// On the first of two long lines (the same text twice), the caret near the middle and the view
// scrolled to it, each round putting the caret and the view back: with breaks, Enter, Backspace
// and End; else a click at the caret, Down, Up, Home and End. The line starts and ends with no blank
// and the caret stands behind none, so that no move trims, Enter does not indent and Backspace joins
// the two halves again.
Result LongLineMoves(std::string line, bool breaks)
{
    line.erase(0, line.find_first_not_of(' '));
    line.erase(line.find_last_not_of(' ') + 1);
    size_t caret = line.size() / 2;
    while (caret + 1 < line.size() && line[caret - 1] == ' ')
        ++caret;
    return Measure([&line, caret, breaks] {
        CountingDriver driver;
        vEditEngine engine;
        SetUpAsTheComponent(engine, driver, line + "\r\n" + line);
        if (engine.Lines.Count != 2)
            throw std::runtime_error("the text is not two lines");
        const vPoint<int32_t> middle{int32_t(caret), 0};
        const int32_t scroll = int32_t(-6 * int64_t(caret) + 300);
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
        for (int32_t k = 0; k < keyRounds; ++k) {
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
        if (engine.Lines.Count != 2 || engine.Lines.GetAt(0)->count != int32_t(line.size()) + 1)
            throw std::runtime_error("the moves did not leave the text as it was");
        sink = driver.drawn;
        engine.Driver = nullptr;
        return seconds;
    });
}

// Paints timed per long line: the time of that many paints, worked out from as many as take at least
// paintSeconds, so that each side of a comparison is timed long enough for noise not to decide it.
constexpr int32_t paints = 1000;
constexpr double paintSeconds = 0.1;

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

// Paints of the long line text as view has it, the engine set up in the child on the first
// repetition (its first paint lays the line out up to the view, as opening the view does).
Repetition LongLinePaints(const std::string& text, PaintedView view)
{
    auto kept = std::make_shared<std::unique_ptr<PaintedLine>>();
    return [&text, view, kept] {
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
        int64_t painted = 0;
        Stopwatch w;
        do {
            for (int32_t k = 0; k < 100; ++k) {
                if (view.pagesLeft)
                    p.engine.XScroll = p.engine.XScroll + p.page > 0 ? p.scroll : p.engine.XScroll + p.page;
                if (view.caretInEachView) {
                    const int64_t middle = (300 - int64_t(p.engine.XScroll) - p.engine.GuiterWidth - 2) / 6;
                    p.engine.CursorPos = p.engine.SelStart =
                        p.engine.SelEnd = {int32_t(std::clamp<int64_t>(middle, 0, length)), 0};
                }
                p.engine.RepaintAll(false);
            }
            painted += 100;
        } while (w.Seconds() < paintSeconds);
        const double seconds = w.Seconds() / double(painted) * paints;
        if (!view.pagesLeft && p.engine.XScroll != p.scroll)
            throw std::runtime_error("the paints scrolled the view");
        sink = p.driver.drawn;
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
        "of 1K per edit); LoadText (target: within 3x of a vector split); keys on one long line (target: "
        "1 MB within 2x of 10 KB per key); paints with the caret or a selection left or right of the view "
        "and pages left from the end (target: within 1.5x of the caret in view)");
    Series series;
    Result first, last;
    const int64_t sizes[] = {Scaled(1000), Scaled(10000), Scaled(100000)};
    for (int64_t n : sizes) {
        const Result ours = EngineEdits(n);
        series.Row("InsertLines + DoChar x " + std::to_string(edits) + ", " + CountText(n) + " lines", n,
                   ours, VectorEdits(n));
        if (n == sizes[0])
            first = ours;
        last = ours;
    }
    PrintNote(PerOperationNote("edit", first, "at " + CountText(sizes[0]) + " lines", last,
                               "at " + CountText(sizes[2]) + " lines", edits));
    CheckTarget("cost of an edit at " + CountText(sizes[2]) + " lines / at " + CountText(sizes[0]),
                Ratio(last, first), 1.5);
    const std::string text = LoadedText(Scaled(1 << 20));
    PrintRow("LoadText, " + SizeText(int64_t(text.size())), EngineLoad(text), VectorLoad(text), Target{3});

    // Keystrokes on one long line: what a key costs must not grow with the line (target: 1 MB
    // within 2x of 10 KB per key).
    const TempDir folder;
    Series keys;
    Result shortLine, longLine;
    const int64_t lengths[] = {Scaled(10 << 10), Scaled(1 << 20), Scaled(10 << 20)};
    std::string notes;
    for (int64_t length : lengths) {
        const KeyMemory memory{folder.Path() + "/keymemory" + std::to_string(length)};
        const Result ours = LongLineKeys(LongLineText(length), memory);
        keys.Row(std::to_string(keyRounds * keysPerRound) + " keys on a line of " + SizeText(length), length,
                 ours, Result());
        if (length == lengths[0])
            shortLine = ours;
        if (length == lengths[1])
            longLine = ours;
        const int64_t used = memory.Read();
        notes += (notes.empty() ? "memory the keys took: " : ", ") + SizeText(length) + " line " +
                 (used < 0 ? std::string("not measured") : SizeText(used));
    }
    PrintNote(notes);
    PrintNote(PerOperationNote("key", shortLine, "on " + SizeText(lengths[0]), longLine,
                               "on " + SizeText(lengths[1]), keyRounds * keysPerRound));
    CheckTarget("cost of a key on " + SizeText(lengths[1]) + " / on " + SizeText(lengths[0]),
                Ratio(longLine, shortLine), 2);

    // Rows of the rounds on the three lengths, and the cost of one operation on the first two against
    // its target (ratioAtMost 0: none).
    const auto moveRows = [&lengths](bool breaks, const std::string& what, const char* operation,
                                     int32_t perRound, double ratioAtMost) {
        Series rows;
        Result shortLine, longLine;
        for (int64_t length : lengths) {
            const Result ours = LongLineMoves(LongLineText(length), breaks);
            rows.Row(std::to_string(keyRounds * perRound) + " " + what + " on lines of " + SizeText(length),
                     length, ours, Result());
            if (length == lengths[0])
                shortLine = ours;
            if (length == lengths[1])
                longLine = ours;
        }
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
        for (int64_t length : {lengths[1], lengths[2]}) {
            const std::string line = LongLineText(length);
            const auto [ours, anchor] =
                MeasureInTurn(LongLinePaints(line, row.view), LongLinePaints(line, row.anchor));
            rows.Row(std::to_string(paints) + " paints, " + row.what + ", " + SizeText(length), length, ours,
                     anchor, Target{1.5});
        }
    }
}

} // namespace bench
