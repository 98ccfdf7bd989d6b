// A hosted sheet for mouse scripts: the recording driver and host, the grid system's fake (pauses
// take no time and are recorded), and a sheet that records the key presses its mouse handlers make.
//
// The sheet has 10 columns of 30 pixels and 20 rows of 16, one fixed column and row, an area of
// 400 x 300; every cell holds its name "col:row". A script presses, moves and releases at the middle
// of cells (or at pixels it names) and reads the notifications the host received.
#pragma once

#include "kelmlib/grid/Vcellobject.h"
#include "kelmlib/grid/Vgrid.h"

#include "platform/Gdi.h"
#include "platform/Gridsys.h"
#include "support/FakeGridSystem.h"
#include "support/RecordingDriver.h"
#include "support/RecordingInformer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace gridmouse {

// A sheet whose key handler records every call before it does its work.
class ScriptSheet : public vCellEngine {
public:
    struct KeyCall {
        uint16_t key = 0;
        vShiftState shift;
        vBorders dirs;
    };
    std::vector<KeyCall> keys;

    void KeyDown(uint16_t& key, vShiftState& shift, vBorders* dirs) override
    {
        keys.push_back({key, shift, dirs ? *dirs : vBorders()});
        vCellEngine::KeyDown(key, shift, dirs);
    }
};

// An in-place editor that records what the sheet passes on to it.
class FakeEditor : public vCustomInplaceEditEngine {
public:
    std::vector<std::string> calls;
    bool flagSeen = false;
    kl text{"typed"};

    bool ProcessCommandKey(uint16_t) override { return false; }
    void MouseDown(int32_t x, int32_t y, vShiftState&) override
    {
        calls.push_back("down " + std::to_string(x) + " " + std::to_string(y));
        flagSeen = GridMouseFlag;
        MouseButtonDown = true;
    }
    void MouseUp(int32_t, int32_t, vShiftState&) override
    {
        calls.push_back("up");
        MouseButtonDown = false;
    }
    void MouseMove(int32_t, int32_t, vShiftState&) override { calls.push_back("move"); }
    void MouseDblClick(int32_t, int32_t, vShiftState&) override { calls.push_back("dblclick"); }
    kl GetText() override { return text; }
};

inline vShiftState Shift(std::initializer_list<V_Classes__1> members)
{
    vShiftState s;
    for (V_Classes__1 m : members)
        s.Include(m);
    return s;
}

inline std::vector<int32_t> Members(const vBorders& dirs)
{
    std::vector<int32_t> out;
    for (int32_t i = 0; i <= vbsMember11; ++i)
        if (dirs.Contains(vBorderSet(i)))
            out.push_back(i);
    return out;
}

// A point as a pair, for comparisons.
inline std::vector<int32_t> P(const vPoint<int32_t>& p)
{
    return {p.x, p.y};
}

inline std::string TextAt(vCellEngine& sheet, int32_t col, int32_t row)
{
    const kl* text = sheet.StoredText(col, row);
    return text && text->count > 1 ? std::string(text->data) : std::string();
}

constexpr int32_t kWindow = 0x1000;

class MouseSheetTest : public testing::Test {
public:
    testsupport::RecordingGdi gdi;
    platform::SeamOverride<platform::Gdi> gdiSeam{platform::GdiSeam, gdi};
    testsupport::FakeGridSystem system;
    platform::SeamOverride<platform::GridSystem> systemSeam{platform::GridSystemSeam, system};
    CANVASCOMMONSET set;
    testsupport::RecordingDriver driver;
    testsupport::RecordingInformer informer;
    ScriptSheet sheet;

    MouseSheetTest()
    {
        sheet.SetGridSize(10, 20);
        sheet.ChangeColsWidth(30, 0, 9);
        sheet.ChangeRowsHeight(16, 0, 19);
        for (int32_t r = 0; r < sheet.rowCount; ++r)
            for (int32_t c = 0; c < sheet.colCount; ++c)
                *sheet.StoredText(c, r) = kl((std::to_string(c) + ":" + std::to_string(r)).c_str());
        sheet.fixXCount = 1;
        sheet.fixYCount = 1;
        sheet.firstCellX = 1;
        sheet.firstCellY = 1;
        sheet.VisualWidth = 400;
        sheet.VisualHeight = 300;
        sheet.CursorPos = {1, 1};
        sheet.PrevCursorPos = {-1, -1};
        // The host: its window, the driver on it, the informed object that answers with it.
        gdi.AddWindow(Window());
        informer.window = kWindow;
        driver.Common = &set;
        sheet.Driver = &driver;
        sheet.SetInformedObject(&informer);
        Paint();
    }
    ~MouseSheetTest() override
    {
        sheet.inplaceEdit = nullptr;
        sheet.SetInformedObject(nullptr);
        sheet.Driver = nullptr;
    }

    static void* Window() { return reinterpret_cast<void*>(intptr_t(kWindow)); }

    // The host's paint after an input: the cells drawn at once are painted over, so the next input
    // remembers its own starting state.
    void Paint()
    {
        sheet.PaintCells(false, false, false);
        sheet.AfterPaintCells();
        sheet.invalidRegions.SetSize(0);
    }
    // The pixel rectangle of a shown cell, in the sheet's coordinates.
    vRect<int32_t> At(int32_t col, int32_t row)
    {
        vRect<int32_t> r;
        EXPECT_TRUE(sheet.Cell2Rect2(col, row, r)) << col << "," << row;
        return r;
    }
    // The middle of a shown cell in the host's coordinates.
    int32_t X(int32_t col) { return (At(col, 0).left + At(col, 0).right) / 2 + sheet.XOffset; }
    int32_t Y(int32_t row) { return (At(0, row).top + At(0, row).bottom) / 2 + sheet.YOffset; }

    void Down(int32_t x, int32_t y, vShiftState shift) { sheet.MouseDown(x, y, shift); }
    void Move(int32_t x, int32_t y, vShiftState shift) { sheet.MouseMove(x, y, shift); }
    void Up(int32_t x, int32_t y, vShiftState shift) { sheet.MouseUp(x, y, shift); }
    // A left click on a cell: press, host paint, release, host paint.
    void Click(int32_t col, int32_t row, std::initializer_list<V_Classes__1> keys = {})
    {
        vShiftState s = Shift(keys);
        s.Include(vssLeftButton);
        Down(X(col), Y(row), s);
        Paint();
        Up(X(col), Y(row), s);
        Paint();
    }

    std::vector<int32_t> Codes() const { return informer.Codes(); }
    // The four values of the n-th notification (window questions left out).
    std::vector<int32_t> Args(size_t n) const
    {
        size_t seen = 0;
        for (const auto& e : informer.events)
            if (e.code != VCN_GETWINDOW && seen++ == n)
                return std::vector<int32_t>(e.args, e.args + 4);
        return {};
    }
    std::vector<vRect<int32_t>> Selections()
    {
        std::vector<vRect<int32_t>> out;
        for (int32_t i = 0; i < sheet.selections.count; ++i)
            out.push_back(sheet.selections.ItemAt(i));
        return out;
    }
    void Clear() { informer.events.clear(); }
};

} // namespace gridmouse
