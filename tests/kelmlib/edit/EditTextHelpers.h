// What the text and clipboard tests of the edit engine share: lines in and out of an engine as plain
// strings, positions as readable text.
#pragma once

#include "kelmlib/edit/Veditengine.h"

#include "support/RecordingDriver.h"

#include <memory>
#include <string>
#include <vector>

namespace edittext {

using Lines = std::vector<std::string>;

inline std::string TextOf(const kl& s)
{
    return s.count > 0 ? std::string(s.data, size_t(s.count - 1)) : std::string();
}

// The engine's lines become these texts, as they are (no tab expanded, nothing coloured).
inline void SetLines(vEditEngine& engine, const std::vector<std::string>& lines)
{
    engine.Lines.Clear();
    for (const std::string& text : lines) {
        auto line = std::make_unique<vEditLine>();
        static_cast<kl&>(*line) = kl(text.c_str());
        engine.Lines.Add(line.get());
        line.release();
    }
}

// The lines, the cursor and the two ends of the selection.
inline void SetState(vEditEngine& engine, const std::vector<std::string>& lines, vPoint<int32_t> cursor,
                     vPoint<int32_t> selStart, vPoint<int32_t> selEnd)
{
    SetLines(engine, lines);
    engine.CursorPos = cursor;
    engine.SelStart = selStart;
    engine.SelEnd = selEnd;
}

inline std::vector<std::string> LinesOf(vEditEngine& engine)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < engine.Lines.Count; ++i)
        out.push_back(TextOf(*engine.Lines.GetAt(i)));
    return out;
}

inline std::string Pos(const vPoint<int32_t>& p)
{
    return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

inline std::string Pos(int32_t x, int32_t y)
{
    return Pos(vPoint<int32_t>{x, y});
}

// SelStart and SelEnd as stored.
inline std::string Selection(const vEditEngine& engine)
{
    return Pos(engine.SelStart) + "-" + Pos(engine.SelEnd);
}

// An engine drawing through a live recording driver (14-pixel lines of 6-pixel characters) over an
// area of the size given.
struct LiveEngine {
    CANVASCOMMONSET canvases;
    testsupport::RecordingDriver driver;
    vEditEngine engine;

    LiveEngine(int32_t width, int32_t height)
    {
        driver.Common = &canvases;
        driver.SetCanvas(reinterpret_cast<void*>(1));
        engine.Driver = &driver;
        engine.VisualWidth = width;
        engine.VisualHeight = height;
    }
    ~LiveEngine() { engine.Driver = nullptr; }
};

} // namespace edittext
