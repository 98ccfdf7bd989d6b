// Syntax colouring: the rules, the colouring of a line into appearance records, and what the records
// do to the drawing state while a line is drawn (with the stack of nested highlights).
#include "kelmlib/edit/Vcoloring.h"

#include "kelmlib/edit/Veditengine.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <typeinfo>
#include <vector>

namespace {

// The characters of a text before its terminating zero.
int32_t Length(const kl& text)
{
    return text.data && text.count > 0 ? text.count - 1 : 0;
}

// c is one of the text's characters (its terminating zero is none of them).
bool OneOf(const kl& set, char c)
{
    const int32_t n = Length(set);
    return n > 0 && std::memchr(set.data, c, size_t(n)) != nullptr;
}

// The saved drawing state of the innermost highlight (depth d > 0), or of the entry d names.
vFont& Slot(vEditEngine& e, int32_t index)
{
    return e.SavedFonts[index < 0 ? 0 : index > 3 ? 3 : index];
}

// Bold or not, the font's record and handle made again.
void SetBold(vFont& font, bool on)
{
    if (on)
        font.Style.Include(fsBold);
    else
        font.Style.Exclude(fsBold);
    VFontToVLOGFONT(&font, &font.Log);
    font.CreateHandleFromLog();
}

void SetSize(vFont& font, int32_t size)
{
    font.Size = size;
    font.Height = vFontHeightFromSize(size, font.PixelsPerInch);
    VFontToVLOGFONT(&font, &font.Log);
    font.CreateHandleFromLog();
}

} // namespace

bool vCustomColoringInfoHolder::IsNeedHighLightAt(int32_t, kl&, int32_t&, int32_t&)
{
    return false;
}

bool vSBrColoringInfoHolder::IsNeedHighLightAt(int32_t pos, kl& line, int32_t& start, int32_t& end)
{
    // The last character of a line never opens a string.
    if (pos < 0 || !line.data || pos >= line.count - 2)
        return false;
    const char c = line.data[pos];
    if (c != OpenChar && c != CloseChar)
        return false;
    // Either quote closes it, whatever the rule's own characters are.
    int32_t right = -1;
    line.GetQuoteBounds(nullptr, &right, pos + 1);
    start = pos;
    end = right >= 0 ? right + 1 : line.count - 1;
    return true;
}

bool vSymbolColoringInfoHolder::IsNeedHighLightAt(int32_t pos, kl& line, int32_t& start, int32_t& end)
{
    if (pos < 0 || pos >= Length(line) || !OneOf(Symbols, line.data[pos]))
        return false;
    start = pos;
    end = pos + 1;
    return true;
}

bool vELCommentColoringInfoHolder::IsNeedHighLightAt(int32_t pos, kl& line, int32_t& start, int32_t& end)
{
    if (pos < 0 || !line.data || pos >= line.count - 2 || line.data[pos] != '/' || line.data[pos + 1] != '/')
        return false;
    start = pos;
    end = line.count - 1;
    return true;
}

