// qlvn_displaybench: a full repaint of the edit engine through the GDI driver against plain
// ExtTextOut calls. The engine holds 60 lines of 120 characters of C++ text coloured by rules like the
// C++ preset's (keywords, strings, symbols, comments) and paints them on a memory device context
// (a 32-bit DIB section) three ways, in turn, in the same run:
//   - the engine with CharWidths storage (as its hosts give it): a run of one appearance is one text
//     output;
//   - the engine without storage: lines with appearance records go out one character at a time;
//   - the anchor: the same coloured runs the engine drew (recorded once from its first paint: text,
//     place, opaque rectangle, font, ink and paper) drawn by plain ExtTextOutA calls, each run's font
//     and colours selected directly (SelectObject, SetTextColor, SetBkColor).
// The anchor draws only the runs; the engine also fills what no text covers (the rest of each line,
// the margin) and works out its runs from the appearance records, so the ratio is on the safe side.
// Each round times a batch of repaints of each way; the median per repaint over the rounds is
// printed with both ratios to the anchor (target: at most 1.5 with storage).
//
// Usage: qlvn_displaybench [--rounds N] [--repaints N]
// Exit code: 0 when the target is met, 3 when it is not, 1 or 2 when nothing could be measured.
#include "kelmlib/display/Vcldriver_win.h"
#include "kelmlib/edit/Veditengine.h"

// The memory surface of the display tests.
#include "kelmlib/display/DibSurface_win.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 60;
constexpr int kColumns = 120;
constexpr double kTarget = 1.5;
constexpr int kExitTargetMissed = 3;

LARGE_INTEGER frequency;

double NowMs()
{
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return 1000.0 * double(t.QuadPart) / double(frequency.QuadPart);
}

// One text output of the engine, as the anchor repeats it.
struct Run {
    int x, y;
    std::string text;
    RECT rect;
    HFONT font;
    COLORREF ink, paper;
};

// The GDI driver, recording the runs it draws while recording is on.
class RecordingGdiDriver : public VCLDisplayDriver {
public:
    bool recording = false;
    std::vector<Run> runs;
    // The anchor's copies of the fonts the engine drew with, by the engine's handle.
    std::map<HGDIOBJ, HFONT> fonts;

    ~RecordingGdiDriver() override
    {
        for (auto& [original, copy] : fonts)
            DeleteObject(copy);
    }

    void TextOutRect(int32_t x, int32_t y, const char* text, vRect<int32_t>* rect, int32_t count) override
    {
        if (recording) {
            HDC dc = static_cast<HDC>(GetHandle());
            HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
            if (!fonts.count(font)) {
                LOGFONTA log{};
                GetObjectA(font, sizeof log, &log);
                fonts[font] = CreateFontIndirectA(&log);
            }
            Run run{x + XOffset,      y + YOffset,   std::string(text, size_t(count)), {}, fonts[font],
                    GetTextColor(dc), GetBkColor(dc)};
            run.rect = {rect->left, rect->top, rect->right, rect->bottom};
            runs.push_back(run);
        }
        VCLDisplayDriver::TextOutRect(x, y, text, rect, count);
    }
};

// C++ text of kColumns characters a line, cut from a longer source so that lines differ.
std::vector<std::string> CppLines()
{
    const char* source[] = {
        "int main(int count, char** names) { return count > 1 ? run(names[1]) : 0; } // entry point",
        "static const char* greeting = \"hello, world\"; unsigned long total = 0; // the sum so far",
        "for (int i = 0; i < count; ++i) { if (names[i] == nullptr) continue; total += strlen(names[i]); }",
        "while (total > 0) { total -= step; switch (mode) { case 1: break; default: return -1; } }",
        "struct Point { double x, y; }; class Shape { public: virtual ~Shape() {} virtual void Draw() = 0; "
        "};",
        "template <typename T> inline T Clamp(T v, T lo, T hi) { return v < lo ? lo : (v > hi ? hi : v); }",
        "namespace detail { bool ready = false; float scale = 1.5f; char buffer[64] = \"empty\"; } // state",
    };
    std::string all;
    for (int i = 0; all.size() < size_t(kLines * kColumns + kColumns); ++i) {
        all += source[i % 7];
        all += "    ";
    }
    std::vector<std::string> lines;
    for (int l = 0; l < kLines; ++l)
        lines.push_back(all.substr(size_t(l) * 97 % (all.size() - kColumns), kColumns));
    return lines;
}

template <class Rule>
Rule* AddRule(vEditEngine& engine, uint32_t ink, bool bold)
{
    auto* rule = new Rule;
    rule->RuleFont = engine.Font;
    rule->RuleFont.Ink = ink;
    rule->RuleFont.Paper = 0x80000000;
    if (bold)
        rule->RuleFont.Style.Include(fsBold);
    VFontToVLOGFONT(&rule->RuleFont, &rule->RuleFont.Log);
    rule->RuleFont.CreateHandleFromLog();
    engine.ColoringRules.Add(rule);
    return rule;
}

struct Options {
    int rounds = 9;
    int repaints = 20;
};

