// Case 15: editing operations of the edit engine. At the cursor in the middle of texts of 1,000,
// 10,000 and 100,000 lines, Enter's operation (InsertLines at the cursor) and a typed character
// (DoChar, which redraws what changed) are repeated, against the same edits on a
// std::vector<std::string> line buffer; the engine draws through a driver that measures text
// without drawing, so that the redraw's own work is timed. What one edit costs the engine must not
// grow with the text. Then LoadText of a 1 MB text against splitting it into a
// std::vector<std::string>.
#include "Cases.h"
#include "Harness.h"

#include "kelmlib/edit/Veditengine.h"

#include <cstdint>
#include <cstdio>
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

std::string PerEditNote(const Result& few, int64_t fewLines, const Result& many, int64_t manyLines)
{
    if (few.state != Result::ok || many.state != Result::ok)
        return "per edit: not measured";
    const double perFew = few.seconds / edits * 1e9, perMany = many.seconds / edits * 1e9;
    char note[160];
    std::snprintf(note, sizeof note, "per edit: %.0f ns at %s lines, %.0f ns at %s lines: ratio %.2f", perFew,
                  CountText(fewLines).c_str(), perMany, CountText(manyLines).c_str(), perMany / perFew);
    return note;
}

} // namespace

void RunEditOpsCases()
{
    if (!CaseSelected(15))
        return;
    PrintHeader("15. Edit engine: Enter and a typed character at the cursor (target: 100K lines within 1.5x "
                "of 1K per edit); LoadText (target: within 3x of a vector split)");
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
    PrintNote(PerEditNote(first, sizes[0], last, sizes[2]));
    const std::string text = LoadedText(Scaled(1 << 20));
    PrintRow("LoadText, " + SizeText(int64_t(text.size())), EngineLoad(text), VectorLoad(text));
}

} // namespace bench
