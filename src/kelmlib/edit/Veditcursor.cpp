// The cursor model of the edit engine: direction moves, the column-pixel conversion of a line, the
// limits of the cursor, the selection after a move, scrolling to the caret, the input mask, and
// placing the cursor at a pixel point, at an entry edge or at a column.
//
// Virtual blanks: while IsContinuousLine is set the cursor may pass the end of a line; the line is
// then filled with blanks up to the cursor, and (without a mask) trailing blanks are trimmed again
// from the cursor's line when a vertical, page, line-start, line-end or word move starts there.
#include "kelmlib/edit/Veditengine.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

bool SamePoint(const vPoint<int32_t>& a, const vPoint<int32_t>& b)
{
    return a.x == b.x && a.y == b.y;
}

int32_t LengthOf(const kl& text)
{
    return text.count > 0 ? text.count - 1 : 0;
}

// Column i of the mask is editable: the mask has a character there that is one of the placeholders.
bool IsEditable(const vMaskHolder& mask, int32_t i)
{
    if (i < 0 || i >= LengthOf(mask.MaskText))
        return false;
    const char c = mask.MaskText.data[i];
    return c != 0 && mask.MaskPlaceholders.Contains(c);
}

vBorders Only(vBorderSet direction)
{
    vBorders set;
    set.Include(direction);
    return set;
}

const char* DelimitersOf(const kl& delimiters)
{
    return delimiters.data ? delimiters.data : "";
}

// The text area: the clip of every redraw of one line.
void ClipToTextArea(vEditEngine& e)
{
    e.WorkRect = {e.GuiterWidth, 0, e.VisualWidth, e.VisualHeight};
    e.Driver->SetClipRect(e.WorkRect);
}

// Draws line k again (when it exists), clipped to the text area; nothing while drawing is
// suspended or without a driver. With layoutOnly the line is laid out and the caret placed, and
// nothing is drawn.
void RedrawLine(vEditEngine& e, int32_t k, bool layoutOnly = false)
{
    if (e.DrawingSuspended || !e.Driver)
        return;
    ClipToTextArea(e);
    if (k >= 0 && k < e.Lines.Count) {
        vEditLine& line = *e.Lines.GetAt(k);
        int32_t column = 0;
        e.DrawLine(line, line.LineX, line.LineY, e.VisualWidth, column, k, layoutOnly, true, false);
    }
    e.Driver->RemoveClippings(false);
}

// The change lists, when the line has them, follow the new character count; the metrics and the
// packed appearance stay.
void AfterTextChange(vEditLine& line)
{
    if (line.CharChanges.count > 0)
        line.CharChanges.SetSize(line.count);
}

// Line l filled with blanks to k characters; a line already as long stays as it is.
void FillLine(vEditEngine& e, int32_t l, int64_t k)
{
    vEditLine& line = *e.Lines.GetAt(l);
    const int32_t length = LengthOf(line);
    if (k <= length)
        return;
    const bool anchored = e.SaveLayoutRecords(line);
    line.SetLength(int32_t(std::min<int64_t>(k, INT32_MAX - 1)), ' ');
    line.TextChanged();
    AfterTextChange(line);
    if (e.EnableSyntaxRelight)
        e.DoSyntaxHighLight(l);
    e.RenewLayoutAnchor(line, anchored, length);
}

// Trailing blanks (0x20 only) removed from line l in place; it is not recoloured, and a layout
// anchor before the blanks stays.
void TrimLine(vEditEngine& e, int32_t l)
{
    vEditLine& line = *e.Lines.GetAt(l);
    const int32_t length = LengthOf(line);
    if (length == 0 || line.data[length - 1] != ' ')
        return;
    int32_t kept = length;
    while (kept > 0 && line.data[kept - 1] == ' ')
        --kept;
    const bool anchored = e.LayoutAnchorHolds(line);
    line.Remove(kept, length - kept);
    line.TextChanged();
    AfterTextChange(line);
    e.RecolouredFrom = vNoPosition;
    e.KeepLayoutAnchor(line, anchored, kept);
}

