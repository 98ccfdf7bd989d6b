// Painting of the edit engine: full paints, the incremental redraw after a key or mouse press, the
// layout of one line (drawing, measuring, hit-testing), the gutter, the caret and its blink time.
//
// There is no back buffer: every run of characters that share one drawing state goes out as one
// opaque text output over the full height of its line, and only what no text covers is filled with
// the background. The engine opens no paint bracket: its hosts give the driver's canvas set a device
// context before they call anything here.
//
// Character widths. When a host gives CharWidths storage, a measuring layout (no drawing, no caret
// to place: CalcSizes, hit tests; not the layout of the line below the view, which goes as a drawing
// one goes without drawing) first measures the advance of each character of its line into
// CharWidths (from the column it starts at, as far as it goes), from GetCharWidthA under the drawing
// states the line's records give, and then lays the line out from them; CharWidthsValid then says
// that CharWidths holds the widths of the line laid out last. No layout ever reads widths it did not
// measure itself: every DrawLine call starts by clearing CharWidthsValid, so the widths of one line
// (or of the text before an edit) never lay out another. A drawing layout measures each run with one
// TextExtent, which gives its width and height together; with storage a run goes on to the next
// position with appearance records (found at once, not position by position), so a run of one
// appearance is one text output, up to longestRun characters. Without storage a line with records is
// laid out one character per run.
//
// Heights: a run's height is that of its TextExtent (in the measuring pass: of its first character),
// stored as the driver's FontHeight, as the driver's contract allows.
//
// MarkLine names the top pixel row of the line the marked range is drawn on (the value a line's
// LineY has while it is painted), not a line index.
#include "kelmlib/edit/Veditengine.h"

#include "platform/Gdi.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace {

constexpr int32_t vNoLimit = 0x7FFFFFFF;

// A paint of the view for the engine's per-line caches, from construction to destruction.
class SlotPaint {
public:
    explicit SlotPaint(vEditEngine& engine) : engine_(engine) { engine_.BeginSlotPaint(); }
    ~SlotPaint() { engine_.EndSlotPaint(); }
    SlotPaint(const SlotPaint&) = delete;
    SlotPaint& operator=(const SlotPaint&) = delete;

private:
    vEditEngine& engine_;
};

bool SamePoint(const vPoint<int32_t>& a, const vPoint<int32_t>& b)
{
    return a.x == b.x && a.y == b.y;
}

// Ordered by line, then column.
bool PointBefore(const vPoint<int32_t>& a, const vPoint<int32_t>& b)
{
    return a.y != b.y ? a.y < b.y : a.x < b.x;
}

