// Case 14: the edit engine's syntax colouring. DoSyntaxHighLight over every line of a C++-like text
// with rules like those of the edit component's C++ preset (44 keywords, strings, symbols, comments to
// the end of the line), at 1,000 and 100,000 lines; the smaller text is coloured as many times over
// as makes the same number of lines, so that both rows time the same amount of work. What a line
// costs must not depend on how many lines the text has.
#include "Cases.h"
#include "Editrules.h"
#include "Harness.h"

#include "kelmlib/edit/Vcoloring.h"
#include "kelmlib/edit/Veditengine.h"

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <stdexcept>
#include <string>

namespace bench {
namespace {

// Keeps the compiler from dropping work whose result nothing reads.
volatile int64_t sink;

const char* const keywords[] = {
    "auto",    "bool",   "break",  "case",   "catch",    "char",    "class",    "const",   "continue",
    "default", "delete", "double", "do",     "else",     "enum",    "extern",   "float",   "for",
    "friend",  "if",     "inline", "int",    "long",     "new",     "operator", "private", "protected",
    "public",  "return", "short",  "signed", "sizeof",   "static",  "struct",   "switch",  "template",
    "this",    "throw",  "try",    "union",  "unsigned", "virtual", "void",     "while"};
static_assert(std::size(keywords) == 44);

// Lines of C++-like text, 20 to 70 characters, the same for the same seed: an indent, then keywords,
// names, numbers, operators and quoted texts, and now and then a comment at the end.
class CppLines {
public:
    explicit CppLines(uint64_t seed) : state_(seed) {}

    std::string Next()
    {
        static const char* const names[] = {"count", "text", "i", "node", "result", "value", "p", "size"};
        static const char* const operators[] = {" = ", " == ", "(",   ")", ";", " + ",
                                                "->",  ", ",   " < ", "[", "]"};
        std::string line(size_t(4 * Below(4)), ' ');
        const size_t target = 20 + Below(50);
        while (line.size() < target) {
            switch (Below(6)) {
            case 0:
            case 1:
                line += keywords[Below(44)];
                line += ' ';
                break;
            case 2:
                line += names[Below(8)];
                break;
            case 3:
                line += operators[Below(11)];
                break;
            case 4:
                line += Below(2) ? std::to_string(Below(1000)) : "\"a quoted text\"";
                break;
            default:
                line += "{ ";
                break;
            }
        }
        if (Below(4) == 0)
            line += " // a comment that runs to the end";
        return line;
    }

private:
    uint32_t Below(uint32_t n)
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return uint32_t(state_ >> 33) % n;
    }

    uint64_t state_;
};

// Colouring every line of an n-line text passes times over, as many times as asked: the seconds.
RepeatedWork Colouring(int64_t n, int64_t passes)
{
    return [n, passes](int64_t times) {
        vEditEngine engine;
        AddCppColouringRules(engine);
        CppLines maker(14);
        for (int64_t i = 0; i < n; ++i) {
            auto* line = new vEditLine;
            static_cast<kl&>(*line) = kl(maker.Next().c_str());
            engine.Lines.Add(line);
        }
        // Every timed pass recolours lines that carry their appearance already.
        engine.DoSyntaxHighLightAt(0, int32_t(n - 1));
        Stopwatch w;
        for (int64_t p = 0; p < passes * times; ++p)
            engine.DoSyntaxHighLightAt(0, int32_t(n - 1));
        const double seconds = w.Seconds();
        int64_t records = 0;
        for (vEditLine* line = engine.Lines.GetFirst(); line; line = engine.Lines.GetNext())
            records += line->PackedAppear.count / 3;
        if (records <= n)
            throw std::runtime_error("the text was not coloured");
        sink = records;
        return seconds;
    };
}

} // namespace

// The rules in the preset's order: keywords, strings, symbols, comments.
void AddCppColouringRules(vEditEngine& engine)
{
    auto* words = new vWordsColoringInfoHolder;
    for (const char* k : keywords)
        words->Words.Add(kl(k));
    words->Delimiters = kl(" \t()[]{};,.<>=+-*/&|!~?:\"'");
    engine.ColoringRules.Add(words);
    engine.ColoringRules.Add(new vSBrColoringInfoHolder);
    auto* symbols = new vSymbolColoringInfoHolder;
    symbols->Symbols = kl("()[]{};,<>=+-*&|!~?:");
    engine.ColoringRules.Add(symbols);
    engine.ColoringRules.Add(new vELCommentColoringInfoHolder);
}

std::string CppLikeText(int64_t size, char separator)
{
    std::string text;
    text.reserve(size_t(size) + 128);
    CppLines maker(14);
    while (int64_t(text.size()) < size) {
        if (!text.empty())
            text += separator;
        text += maker.Next();
    }
    text.resize(size_t(size));
    return text;
}

void RunEditCases()
{
    if (!CaseSelected(14))
        return;
    PrintHeader("14. Edit engine: syntax colouring per line (target: 100K lines within 1.2x of 1K per line)");
    const int64_t small = Scaled(1000), large = Scaled(100000), passes = large / small;
    // The two in turn: their ratio is the target, and a slow spell of the machine weighs on both.
    const auto [many, few] = MeasureInTurn(Colouring(large, 1), Colouring(small, passes));
    PrintRow("DoSyntaxHighLight, " + CountText(small) + " lines x " + std::to_string(passes), few, Result());
    PrintRow("DoSyntaxHighLight, " + CountText(large) + " lines x 1", many, Result());
    if (few.state == Result::ok && many.state == Result::ok) {
        const double perFew = few.seconds / double(large) * 1e9, perMany = many.seconds / double(large) * 1e9;
        char note[160];
        std::snprintf(note, sizeof note, "per line: %.0f ns at %s lines, %.0f ns at %s lines: ratio %.2f",
                      perFew, CountText(small).c_str(), perMany, CountText(large).c_str(), perMany / perFew);
        PrintNote(note);
    }
    CheckTarget("cost of a line at " + CountText(large) + " lines / at " + CountText(small), Ratio(many, few),
                1.2);
}

} // namespace bench
