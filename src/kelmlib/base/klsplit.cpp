// kl: splitting into pieces, finding quoted parts and rewriting by a list of replacement rules.
#include "kelmlib/base/kl.h"

#include "kelmlib/base/Fobjlist.h"

#include <cstring>
#include <memory>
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

// Separators inside quotes hide as the byte 1 while the text is cut; this puts them back even when
// adding a piece throws.
class QuotedSeparatorMask {
public:
    QuotedSeparatorMask(kl& s, char separator) : s_(s), pairs_{separator, 1, 0}
    {
        s.TranslateCharsInQuotes(pairs_, 0);
    }
    ~QuotedSeparatorMask() { s_.TranslateCharsInQuotes(pairs_, 1); }
    QuotedSeparatorMask(const QuotedSeparatorMask&) = delete;
    QuotedSeparatorMask& operator=(const QuotedSeparatorMask&) = delete;

    const char* Pairs() const { return pairs_; }

private:
    kl& s_;
    char pairs_[3];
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
    int32_t start = 0; // start of the current piece
    int32_t from = 0;  // where the next search begins
    for (;;) {
        char* found = from <= length ? s.Find(separator, from) : nullptr;
        if (!found) {
            if (start < length)
                add(Piece(s, start, length - start));
            else if (keepEmpty && start > 0)
                add(kl::WithLength(0)); // the text ends with a separator
            return;
        }
        auto k = int32_t(found - s.data);
        if (skipQuoted && s.IsInQuotes(k)) {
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

bool InQuotedPart(FOBJLIST<kl::FRemoveStruct>& parts, int32_t at)
{
    for (kl::FRemoveStruct* q = parts.GetFirst(); q; q = parts.GetNext())
        if (at >= q->start && at <= q->start + q->length - 1)
            return true;
    return false;
}

} // namespace

void kl::Split(FOBJLIST<kl>& list, char separator, bool keepEmpty)
{
    if (count < 2 || data[0] == 0) {
        if (keepEmpty)
            list.Add(kl::WithLength(0));
        return;
    }
    int32_t length = count - 1;
    CurPosKeeper keeper(*this);
    QuotedSeparatorMask mask(*this, separator);
    int32_t start = 0;
    for (;;) {
        char* found = start <= length ? FindChar(separator, start) : nullptr;
        auto k = found ? int32_t(found - data) : length;
        if (!found || k >= length) {
            if (start < length) {
                kl piece = Piece(*this, start, length - start);
                piece.TranslateCharsInQuotes(mask.Pairs(), 1);
                list.Add(piece);
            }
            break;
        }
        if (k > start) {
            kl piece = Piece(*this, start, k - start);
            piece.TranslateCharsInQuotes(mask.Pairs(), 1);
            list.Add(piece);
        } else if (keepEmpty) {
            list.Add(kl::WithLength(0));
        }
        start = k + 1;
    }
    if (keepEmpty && data[length - 1] == separator)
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

    FOBJLIST<FRemoveStruct> quoted;
    if (skipQuoted)
        FindQuotedParts(quoted);

    // The from- and to-texts stay in their rule's list until the result is built; the occurrences
    // point at them.
    std::vector<std::unique_ptr<FOBJLIST<kl>>> parsed;
    FOBJLIST<FReplaceStruct> found;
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
        for (const char* p = std::strstr(data, from->data); p; p = std::strstr(p + fromLength, from->data)) {
            auto at = int32_t(p - data);
            if (skipQuoted && InQuotedPart(quoted, at))
                continue;
            found.Add(new FReplaceStruct{at, from, to});
        }
        parsed.push_back(std::move(sides));
    }

    using Node = FOBJLIST<FReplaceStruct>::Node;
    if (removeConflicts) {
        // Each occurrence removes the no longer occurrences that start inside it; never itself.
        for (Node* n = found.Head; n; n = n->Next) {
            int32_t a = TextLength(*n->Item->pattern);
            int32_t p = n->Item->position;
            for (Node* m = found.Head; m;) {
                Node* next = m->Next;
                const FReplaceStruct* o = m->Item;
                if (m != n && TextLength(*o->pattern) <= a && o->position >= p && o->position < p + a) {
                    found.Current = m;
                    found.DeleteCurrent();
                }
                m = next;
            }
        }
    }
    if (found.Count == 0)
        return kl(*this);

    found.Sort();
    // What still overlaps cannot all be replaced: the later of two overlapping occurrences goes.
    int32_t keptEnd = 0;
    for (Node* m = found.Head; m;) {
        Node* next = m->Next;
        if (m != found.Head && m->Item->position < keptEnd) {
            found.Current = m;
            found.DeleteCurrent();
        } else {
            keptEnd = m->Item->position + TextLength(*m->Item->pattern);
        }
        m = next;
    }

    int32_t length = count - 1;
    int64_t newLength = length;
    for (FReplaceStruct* r = found.GetFirst(); r; r = found.GetNext())
        newLength += int64_t(TextLength(*r->replacement)) - TextLength(*r->pattern);
    kl result;
    result.SetLength(VCheckedCount(newLength), ' ');
    int32_t source = 0; // first source character not yet copied
    int32_t to = 0;
    for (FReplaceStruct* r = found.GetFirst(); r; r = found.GetNext()) {
        VCopyMemFromTo(data + source, result.data + to, unsigned(r->position - source));
        to += r->position - source;
        int32_t replacementLength = TextLength(*r->replacement);
        if (replacementLength > 0)
            VCopyMemFromTo(r->replacement->data, result.data + to, unsigned(replacementLength));
        to += replacementLength;
        source = r->position + TextLength(*r->pattern);
    }
    VCopyMemFromTo(data + source, result.data + to, unsigned(length - source));
    return result;
}
