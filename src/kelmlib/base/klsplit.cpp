// kl: splitting into pieces, finding quoted parts and rewriting by a list of replacement rules.
#include "kelmlib/base/kl.h"

#include "kelmlib/base/Fobjlist.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace {

bool IsQuote(char c)
{
    return c != 0 && _quotesSymbols && std::strchr(_quotesSymbols, c) != nullptr;
}

int32_t TextLength(const kl& s)
{
    return s.data ? int32_t(std::strlen(s.data)) : 0;
}

kl Piece(const kl& s, int32_t start, int32_t n)
{
    kl piece = kl::WithLength(n);
    VCopyMemFromTo(s.data + start, piece.data, unsigned(n));
    return piece;
}

// The splits scan with CurPos and give it back however they end.
class CurPosKeeper {
public:
    explicit CurPosKeeper(kl& s) : s_(s), saved_(s.CurPos) { s.CurPos = 0; }
    ~CurPosKeeper() { s_.CurPos = saved_; }
    CurPosKeeper(const CurPosKeeper&) = delete;
    CurPosKeeper& operator=(const CurPosKeeper&) = delete;

private:
    kl& s_;
    int32_t saved_;
};

// The common scan of SplitByStr and SplitToArray; add receives each piece.
template <class AddPiece>
void SplitAtText(kl& s, const char* separator, bool keepEmpty, bool skipQuoted, AddPiece add)
{
    if (s.count < 2 || s.data[0] == 0) {
        if (keepEmpty)
            add(kl::WithLength(0));
        return;
    }
    int32_t length = s.count - 1;
    auto separatorLength = int32_t(std::strlen(separator));
    if (separatorLength == 0) {
        // An empty separator would match everywhere without moving on: nothing to split at.
        add(Piece(s, 0, length));
        return;
    }
    CurPosKeeper keeper(s);
    // The separators are found in text order: one pass of the quote scan answers for all of them.
    klQuoteScan quotes(s);
    const std::string_view text(s.data, std::strlen(s.data)), what(separator, size_t(separatorLength));
    int32_t start = 0; // start of the current piece
    int32_t from = 0;  // where the next search begins
    for (;;) {
        size_t found = from <= length ? text.find(what, size_t(from)) : std::string_view::npos;
        if (found == std::string_view::npos) {
            if (start < length)
                add(Piece(s, start, length - start));
            else if (keepEmpty && start > 0)
                add(kl::WithLength(0)); // the text ends with a separator
            return;
        }
        auto k = int32_t(found);
        if (skipQuoted && quotes.InQuotes(k)) {
            int32_t close = -1;
            s.GetQuoteBounds(nullptr, &close, k);
            if (close != -1) {
                from = close + 1;
                continue;
            }
            // Never closed: everything from the piece start is quoted.
            add(Piece(s, start, length - start));
            return;
        }
        if (k > start)
            add(Piece(s, start, k - start));
        else if (keepEmpty)
            add(kl::WithLength(0));
        start = from = k + separatorLength;
    }
}

// Which characters lie in one of the quoted parts that FindQuotedParts lists, in one pass: each part
// counts one from its first character and gives it back after its last.
std::vector<bool> QuotedCharacters(const kl& s)
{
    FOBJLIST<kl::FRemoveStruct> parts;
    s.FindQuotedParts(parts);
    std::vector<int32_t> change(size_t(s.count) + 1, 0);
    for (kl::FRemoveStruct* q = parts.GetFirst(); q; q = parts.GetNext()) {
        ++change[size_t(q->start)];
        --change[size_t(q->start) + size_t(q->length)];
    }
    std::vector<bool> quoted(size_t(s.count), false);
    int32_t depth = 0;
    for (size_t i = 0; i < quoted.size(); ++i)
        quoted[i] = (depth += change[i]) > 0;
    return quoted;
}