int32_t LineLength(vEditEngine& e, int32_t l)
{
    return LengthOf(*e.Lines.GetAt(l));
}

} // namespace

// --- The input mask ---

kl vMaskHolder::GetDefaultString()
{
    kl result(MaskText);
    for (int32_t i = 0; i < LengthOf(result); ++i)
        if (IsEditable(*this, i))
            result.data[i] = '.';
    return result;
}

int32_t vMaskHolder::FindPos(int32_t pos, vBorders& dir, bool skipGroup)
{
    const int32_t m = LengthOf(MaskText);
    const int32_t start = pos;
    if (dir.Contains(vbsLeft)) {
        if (skipGroup)
            while (pos > 0 && IsEditable(*this, pos))
                --pos;
        if (pos > 0)
            --pos;
        // Columns past the mask are not editable: the scan may start at its last column.
        if (pos > m - 1)
            pos = std::max(m - 1, 0);
        for (; pos > 0; --pos)
            if (IsEditable(*this, pos))
                return pos;
        return pos == 0 && IsEditable(*this, 0) ? 0 : start;
    }
    if (dir.Contains(vbsRight)) {
        if (skipGroup)
            while (pos < m - 1 && IsEditable(*this, pos))
                ++pos;
        if (pos < m - 1)
            ++pos;
        // Columns before the mask are not editable either.
        for (pos = std::max(pos, 0); pos < m; ++pos)
            if (IsEditable(*this, pos))
                return pos;
        return start;
    }
    return pos;
}

// --- Moves ---