int32_t ClampToInt(int64_t v)
{
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

// The engine's per-line caches (kept columns, record indexes): a slot of each belongs to a line by
// its address (LineSlots in Veditengine.h).

void StampUse(vEditEngine& engine, vEditEngine::vLineSlotUse& use)
{
    use.Last = ++engine.LineSlots.Uses;
    if (engine.LineSlots.Painting != 0)
        use.Paint = engine.LineSlots.Painting;
}

// The slot of line, stamped as used; null when it has none.
template <class Slot>
Slot* SlotOf(vEditEngine& engine, std::vector<Slot>& slots, const vEditLine& line)
{
    for (Slot& slot : slots)
        if (slot.Line == &line) {
            StampUse(engine, slot.Use);
            return &slot;
        }
    return nullptr;
}

// Whether a slot goes before another when one must go: one without a line first, then the one used
// least lately.
template <class Slot>
bool GoesBefore(const Slot& a, const Slot& b)
{
    return (a.Line ? a.Use.Last : -1) < (b.Line ? b.Use.Last : -1);
}

// An empty slot, stamped as used, for a line that has none (the caller ties it to the line). A paint
// takes a new slot rather than one it has used; outside a paint, once there are lineSlotsBeyondPaint,
// the one used least lately is emptied. Any other slot a caller holds may move.
template <class Slot>
Slot& NewSlot(vEditEngine& engine, std::vector<Slot>& slots)
{
    const int64_t painting = engine.LineSlots.Painting;
    Slot* taken = nullptr;
    for (Slot& slot : slots)
        if ((!slot.Line || (painting == 0 && slots.size() >= size_t(vEditEngine::lineSlotsBeyondPaint))) &&
            (!taken || GoesBefore(slot, *taken)))
            taken = &slot;
    if (taken)
        *taken = Slot{};
    else
        taken = &slots.emplace_back();
    StampUse(engine, taken->Use);
    return *taken;
}

// At the end of a paint: the slots it used stay, and lineSlotsBeyondPaint others, those used most
// lately.
template <class Slot>
void TrimSlots(std::vector<Slot>& slots, int64_t paint)
{
    const auto used = [paint](const Slot& slot) { return slot.Line && slot.Use.Paint == paint; };
    const size_t keep =
        size_t(std::count_if(slots.begin(), slots.end(), used)) + size_t(vEditEngine::lineSlotsBeyondPaint);
    if (slots.size() <= keep)
        return;
    std::vector<size_t> others;
    for (size_t i = 0; i < slots.size(); ++i)
        if (!used(slots[i]))
            others.push_back(i);
    std::sort(others.begin(), others.end(),
              [&slots](size_t a, size_t b) { return GoesBefore(slots[a], slots[b]); });
    std::vector<bool> goes(slots.size(), false);
    for (size_t k = 0; k < slots.size() - keep; ++k)
        goes[others[k]] = true;
    size_t to = 0;
    for (size_t i = 0; i < slots.size(); ++i)
        if (!goes[i])
            slots[to++] = std::move(slots[i]);
    slots.resize(to);
}

// The characters of a line: its length without the terminating zero (0 for a line without
// storage).
int32_t LengthOf(const vEditLine& line)
{
    return line.data && line.count > 0 ? line.count - 1 : 0;
}

// The index of the first of the packed records low .. high - 1 (triples in position order) that lies at
// or after position; high when none does.
int32_t FirstPackedFrom(const uint16_t* packed, int32_t low, int32_t high, int32_t position)
{
    while (low < high) {
        const int32_t mid = low + (high - low) / 2;
        if (packed[3 * mid] < position)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

// The appearance records one layout applies, in the order the line's per-position lists would hold
// them once unpacked and marked, so that a layout costs the records and characters it reaches and
// never one list per character of the line. The layout reads them in position order. Packed records
// known to be in position order are read where they lie, as the layout reaches them (a layout that
// stops at the view's right edge reads none of those behind it); others are read into a sorted list
// first. The marks (a selection, the marked range) are kept apart and merged in: at a position the
// end marks come first (the latest one first), then the line's records, then the start marks.
class LayoutRecords {
public:
    // The line's packed form as UnpackAppear unpacks it, or the lists it holds when it has no packed
    // form (UnpackAppear then leaves them).
    // firstRecord: the packed records before it are left out (a layout that starts behind them).
    // ordered: the packed records are in position order.
    void FromLine(const vEditLine& line, int32_t firstRecord, bool ordered)
    {
        if (line.PackedAppear.count == 0) {
            FromLists(line);
            return;
        }
        const int32_t n = line.count > 0 ? line.count : 0;
        lists_ = n > 0;
        if (ordered) {
            packed_ = line.PackedAppear.data;
            packedCount_ = line.PackedAppear.count / 3;
            packedNext_ = std::clamp(firstRecord, 0, packedCount_);
            packedLimit_ = n;
            return;
        }
        const uint16_t* packed = line.PackedAppear.data;
        entries_.reserve(size_t(std::max(line.PackedAppear.count / 3 - firstRecord, 0)));
        bool sorted = true;
        for (int32_t i = 3 * firstRecord; i + 2 < line.PackedAppear.count; i += 3) {
            const int32_t p = packed[i];
            if (p >= n)
                continue;
            sorted = sorted && (entries_.empty() || entries_.back().position <= p);
            entries_.push_back(Entry{p, Record(packed + i)});
        }
        if (!sorted)
            std::stable_sort(entries_.begin(), entries_.end(),
                             [](const Entry& a, const Entry& b) { return a.position < b.position; });
    }

    // The lists the line holds, as they are.
    void FromLists(const vEditLine& line)
    {
        lists_ = line.CharChanges.count > 0;
        for (int32_t p = 0; p < line.CharChanges.count; ++p) {
            const ObjArray<VDOChange>& list = line.CharChanges.data[p];
            for (int32_t i = 0; i < list.count; ++i)
                entries_.push_back(Entry{p, list.data[i]});
        }
    }

    // A highlight range as vEditLine::MarkAppearDiap marks it with keep (the lines' last position is
    // last): the start record after the records of from, the end record before those of to.
    void MarkHighlight(int32_t last, int32_t from, int32_t to, uint16_t code)
    {
        if (from == to)
            return;
        if (from >= 0 && from <= last) {
            lists_ = true;
            const Mark m{from, startMark, VDOChange{vacHighlight, code}};
            marks_.insert(std::upper_bound(marks_.begin(), marks_.end(), m, MarkBefore), m);
        }
        if (to != vNoPosition && to >= 0 && to <= last) {
            lists_ = true;
            const Mark m{to, endMark, VDOChange{vacHighlight, uint16_t(code | vAppearEnd)}};
            marks_.insert(std::lower_bound(marks_.begin(), marks_.end(), m, MarkBefore), m);
        }
    }

    // The line has change lists (the layout then goes position by position where records are).
    bool HasLists() const { return lists_; }

    // The first position at or after p that has records (vNoLimit: none); the records before p are
    // passed over.
    int32_t NextFrom(int32_t p)
    {
        SkipPackedBefore(p);
        while (next_ < entries_.size() && entries_[next_].position < p)
            ++next_;
        while (nextMark_ < marks_.size() && marks_[nextMark_].position < p)
            ++nextMark_;
        int32_t next = vNoLimit;
        if (packedNext_ < packedCount_ && packed_[3 * packedNext_] < packedLimit_)
            next = packed_[3 * packedNext_];
        if (next_ < entries_.size())
            next = std::min(next, entries_[next_].position);
        if (nextMark_ < marks_.size())
            next = std::min(next, marks_[nextMark_].position);
        return next;
    }

    // Applies the records of position p, as ProcessAppearanceChange applies its list.
    void ApplyAt(vEditEngine& engine, int32_t p)
    {
        if (NextFrom(p) != p)
            return;
        for (; nextMark_ < marks_.size() && marks_[nextMark_].position == p &&
               marks_[nextMark_].kind == endMark;
             ++nextMark_)
            engine.ApplyAppearanceRecord(marks_[nextMark_].record);
        for (; p < packedLimit_ && packedNext_ < packedCount_ && packed_[3 * packedNext_] == p; ++packedNext_)
            engine.ApplyAppearanceRecord(Record(packed_ + 3 * packedNext_));
        for (; next_ < entries_.size() && entries_[next_].position == p; ++next_)
            engine.ApplyAppearanceRecord(entries_[next_].record);
        for (; nextMark_ < marks_.size() && marks_[nextMark_].position == p; ++nextMark_)
            engine.ApplyAppearanceRecord(marks_[nextMark_].record);
    }

private:
    struct Entry {
        int32_t position;
        VDOChange record;
    };
    enum MarkKind : uint8_t { endMark = 0, startMark = 1 };
    struct Mark {
        int32_t position;
        MarkKind kind;
        VDOChange record;
    };
    static bool MarkBefore(const Mark& a, const Mark& b)
    {
        return a.position != b.position ? a.position < b.position : a.kind < b.kind;
    }

    static VDOChange Record(const uint16_t* triple)
    {
        return VDOChange{VEDITAPPEARANCECHANGE(triple[1] & 0xFF), triple[2]};
    }

    // The packed records before p passed over: one by one while they lie near, else in steps that
    // double until one lies at or after p, then by halving back to the first that does.
    void SkipPackedBefore(int32_t p)
    {
        for (int32_t near = 0; near < 8; ++near) {
            if (packedNext_ >= packedCount_ || packed_[3 * packedNext_] >= p)
                return;
            ++packedNext_;
        }
        int32_t step = 1, low = packedNext_;
        while (low + step < packedCount_ && packed_[3 * (low + step)] < p) {
            low += step;
            step *= 2;
        }
        packedNext_ = FirstPackedFrom(packed_, low, std::min(low + step, packedCount_), p);
    }

    // Packed records in position order, read in place: packedNext_ the next, none at or beyond
    // packedLimit_ counts.
    const uint16_t* packed_ = nullptr;
    int32_t packedCount_ = 0;
    int32_t packedNext_ = 0;
    int32_t packedLimit_ = 0;
    // Records read into position order (packed ones in another order, or lists).
    std::vector<Entry> entries_;
    size_t next_ = 0;
    std::vector<Mark> marks_;
    size_t nextMark_ = 0;
    bool lists_ = false;
};

platform::Gdi& Gdi()
{
    return platform::GdiSeam.Current();
}

// The layout range of DrawLine: [start, end).
void LayoutRange(const vEditEngine& engine, const vEditLine& line, int32_t column, int32_t& start,
                 int32_t& end)
{
    const int32_t length = LengthOf(line);
    if (engine.LayoutToColumn) {
        start = 0;
        end = int32_t(std::min<int64_t>(int64_t(column) + 1, length));
        end = std::max(end, 0);
    } else {
        start = std::clamp(column, 0, length);
        end = length;
    }
}

// Closes the highlights still open, so that the stack is empty again.
void CloseHighlights(vEditEngine& engine)
{
    while (engine.SavedFontDepth > 0) {
        const int32_t before = engine.SavedFontDepth;
        engine.RestoreHightLight(false);
        if (engine.SavedFontDepth >= before) {
            engine.SavedFontDepth = 0;
            break;
        }
    }
}

// The longest run a layout draws or measures with one call: a long line is then laid out in pieces,
// so that a layout can stop near the right edge of the view and start near its left edge. A layout
// measures at most one run beyond the view's right edge, and the columns kept are run starts, one in
// every keptColumnSpacing characters: a layout starts at most that many characters and a run before
// where it must, so that a move or a paint on a line without records (beyond what the packed form
// holds, or plain text) costs about what one among many records does.
constexpr int32_t longestRun = 256;
static_assert(vEditEngine::keptColumnSpacing >= longestRun, "a run start in every stretch");

// The packed records of a line that a layout reads whole, wherever it starts and stops.
constexpr int32_t fewRecords = 256;

// The index of the first packed record of line at or after column, when the records are in order and
// those before the column all of operation 1 (the form colouring gives); else -1.
int32_t FirstRecordFrom(vEditEngine& engine, const vEditLine& line, int32_t column)
{
    const vEditEngine::vPackedRecordsIndex& index = engine.PackedIndexOf(line);
    if (!index.Ordered)
        return -1;
    const int32_t first = FirstPackedFrom(line.PackedAppear.data, 0, line.PackedAppear.count / 3, column);
    return index.FirstOther < first ? -1 : first;
}

// The slot of line's kept columns as the line is now: the one it had, emptied when its columns no
// longer hold, else the next in turn.
vEditEngine::vLayoutAnchor& KeptColumnsOf(vEditEngine& engine, const vEditLine& line)
{
    vEditEngine::vLayoutAnchor* slot = engine.LayoutAnchorOf(line);
    if (slot && engine.LayoutAnchorHolds(line))
        return *slot;
    if (!slot)
        slot = &NewSlot(engine, engine.LayoutAnchors);
    vEditEngine::vLayoutAnchor& a = *slot;
    a.Line = &line;
    a.TextStamp = line.TextStamp;
    a.Text = line.data;
    a.Count = line.count;
    a.Packed = line.PackedAppear.data;
    a.PackedCount = line.PackedAppear.count;
    a.Driver = engine.Driver;
    a.FontHandle = engine.Font.Handle;
    a.FontHeight = engine.Font.Height;
    a.Rules.clear();
    for (int32_t i = 0; i < engine.ColoringRules.Count && i < engine.ColoringRules.Index.count; ++i)
        a.Rules.push_back(engine.ColoringRules.Index.data[i]);
    a.Columns.clear();
    a.ViewColumn = {};
    return a;
}

// The first column from which a layout of line keeps a run start: the next stretch of
// keptColumnSpacing characters beyond the columns kept.
int32_t NextColumnToKeep(vEditEngine& engine, const vEditLine& line)
{
    constexpr int32_t spacing = vEditEngine::keptColumnSpacing;
    const vEditEngine::vLayoutAnchor* a = engine.LayoutAnchorOf(line);
    if (!a || a->Columns.empty() || !engine.LayoutAnchorHolds(line))
        return spacing;
    const int64_t next = (int64_t(a->Columns.back().Column) / spacing + 1) * spacing;
    return int32_t(std::min<int64_t>(next, vNoLimit));
}

// Keeps column for later layouts of line, the text before it width pixels wide, when the records
// before it are those of a colouring; false when they are not (nor then at any later column).
bool KeepColumn(vEditEngine& engine, const vEditLine& line, int32_t column, int64_t width)
{
    const int32_t first = FirstRecordFrom(engine, line, column);
    if (first < 0)
        return false;
    std::vector<vEditEngine::vKeptColumn>& columns = KeptColumnsOf(engine, line).Columns;
    if (columns.empty() || columns.back().Column < column)
        columns.push_back(vEditEngine::vKeptColumn{width, column, first});
    return true;
}

// Keeps the start of the run a drawing layout of line began its view with, when the records before it
// are those of a colouring.
void KeepViewColumn(vEditEngine& engine, const vEditLine& line, vEditEngine::vKeptColumn view)
{
    view.FirstRecord = FirstRecordFrom(engine, line, view.Column);
    if (view.FirstRecord >= 0)
        KeptColumnsOf(engine, line).ViewColumn = view;
}

// The drawing state a layout from column 0 has on reaching column to, where it comes to the packed
// record first, given the marks that begin before it (each from .. to, its start record applied
// after the line's records at from, its end record before those at to): every record before to is a
// colouring's font change, each of which replaces the font the one before it chose, so between two
// marks' records only the last one counts. Ends at one position go latest first, starts in order.
struct MarkSpan {
    int32_t from, to;
    uint16_t code;
};
void ApplyStateAt(vEditEngine& engine, const vEditLine& line, int32_t to, int32_t first,
                  const MarkSpan* marks, int32_t markCount)
{
    struct Event {
        int32_t position;
        int32_t order; // ends (latest first) before starts (in order)
        VDOChange record;
    };
    // A start and an end for each mark, in order.
    Event events[4];
    int32_t count = 0;
    const auto add = [&events, &count](Event e) {
        int32_t at = count++;
        for (; at > 0 && (events[at - 1].position != e.position ? events[at - 1].position > e.position
                                                                : events[at - 1].order > e.order);
             --at)
            events[at] = events[at - 1];
        events[at] = e;
    };
    for (int32_t i = 0; i < markCount && i < 2; ++i) {
        if (marks[i].from >= to)
            continue;
        add(Event{marks[i].from, 2 + i, VDOChange{vacHighlight, marks[i].code}});
        if (marks[i].to < to)
            add(Event{marks[i].to, 1 - i, VDOChange{vacHighlight, uint16_t(marks[i].code | vAppearEnd)}});
    }
    const uint16_t* packed = line.PackedAppear.data;
    int32_t applied = 0;
    // The last record before index limit that is not applied yet.
    const auto applyLastBefore = [&](int32_t limit) {
        if (limit > applied) {
            engine.ApplyAppearanceRecord(
                VDOChange{VEDITAPPEARANCECHANGE(packed[3 * limit - 2] & 0xFF), packed[3 * limit - 1]});
            applied = limit;
        }
    };
    for (const Event& e : std::span(events, size_t(count))) {
        // The records at an end's position come after it, those at a start's position before it.
        const int32_t through = e.order >= 2 ? e.position + 1 : e.position;
        applyLastBefore(FirstPackedFrom(packed, applied, first, through));
        engine.ApplyAppearanceRecord(e.record);
    }
    applyLastBefore(first);
}

// The background brush: preset 0 as a copy of the engine's brush in the colour of the font's paper,
// selected. Rebuilt only when it is not that brush already.
void PrepareBackgroundBrush(vEditEngine& engine)
{
    vCanvasDriver* driver = engine.Driver;
    vBrush* scratch = driver->BrushAt(0);
    if (!scratch)
        return;
    if (scratch->Color != engine.Font.Paper || scratch->Style != engine.Brush.Style) {
        *scratch = engine.Brush;
        scratch->Color = engine.Font.Paper;
        VBrushToVLOGBRUSH(scratch, &scratch->Log);
        scratch->CreateHandleFromLog();
    }
    driver->ApplyBrush(0);
}

// Measures the widths of the characters [start, end) of a line into CharWidths (from start on, as
// far as it measures; the positions it does not hold count as 0) under the drawing states its
// records give, and grows the line's height to the tallest run, stopping where the layout would stop
// at the limit right. The drawing state is plain again afterwards.
void MeasureLineWidths(vEditEngine& engine, vEditLine& line, LayoutRecords& records, int64_t xCur,
                       int32_t right, int32_t start, int32_t end)
{
    vCanvasDriver* driver = engine.Driver;
    vArray<int32_t>& widths = engine.CharWidths;
    // The array keeps its storage: it only says how many widths it holds.
    widths.count = 0;
    engine.CharWidthsFrom = start;
    // The next position with records: the positions before it change nothing.
    int32_t next = records.NextFrom(start);
    for (int32_t pos = start; pos < end && engine.XScroll + xCur < right; ++pos) {
        const bool changes = pos == next;
        if (changes) {
            records.ApplyAt(engine, pos);
            next = records.NextFrom(pos + 1);
        }
        const int32_t w = driver->GetCharWidthA(line.data[pos]);
        if (widths.count == widths.capacity)
            widths.Reserve(std::max<int64_t>(int64_t(widths.capacity) * 2, 256));
        widths.data[widths.count++] = w;
        if (pos == start || changes) {
            int32_t tw = 0, th = 0;
            driver->TextExtent(line.data + pos, tw, th, 1);
            driver->FontHeight = th;
            line.LineHeight = std::max(line.LineHeight, th);
        }
        xCur += w;
    }
    CloseHighlights(engine);
    engine.SavedFontDepth = 0;
    engine.ActiveHighlight = 0;
    driver->ApplyFont(engine.Font);
    engine.CharWidthsValid = true;
}

// Lays positions from pos on out from the measured widths, as far as the limit right or end: pos and
// xCur end behind the last, LastCharLeft and LastCharRight at its edges. Widths beyond what
// CharWidths holds count as 0.
void LayOutFromWidths(vEditEngine& engine, int64_t& xCur, int32_t right, int32_t& pos, int32_t end)
{
    const vArray<int32_t>& widths = engine.CharWidths;
    for (; engine.XScroll + xCur < right && pos < end; ++pos) {
        engine.LastCharLeft = engine.LastCharRight;
        const int64_t i = int64_t(pos) - engine.CharWidthsFrom;
        xCur += i >= 0 && i < widths.count ? int16_t(widths.data[i]) : 0;
        engine.LastCharRight = ClampToInt(engine.XScroll + xCur);
    }
}

// The kept columns of line, those that still hold (the first count, and the view's column when
// viewHolds), follow the line's new buffers; when none does they go.
void FollowLine(vEditEngine::vLayoutAnchor& a, const vEditLine& line, size_t count, bool viewHolds)
{
    a.Columns.resize(std::min(count, a.Columns.size()));
    if (!viewHolds)
        a.ViewColumn = {};
    if (a.Columns.empty() && a.ViewColumn.Column == 0) {
        a.Line = nullptr;
        return;
    }
    a.TextStamp = line.TextStamp;
    a.Text = line.data;
    a.Count = line.count;
    a.Packed = line.PackedAppear.data;
    a.PackedCount = line.PackedAppear.count;
}

// Takes the selection and marked-range records that the layout added back out of a line that keeps
// its unpacked appearance: the last matching start record at from and the matching end record at to.
void RemoveMark(vEditLine& line, int32_t from, int32_t to, uint16_t code)
{
    auto removeAt = [&line](int32_t p, VDOChange record, bool last) {
        if (p < 0 || p >= line.CharChanges.count)
            return;
        ObjArray<VDOChange>& list = line.CharChanges.data[p];
        for (int32_t k = 0; k < list.count; ++k) {
            const int32_t i = last ? list.count - 1 - k : k;
            if (list.data[i] == record) {
                list.Remove(i, 1);
                return;
            }
        }
    };
    removeAt(from, VDOChange{vacHighlight, code}, true);
    if (to != vNoLimit)
        removeAt(to, VDOChange{vacHighlight, uint16_t(code | vAppearEnd)}, false);
}

} // namespace

void vEditEngine::DrawLine(vEditLine& line, int32_t x, int32_t y, int32_t right, int32_t& column,
                           int32_t lineIndex, bool noDraw, bool placeCaret, bool hitTest)
{
    if (!Driver)
        return;
    vCanvasDriver* driver = Driver;
    SavedFontDepth = 0;
    // The widths of whatever was laid out before belong to another line or to an older text.
    CharWidthsValid = false;
    const bool storage = CharWidths.data != nullptr && CharWidths.capacity > 0;
    const bool cursorLine = lineIndex == CursorPos.y;
    // A drawing layout that starts right of the caret leaves placing it to a layout of its own.
    bool caretWanted = placeCaret && cursorLine && !hitTest;

    ActiveHighlight = 0;
    const int64_t xText = int64_t(x) + GuiterWidth;
    int64_t xCur = xText + 2;

    // The selection, ordered.
    DrawSelFrom = SelStart;
    DrawSelTo = SelEnd;
    if (PointBefore(DrawSelTo, DrawSelFrom))
        std::swap(DrawSelFrom, DrawSelTo);

    const bool marked = MarkLine == y;
    const bool columnLimit = LayoutToColumn;
    driver->ApplyFont(Font);

    int32_t start = 0, end = 0;
    LayoutRange(*this, line, column, start, end);

    // The marks of the marked range and of the selection (start and end of each, for taking them out
    // again when the line keeps its unpacked form).
    MarkSpan marks[2];
    int32_t markCount = 0;
    auto addMark = [&](int32_t from, int32_t to, uint16_t code) {
        if (from < 0 || to <= from)
            return;
        marks[markCount++] = MarkSpan{from, to, code};
    };
    if (marked)
        addMark(MarkFrom, MarkTo, 2);
    const int32_t extra = IsOverwrite ? 1 : 0;
    const bool selectionEmpty = SamePoint(DrawSelFrom, DrawSelTo);
    const bool noColumn = SelStart.x == vNoPosition || SelEnd.x == vNoPosition;
    const bool selectionMarked =
        TrackSelectionPixels || !((selectionEmpty && !IsOverwrite) || SelectionHidden || noColumn);
    if (selectionMarked && !SelectionHidden && !noColumn) {
        const vPoint<int32_t> f = DrawSelFrom, t = DrawSelTo;
        const int32_t toColumn = ClampToInt(int64_t(t.x) + extra);
        if (lineIndex == f.y && lineIndex == t.y)
            addMark(f.x, toColumn, 1);
        else if (lineIndex == f.y)
            addMark(f.x, vNoLimit, 1);
        else if (lineIndex == t.y)
            addMark(0, toColumn, 1);
        else if (f.y < lineIndex && lineIndex < t.y)
            addMark(0, vNoLimit, 1);
    }

    // A drawing layout of a long line may start at the last column kept left of the view, a layout
    // that only places the caret at the last one before the caret: nothing before it is drawn, and
    // the drawing state there is the one the colouring records and the marks before it give. A
    // measuring layout (a hit test, a column's pixel, a line's size) starts at the last one left of
    // its limit: the widths are then those from that column on, as far as it measures.
    // A layout for the line's metrics up to the view's edge only (the line below the view, which a
    // paint measures without drawing) goes as a drawing one goes, drawing nothing: from a kept column
    // left of the view, keeping the columns it passes for the paints after it, where measuring the
    // widths would start at column 0 each time.
    const bool viewMetrics = noDraw && !placeCaret && !hitTest && !columnLimit && right != vNoLimit;
    const bool cached = noDraw && storage && !caretWanted && !viewMetrics;
    const bool anchorable =
        !KeepAppearanceUnpacked && !hitTest && !columnLimit && !cached && start == 0 && right != vNoLimit;
    const bool caretOnly = noDraw && caretWanted;
    int32_t skipTo = 0;
    int64_t skipWidth = 0;
    int32_t firstRecord = 0;
    if ((anchorable || (cached && !KeepAppearanceUnpacked && start == 0)) && LayoutAnchorHolds(line)) {
        const std::vector<vKeptColumn>& columns = LayoutAnchorOf(line)->Columns;
        const int64_t last = caretOnly ? std::min<int64_t>(int64_t(end) - 1, CursorPos.x) : int64_t(end) - 1;
        const auto before = [this, xText, cached, right](const vKeptColumn& c) {
            const int64_t left = XScroll + xText + 2 + c.Width;
            return cached ? left < right : left <= GuiterWidth;
        };
        // The widths grow with the columns.
        auto found = std::upper_bound(columns.begin(), columns.end(), last,
                                      [](int64_t column, const vKeptColumn& c) { return column < c.Column; });
        if (!caretOnly)
            found = std::partition_point(columns.begin(), found, before);
        if (found != columns.begin() && (caretOnly || before(*(found - 1)))) {
            skipTo = (found - 1)->Column;
            skipWidth = (found - 1)->Width;
            firstRecord = (found - 1)->FirstRecord;
        }
        // The column the last drawing layout began its view with, when it lies nearer.
        const vKeptColumn& view = LayoutAnchorOf(line)->ViewColumn;
        if (view.Column > skipTo && view.Column <= last && (caretOnly || before(view))) {
            skipTo = view.Column;
            skipWidth = view.Width;
            firstRecord = view.FirstRecord;
        }
    }
    // A caret left of where a drawing layout starts lies left of the view: a layout that only places
    // it does so once the line is drawn, from the last column kept before it.
    const bool caretLeftOfLayout = caretWanted && !noDraw && CursorPos.x < skipTo;
    if (caretLeftOfLayout)
        caretWanted = false;

    // The line's appearance as its unpacked form would hold it, with the marks; a line that keeps its
    // unpacked form is drawn from the lists it holds, the marks added to them.
    LayoutRecords records;
    const int32_t lastPosition = line.count > 0 ? line.count - 1 : 0;
    if (!KeepAppearanceUnpacked) {
        // A line of few records is read whole; the engine keeps what it knows of the records of
        // longer ones, which a layout then reads only as far as it goes.
        const bool ordered = line.PackedAppear.count / 3 > fewRecords && PackedIndexOf(line).Ordered;
        records.FromLine(line, firstRecord, ordered);
    }
    for (int32_t i = 0; i < markCount; ++i) {
        if (KeepAppearanceUnpacked)
            line.MarkAppearDiap(marks[i].from, marks[i].to, vacHighlight, marks[i].code, true);
        else
            records.MarkHighlight(lastPosition, marks[i].from, marks[i].to, marks[i].code);
    }

    if (KeepAppearanceUnpacked)
        records.FromLists(line);
    if (skipTo > 0)
        ApplyStateAt(*this, line, skipTo, firstRecord, marks, markCount);

    // A measuring call lays the line out from the widths it measures first (DrawLineCachedL takes
    // the range again, column-limit mode included).
    if (!cached) {
        LastCharLeft = 0;
        LastCharRight = 0;
    }
    if (cached) {
        MeasureLineWidths(*this, line, records, xCur + skipWidth, right, std::max(start, skipTo), end);
        if (skipTo > 0) {
            // The layout from column 0 stands at the anchor with these edges.
            int64_t at = xCur + skipWidth;
            int32_t pos = skipTo;
            LastCharLeft = LastCharRight = ClampToInt(XScroll + at);
            LayOutFromWidths(*this, at, right, pos, end);
            if (right == vNoLimit)
                line.LineWidth = ClampToInt(at);
            if (hitTest)
                column = pos;
        } else {
            DrawLineCachedL(line, x, y, right, column, hitTest);
        }
    } else if (start >= LengthOf(line)) {
        if (caretWanted)
            CaretRightOfLayout = false;
        // An empty line: the character at the start column is the terminator.
        int32_t mw = 0, mh = 0;
        driver->TextExtent("M", mw, mh, 1);
        line.LineHeight = mh;
        line.LineWidth = 0;
        if (caretWanted) {
            if (!CaretDisabled)
                Gdi().HideCaretIn(driver->GetWinHandle());
            const int32_t cx = ClampToInt(XScroll + xCur);
            if (IsOverwrite)
                CaretRect = {cx, y, ClampToInt(int64_t(cx) + driver->GetCharWidthA(' ')),
                             y + line.LineHeight - 1};
            else
                CaretRect = {cx - 1, y, cx + 1, y + line.LineHeight - 1};
        }
        if (right == vNoLimit)
            line.LineWidth = ClampToInt(xCur);
        if (hitTest)
            column = start;
    } else {
        const bool lists = records.HasLists();
        int32_t pos = std::max(start, skipTo);
        xCur += skipWidth;
        bool caretHidden = false;
        // A caret behind the limit is laid out where it is by a layout that only places the caret:
        // it goes on (drawing nothing) until it has placed it, so that scrolling to it goes by where
        // it is. A drawing layout stops at the limit: it measures what it draws, however far right
        // the caret lies.
        bool caretPlaced = false;
        const auto caretBehind = [&] {
            return caretWanted && !caretPlaced && CursorPos.x >= pos && CursorPos.x <= end;
        };
        const auto caretAhead = [&] { return noDraw && caretBehind(); };
        // The run starts this layout keeps for later ones: one in each stretch of keptColumnSpacing
        // characters beyond those kept, and the start of the run it begins the view with.
        int32_t keepFrom = anchorable ? NextColumnToKeep(*this, line) : vNoLimit;
        const bool keepView = anchorable && !caretOnly;
        vKeptColumn viewStart;
        while (pos < end && (XScroll + xCur < right || caretAhead())) {
            const int32_t runStart = pos;
            const bool inView = XScroll + xCur < right;
            if (keepView && XScroll + xCur <= GuiterWidth)
                viewStart = vKeptColumn{xCur - (xText + 2), runStart, 0};
            if (runStart >= keepFrom)
                keepFrom =
                    KeepColumn(*this, line, runStart, xCur - (xText + 2))
                        ? int32_t(std::min<int64_t>(
                              (int64_t(runStart) / keptColumnSpacing + 1) * keptColumnSpacing, vNoLimit))
                        : vNoLimit;
            const int32_t runEnd = int32_t(std::min<int64_t>(end, int64_t(runStart) + longestRun));
            if (!lists && !hitTest && !storage) {
                pos = runEnd;
            } else {
                records.ApplyAt(*this, pos);
                ++pos;
                // With storage a run takes every following position without records.
                if (storage && !hitTest && pos < runEnd)
                    pos = std::min(runEnd, records.NextFrom(pos));
            }
            const int32_t runLength = pos - runStart;
            const char* run = line.data + runStart;

            // One measurement of the run gives its width and height.
            int32_t w = 0, h = 0;
            driver->TextExtent(run, w, h, runLength);
            driver->FontHeight = h;
            if (inView)
                line.LineHeight = std::max(line.LineHeight, h);

            // The caret.
            bool caretHere = false;
            int64_t cw = 0;
            if (caretWanted) {
                if (Focused && !CaretDisabled && !caretHidden) {
                    Gdi().HideCaretIn(driver->GetWinHandle());
                    caretHidden = true;
                }
                if (CursorPos.x >= runStart && CursorPos.x <= pos) {
                    caretHere = true;
                    caretPlaced = true;
                    if (CursorPos.x == pos) {
                        cw = w;
                    } else if (CursorPos.x > runStart) {
                        int32_t tw = 0, th = 0;
                        driver->TextExtent(run, tw, th, CursorPos.x - runStart);
                        cw = tw;
                    }
                }
            }

            // A run wholly left of the text area would be clipped away: it is only measured.
            if (!noDraw && inView && XScroll + xCur + w > GuiterWidth) {
                const int32_t left = ClampToInt(XScroll + xCur);
                vRect<int32_t> rect{ClampToInt(XScroll + xCur + driver->XOffset),
                                    ClampToInt(int64_t(y) + driver->YOffset),
                                    ClampToInt(XScroll + xCur + w + driver->XOffset),
                                    ClampToInt(int64_t(y) + line.LineHeight + 1 + driver->YOffset)};
                driver->TextOutRect(left, y + line.LineHeight - h, run, &rect, runLength);
            }

            if (caretHere) {
                const int32_t cx = ClampToInt(XScroll + xCur + cw);
                if (IsOverwrite) {
                    const int32_t length = LengthOf(line);
                    const char under = CursorPos.x < length ? line.data[CursorPos.x] : ' ';
                    CaretRect = {cx, y + line.LineHeight - h,
                                 ClampToInt(int64_t(cx) + driver->GetCharWidthA(under)), y + line.LineHeight};
                } else {
                    CaretRect = {cx - 1, y + line.LineHeight - h, cx + 1, y + line.LineHeight};
                }
            }

            xCur += w;
            LastCharLeft = LastCharRight;
            LastCharRight = ClampToInt(XScroll + xCur);
            // A layout that only places the caret is done once the caret lies inside a run: the runs
            // behind it change nothing it gives.
            if (noDraw && caretHere && CursorPos.x < pos && right != vNoLimit)
                break;
        }
        if (viewStart.Column > skipTo)
            KeepViewColumn(*this, line, viewStart);
        if (caretWanted)
            CaretRightOfLayout = caretBehind() && pos < end;
        if (CaretRightOfLayout && caretWanted) {
            // At the limit, the view's right edge: the caret lies right of it. Where the layout
            // stopped (behind the run that crossed the limit) depends on where its runs began.
            const int32_t cx = right;
            CaretRect = {cx, y, ClampToInt(int64_t(cx) + 2), y + line.LineHeight};
        }
        if (right == vNoLimit)
            line.LineWidth = ClampToInt(xCur);
        // The records at the end of the range (end records at the line's end).
        if (pos == end)
            records.ApplyAt(*this, pos);
        if (hitTest)
            column = pos;
    }

    bool brushReady = false;
    if (!noDraw) {
        // The rest of the line; an unlimited layout fills to the end of the visible area.
        const int64_t fillRight = right == vNoLimit ? int64_t(VisualWidth) : int64_t(right);
        const int64_t fillLeft = XScroll + xCur;
        PrepareBackgroundBrush(*this);
        brushReady = true;
        if (fillLeft < fillRight)
            driver->FillRect(ClampToInt(fillLeft), y, ClampToInt(fillRight), y + line.LineHeight);
    }
    CloseHighlights(*this);
    if (!noDraw && XScroll + xText + 2 > 0) {
        if (!brushReady)
            PrepareBackgroundBrush(*this);
        driver->FillRect(ClampToInt(XScroll + xText), y, ClampToInt(XScroll + xText + 2),
                         y + line.LineHeight + 1);
    }
    // The caret is made again where this layout placed it; a layout that placed none (a measuring
    // pass, the line below the view) leaves it alone.
    if (Focused && caretWanted)
        SetFocus(true);

    if (!KeepAppearanceUnpacked) {
        line.CharChanges.SetSize(0);
    } else {
        for (int32_t i = 0; i < markCount; ++i)
            RemoveMark(line, marks[i].from, marks[i].to, marks[i].code);
        if (TrackSelectionPixels && CharWidthsValid) {
            auto sum = [this](int64_t from, int64_t to) {
                int64_t s = 0;
                const int64_t base = CharWidthsFrom;
                for (int64_t p = std::max<int64_t>(from, base); p < to && p - base < CharWidths.count; ++p)
                    s += CharWidths.data[p - base];
                return s;
            };
            const int64_t pixFrom = int64_t(x) + GuiterWidth + 2 + sum(0, DrawSelFrom.x);
            SelPixFrom = ClampToInt(pixFrom);
            SelPixTo = ClampToInt(pixFrom + sum(DrawSelFrom.x, int64_t(DrawSelTo.x) + extra));
        }
    }
    // The caret left of the view, placed where it is (for the scroll to it); the edges of the last
    // character laid out stay those of this layout.
    if (caretLeftOfLayout) {
        const int32_t lastLeft = LastCharLeft, lastRight = LastCharRight;
        int32_t caretColumn = column;
        DrawLine(line, x, y, right, caretColumn, lineIndex, true, true, false);
        LastCharLeft = lastLeft;
        LastCharRight = lastRight;
    }
}

vEditEngine::vLayoutAnchor* vEditEngine::LayoutAnchorOf(const vEditLine& line)
{
    return SlotOf(*this, LayoutAnchors, line);
}

namespace {

// The slot of an index of line's packed records, the one the line had when it has one (which may no
// longer hold), else a new one.
vEditEngine::vPackedRecordsIndex& PackedIndexSlot(vEditEngine& engine, const vEditLine& line)
{
    if (vEditEngine::vPackedRecordsIndex* index = SlotOf(engine, engine.PackedIndexes, line))
        return *index;
    return NewSlot(engine, engine.PackedIndexes);
}

// The slot now belongs to line's records as they are.
void TieToRecords(vEditEngine::vPackedRecordsIndex& index, const vEditLine& line)
{
    index.Line = &line;
    index.TextStamp = line.TextStamp;
    index.Packed = line.PackedAppear.data;
    index.PackedCount = line.PackedAppear.count;
}

} // namespace

const vEditEngine::vPackedRecordsIndex& vEditEngine::PackedIndexOf(const vEditLine& line)
{
    vPackedRecordsIndex& index = PackedIndexSlot(*this, line);
    if (index.Line == &line && index.TextStamp == line.TextStamp && index.Packed == line.PackedAppear.data &&
        index.PackedCount == line.PackedAppear.count)
        return index;
    TieToRecords(index, line);
    const uint16_t* packed = line.PackedAppear.data;
    const int32_t records = line.PackedAppear.count / 3;
    index.Ordered = true;
    index.FirstOther = records;
    for (int32_t i = 0; i < records; ++i) {
        if (i > 0 && packed[3 * i - 3] > packed[3 * i])
            index.Ordered = false;
        if (packed[3 * i + 1] != vacRuleFont && index.FirstOther == records)
            index.FirstOther = i;
    }
    return index;
}

void vEditEngine::RenewPackedIndex(const vEditLine& line)
{
    vPackedRecordsIndex& index = PackedIndexSlot(*this, line);
    TieToRecords(index, line);
    index.Ordered = true;
    index.FirstOther = line.PackedAppear.count / 3;
}

void vEditEngine::DropLayoutAnchors()
{
    for (vLayoutAnchor& a : LayoutAnchors)
        a.Line = nullptr;
}

void vEditEngine::BeginSlotPaint()
{
    if (LineSlots.Painting == 0)
        LineSlots.Painting = ++LineSlots.Paints;
    else
        ++LineSlots.Nested;
}

void vEditEngine::EndSlotPaint()
{
    if (LineSlots.Nested > 0) {
        --LineSlots.Nested;
        return;
    }
    if (LineSlots.Painting == 0)
        return;
    TrimSlots(LayoutAnchors, LineSlots.Painting);
    TrimSlots(PackedIndexes, LineSlots.Painting);
    LineSlots.Painting = 0;
}

bool vEditEngine::LayoutAnchorHolds(const vEditLine& line)
{
    const vLayoutAnchor* kept = LayoutAnchorOf(line);
    if (!kept)
        return false;
    const vLayoutAnchor& a = *kept;
    if (a.TextStamp != line.TextStamp || a.Text != line.data || a.Count != line.count ||
        a.Packed != line.PackedAppear.data || a.PackedCount != line.PackedAppear.count ||
        line.CharChanges.count != 0 || a.Driver != Driver || a.FontHandle != Font.Handle ||
        a.FontHeight != Font.Height)
        return false;
    const int32_t rules = std::min(ColoringRules.Count, ColoringRules.Index.count);
    if (int64_t(a.Rules.size()) != rules)
        return false;
    for (int32_t i = 0; i < rules; ++i)
        if (a.Rules[size_t(i)] != ColoringRules.Index.data[i])
            return false;
    return true;
}

void vEditEngine::KeepLayoutAnchor(const vEditLine& line, bool heldBefore, int32_t column)
{
    const int32_t last = std::min(column, RecolouredFrom);
    for (vLayoutAnchor& a : LayoutAnchors) {
        if (a.Line != &line)
            continue;
        const auto behind = std::upper_bound(a.Columns.begin(), a.Columns.end(), last,
                                             [](int32_t c, const vKeptColumn& k) { return c < k.Column; });
        FollowLine(a, line, heldBefore ? size_t(behind - a.Columns.begin()) : 0,
                   heldBefore && a.ViewColumn.Column <= last);
    }
}

bool vEditEngine::SaveLayoutRecords(const vEditLine& line)
{
    SavedLayoutRecords.clear();
    if (!LayoutAnchorHolds(line))
        return false;
    const vLayoutAnchor* a = LayoutAnchorOf(line);
    int64_t n = a && !a->Columns.empty() ? 3 * int64_t(a->Columns.back().FirstRecord) : 0;
    if (a)
        n = std::max<int64_t>(n, 3 * int64_t(a->ViewColumn.FirstRecord));
    n = std::min<int64_t>(n, line.PackedAppear.count);
    SavedLayoutRecords.assign(line.PackedAppear.data, line.PackedAppear.data + n);
    return true;
}

void vEditEngine::RenewLayoutAnchor(const vEditLine& line, bool heldBefore, int32_t column)
{
    for (vLayoutAnchor& a : LayoutAnchors) {
        if (a.Line != &line)
            continue;
        if (!heldBefore || line.CharChanges.count != 0) {
            FollowLine(a, line, 0, false);
            continue;
        }
        // The records before a column must be those kept, and the first from the column on must still
        // lie at or behind it.
        const int64_t shared = std::min<int64_t>(int64_t(SavedLayoutRecords.size()), line.PackedAppear.count);
        const int64_t same = std::mismatch(SavedLayoutRecords.begin(), SavedLayoutRecords.begin() + shared,
                                           line.PackedAppear.data)
                                 .first -
                             SavedLayoutRecords.begin();
        const auto holds = [&](const vKeptColumn& k) {
            const int64_t first = 3 * int64_t(k.FirstRecord);
            return k.Column <= column && first <= same &&
                   !(first < line.PackedAppear.count && line.PackedAppear.data[first] < k.Column);
        };
        size_t holding = 0;
        while (holding < a.Columns.size() && holds(a.Columns[holding]))
            ++holding;
        // The view's column, with every kept column before it.
        const bool viewHolds =
            a.ViewColumn.Column != 0 && holds(a.ViewColumn) &&
            (holding == a.Columns.size() || a.Columns[holding].Column > a.ViewColumn.Column);
        FollowLine(a, line, holding, viewHolds);
    }
}

void vEditEngine::DrawLineCachedL(vEditLine& line, int32_t x, int32_t y, int32_t right, int32_t& column,
                                  bool hitTest)
{
    (void)y;
    int64_t xCur = int64_t(x) + GuiterWidth + 2;
    int32_t start = 0, end = 0;
    LayoutRange(*this, line, column, start, end);
    LastCharLeft = 0;
    LastCharRight = 0;
    int32_t pos = start;
    if (start >= LengthOf(line)) {
        int32_t mw = 0, mh = 0;
        if (Driver)
            Driver->TextExtent("M", mw, mh, 1);
        line.LineHeight = mh;
        line.LineWidth = 0;
    } else {
        LayOutFromWidths(*this, xCur, right, pos, end);
    }
    if (right == vNoLimit)
        line.LineWidth = ClampToInt(xCur);
    if (hitTest)
        column = pos;
}

void vEditEngine::Paint(bool measureOnly, bool unlimitedWidth)
{
    if (measureOnly) {
        if (!SizesValid)
            CalcSizes(0, -1);
        return;
    }
    if (!Driver)
        return;
    const SlotPaint slots(*this);
    vCanvasDriver* driver = Driver;
    driver->RemoveClippings(false);
    if (!HideGuiter)
        DrawGuiter();
    driver->SetTextFlags(2);
    VisibleRowsCache = 0;
    WorkRect = {GuiterWidth, 0, VisualWidth, VisualHeight};
    driver->SetClipRect(WorkRect);

    int64_t y = 0;
    int32_t l = std::max(TopLine, 0);
    const int32_t right = unlimitedWidth ? vNoLimit : VisualWidth;
    int32_t lastHeight = 0;
    bool painted = false;
    while (y < VisualHeight && l < Lines.Count) {
        vEditLine* line = Lines.GetAt(l);
        if (!line)
            break;
        line->LineX = 0;
        line->LineY = int32_t(y);
        int32_t column = 0;
        DrawLine(*line, 0, int32_t(y), right, column, l, false, true, false);
        y += line->LineHeight;
        lastHeight = line->LineHeight;
        painted = true;
        ++VisibleRowsCache;
        ++l;
    }
    // The line below, measured so that its metrics are known.
    if (l < Lines.Count && y <= std::numeric_limits<int32_t>::max()) {
        if (vEditLine* next = Lines.GetAt(l)) {
            next->LineX = 0;
            next->LineY = int32_t(y);
            int32_t column = 0;
            DrawLine(*next, 0, int32_t(y), VisualWidth, column, l, true, false, false);
        }
    }
    if (y < int64_t(VisualHeight) - 1) {
        PrepareBackgroundBrush(*this);
        driver->FillRect(0, int32_t(y), VisualWidth, VisualHeight);
        if (!painted)
            PageRowCount = 1;
        else if (lastHeight <= 0)
            PageRowCount = VisibleRowsCache;
        else
            PageRowCount = VisibleRowsCache + int32_t((VisualHeight - y) / lastHeight);
    } else {
        PageRowCount = VisibleRowsCache;
    }
    driver->RemoveClippings(false);
}

void vEditEngine::PaintEdit()
{
    if (Driver)
        Paint(false, false);
}

void vEditEngine::PaintEditSkipHandleReload()
{
    PaintEdit();
}

void vEditEngine::RepaintAll(bool makeCursorVisible)
{
    if (!Driver)
        return;
    if (!CaretDisabled)
        Gdi().HideCaretIn(Driver->GetWinHandle());
    if (makeCursorVisible) {
        Paint(true, false);
        MakeCursorVisible();
    }
    Paint(false, false);
    NeedFullRepaint = false;
    ChangedLines.SetSize(0);
}

void vEditEngine::RedrawChanges(bool full)
{
    if (!Driver)
        return;
    if (NeedFullRepaint || PrevTopLine != TopLine || PrevXScroll != XScroll || full) {
        RepaintAll(true);
        return;
    }
    vCanvasDriver* driver = Driver;
    bool cursorLinePending = true;
    bool caretHidden = false;
    // The lines redrawn and the caret placed below are one paint of the view; a scroll to the caret
    // after them paints the whole view as a paint of its own.
    std::optional<SlotPaint> slots(std::in_place, *this);
    auto redraw = [&](int32_t r) {
        if (r == CursorPos.y)
            cursorLinePending = false;
        if (!CaretDisabled && !caretHidden) {
            Gdi().HideCaretIn(driver->GetWinHandle());
            caretHidden = true;
        }
        if (DrawingSuspended)
            return;
        WorkRect = {GuiterWidth, 0, VisualWidth, VisualHeight};
        driver->SetClipRect(WorkRect);
        if (r >= 0 && r < Lines.Count)
            if (vEditLine* line = Lines.GetAt(r)) {
                int32_t column = 0;
                DrawLine(*line, line->LineX, line->LineY, VisualWidth, column, r, false, true, false);
            }
        driver->RemoveClippings(false);
    };

    // Lines whose selection state changed.
    const bool selectionThere = !SamePoint(SelStart, SelEnd) || !SamePoint(PrevSelStart, PrevSelEnd);
    const bool selectionMoved = !SamePoint(SelStart, PrevSelStart) || !SamePoint(SelEnd, PrevSelEnd);
    if (selectionThere && selectionMoved) {
        vPoint<int32_t> now[2] = {SelStart, SelEnd};
        vPoint<int32_t> before[2] = {PrevSelStart, PrevSelEnd};
        if (PointBefore(now[1], now[0]))
            std::swap(now[0], now[1]);
        if (PointBefore(before[1], before[0]))
            std::swap(before[0], before[1]);
        const int32_t bottom = ClampToInt(int64_t(TopLine) + GetVisibleRowCount(false));
        const int32_t ends[4] = {now[0].y, now[1].y, before[0].y, before[1].y};
        for (vPoint<int32_t>* range : {now, before}) {
            if (range[0].y < TopLine)
                range[0] = {0, TopLine};
            if (range[1].y > bottom)
                range[1].y = bottom;
        }
        auto within = [](const vPoint<int32_t>* range, int32_t r) {
            return range[0].y <= r && r <= range[1].y;
        };
        for (int32_t r = TopLine; r < bottom; ++r) {
            const bool inNow = within(now, r), inBefore = within(before, r);
            const bool endLine = r == ends[0] || r == ends[1] || r == ends[2] || r == ends[3];
            if (inNow == inBefore && !endLine)
                continue;
            redraw(r);
            for (int32_t i = 0; i < ChangedLines.count; ++i)
                if (ChangedLines.data[i] == r)
                    ChangedLines.data[i] = vNoPosition;
        }
        PrevSelStart = SelStart;
        PrevSelEnd = SelEnd;
    }

    // Lines the editing operations changed.
    for (int32_t i = 0; i < ChangedLines.count; ++i) {
        const int32_t r = ChangedLines.data[i];
        if (r == CursorPos.y)
            cursorLinePending = false;
        if (r != vNoPosition) {
            redraw(r);
            ChangedLines.data[i] = vNoPosition;
        }
    }

    // Only the caret moved: the cursor line is laid out, nothing is drawn.
    if (cursorLinePending && !SamePoint(CursorPos, PrevCursorPos) && !DrawingSuspended) {
        WorkRect = {GuiterWidth, 0, VisualWidth, VisualHeight};
        driver->SetClipRect(WorkRect);
        if (CursorPos.y >= 0 && CursorPos.y < Lines.Count)
            if (vEditLine* line = Lines.GetAt(CursorPos.y)) {
                int32_t column = 0;
                DrawLine(*line, line->LineX, line->LineY, VisualWidth, column, CursorPos.y, true, true,
                         false);
            }
        driver->RemoveClippings(false);
    }
    slots.reset();

    MakeCursorVisible();
    if (PrevTopLine != TopLine || PrevXScroll != XScroll)
        RepaintAll(false);
    ChangedLines.SetSize(0);
}

void vEditEngine::DrawGuiter()
{
    if (!Driver || GuiterWidth <= 2)
        return;
    Driver->ApplyBrush(1);
    WorkRect = {0, 0, GuiterWidth - 1, VisualHeight - 2};
    Driver->DrawRect(WorkRect, vfsRaised, true);
}

void vEditEngine::PrefillDrawArea(vEngineColor)
{
    if (Driver)
        Driver->FillRect(XOffset, YOffset, VisualWidth, VisualHeight);
}

bool vEditEngine::SetCaretBlinkTime(int32_t milliseconds)
{
    platform::Gdi& gdi = Gdi();
    if (SavedBlinkTime == -1)
        SavedBlinkTime = int32_t(gdi.CaretBlinkTime());
    if (milliseconds == -1)
        return gdi.SetCaretBlinkTimeTo(uint32_t(SavedBlinkTime));
    if (milliseconds != CaretBlinkTime) {
        CaretBlinkTime = milliseconds;
        return gdi.SetCaretBlinkTimeTo(uint32_t(milliseconds));
    }
    gdi.SetCaretBlinkTimeTo(uint32_t(milliseconds));
    return false;
}

// The caret and the desktop's blink time belong to the engine only while it has the focus: an
// engine told it lost a focus it did not have leaves another control's caret alone.
void vEditEngine::SetFocus(bool focused)
{
    const bool had = Focused;
    Focused = focused;
    if (CaretDisabled || (!focused && !had))
        return;
    platform::Gdi& gdi = Gdi();
    if (focused) {
        if (CaretRect.left >= GuiterWidth - 2) {
            void* window = Driver ? Driver->GetWinHandle() : nullptr;
            gdi.DestroyThreadCaret();
            gdi.MakeCaret(window, CaretRect.right - CaretRect.left, CaretRect.bottom - CaretRect.top);
            gdi.PlaceCaret(XOffset + CaretRect.left, YOffset + CaretRect.top);
            gdi.ShowCaretIn(window);
        }
        // After the caret is made: Wine's CreateCaret puts the desktop's blink time back to its
        // configured value, which would undo the engine's.
        SetCaretBlinkTime(CaretBlinkTime);
    } else {
        SetCaretBlinkTime(-1);
        gdi.DestroyThreadCaret();
    }
}

void vEditEngine::DoPaint()
{
    PaintEdit();
}