Options ReadOptions(int argc, char** argv)
{
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--rounds") == 0)
            o.rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--repaints") == 0)
            o.repaints = std::max(1, std::atoi(argv[i + 1]));
    }
    return o;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QueryPerformanceFrequency(&frequency);
    const Options options = ReadOptions(argc, argv);

    const int width = 1400, height = 1200;
    DibSurface surface(width, height);
    HDC dc = surface.Dc();

    int result = 0;
    {
        RecordingGdiDriver driver;
        vEditEngine engine;
        driver.Common = &engine.CanvasSet;
        engine.Driver = &driver;
        engine.OwnsDriver = false;
        engine.VisualWidth = width;
        engine.VisualHeight = height;
        engine.GuiterWidth = 12;
        engine.PrevCursorPos = engine.CursorPos = {0, 0};

        // Like the C++ preset: keywords, strings, symbols, comments.
        auto* keywords = AddRule<vWordsColoringInfoHolder>(engine, RGB(0, 0, 160), true);
        for (const char* word :
             {"int",       "char",     "return", "static",  "const",  "unsigned", "long",     "for",
              "if",        "continue", "while",  "switch",  "case",   "break",    "default",  "struct",
              "double",    "class",    "public", "virtual", "void",   "template", "typename", "inline",
              "namespace", "bool",     "false",  "float",   "nullptr"})
            keywords->Words.Add(kl(word));
        keywords->Delimiters = kl(" ()[]{}<>*&,;:.=+-!?~/");
        AddRule<vSBrColoringInfoHolder>(engine, RGB(160, 0, 0), false);
        auto* symbols = AddRule<vSymbolColoringInfoHolder>(engine, RGB(128, 0, 128), false);
        symbols->Symbols = kl("{}()[];");
        AddRule<vELCommentColoringInfoHolder>(engine, RGB(0, 128, 0), false);

        for (const std::string& text : CppLines()) {
            auto* line = new vEditLine;
            line->kl::operator=(kl(text.c_str()));
            engine.Lines.Add(line);
        }
        engine.DoSyntaxHighLightAt(0, engine.Lines.Count - 1);
        driver.SetCanvas(dc);

        auto paintEngine = [&](bool storage) {
            engine.CharWidths.SetSize(storage ? 256 : 0);
            engine.Paint(false, false);
        };
        // The runs of a paint with storage: what the anchor draws.
        driver.recording = true;
        paintEngine(true);
        driver.recording = false;
        const std::vector<Run> runs = driver.runs;
        int drawnLines = 0;
        for (const Run& run : runs)
            if (run.x == engine.GuiterWidth + 2)
                ++drawnLines;
        size_t characters = 0;
        for (const Run& run : runs)
            characters += run.text.size();

        auto paintAnchor = [&]() {
            for (const Run& run : runs) {
                SelectObject(dc, run.font);
                SetTextColor(dc, run.ink);
                SetBkColor(dc, run.paper);
                ExtTextOutA(dc, run.x, run.y, ETO_OPAQUE, &run.rect, run.text.data(), UINT(run.text.size()),
                            nullptr);
            }
        };

        std::vector<double> withStorage, withoutStorage, anchor;
        for (int round = 0; round <= options.rounds; ++round) {
            double t0 = NowMs();
            for (int i = 0; i < options.repaints; ++i)
                paintEngine(true);
            GdiFlush();
            double t1 = NowMs();
            for (int i = 0; i < options.repaints; ++i)
                paintEngine(false);
            GdiFlush();
            double t2 = NowMs();
            for (int i = 0; i < options.repaints; ++i)
                paintAnchor();
            GdiFlush();
            double t3 = NowMs();
            // The first round warms up and is not counted.
            if (round == 0)
                continue;
            withStorage.push_back((t1 - t0) / options.repaints);
            withoutStorage.push_back((t2 - t1) / options.repaints);
            anchor.push_back((t3 - t2) / options.repaints);
        }
        driver.SetCanvas(nullptr);
        engine.Driver = nullptr;

        const double stored = Median(withStorage), unstored = Median(withoutStorage), plain = Median(anchor);
        std::printf("full repaint of %d lines x %d characters (%d lines drawn, %zu runs, %zu characters), "
                    "median of %d rounds of %d repaints\n",
                    kLines, kColumns, drawnLines, runs.size(), characters, options.rounds, options.repaints);
        std::printf("  engine, CharWidths storage:     %8.3f ms\n", stored);
        std::printf("  engine, no CharWidths storage:  %8.3f ms\n", unstored);
        std::printf("  plain ExtTextOut of the runs:   %8.3f ms\n", plain);
        const bool met = stored / plain <= kTarget;
        std::printf("  with storage / plain:    %.2fx (target <= %.1fx): %s\n", stored / plain, kTarget,
                    met ? "met" : "NOT MET");
        if (!met)
            result = kExitTargetMissed;
        std::printf("  without storage / plain: %.2fx\n", unstored / plain);
        if (drawnLines != kLines) {
            std::printf("not every line was drawn\n");
            result = 1;
        }
    }
    return result;
}