vPoint<int32_t> vEditEngine::FindNextPosByDir(vBorders& dir, bool)
{
    HandBackKey = false;
    const int32_t count = Lines.Count;
    if (count == 0) {
        HandBackKey = HandBackWhenStuck;
        return CursorPos;
    }
    int32_t l = std::clamp(CursorPos.y, 0, count - 1);
    int32_t c = CursorPos.x;
    const int32_t n = LineLength(*this, l);

    // Horizontal.
    if (dir.Contains(vbsLeft)) {
        if (Mask)
            c = Mask->FindPos(c, dir, false);
        else if (c > 0)
            --c;
    } else if (dir.Contains(vbsRight)) {
        if (Mask) {
            c = Mask->FindPos(c, dir, false);
        } else if (c < n) {
            ++c;
            if (!IsAllowGrowText && c >= n - 1)
                c = n - 1;
        } else if (IsContinuousLine && c < INT32_MAX - 1) {
            ++c;
            FillLine(*this, l, c);
        }
    }

    // Vertical: the same pixel column in the line above or below.
    const bool up = dir.Contains(vbsUp);
    if ((up && l > 0) || (!up && dir.Contains(vbsDown) && l < count - 1)) {
        const int32_t x = GetSymbolPosAtPix(l, c, true, false);
        if (!Mask)
            TrimLine(*this, l);
        l += up ? -1 : 1;
        c = GetSymbolPosAtPix(l, x, false, false);
    }

    // Line ends and words.
    const bool lineEnd = dir.Contains(vbsLineEnd), lineStart = dir.Contains(vbsLineStart);
    const bool wordLeft = dir.Contains(vbsWordLeft), wordRight = dir.Contains(vbsWordRight);
    if (lineEnd || lineStart || wordLeft || wordRight) {
        if (!Mask)
            TrimLine(*this, l);
        vEditLine& line = *Lines.GetAt(l);
        const int32_t length = LengthOf(line);
        if (lineEnd) {
            int32_t p = length - 1;
            if (Mask && p >= 0 && !IsEditable(*Mask, p)) {
                vBorders left = Only(vbsLeft);
                p = Mask->FindPos(p, left, false);
            }
            c = p;
        } else if (lineStart) {
            int32_t p = 0;
            if (Mask && !IsEditable(*Mask, 0)) {
                vBorders right = Only(vbsRight);
                p = Mask->FindPos(0, right, false);
            }
            if (!Mask && c == p) {
                line.SkipChars(" ", 0);
                c = line.CurPos;
            } else {
                c = p;
            }
        } else if (wordLeft) {
            c = std::max(c, 0);
            if (c != 0) {
                if (c > length - 1)
                    c = length;
                if (Mask) {
                    vBorders left = Only(vbsLeft);
                    c = Mask->FindPos(c, left, true);
                } else {
                    line.PrevWordStart(DelimitersOf(WordDelimiters), c);
                    c = line.CurPos;
                }
            } else if (l > 0) {
                --l;
                c = LineLength(*this, l);
            }
        } else {
            c = std::max(c, 0);
            if (c > length - 1)
                c = length;
            if (c < length) {
                if (Mask) {
                    vBorders right = Only(vbsRight);
                    c = Mask->FindPos(c, right, true);
                } else {
                    line.NextWordEnd(DelimitersOf(WordDelimiters), c);
                    c = line.CurPos;
                }
            } else if (l < count - 1) {
                ++l;
                c = 0;
                vEditLine& next = *Lines.GetAt(l);
                if (LengthOf(next) > 0 && WordDelimiters.Contains(next.data[0])) {
                    next.SkipChars(DelimitersOf(WordDelimiters), 0);
                    c = next.CurPos;
                }
            }
        }
    }

    // Pages. Before the first paint PageRowCount is 0: the step is then 0, never a move the other way.
    const bool pageUp = dir.Contains(vbsPageUp);
    if (count > 1 && (pageUp || dir.Contains(vbsPageDown))) {
        const int32_t x = GetSymbolPosAtPix(l, c, true, false);
        if (!Mask)
            TrimLine(*this, l);
        const int32_t step = std::max(PageRowCount - 1, 0);
        if (pageUp) {
            l = std::max(0, l - step);
            TopLine = std::max(0, TopLine - step);
        } else {
            l = int32_t(std::min<int64_t>(count - 1, int64_t(l) + step));
            TopLine = int32_t(std::min<int64_t>(count - 1, int64_t(TopLine) + step));
        }
        TopLine = std::max(TopLine, 0);
        c = GetSymbolPosAtPix(l, x, false, false);
    }

    const vPoint<int32_t> result{c, l};
    if (SamePoint(result, CursorPos))
        HandBackKey = HandBackWhenStuck;
    return result;
}

int32_t vEditEngine::GetSymbolPosAtPix(int32_t l, int32_t value, bool fromColumn, bool)
{
    if (!Driver || l < 0 || l >= Lines.Count)
        return 0;
    vEditLine& line = *Lines.GetAt(l);
    const int32_t length = LengthOf(line);
    if (fromColumn) {
        // Column-limit mode: the layout stops after column value (or at the end of the line), one
        // character per run, so that the last edges are those of that character.
        // Both edges start at 0 so that the first character's left edge reads 0, whichever layout
        // (measured or from cached widths) runs.
        LastCharLeft = 0;
        LastCharRight = 0;
        int32_t column = std::clamp(value, -1, length);
        LayoutToColumn = true;
        DrawLine(line, 0, line.LineY, vNoPosition - 1, column, l, true, false, true);
        LayoutToColumn = false;
        if (std::min(value, length - 1) < 0)
            LastCharLeft = LastCharRight = 0; // nothing laid out: an empty line, or no column
        return (LastCharLeft >> 1) + (LastCharRight >> 1);
    }

    // The hit test: the layout runs until a character's right edge reaches x.
    LastCharLeft = 0;
    LastCharRight = 0;
    int32_t col = 0;
    DrawLine(line, 0, line.LineY, value, col, l, true, false, true);
    const int64_t x = value;
    if (col > 0 && (IsOverwrite || std::llabs(int64_t(LastCharRight) - x) > std::llabs(x - LastCharLeft)))
        --col;
    if (x > LastCharRight && x > LastCharLeft && IsContinuousLine) {
        col = std::min(col, length);
        // A blank of no width fills nothing.
        const int32_t blank = Driver->GetCharWidthA(' ');
        if (blank > 0) {
            const int64_t reached = col + (x - LastCharRight) / blank;
            col = int32_t(std::min<int64_t>(reached, INT32_MAX - 1));
            if (col != 0)
                FillLine(*this, l, col);
        }
    }
    return col;
}

