// Drawing one cell: its draw state, background, frame, grid lines, text and marks; the header
// projections.
#include "kelmlib/grid/Vcellobject.h"
#include "kelmlib/grid/Vgrid.h"

#include <algorithm>
#include <cstdint>

namespace {

// Brush, pen and font presets of the cell drawing.
enum : int32_t {
    brushLineHeader = 7,
    brushFixed = 8,
    brushCell = 9,
    brushFocused = 11,
    brushMarkedLine = 12,
    brushSelected = 14,
    penAfterSelected = 1,
    penSortMark = 6,
    penVGrid = 7,
    penHGrid = 8,
    fontCell = 1,
    fontSelected = 2,
    fontFocused = 3,
    fontFixed = 4,
    fontSelectionHeader = 5,
    fontLineHeader = 6,
};

// The drop mark's width or height.
constexpr int32_t dropMarkSize = 5;

// Coordinate sums are made in 64 bits and clamped here, so a rectangle near the int32_t limits
// stops at the limit instead of wrapping round.
int32_t Saturated(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Positive amounts push a side outwards and negative ones pull it in: {10, 10, 50, 30} grown by -1
// on each side becomes {11, 11, 49, 29}.
vRect<int32_t> Grown(const vRect<int32_t>& r, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return {Saturated(int64_t(r.left) - left), Saturated(int64_t(r.top) - top),
            Saturated(int64_t(r.right) + right), Saturated(int64_t(r.bottom) + bottom)};
}

// The fixed cells of a scrolled line, once: done's byte at `at` says the line's are drawn already.
void RedrawProjection(vCellEngine& sheet, TMEM& done, int64_t at, int32_t fixedCount, int32_t line,
                      bool ofRow)
{
    // A line before the first scrolled one gives a negative index and a line past the buffer has
    // no byte; both are left alone.
    if (at < 0 || at >= done.size || done.data[at])
        return;
    for (int32_t k = 0; k < fixedCount; ++k) {
        const int32_t col = ofRow ? k : line, row = ofRow ? line : k;
        vRect<int32_t> r;
        if (sheet.Cell2Rect2(col, row, r))
            sheet.RedrawCell(col, row, r);
    }
    // Set even if Cell2Rect2 gave no rectangle for some of the cells, so the line is not tried
    // again with the same done.
    done.data[at] = 1;
}

} // namespace

// Flags are only added, so the caller hands in a freshly constructed state, as DrawCellOwn does
// with its own. The last argument is not used.
void vCellEngine::GetCellState(int32_t col, int32_t row, vCellState& state, int32_t)
{
    const bool fixedCol = col < fixXCount, fixedRow = row < fixYCount;
    if (fixedCol || fixedRow) {
        // A fixed cell does not take gsSelected, even inside a selection rectangle; it reflects
        // the selection through the header flags instead.
        state.Include(gsFixed);
        // The first selection that covers the header's line decides between a whole line and a part.
        if (fixedCol && allowFixedLProect) {
            for (int32_t i = 0; i < selections.count; ++i) {
                const vRect<int32_t> s = selections.ItemAt(i).Normalized();
                if (row < s.top || row > s.bottom)
                    continue;
                // With one fixed column and ten columns, a selection of columns 1 to 9 is whole
                // and one of columns 1 to 8 is a part.
                const bool whole = s.left == fixXCount && int64_t(s.right) == int64_t(colCount) - 1;
                state.Include(whole ? gsLineHeader : gsSelectionHeader);
                break;
            }
        } else if (fixedRow && allowFixedTProect) {
            // A corner cell, fixed both ways, is judged by its row whenever allowFixedLProect is
            // set and comes here only when that is off.
            for (int32_t i = 0; i < selections.count; ++i) {
                const vRect<int32_t> s = selections.ItemAt(i).Normalized();
                if (col < s.left || col > s.right)
                    continue;
                const bool whole = s.top == fixYCount && int64_t(s.bottom) == int64_t(rowCount) - 1;
                state.Include(whole ? gsLineHeader : gsSelectionHeader);
                break;
            }
        }
    } else if (IsInRects(col, row, selections)) {
        state.Include(gsSelected);
    }
    if (col == CursorPos.x && row == CursorPos.y)
        state.Include(gsFocused);
    if ((row == CursorPos.y && fixedCol) || (col == CursorPos.x && fixedRow))
        state.Include(gsCurrentHeader);
    if (row == yPosOfMarkedLine && fixedCol)
        state.Include(gsMarkedLineHeader);
    // markCells is indexed by the kind of mark and may be shorter than the kind asked for, which
    // then counts as not set.
    auto isMark = [&](int32_t item) {
        return markCells.count > item && markCells.data[item].x == col && markCells.data[item].y == row;
    };
    if (isMark(miDropMark))
        state.Include(gsMoveTarget);
    if (isMark(miSortedHeader))
        state.Include(lastSortOrder == vsoAscending ? gsSortedAsc : gsSortedDesc);
}

// Chooses the font and the paper colour behind the text. For headers the paper is the driver's
// active brush, so it matches the cell's background only if PreDrawCell has activated its brush
// beforehand.
void vCellEngine::TuneCellTextByState(vCellState& state)
{
    if (!Driver)
        return;
    auto colourOf = [this](int32_t brush) {
        const vBrush* b = Driver->BrushAt(brush);
        return b ? b->Color : 0u;
    };
    // A negative ActiveBrush means none is active, as after ShowThruEditConfigurator has let an
    // editor paint; preset 0 stands in.
    const int32_t lastBrush = Driver->ActiveBrush >= 0 ? Driver->ActiveBrush : 0;
    int32_t font = fontCell;
    uint32_t paper = 0;
    // The combined test comes first because a focused cell is often selected too. Focus without
    // selection falls through to the ordinary look, as it does in PreDrawCell.
    if (state.Contains(gsSelected) && state.Contains(gsFocused)) {
        font = fontFocused, paper = colourOf(brushFocused);
    } else if (state.Contains(gsSelected)) {
        font = fontSelected, paper = colourOf(brushSelected);
    } else if (state.Contains(gsSelectionHeader)) {
        font = fontSelectionHeader, paper = colourOf(lastBrush);
    } else if (state.Contains(gsLineHeader)) {
        font = fontLineHeader, paper = colourOf(lastBrush);
    } else if (state.Contains(gsFixed)) {
        font = fontFixed, paper = colourOf(lastBrush);
    } else {
        paper = colourOf(brushCell);
    }
    Driver->ActivateFont(font);
    Driver->ChangeFontPaper(paper);
}

// Paints what lies under the text and leaves the chosen brush active, which TuneCellTextByState
// reads afterwards for headers.
void vCellEngine::PreDrawCell(int32_t col, int32_t row, const vRect<int32_t>& rect, vCellState& state)
{
    if (!Driver)
        return;
    const bool fixedCol = col < fixXCount, fixedRow = row < fixYCount;
    if (state.Contains(gsFixed)) {
        vFrameStyle style = vfsRaised;
        int32_t brush = brushFixed;
        if (state.Contains(gsLineHeader))
            style = vfsPressedButton, brush = brushLineHeader;
        else if (state.Contains(gsSelectionHeader))
            style = vfsButton;
        else if (fixedCol && fixedRow)
            style = vfsRaised;
        else if (fixedCol)
            style = vfsTopLight;
        else
            style = vfsLeftLight;
        // Only the brush changes here, not the frame style. The marked line wins over the cursor's
        // line, and both replace the brush of a wholly selected line.
        if ((allowFixedCLProect && fixedCol) || (allowFixedCTProect && fixedRow)) {
            if (state.Contains(gsMarkedLineHeader))
                brush = brushMarkedLine;
            else if (state.Contains(gsCurrentHeader))
                brush = brushFocused;
        }
        // The whole cell in its brush first: not every frame style covers every pixel of the cell, and
        // a header redrawn alone must keep nothing of its former look.
        Driver->ActivateBrush(brush);
        // The cell rectangle includes its right and bottom pixels while the fill stops before its
        // own, hence the added 1: a cell from 0 to 19 is filled up to 20.
        Driver->FillRect(rect.left, rect.top, Saturated(int64_t(rect.right) + 1),
                         Saturated(int64_t(rect.bottom) + 1));
        Driver->DrawRect(rect, style, false);
    } else {
        const bool selected = state.Contains(gsSelected);
        // The brush is activated but nothing is filled with it here; it stays active for the text
        // or owner drawing that follows.
        Driver->ActivateBrush(selected && state.Contains(gsFocused) ? brushFocused
                              : selected                            ? brushSelected
                                                                    : brushCell);
        // The grid lines take the cell's last pixel column and row.
        if (needHGrid) {
            Driver->ActivatePen(penHGrid);
            // With both grid lines on, this one ends at rect.right and leaves the corner pixel to
            // the vertical line, which runs one past rect.bottom to cover it.
            Driver->Line(rect.left, rect.bottom, needVGrid ? rect.right : Saturated(int64_t(rect.right) + 1),
                         rect.bottom);
        }
        if (needVGrid) {
            Driver->ActivatePen(penVGrid);
            Driver->Line(rect.right, rect.top, rect.right, Saturated(int64_t(rect.bottom) + 1));
        }
    }
    if (state.Contains(gsSelected))
        Driver->ActivatePen(penAfterSelected);
}

// Marks go over the finished cell, so this has to run after the text; run earlier, they could be
// painted over.
void vCellEngine::PostDrawCell(int32_t, int32_t, const vRect<int32_t>& rect, vCellState& state)
{
    if (!Driver)
        return;
    if (state.Contains(gsMoveTarget)) {
        const int32_t left = rect.left, top = rect.top;
        // For a cell at left 100 and top 40, a column move inverts a full-height strip from 100 to
        // 105, a row move a full-width strip from 40 to 45, and neither of them just the 5 by 5
        // corner.
        const int32_t markRight = Saturated(int64_t(left) + dropMarkSize);
        const int32_t markBottom = Saturated(int64_t(top) + dropMarkSize);
        if (colMoving)
            Driver->InvertRect(left, top, markRight, rect.bottom);
        else if (rowMoving)
            Driver->InvertRect(left, top, rect.right, markBottom);
        else
            Driver->InvertRect(left, top, markRight, markBottom);
    }
    const bool down = state.Contains(gsSortedAsc);
    if (!down && !state.Contains(gsSortedDesc))
        return;
    // The triangle's box: 7 pixels wide ending 2 pixels left of the cell's right edge, 7 high around
    // the cell's middle; an ascending sort points down.
    const int64_t boxLeft = int64_t(rect.right) - 9, boxRight = int64_t(rect.right) - 2;
    // For a cell from top 20 to bottom 39 the box runs from (59 - 7) / 2 = 26 to (59 + 7) / 2 =
    // 33.
    const int64_t boxTop = (int64_t(rect.top) + rect.bottom - 7) / 2;
    const int64_t boxBottom = (int64_t(rect.top) + rect.bottom + 7) / 2;
    const int32_t l = Saturated(boxLeft), r = Saturated(boxRight), mid = Saturated((boxLeft + boxRight) / 2);
    // Swapping base and tip turns the triangle over: with that box, ascending has its base at 26
    // and its tip at 33, descending the reverse.
    const int32_t base = Saturated(down ? boxTop : boxBottom), tip = Saturated(down ? boxBottom : boxTop);
    Driver->ActivatePen(penSortMark);
    Driver->MoveTo(l, base);
    Driver->LineTo(mid, tip);
    Driver->LineTo(r, base);
    Driver->LineTo(l, base);
}

// Offers the cell to the in-place editor first, then to the object that owns it, and falls back on
// DrawCellDef. An objectIndex of -2 asks for the owner to be looked up here; -1 means there is
// none.
void vCellEngine::DrawCellOwn(int32_t col, int32_t row, vRect<int32_t>& rect, int32_t objectIndex,
                              vCellState* state, bool measure)
{
    // Without stored text nothing happens at all: no background is painted, and detect.measure
    // keeps its former value.
    if (!StoredText(col, row))
        return;
    if (objectIndex == -2) {
        // Where several objects own the cell, the first one found draws it.
        vArray<int32_t> owners;
        FindDataOwnersObj({col, row}, owners);
        objectIndex = owners.count ? owners.data[0] : -1;
    }
    // Declared outside the block because state may point to it until the end of the method.
    vCellState own;
    if (!state) {
        GetCellState(col, row, own, objectIndex);
        state = &own;
    }
    // When the editor has shown the cell, neither the default drawing nor the marks follow.
    if (ShowThruEditConfigurator(col, row, rect, state, nullptr))
        return;
    vCellObject* object =
        objectIndex >= 0 && objectIndex < objects.Index.count ? objects.Index.data[objectIndex] : nullptr;
    // The cell's own value, without asking the cell objects again.
    int32_t noOwner = -2;
    if (!object) {
        DrawCellDef(col, row, rect, GetValue(col, row, &noOwner), *state, measure);
        return;
    }
    kl text = object->ownerCalc ? object->CalcValue(col, row) : GetValue(col, row, &noOwner);
    if (!object->ownerDraw) {
        DrawCellDef(col, row, rect, text, *state, measure);
        return;
    }
    // An object without preDraw or postDraw takes over the background or the marks itself;
    // OwnerDraw runs in between either way.
    if (!measure && object->preDraw)
        PreDrawCell(col, row, rect, *state);
    object->OwnerDraw(col, row, rect, text, *state, measure);
    // OwnerDraw leaves its size in the object, so the size can be read only after the call.
    if (measure)
        detect.measure = {object->measuredW, object->measuredH};
    if (!measure && object->postDraw)
        PostDrawCell(col, row, rect, *state);
}

void vCellEngine::DrawCellDef(int32_t col, int32_t row, const vRect<int32_t>& rect, const kl& text,
                              vCellState& state, bool measure)
{
    if (!measure)
        PreDrawCell(col, row, rect, state);
    // A corner cell matches none of the branches below and gets a background and marks but no
    // text. Measuring one, or a top header whose text is hidden, leaves detect.measure unchanged.
    const bool fixedCol = col < fixXCount, fixedRow = row < fixYCount;
    // The growth for headers offsets the one-pixel shrink in DrawCellText: for {0, 0, 50, 20} a
    // top header's text gets the full rectangle back, while a left header's, not grown at the top,
    // gets {0, 1, 50, 20}.
    if (!fixedCol && !fixedRow)
        DrawCellText(col, row, rect, text, state, measure);
    else if (fixedRow && !fixedCol && !hideTopFixedText)
        DrawCellText(col, row, Grown(rect, 1, 1, 1, 1), text, state, measure);
    else if (fixedCol && !fixedRow)
        DrawCellText(col, row, Grown(rect, 1, 0, 1, 1), text, state, measure);
    if (!measure)
        PostDrawCell(col, row, rect, state);
}

void vCellEngine::DrawCellText(int32_t col, int32_t row, const vRect<int32_t>& rect, const kl& text,
                               vCellState& state, bool measure)
{
    TuneCellTextByState(state);
    const bool fixed = col < fixXCount || row < fixYCount;
    // Fixed cells keep their frame; other cells reach over a grid line that is not drawn.
    vRect<int32_t> textRect =
        fixed ? Grown(rect, -1, -1, -1, -1) : Grown(rect, 0, 0, needVGrid ? 0 : 1, needHGrid ? 0 : 1);
    if (measure) {
        int32_t width = 0, height = 0;
        if (Driver)
            Driver->TextExtent(text, width, height, -1);
        // The margins are added to the bare text: a text of 40 by 13 measures 50 by 15 in a header
        // and 44 by 15 elsewhere. Without a driver only the margins remain.
        detect.measure = {Saturated(int64_t(width) + (fixed ? 10 : 4)), Saturated(int64_t(height) + 2)};
        return;
    }
    if (!Driver)
        return;
    Driver->TextRect(textRect, Saturated(int64_t(textRect.left) + 2),
                     fixed ? textRect.top : Saturated(int64_t(textRect.top) + 2), text, false);
}

void vCellEngine::DrawLeftProection(TMEM& done, int32_t row)
{
    // done is counted from the first scrolled row: with firstCellY at 10, row 12 uses byte 2.
    RedrawProjection(*this, done, int64_t(row) - firstCellY, fixXCount, row, true);
}

void vCellEngine::DrawTopProection(TMEM& done, int32_t col)
{
    RedrawProjection(*this, done, int64_t(col) - firstCellX, fixYCount, col, false);
}

// The not-hidden columns of the range in the row; each cell redrawn is marked in done, which holds
// the range's cells row by row.
void vCellEngine::DrawLineProection(char* done, int32_t row, vRect<int32_t>& cellRange)
{
    // A row outside the range has no place in done, and its index would fall outside the buffer.
    if (row < cellRange.top || row > cellRange.bottom)
        return;
    const int64_t width = int64_t(cellRange.right) - cellRange.left + 1;
    // For columns 2 to 5 and rows 3 to 7 the width is 4, so row 5 starts at 8 and its column 4 is
    // byte 10.
    const int64_t lineStart = (int64_t(row) - cellRange.top) * width;
    // A 64-bit counter lets the loop end even when cellRange.right is INT32_MAX.
    for (int64_t c = cellRange.left; c <= cellRange.right; ++c) {
        const auto col = int32_t(c);
        // colHidden may be shorter than the columns; those past its end count as visible.
        if (col < colHidden.count && colHidden.ItemAt(col))
            continue;
        vRect<int32_t> r;
        if (!Cell2Rect2(col, row, r))
            continue;
        RedrawCell(col, row, r);
        if (done)
            done[lineStart + (c - cellRange.left)] = 1;
    }
}
