// The edit engine's model: construction, the lines' appearance records in their two forms, and the
// line metrics the cursor and painting operations ask for.
#include "kelmlib/edit/Veditengine.h"

#include <atomic>
#include <cstdint>

namespace {

using ChangeList = ObjArray<VDOChange>;

// The change list of position pos, CharChanges grown to hold it.
ChangeList& ListAt(vEditLine& line, int32_t pos)
{
    return line.CharChanges[pos];
}

void Empty(ChangeList& list)
{
    if (list.count)
        list.SetSize(0);
}

// The last position a record can take effect at: the terminating position, where the painter
// applies the records that end at the line's end.
int32_t LastPosition(const vEditLine& line)
{
    return line.count > 0 ? line.count - 1 : 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------------

vTextStamp vEditLine::NextTextStamp()
{
    static std::atomic<uint64_t> last{0};
    const uint64_t stamp = last.fetch_add(1, std::memory_order_relaxed) + 1;
    return {uint32_t(stamp), uint32_t(stamp >> 32)};
}

vEditLine::vEditLine(const vEditLine& other) : kl()
{
    *this = other;
}

vEditLine& vEditLine::operator=(const vEditLine& other)
{
    if (&other == this)
        return *this;
    kl::operator=(other);
    TextChanged();
    LineX = other.LineX;
    LineY = other.LineY;
    LineHeight = other.LineHeight;
    LineWidth = other.LineWidth;
    PackedAppear = other.PackedAppear;
    CharChanges = other.CharChanges;
    return *this;
}

// The members free the change lists (with their index tables), the packed records and the text.
vEditLine::~vEditLine() {}

// A record at a position outside 0 .. the terminating position would never be drawn: none is
// written there, so that a column far beyond the line (a selection end of 0x7FFFFFFF + 1, say) never
// makes the line grow lists for it.
void vEditLine::MarkAppearDiap(int32_t from, int32_t to, VEDITAPPEARANCECHANGE operation, uint16_t code,
                               bool keep)
{
    if (from == to)
        return;
    const int32_t last = LastPosition(*this);
    if (from >= 0 && from <= last) {
        ChangeList& start = ListAt(*this, from);
        if (!keep)
            Empty(start);
        start.Add(VDOChange{operation, code});
    }
    const VDOChange endRecord{operation, uint16_t(code | vAppearEnd)};
    if (to != vNoPosition && to >= 0 && to <= last) {
        ChangeList& end = ListAt(*this, to);
        if (!keep)
            Empty(end);
        if (operation == vacHighlight) {
            // The end of a highlight takes effect before any other change at the same position.
            end.Insert(0, 1);
            end[0] = endRecord;
        } else {
            end.Add(endRecord);
        }
    }
    if (keep)
        return;
    // The range is cleared of earlier changes.
    const int64_t stop = to < last ? to : last;
    for (int64_t p = from < 0 ? 0 : int64_t(from) + 1; p < stop && p < CharChanges.count; ++p)
        Empty(CharChanges.data[p]);
}

// Positions go into 16 bits: records at positions a 16-bit field cannot hold are dropped rather than
// wrapped onto other characters.
void vEditLine::PackAppear()
{
    if (CharChanges.count == 0)
        return;
    int64_t records = 0;
    for (int32_t p = 0; p < CharChanges.count && p <= 0xFFFF; ++p)
        records += CharChanges.data[p].count;
    PackedAppear.Reserve(int64_t(PackedAppear.count) + 3 * records);
    for (int32_t p = 0; p < CharChanges.count && p <= 0xFFFF; ++p) {
        const ChangeList& list = CharChanges.data[p];
        for (int32_t i = 0; i < list.count; ++i) {
            PackedAppear.Add(uint16_t(p));
            PackedAppear.Add(uint16_t(list.data[i].Operation));
            PackedAppear.Add(list.data[i].Code);
        }
    }
    CharChanges.SetSize(0);
}

// Nothing in PackedAppear is trusted: a triple whose position lies at or beyond the line's count is
// skipped, and an incomplete triple at the end is ignored.
void vEditLine::UnpackAppear()
{
    if (PackedAppear.count == 0)
        return;
    CharChanges.Resize(count > 0 ? count : 0);
    const uint16_t* packed = PackedAppear.data;
    for (int32_t i = 0; i + 2 < PackedAppear.count; i += 3) {
        const int32_t p = packed[i];
        if (p >= CharChanges.count)
            continue;
        CharChanges.data[p].Add(VDOChange{VEDITAPPEARANCECHANGE(packed[i + 1] & 0xFF), packed[i + 2]});
    }
}

// ---------------------------------------------------------------------------------------------------

vEditEngine::vEditEngine()
{
    // The sixteen standard colours, then six black entries.
    static const uint32_t standard[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                          0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF,
                                          0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    RegisterColors.Reserve(22);
    for (uint32_t colour : standard)
        RegisterColors.Add(colour);
    for (int i = 0; i < 6; ++i)
        RegisterColors.Add(0x000000);
    // Code 1, the selection: navy on silver; code 2, the marked range: a default font.
    HighlightFont(2);
    HighlightFonts[0].Ink = 0x800000;
    HighlightFonts[0].Paper = 0xC0C0C0;
    PrevCursorPos = {-1, -1};
    // Paper is no part of the font's record, so the record and the handle stay those of the font.
    Font.Paper = 0xFFFFFF;
}

// The members go in reverse order of declaration: the rules and the lines with their lists; Mask and
// KeyFilter are not owned. Only an engine that has the focus owns the thread's caret and has changed
// the desktop's blink time: it gives both back; an engine without the focus leaves another control's
// caret alone.
vEditEngine::~vEditEngine()
{
    if (Focused)
        SetFocus(false);
}

bool vEditEngine::IsAllSelected()
{
    if (Lines.Count == 0 || SelEnd.y != Lines.Count - 1 || SelStart.x != 0 || SelStart.y != 0)
        return false;
    const vEditLine* last = Lines.GetAt(Lines.Count - 1);
    const int32_t length = last && last->count > 0 ? last->count - 1 : 0;
    return SelEnd.x >= length;
}

void vEditEngine::CalcSizes(int32_t from, int32_t to)
{
    const int32_t n = Lines.Count;
    if (to == -1 || to >= n)
        to = n - 1;
    if (n == 1)
        from = to = 0;
    if (from < 0)
        from = 0;
    if (Driver) {
        // Laying every line out is no paint of the view: the lines take no slot of the per-line
        // caches a paint would keep for them.
        struct Resume {
            vLineSlots& slots;
            const int64_t painting;
            const int32_t nested;
            ~Resume()
            {
                slots.Painting = painting;
                slots.Nested = nested;
            }
        } resume{LineSlots, LineSlots.Painting, LineSlots.Nested};
        LineSlots.Painting = 0;
        LineSlots.Nested = 0;
        for (int32_t i = from; i <= to; ++i) {
            vEditLine* line = Lines.GetAt(i);
            if (!line)
                break;
            int32_t column = 0;
            DrawLine(*line, line->LineX, line->LineY, 0x7FFFFFFF, column, i, true, false, false);
        }
    }
    SizesValid = true;
}

int32_t vEditEngine::GetVisibleRowCount(bool recalc)
{
    if (!recalc && VisibleRowsCache != 0)
        return VisibleRowsCache;
    int32_t rows = 0;
    int64_t height = 0;
    for (int32_t i = TopLine; i >= 0 && i < Lines.Count && height < VisualHeight; ++i) {
        height += Lines.GetAt(i)->LineHeight;
        ++rows;
    }
    VisibleRowsCache = rows;
    return rows;
}

// A view without visible rows, or a row count left over from a longer text, never names a line
// outside the text.
int32_t vEditEngine::GetLineUnderPixY(int32_t y)
{
    const int32_t n = Lines.Count;
    auto clamp = [n](int64_t line) {
        if (n == 0 || line < 0)
            return int32_t(0);
        return int32_t(line < n ? line : n - 1);
    };
    const int32_t rows = GetVisibleRowCount(false);
    if (rows < 1)
        return clamp(TopLine);
    for (int32_t i = 0; i < rows; ++i) {
        const int64_t index = int64_t(TopLine) + i;
        if (index < 0 || index >= n)
            break;
        const vEditLine* line = Lines.GetAt(int32_t(index));
        if (line->LineY <= y && int64_t(y) <= int64_t(line->LineY) + line->LineHeight)
            return int32_t(index);
    }
    return clamp(int64_t(TopLine) + rows - 1);
}

vFont& vEditEngine::HighlightFont(uint16_t code)
{
    const int32_t index = code > 0 ? code - 1 : 0;
    if (index >= HighlightFonts.count) {
        HighlightFonts.Reserve(int64_t(index) + 1);
        const vFont plain;
        while (HighlightFonts.count <= index)
            HighlightFonts.Add(plain);
    }
    return HighlightFonts.data[index];
}