// The conflict removal of ReplaceByRules. The occurrences (position, length) are visited in the
// order found, rule by rule; one still there drops every other one still there that starts inside
// it and is no longer. A tree of the smallest length still there over ranges of the occurrences in
// text order leads each visit straight to what it drops: O(k log k) for k occurrences.
class ConflictRemoval {
public:
    // byPosition: the occurrences in text order.
    template <class Occurrence>
    ConflictRemoval(const std::vector<Occurrence>& found, const std::vector<size_t>& byPosition)
        : kept_(found.size(), true), byPosition_(byPosition)
    {
        for (leaves_ = 1; leaves_ < byPosition.size(); leaves_ *= 2) {
        }
        tree_.assign(2 * leaves_, gone);
        rank_.resize(found.size());
        positions_.resize(found.size());
        for (size_t r = 0; r < byPosition.size(); ++r) {
            rank_[byPosition[r]] = r;
            positions_[r] = found[byPosition[r]].position;
            tree_[leaves_ + r] = found[byPosition[r]].length;
        }
        for (size_t n = leaves_ - 1; n >= 1; --n)
            tree_[n] = std::min(tree_[2 * n], tree_[2 * n + 1]);
        for (size_t i = 0; i < found.size(); ++i) {
            if (!kept_[i])
                continue;
            const int64_t start = found[i].position, length = found[i].length;
            auto first =
                size_t(std::lower_bound(positions_.begin(), positions_.end(), start) - positions_.begin());
            auto end = size_t(std::lower_bound(positions_.begin(), positions_.end(), start + length) -
                              positions_.begin());
            // Never itself: out of the tree while it looks.
            Set(rank_[i], gone);
            Drop(1, 0, leaves_, first, end, int32_t(length));
            Set(rank_[i], int32_t(length));
        }
    }

    bool Kept(size_t i) const { return kept_[i]; }

private:
    static constexpr int32_t gone = INT32_MAX; // longer than any occurrence
    std::vector<bool> kept_;
    const std::vector<size_t>& byPosition_;
    std::vector<size_t> rank_;       // found index -> place in text order
    std::vector<int32_t> positions_; // by place in text order
    std::vector<int32_t> tree_;      // node n covers the children 2n and 2n + 1; leaves from leaves_
    size_t leaves_ = 1;

    void Set(size_t place, int32_t length)
    {
        size_t n = leaves_ + place;
        tree_[n] = length;
        for (n /= 2; n >= 1; n /= 2)
            tree_[n] = std::min(tree_[2 * n], tree_[2 * n + 1]);
    }

    // Drops every occurrence of places [first, end) whose length is at most the given one; node
    // covers the places [low, high).
    void Drop(size_t node, size_t low, size_t high, size_t first, size_t end, int32_t length)
    {
        if (high <= first || end <= low || tree_[node] > length)
            return;
        if (high - low == 1) {
            tree_[node] = gone;
            kept_[byPosition_[low]] = false;
            return;
        }
        size_t middle = (low + high) / 2;
        Drop(2 * node, low, middle, first, end, length);
        Drop(2 * node + 1, middle, high, first, end, length);
        tree_[node] = std::min(tree_[2 * node], tree_[2 * node + 1]);
    }
};

} // namespace

void kl::Split(FOBJLIST<kl>& list, char separator, bool keepEmpty)
{
    if (count < 2 || data[0] == 0) {
        if (keepEmpty)
            list.Add(kl::WithLength(0));
        return;
    }
    int32_t length = count - 1;
    // One pass with one flag that every quote character flips: a separator splits where the flag
    // is off. A quote character, byte 1 or the zero as the separator splits everywhere. The search
    // for a separator stops at a zero: from there on the rest is one piece.
    const bool everywhere = IsQuote(separator) || separator == 1 || separator == 0;
    bool inside = false;
    bool stopped = false;
    bool endsWithSeparator = false;
    int32_t start = 0;
    for (int32_t i = 0; i < length; ++i) {
        char c = data[i];
        bool splits = c == separator && (everywhere || !inside);
        if (IsQuote(c))
            inside = !inside;
        if (i == length - 1)
            endsWithSeparator = splits;
        if (!splits || stopped) {
            stopped = stopped || c == 0;
            continue;
        }
        if (i > start)
            list.Add(Piece(*this, start, i - start));
        else if (keepEmpty)
            list.Add(kl::WithLength(0));
        start = i + 1;
    }
    if (start < length)
        list.Add(Piece(*this, start, length - start));
    if (keepEmpty && endsWithSeparator)
        list.Add(kl::WithLength(0));
}

void kl::SplitPlain(FOBJLIST<kl>& list, char separator)
{
    if (count < 2)
        return;
    int32_t length = count - 1;
    CurPosKeeper keeper(*this);
    int32_t start = 0;
    while (start < length) {
        char* found = FindChar(separator, start);
        auto k = found ? int32_t(found - data) : length;
        if (k > length)
            k = length;
        if (k > start)
            list.Add(Piece(*this, start, k - start));
        start = k + 1;
    }
}