void vEditEngine::DoCursorXYShifting()
{
    const int32_t count = Lines.Count;
    if (count == 0)
        return;
    const int64_t line = int64_t(CursorPos.y) + CursorShift.y;
    if (line > count - 1) {
        CursorPos.y = count - 1;
    } else if (line < 0) {
        CursorPos.y = 0;
    } else {
        CursorPos.y = int32_t(line);
        const int64_t column = int64_t(CursorPos.x) + CursorShift.x;
        const int32_t highest = LineLength(*this, CursorPos.y) - (IsOverwrite ? 1 : 0);
        // A negative column is left for CorrectCursorPos.
        CursorPos.x = int32_t(std::clamp<int64_t>(column, INT32_MIN, highest));
    }
    CursorShift = {0, 0};
}

void vEditEngine::CorrectCursorPos()
{
    const vPoint<int32_t> old = PrevCursorPos;
    const bool anchoredAtStart = SamePoint(SelStart, old);
    CursorPos.y = std::max(std::min(CursorPos.y, Lines.Count - 1), 0);
    CursorPos.x = std::max(CursorPos.x, 0);
    if (SelectModifier) {
        // The end that sat at the old cursor follows the cursor; without a selection, or with the old
        // cursor at neither end, a new one runs from the old cursor to the new one.
        const bool reanchor =
            SamePoint(SelStart, SelEnd) || !(SamePoint(old, SelEnd) || SamePoint(old, SelStart));
        if (anchoredAtStart) {
            SelStart = CursorPos;
            if (reanchor)
                SelEnd = old;
        } else {
            SelEnd = CursorPos;
            if (reanchor)
                SelStart = old;
        }
        SelectionHidden = false;
    } else if (!PersistentSelection) {
        SelectionHidden = true;
    }
}

void vEditEngine::MakeCursorVisible()
{
    if (CaretRect.bottom > VisualHeight)
        TopLine = std::max(0, CursorPos.y - GetVisibleRowCount(false) + 2);
    // Laying the cursor line out renews the caret rectangle, which the horizontal steps then use.
    // In insert mode the caret is the system's and a move changes no pixel of the text: the line is
    // only laid out, so a move of the caret alone draws nothing. In overwrite mode the character
    // under the cursor is shown highlighted: the line it left and the line it reached are drawn.
    if (!SamePoint(CursorPos, PrevCursorPos)) {
        if (IsOverwrite && PrevCursorPos.y != CursorPos.y)
            RedrawLine(*this, PrevCursorPos.y);
        RedrawLine(*this, CursorPos.y, !IsOverwrite);
    }
    // A drawing layout left the caret right of the view unplaced: placed now, as scrolling needs.
    if (CaretRightOfLayout)
        RedrawLine(*this, CursorPos.y, true);
    if (GuiterWidth > CaretRect.left)
        XScroll += GuiterWidth - CaretRect.left;
    if (CaretRect.right > VisualWidth)
        XScroll -= CaretRect.right - VisualWidth;
    if (CursorPos.y < TopLine)
        TopLine = std::max(CursorPos.y, 0);
}

// --- Placement ---