// The first word whose text stands at pos decides, so that a word listed before a longer one that
// begins with it hides the longer one. An empty entry would match everywhere: it never matches.
bool vWordsColoringInfoHolder::IsNeedHighLightAt(int32_t pos, kl& line, int32_t& start, int32_t& end)
{
    const int32_t length = Length(line);
    if (pos < 0 || pos >= length)
        return false;
    for (int32_t w = 0; w < Words.count; ++w) {
        const kl& word = Words.data[w];
        const int32_t n = Length(word);
        if (n == 0 || word.data[0] != line.data[pos] || int64_t(pos) + n > length ||
            std::memcmp(line.data + pos, word.data, size_t(n)) != 0)
            continue;
        start = pos;
        end = pos + n;
        const bool leftBound = pos == 0 || OneOf(Delimiters, line.data[pos - 1]);
        const bool rightBound = end == length || OneOf(Delimiters, line.data[end]);
        return leftBound && rightBound;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------

namespace {

// The records a colouring pass writes, kept sparse: (position, record) in the order the line's lists
// would hold them (by position, then in the order written), so that colouring a line costs its tokens
// and not one list per character. Marking follows vEditLine::MarkAppearDiap without keep.
class ColouringRecords {
public:
    explicit ColouringRecords(int32_t last) : last_(last) {}

    void Mark(int32_t from, int32_t to, uint16_t code)
    {
        if (from == to)
            return;
        if (from >= 0 && from <= last_)
            Replace(from, VDOChange{vacRuleFont, code});
        if (to != vNoPosition && to >= 0 && to <= last_)
            Replace(to, VDOChange{vacRuleFont, uint16_t(code | vAppearEnd)});
        // The range is cleared of earlier changes.
        const int64_t first = from < 0 ? 0 : int64_t(from) + 1;
        const int64_t stop = to < last_ ? to : last_;
        if (first < stop)
            entries_.erase(Lower(first), Lower(stop));
    }

    // Packed as PackAppear packs: positions a 16-bit field cannot hold are dropped.
    void PackInto(vArray<uint16_t>& packed) const
    {
        int64_t kept = 0;
        while (kept < int64_t(entries_.size()) && entries_[size_t(kept)].position <= packLimit)
            ++kept;
        packed.Reserve(int64_t(packed.count) + 3 * kept);
        for (int64_t i = 0; i < kept; ++i) {
            const Entry& e = entries_[size_t(i)];
            packed.Add(uint16_t(e.position));
            packed.Add(uint16_t(e.record.Operation));
            packed.Add(e.record.Code);
        }
    }

    static constexpr int32_t packLimit = 0xFFFF;

    struct Entry {
        int32_t position;
        VDOChange record;
    };

    // The list at position becomes the one record.
    void Replace(int32_t position, VDOChange record)
    {
        auto from = Lower(position);
        auto to = from;
        while (to != entries_.end() && to->position == position)
            ++to;
        from = entries_.erase(from, to);
        entries_.insert(from, Entry{position, record});
    }

private:
    std::vector<Entry>::iterator Lower(int64_t position)
    {
        // The scan writes forwards: most positions lie at or after the last entry.
        if (entries_.empty() || entries_.back().position < position)
            return entries_.end();
        return std::lower_bound(entries_.begin(), entries_.end(), position,
                                [](const Entry& e, int64_t p) { return e.position < p; });
    }

    int32_t last_;
    std::vector<Entry> entries_;
};

// The rules of this library mark a token from the position they are asked at onwards; a rule of
// another kind may mark anywhere.
bool MarksFromItsPosition(const vCustomColoringInfoHolder& rule)
{
    const std::type_info& kind = typeid(rule);
    return kind == typeid(vCustomColoringInfoHolder) || kind == typeid(vSBrColoringInfoHolder) ||
           kind == typeid(vSymbolColoringInfoHolder) || kind == typeid(vELCommentColoringInfoHolder) ||
           kind == typeid(vWordsColoringInfoHolder);
}

// The rules of the engine in order (the list's index array may hold fewer than its count).
int32_t RuleCount(vEditEngine& engine)
{
    const auto& list = engine.ColoringRules;
    return list.Count < list.Index.count ? list.Count : list.Index.count;
}

// The colouring scan of a line from position from: each rule is asked at the position the scan
// stands on, and the scan goes on after the token it found. It ends before scanEnd, at a zero
// character, or at the first position for which stopAt answers true; gives where it ended.
template <class StopAt>
int32_t ScanTokens(vEditEngine& engine, vEditLine& line, ColouringRecords& records, int32_t from,
                   int32_t scanEnd, StopAt&& stopAt)
{
    const int32_t rules = RuleCount(engine);
    int32_t pos = from;
    while (pos < scanEnd && line.data[pos] != 0) {
        if (stopAt(pos))
            return pos;
        int32_t next = pos + 1;
        for (int32_t i = 0; i < rules; ++i) {
            int32_t start = pos, end = pos;
            if (!engine.ColoringRules.Index.data[i]->IsNeedHighLightAt(pos, line, start, end))
                continue;
            records.Mark(start, end, uint16_t(i + 1));
            // A rule that answers with an end behind the scan must not hold it up.
            if (end > pos)
                next = end;
            break;
        }
        pos = next;
    }
    return pos;
}

// What the engine's colouring memo keeps of a line it has just coloured.
void RememberColouring(vEditEngine& engine, const vEditLine& line)
{
    vEditEngine::vColouringMemo& memo = engine.ColouringMemo;
    memo.Line = &line;
    memo.Packed = line.PackedAppear.data;
    memo.PackedCount = line.PackedAppear.count;
    memo.Length = Length(line);
    memo.Rules.clear();
    for (int32_t i = 0; i < RuleCount(engine); ++i)
        memo.Rules.push_back(engine.ColoringRules.Index.data[i]);
    engine.RenewPackedIndex(line);
}

// The line's appearance is the colouring the engine gave its text of oldLength characters, with the
// rules it has now, every one of the library's own kinds.
bool RemembersColouring(vEditEngine& engine, const vEditLine& line, int64_t oldLength)
{
    const vEditEngine::vColouringMemo& memo = engine.ColouringMemo;
    if (memo.Line != &line || memo.Packed != line.PackedAppear.data ||
        memo.PackedCount != line.PackedAppear.count || memo.Length != oldLength ||
        line.CharChanges.count != 0 || int64_t(memo.Rules.size()) != RuleCount(engine))
        return false;
    for (int32_t i = 0; i < RuleCount(engine); ++i)
        if (memo.Rules[size_t(i)] != engine.ColoringRules.Index.data[i] ||
            !MarksFromItsPosition(*engine.ColoringRules.Index.data[i]))
            return false;
    return true;
}

// The longest word a rule of the engine looks for.
int32_t LongestWord(vEditEngine& engine)
{
    int32_t longest = 0;
    for (int32_t i = 0; i < RuleCount(engine); ++i)
        if (const auto* words =
                dynamic_cast<const vWordsColoringInfoHolder*>(engine.ColoringRules.Index.data[i]))
            for (int32_t w = 0; w < words->Words.count; ++w)
                longest = std::max(longest, Length(words->Words.data[w]));
    return longest;
}

// The packed records of a line this engine coloured (RemembersColouring): triples in position order,
// each of operation 1 and at most one a position, a token's start or an end. A token runs from its
// start record to the next record, or past every record.
class PackedTokens {
public:
    explicit PackedTokens(const vArray<uint16_t>& packed) : data_(packed.data), count_(packed.count / 3) {}

    int32_t Count() const { return count_; }
    int32_t Position(int32_t i) const { return data_[3 * i]; }
    uint16_t Code(int32_t i) const { return data_[3 * i + 2]; }
    bool IsEnd(int32_t i) const { return (Code(i) & vAppearEnd) != 0; }

    // The index of the first record at or after position.
    int32_t FirstFrom(int64_t position) const
    {
        int32_t low = 0, high = count_;
        while (low < high) {
            const int32_t mid = low + (high - low) / 2;
            if (Position(mid) < position)
                low = mid + 1;
            else
                high = mid;
        }
        return low;
    }

    // The start of the token that holds position inside it (not at its start), or -1.
    int32_t TokenAround(int64_t position) const
    {
        const int32_t at = FirstFrom(position);
        if (at == 0 || IsEnd(at - 1))
            return -1;
        return at == count_ || Position(at) > position ? Position(at - 1) : -1;
    }

private:
    const uint16_t* data_;
    int32_t count_;
};

void AppendRecord(vArray<uint16_t>& packed, int64_t position, uint16_t code)
{
    packed.Add(uint16_t(position));
    packed.Add(uint16_t(vacRuleFont));
    packed.Add(code);
}

} // namespace

// Rescans from a position that the edit cannot have changed the colouring before (far enough ahead
// of the edit that no rule looking there reached it, and outside every token) until the scan stands
// again, behind the edit, on a position that the old scan also stood on; from there the old tokens
// are the new ones, moved by what the edit added or took away. Records the packed form does not hold
// (beyond position 0xFFFF) are found again where the edit pulls them into it. The work is the
// rescanned stretch and the records behind it that move, never the line's length.
void vEditEngine::RecolourEdit(int32_t line, int32_t column, int32_t removed, int32_t inserted)
{
    vEditLine* l = line >= 0 && line < Lines.Count ? Lines.GetAt(line) : nullptr;
    if (!l)
        return;
    const int32_t length = Length(*l);
    const int64_t delta = int64_t(inserted) - removed;
    const int64_t oldLength = length - delta;
    constexpr int32_t limit = ColouringRecords::packLimit + 1;
    const bool known = column >= 0 && removed >= 0 && inserted >= 0 && int64_t(column) + inserted <= length &&
                       RemembersColouring(*this, *l, oldLength) &&
                       !std::memchr(l->data, 0, size_t(std::min(length, limit)));
    if (!known) {
        DoSyntaxHighLight(line);
        return;
    }
    const PackedTokens old(l->PackedAppear);
    const int32_t scanEnd = std::min(length, limit);
    // A rule's answer at a position reads the character before it and at most the longest word and
    // two more after it.
    const int64_t margin = int64_t(LongestWord(*this)) + 4;
    int64_t restart = std::max<int64_t>(int64_t(column) - margin, 0);
    if (restart > 0 && old.TokenAround(restart) >= 0)
        restart = old.TokenAround(restart);
    // No record before the restart changes (none at all when it lies beyond what the packed form
    // holds).
    const int64_t unchangedBefore = restart;
    restart = std::min<int64_t>(restart, scanEnd);

    // The stretch from the restart on, scanned again; an end record at the restart belongs to the
    // token before it.
    ColouringRecords middle(l->count - 1);
    const int32_t kept = old.FirstFrom(restart);
    if (kept < old.Count() && old.Position(kept) == restart && old.IsEnd(kept))
        middle.Replace(int32_t(restart), VDOChange{vacRuleFont, old.Code(kept)});
    // The old scan stood on oldPosition: outside every old token, in the part the records tell.
    auto oldStoodOn = [&](int64_t oldPosition) {
        return oldPosition >= 0 && oldPosition <= limit && old.TokenAround(oldPosition) < 0;
    };
    const int64_t editEnd = int64_t(column) + inserted;
    const int32_t met = ScanTokens(*this, *l, middle, int32_t(restart), scanEnd,
                                   [&](int32_t pos) { return pos > editEnd && oldStoodOn(pos - delta); });
    const bool resynced = met < scanEnd;

    // The old records from the meeting position on, moved: they are read before the line's records
    // change. At the meeting position the new scan's own end record (or none) stands unless the old
    // scan started a token there.
    std::vector<ColouringRecords::Entry> moved;
    if (resynced) {
        for (int32_t i = old.FirstFrom(int64_t(met) - delta); i < old.Count(); ++i) {
            const int64_t to = old.Position(i) + delta;
            if (to > ColouringRecords::packLimit)
                break;
            if (to == met && old.IsEnd(i))
                continue;
            moved.push_back(ColouringRecords::Entry{int32_t(to), VDOChange{vacRuleFont, old.Code(i)}});
        }
    }
    // The records before the restart stay where they are; those after it are kept to tell whether
    // the colouring changed at all.
    vArray<uint16_t>& packed = l->PackedAppear;
    const std::vector<uint16_t> before(packed.data + 3 * kept, packed.data + packed.count);
    packed.count = 3 * kept;
    l->CharChanges.SetSize(0);
    middle.PackInto(packed);
    if (!moved.empty() && moved.front().position == met && packed.count >= 3 &&
        packed.data[packed.count - 3] == met)
        packed.count -= 3;
    packed.Reserve(int64_t(packed.count) + 3 * int64_t(moved.size()));
    for (const ColouringRecords::Entry& e : moved)
        AppendRecord(packed, e.position, e.record.Code);
    // The old scan ended at the end of the packed form: text the edit pulled in front of it is
    // scanned now, from a position the new scan stands on.
    if (resynced && delta < 0 && oldLength >= limit) {
        const PackedTokens now(packed);
        int64_t from = std::max<int64_t>(int64_t(limit) + delta, met);
        if (now.TokenAround(from) >= 0)
            from = std::max<int64_t>(now.TokenAround(from), met);
        const int32_t keep = now.FirstFrom(from);
        ColouringRecords tail(l->count - 1);
        if (keep < now.Count() && now.Position(keep) == from && now.IsEnd(keep))
            tail.Replace(int32_t(from), VDOChange{vacRuleFont, now.Code(keep)});
        packed.count = 3 * keep;
        ScanTokens(*this, *l, tail, int32_t(from), scanEnd, [](int32_t) { return false; });
        tail.PackInto(packed);
    }
    const bool same = packed.count - 3 * kept == int64_t(before.size()) &&
                      std::equal(before.begin(), before.end(), packed.data + 3 * kept);
    RecolouredFrom = same ? vNoPosition : int32_t(unchangedBefore);
    RememberColouring(*this, *l);
}

// One pass over the line: each rule is asked at the position the scan stands on, and the scan goes on
// after the token it found, so that tokens never nest and the work grows with the line's length.
// Records beyond what the packed form holds (position 0xFFFF) are never kept, so when every rule marks
// from its own position onwards the scan ends there: a token found further on could change nothing.
void vEditEngine::DoSyntaxHighLight(int32_t line)
{
    vEditLine* l = Lines.GetAt(line);
    if (!l)
        return;
    RecolouredFrom = 0;
    l->PackedAppear.SetSize(0);
    l->CharChanges.SetSize(0);
    const int32_t length = Length(*l);
    if (length == 0)
        return;
    const int32_t rules =
        ColoringRules.Count < ColoringRules.Index.count ? ColoringRules.Count : ColoringRules.Index.count;
    bool bounded = true;
    for (int32_t i = 0; i < rules && bounded; ++i)
        bounded = MarksFromItsPosition(*ColoringRules.Index.data[i]);
    const int32_t scanEnd =
        bounded && length > ColouringRecords::packLimit + 1 ? ColouringRecords::packLimit + 1 : length;
    ColouringRecords records(l->count - 1);
    ScanTokens(*this, *l, records, 0, scanEnd, [](int32_t) { return false; });
    records.PackInto(l->PackedAppear);
    RememberColouring(*this, *l);
}

// Only lines of the text are coloured: a range reaching past it costs nothing for the lines it names
// that do not exist.
void vEditEngine::DoSyntaxHighLightAt(int32_t from, int32_t to)
{
    if (to >= Lines.Count)
        to = Lines.Count - 1;
    for (int32_t i = from < 0 ? 0 : from; i <= to; ++i)
        DoSyntaxHighLight(i);
}

// While a highlight is active, paper, ink, bold and size changes go to the state saved by the
// innermost highlight, so that they take effect when it ends. Colour indices that RegisterColors does
// not hold change nothing. The end records of italic and underline return to the plain font's.
void vEditEngine::ProcessAppearanceChange(vEditLine& line, int32_t pos)
{
    if (pos < 0 || pos >= line.CharChanges.count)
        return;
    ObjArray<VDOChange>& list = line.CharChanges.data[pos];
    for (int32_t r = 0; r < list.count; ++r)
        ApplyAppearanceRecord(list.data[r]);
}

void vEditEngine::ApplyAppearanceRecord(const VDOChange change)
{
    const bool isEnd = (change.Code & vAppearEnd) != 0;
    const int32_t v = change.Code & ~vAppearEnd;
    const int32_t d = SavedFontDepth;
    vDisplayDriver<TCanvas>* driver = Driver;
    switch (change.Operation) {
    case vacRuleFont:
        if (!isEnd)
            ChangeFont(change.Code);
        else if (d > 0)
            ChangeFont(0);
        else if (driver) {
            driver->ApplyFont(Font);
            driver->SetBrushColorAsFontPaper();
        }
        break;
    case vacPaper: {
        if (v < 1 || v > RegisterColors.count)
            break;
        const uint32_t paper = RegisterColors.data[v - 1];
        if (d > 0)
            Slot(*this, d - 1).Paper = paper;
        else if (driver)
            driver->ChangeFontPaper(paper);
        if (driver)
            driver->SetBrushColorAsFontPaper();
        break;
    }
    case vacInk: {
        if (!isEnd && (v < 1 || v > RegisterColors.count))
            break;
        const uint32_t ink = isEnd ? Font.Ink : RegisterColors.data[v - 1];
        if (d > 0)
            Slot(*this, d - 1).Ink = ink;
        else if (driver)
            driver->ChangeFontInk(ink);
        break;
    }
    case vacBold:
    case vacDriverBold: {
        const bool on = isEnd ? Font.Style.Contains(fsBold) : v != 0;
        if (d > 0 && change.Operation == vacBold)
            SetBold(Slot(*this, d - 1), on);
        else if (driver)
            driver->ChangeFontBold(on);
        break;
    }
    case vacItalic:
        if (driver)
            driver->ChangeFontItalic(isEnd ? Font.Style.Contains(fsItalic) : v != 0);
        break;
    case vacUnderline:
        if (driver)
            driver->ChangeFontUnderline(isEnd ? Font.Style.Contains(fsUnderline) : v != 0);
        break;
    case vacHighlight:
        ChangeHightLight(change.Code);
        break;
    case vacHighlightPop:
        RestoreHightLight(false);
        break;
    case vacSize:
    case vacDriverSize: {
        const int32_t size = isEnd ? Font.Size : v;
        if (d > 0 && change.Operation == vacSize)
            SetSize(Slot(*this, d - 1), size);
        else if (driver)
            driver->ChangeFontSize(size);
        break;
    }
    default: // vacNone, vacNoEffect and any higher value
        break;
    }
}

// The stack holds four saved drawing states: a fifth nested start record changes nothing.
void vEditEngine::ChangeHightLight(uint16_t code)
{
    const int32_t v = code & ~vAppearEnd;
    if (code & vAppearEnd) {
        RestoreHightLight(v != ActiveHighlight);
        return;
    }
    if (SavedFontDepth >= 4)
        return;
    ++SavedFontDepth;
    // A highlight that loses to the active one stays counted, so that its end record pops it.
    const int32_t a = ActiveHighlight;
    if (a != 0 && (HigherCodeWins ? a > v : a < v))
        return;
    ActiveHighlight = v;
    vFont& slot = Slot(*this, SavedFontDepth - 1);
    slot.Paper = 0;
    if (Driver)
        Driver->CopyFontTo(slot);
    // Only the colours of the highlight font are used; face, size and style stay.
    const vFont& f = HighlightFont(uint16_t(v));
    if (Driver) {
        Driver->ChangeFontPaper(f.Paper);
        Driver->SetBrushColorAsFontPaper();
        Driver->ChangeFontInk(f.Ink);
    }
}

// A pop of an empty stack does nothing.
void vEditEngine::RestoreHightLight(bool keepIfNested)
{
    if (SavedFontDepth <= 0)
        return;
    --SavedFontDepth;
    // An inner highlight ended that is not the one last applied: the drawing state stays.
    if (SavedFontDepth > 0 && keepIfNested)
        return;
    if (SavedFontDepth == 0)
        ActiveHighlight = 0;
    const vFont& saved = Slot(*this, SavedFontDepth);
    if (Driver) {
        Driver->ChangeFontInk(saved.Ink);
        Driver->ChangeFontPaper(saved.Paper);
        Driver->SetBrushColorAsFontPaper();
    }
}

// Inside a highlight a rule's font keeps the highlight's background (the paper of highlight code 1),
// and the saved state remembers the rule's font so that the end of the highlight returns to it. A
// code that names neither a rule nor a font preset of the driver changes nothing.
void vEditEngine::ChangeFont(uint32_t code)
{
    if (!Driver)
        return;
    const uint32_t v = code & ~uint32_t(vAppearEnd);
    const int32_t d = SavedFontDepth;
    const int32_t rules =
        ColoringRules.Count < ColoringRules.Index.count ? ColoringRules.Count : ColoringRules.Index.count;
    const vFont* ruleFont =
        v >= 1 && v <= uint32_t(rules) ? &ColoringRules.Index.data[v - 1]->RuleFont : nullptr;
    if (!ruleFont && (v > 0x7FFFFFFFu || !Driver->FontAt(int32_t(v))))
        return;
    const vFont& chosen = ruleFont ? *ruleFont : Font;
    if (d > 0) {
        vFont* scratch = Driver->FontAt(0);
        if (!scratch)
            return;
        const uint32_t highlightPaper = HighlightFont(1).Paper;
        Slot(*this, d - 1) = chosen;
        *scratch = chosen;
        scratch->Paper = highlightPaper;
        Driver->ApplyFont(0);
    } else if (ruleFont) {
        Driver->ApplyFont(*ruleFont);
    } else {
        Driver->ApplyFont(int32_t(v));
    }
    Driver->SetBrushColorAsFontPaper();
}

int32_t vEditEngine::QuerryRegisterColor(uint32_t colour)
{
    const int32_t found = RegisterColors.IndexOf(colour);
    if (found >= 0)
        return found;
    RegisterColors.Add(colour);
    return RegisterColors.count - 1;
}

// Lines of blanks only are passed over; a tab counts as not blank.
int32_t vEditEngine::DetectXSkip(int32_t line)
{
    if (line < 0)
        return 0;
    for (int32_t l = line < Lines.Count ? line : Lines.Count - 1; l >= 0; --l) {
        const vEditLine* text = Lines.GetAt(l);
        const int32_t length = Length(*text);
        for (int32_t i = 0; i < length && text->data[i] != 0; ++i)
            if (text->data[i] != ' ')
                return i;
    }
    return 0;
}