void kl::SplitByStr(FOBJLIST<kl>& list, const char* separator, bool keepEmpty, bool skipQuoted)
{
    SplitAtText(*this, separator, keepEmpty, skipQuoted, [&list](const kl& piece) { list.Add(piece); });
}

void kl::SplitToArray(vArray<kl>& list, const char* separator, bool keepEmpty, bool skipQuoted)
{
    SplitAtText(*this, separator, keepEmpty, skipQuoted, [&list](const kl& piece) { list.Add(piece); });
}

void kl::FindQuotedParts(FOBJLIST<FRemoveStruct>& list) const
{
    if (count < 2)
        return;
    int32_t length = count - 1;
    char quotes[256];
    int32_t starts[256];
    uint8_t level = 0xFF; // no quote open; 255 open levels at most, as in IsInQuotes
    for (int32_t i = 0; i < length; ++i) {
        char c = data[i];
        if (!IsQuote(c) || (i >= 2 && data[i - 1] == '\\'))
            continue;
        if (level == 0xFF) {
            level = 0;
        } else if (c == quotes[level]) {
            list.Add(new FRemoveStruct{starts[level], i - starts[level] + 1,
                                       int32_t(static_cast<signed char>(c))});
            --level;
            continue;
        } else {
            ++level;
        }
        quotes[level] = c;
        starts[level] = i;
    }
    // Parts never closed reach to the terminating zero.
    for (; level != 0xFF; --level)
        list.Add(new FRemoveStruct{starts[level], length - starts[level] + 1,
                                   int32_t(static_cast<signed char>(quotes[level]))});
}

kl kl::ReplaceByRules(const kl& rules, bool removeConflicts, bool skipQuoted) const
{
    if (!rules.data || rules.count < 2 || rules.data[0] == 0 || !data)
        return kl(*this);
    kl ruleText(rules);
    FOBJLIST<kl> ruleList;
    ruleText.Split(ruleList, ';', false);
    if (ruleList.Count == 0)
        return kl(*this);

    std::vector<bool> quoted;
    if (skipQuoted)
        quoted = QuotedCharacters(*this);

    // The from- and to-texts stay in their rule's list until the result is built; the occurrences
    // point at them.
    std::vector<std::unique_ptr<FOBJLIST<kl>>> parsed;
    std::vector<FReplacement> found;
    for (kl* rule = ruleList.GetFirst(); rule; rule = ruleList.GetNext()) {
        auto sides = std::make_unique<FOBJLIST<kl>>();
        rule->Split(*sides, '=', false);
        if (sides->Count != 2)
            continue;
        kl* from = sides->GetAt(0);
        kl* to = sides->GetAt(1);
        *from = from->GetBetween(_quotesSymbols, true, true);
        *to = to->GetBetween(_quotesSymbols, true, true);
        int32_t fromLength = TextLength(*from);
        if (fromLength == 0) // would match everywhere
            continue;
        int32_t toLength = TextLength(*to);
        ForEachOccurrence(from->data, fromLength, [&](int32_t at) {
            if (!(skipQuoted && quoted[size_t(at)]))
                found.push_back({at, fromLength, to->data, toLength});
        });
        parsed.push_back(std::move(sides));
    }
    if (found.empty())
        return kl(*this);

    // Text order; occurrences at the same place stay in the order found.
    std::vector<size_t> byPosition(found.size());
    for (size_t i = 0; i < byPosition.size(); ++i)
        byPosition[i] = i;
    std::stable_sort(byPosition.begin(), byPosition.end(),
                     [&found](size_t a, size_t b) { return found[a].position < found[b].position; });
    std::unique_ptr<ConflictRemoval> conflicts;
    if (removeConflicts)
        conflicts = std::make_unique<ConflictRemoval>(found, byPosition);

    // What still overlaps cannot all be replaced: the later of two overlapping occurrences goes.
    std::vector<FReplacement> replaced;
    int64_t keptEnd = 0;
    for (size_t i : byPosition) {
        if ((conflicts && !conflicts->Kept(i)) || found[i].position < keptEnd)
            continue;
        replaced.push_back(found[i]);
        keptEnd = int64_t(found[i].position) + found[i].length;
    }
    return Replaced(replaced);
}