void vEditEngine::GetCursorPosInPixels(int32_t& x, int32_t& y)
{
    x = 0;
    y = 0;
    if (CursorPos.y < 0 || CursorPos.y >= Lines.Count)
        return;
    x = GetSymbolPosAtPix(CursorPos.y, CursorPos.x, true, false);
    const vEditLine& line = *Lines.GetAt(CursorPos.y);
    y = line.LineY / 2 + int32_t((int64_t(line.LineY) + line.LineHeight) / 2);
}

void vEditEngine::MoveCursorToPixPoint(int32_t x, int32_t y, vBorders* entry)
{
    const int32_t count = Lines.Count;
    const int32_t l = GetLineUnderPixY(y);
    const bool valid = l >= 0 && l < count;

    if (entry) {
        // Entering from a neighbour: the edge the direction gives. Neither the selection nor the mask
        // takes part.
        if (entry->Contains(vbsLeft) && valid)
            CursorPos = {std::max(0, LineLength(*this, l) - 1), l};
        else if (entry->Contains(vbsRight) && valid)
            CursorPos = {0, l};
        if (entry->Contains(vbsUp)) {
            CursorPos.y = std::max(count - 1, 0);
            if (count - 1 > 0)
                CursorPos.x = GetSymbolPosAtPix(count - 1, x, false, false);
        } else if (entry->Contains(vbsDown)) {
            CursorPos.y = 0;
            CursorPos.x = GetSymbolPosAtPix(0, x, false, false);
        }
        RedrawLine(*this, CursorPos.y);
        return;
    }

    int32_t col = GetSymbolPosAtPix(l, x, false, false);
    if (valid && !IsAllowGrowText && col >= LineLength(*this, l))
        col = std::max(0, LineLength(*this, l) - 1);
    if (Mask && !IsEditable(*Mask, col)) {
        // The nearer editable column; when there is none on either side the column stays.
        vBorders leftStep = Only(vbsLeft), rightStep = Only(vbsRight);
        const int32_t left = Mask->FindPos(col, leftStep, false);
        const int32_t right = Mask->FindPos(col, rightStep, false);
        const bool hasLeft = left != col, hasRight = right != col;
        if (hasRight && !hasLeft) {
            col = right;
        } else if (hasLeft && !hasRight) {
            col = left;
        } else if (hasLeft && hasRight) {
            GetSymbolPosAtPix(l, left, true, false);
            const int64_t leftEdge = LastCharRight;
            GetSymbolPosAtPix(l, right, true, false);
            const int64_t rightEdge = LastCharLeft;
            col = std::llabs(x - leftEdge) < std::llabs(x - rightEdge) ? left : right;
        }
    }
    if (l != CursorPos.y)
        RedrawLine(*this, CursorPos.y);
    CursorPos = {col, l};
    CorrectCursorPos();
    SelectModifier = false;
    RedrawLine(*this, l);
}

void vEditEngine::MoveCursorTo(int32_t column, int32_t line, vBorders* entry, bool redraw,
                               bool collapseSelection)
{
    if (!entry) {
        CursorPos = {column, line};
    } else {
        const int32_t count = Lines.Count;
        const bool valid = line >= 0 && line < count;
        if (entry->Contains(vbsLeft) && valid) {
            // The last editable column, or the last character.
            CursorPos.y = line;
            CursorPos.x = Mask ? Mask->FindPos(LineLength(*this, line), *entry, false)
                               : std::max(LineLength(*this, line) - 1, 0);
            if (collapseSelection)
                SelStart = SelEnd = CursorPos;
        } else if (entry->Contains(vbsRight) && valid) {
            // The first editable column, or column 0.
            CursorPos.y = line;
            CursorPos.x = Mask ? Mask->FindPos(-1, *entry, false) : 0;
            if (collapseSelection)
                SelStart = SelEnd = CursorPos;
        }
        if (entry->Contains(vbsUp))
            CursorPos = {column, std::max(count - 1, 0)};
        else if (entry->Contains(vbsDown))
            CursorPos = {column, 0};
    }
    if (redraw)
        RedrawLine(*this, CursorPos.y);
}
