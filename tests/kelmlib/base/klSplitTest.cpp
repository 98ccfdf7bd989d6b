#include "kelmlib/base/kl.h"

#include "kelmlib/base/Fobjlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Pieces = std::vector<std::string>;

std::string Text(const kl& s)
{
    return s.data ? std::string(s.data, size_t(s.count - 1)) : std::string();
}

Pieces Texts(FOBJLIST<kl>& list)
{
    Pieces out;
    for (kl* s = list.GetFirst(); s; s = list.GetNext()) {
        // An empty piece holds just its terminating zero.
        EXPECT_EQ(s->count, int32_t(std::strlen(s->data)) + 1);
        out.push_back(Text(*s));
    }
    return out;
}

Pieces Texts(vArray<kl>& array)
{
    Pieces out;
    for (int32_t i = 0; i < array.count; ++i)
        out.push_back(Text(array.data[i]));
    return out;
}

// The sample of the settings files: quoted separators, empty pieces, a final separator.
const char* const sample = ",a,\"ab,c\",dfg,,'demo',";

} // namespace

TEST(klSplit, SplitProtectsQuotedSeparators)
{
    struct Case {
        const char* text;
        bool keepEmpty;
        Pieces pieces;
    } cases[] = {
        {sample, false, {"a", "\"ab,c\"", "dfg", "'demo'"}},
        {sample, true, {"", "a", "\"ab,c\"", "dfg", "", "'demo'", ""}},
        {"a", true, {"a"}},
        {"a,", false, {"a"}},
        {"a,\"b,c", false, {"a", "\"b,c"}}, // never closed: the rest is one piece
        // Both quote kinds flip one flag: the double quote ends the single-quoted part here.
        {"'x,\"y',z", false, {"'x,\"y',z"}},
        {"", true, {""}},
        {"", false, {}},
        {",", true, {"", ""}},
        // Byte 1 inside quotes is a character like any other: the text and the piece keep it.
        {"a,'b\x01c',d", false, {"a", "'b\x01c'", "d"}},
    };
    for (const Case& c : cases) {
        kl s(c.text);
        s.CurPos = 5;
        FOBJLIST<kl> list;
        s.Split(list, ',', c.keepEmpty);
        EXPECT_EQ(Texts(list), c.pieces) << c.text << " keepEmpty " << c.keepEmpty;
        // The text and the remembered position come back as they were.
        EXPECT_EQ(Text(s), c.text);
        EXPECT_EQ(s.CurPos, 5);
    }
}

TEST(klSplit, SplitAppendsToTheList)
{
    kl s(sample);
    FOBJLIST<kl> list;
    s.Split(list, ',', false);
    s.Split(list, ',', false);
    EXPECT_EQ(Texts(list), (Pieces{"a", "\"ab,c\"", "dfg", "'demo'", "a", "\"ab,c\"", "dfg", "'demo'"}));
}

TEST(klSplit, SplitPlainIgnoresQuotesAndEmptyPieces)
{
    struct Case {
        const char* text;
        Pieces pieces;
    } cases[] = {
        {",a,,b,", {"a", "b"}}, {"\"a,b\"", {"\"a", "b\""}}, {"abc", {"abc"}}, {",,", {}}, {"", {}},
    };
    for (const Case& c : cases) {
        kl s(c.text);
        FOBJLIST<kl> list;
        s.SplitPlain(list, ',');
        EXPECT_EQ(Texts(list), c.pieces) << c.text;
    }
}

namespace {

struct ByStrCase {
    const char* text;
    const char* separator;
    bool keepEmpty;
    bool skipQuoted;
    Pieces pieces;
};

const ByStrCase byStrCases[] = {
    {"TESTdemoTEST", "TEST", false, false, {"demo"}},
    {"TESTdemoTEST", "TEST", true, false, {"", "demo", ""}},
    {"TESTdemoTEST", "demo", false, false, {"TEST", "TEST"}},
    {"X'aX'X[]X", "X", false, true, {"'aX'", "[]"}},
    {"X'aX'X[]X", "X", false, false, {"'a", "'", "[]"}},
    {"a\r\n\r\nb\r\n", "\r\n", true, false, {"a", "", "b", ""}},
    {"a\r\n\r\nb\r\n", "\r\n", false, false, {"a", "b"}},
    {"a;'b;c", ";", false, true, {"a", "'b;c"}},  // never closed: the rest is the last piece
    {"a;'b;c;", ";", true, true, {"a", "'b;c;"}}, // ... and no empty piece follows it
    {"a;\"b;'c;d'\";e", ";", false, true, {"a", "\"b;'c;d'\"", "e"}},
    {"abc", "", true, false, {"abc"}}, // nothing to split at
    {"", ";", true, false, {""}},
    {"", ";", false, false, {}},
    // The bools are keepEmpty, then skipQuoted.
    {";'a;b'", ";", true, false, {"", "'a", "b'"}},
    {";'a;b'", ";", false, true, {"'a;b'"}},
};

} // namespace

TEST(klSplit, SplitByStr)
{
    for (const ByStrCase& c : byStrCases) {
        kl s(c.text);
        s.CurPos = 3;
        FOBJLIST<kl> list;
        s.SplitByStr(list, c.separator, c.keepEmpty, c.skipQuoted);
        EXPECT_EQ(Texts(list), c.pieces) << c.text << " by " << c.separator << " keepEmpty " << c.keepEmpty
                                         << " skipQuoted " << c.skipQuoted;
        EXPECT_EQ(s.CurPos, 3);
        EXPECT_EQ(Text(s), c.text);
    }
}

TEST(klSplit, SplitToArrayGrowsAndKeepsWhatWasThere)
{
    for (const ByStrCase& c : byStrCases) {
        kl s(c.text);
        vArray<kl> array;
        // A full array: every piece has to make room first.
        array.SetSize(1);
        array.data[0] = kl("before");
        ASSERT_EQ(array.capacity, 1);
        s.SplitToArray(array, c.separator, c.keepEmpty, c.skipQuoted);
        Pieces expected{"before"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(Texts(array), expected) << c.text << " by " << c.separator << " keepEmpty " << c.keepEmpty
                                          << " skipQuoted " << c.skipQuoted;
    }

    kl many("0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19");
    vArray<kl> array;
    many.SplitToArray(array, " ", false, false);
    ASSERT_EQ(array.count, 20);
    EXPECT_EQ(Text(array.data[19]), "19");
}

TEST(klSplit, FindQuotedParts)
{
    struct Case {
        const char* text;
        std::vector<kl::FRemoveStruct> parts;
    } cases[] = {
        // Inner parts close first.
        {"a'b\"c\"d'e", {{3, 3, '"'}, {1, 7, '\''}}},
        {"'a' \"b\"", {{0, 3, '\''}, {4, 3, '"'}}},
        // Unclosed parts reach to the terminating zero, innermost first.
        {"x'a\"b", {{3, 3, '"'}, {1, 5, '\''}}},
        // An escaped quote is no quote (from the third character on).
        {"ab\\'c'd'", {{5, 3, '\''}}},
        {"\\'a'", {{1, 3, '\''}}},
        {"none", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        kl s(c.text);
        FOBJLIST<kl::FRemoveStruct> list;
        s.FindQuotedParts(list);
        ASSERT_EQ(list.Count, int32_t(c.parts.size())) << c.text;
        int i = 0;
        for (kl::FRemoveStruct* r = list.GetFirst(); r; r = list.GetNext(), ++i) {
            EXPECT_EQ(r->start, c.parts[size_t(i)].start) << c.text << " part " << i;
            EXPECT_EQ(r->length, c.parts[size_t(i)].length) << c.text << " part " << i;
            EXPECT_EQ(r->quote, c.parts[size_t(i)].quote) << c.text << " part " << i;
        }
    }
}

TEST(klSplit, FindQuotedPartsSignExtendsTheQuote)
{
    const char* saved = _quotesSymbols;
    _quotesSymbols = "\xAB";
    kl s("\xAB"
         "a"
         "\xAB");
    FOBJLIST<kl::FRemoveStruct> list;
    s.FindQuotedParts(list);
    _quotesSymbols = saved;
    ASSERT_EQ(list.Count, 1);
    EXPECT_EQ(list.GetAt(0)->quote, int32_t(int8_t(0xAB)));
}

TEST(klSplit, ReplaceByRules)
{
    struct Case {
        const char* text;
        const char* rules;
        bool removeConflicts;
        bool skipQuoted;
        const char* result;
    } cases[] = {
        {"a||b&&c", "'||'='+';'&&'='*'", true, false, "a+b*c"},
        {"Xabcab", "'ab'='245';'X'='demo'", true, false, "demo245c245"},
        {"Xabcab", "'ab'='2';'X'='demo'", true, false, "demo2c2"},
        // One pass: what a rule produced is never matched again.
        {"abcab2", "'ab'='2';'2'='_'", true, false, "2c2_"},
        {"cacab", "'caca'='2';'ca'='q'", true, false, "2b"},
        {"aaaaaa", "'aaaa'='2'", true, false, "2aa"},
        {"demo'demo'demo", "'demo'='2'", true, true, "2'demo'2"},
        {"demo'demo'demo", "'demo'='2'", true, false, "2'2'2"},
        {"demo`demo'demo'demo\"demo", "'demo'='2'", true, true, "2`2'demo'2\"demo"},
        {"'demo demo' ", "' '=''", true, true, "'demo demo'"},
        // Separators inside the rule's quotes belong to the texts.
        {"a=b;c", "'='='eq';';'=','", true, false, "aeqb,c"},
        {"a-b", "-=+", true, false, "a+b"},
        // Rules that are not two texts, or whose from-text is empty, are ignored.
        {"aa", "''='x';'a'='b'", true, false, "bb"},
        {"aa", "'a'='b'='c';x", true, false, "aa"},
        {"aa", ";;", true, false, "aa"},
        {"aa", "", true, false, "aa"},
        {"", "'a'='b'", true, false, ""},
        // The occurrence that removes its conflicts stays itself.
        {"aaaaaa", "'aaa'='2';'aaaa'='q'", true, false, "qaa"},
        // Overlaps that reach the result: the later occurrence goes.
        {"aaaaaa", "'aaa'='2';'aaaa'='q'", false, false, "22"},
        {"abcd", "'ab'='X';'bcd'='Y'", true, false, "Xcd"},
        {"abcd", "'bcd'='Y';'ab'='X'", false, false, "Xcd"},
        {"aaa", "'aa'='x'", false, false, "xa"},
    };
    for (const Case& c : cases) {
        kl s(c.text);
        kl r = s.ReplaceByRules(kl(c.rules), c.removeConflicts, c.skipQuoted);
        EXPECT_EQ(Text(r), c.result) << c.text << " with " << c.rules;
        EXPECT_EQ(r.count, int32_t(std::strlen(c.result)) + 1) << c.text << " with " << c.rules;
        EXPECT_EQ(Text(s), c.text);
    }
    EXPECT_EQ(Text(kl("ab").ReplaceByRules(kl(), true, false)), "ab");
    EXPECT_EQ(kl().ReplaceByRules(kl("'a'='b'"), true, false).count, 0);
}

namespace {

std::string RandomText(std::mt19937& random, const char* alphabet, size_t maxLength)
{
    size_t n = random() % (maxLength + 1);
    size_t letters = std::strlen(alphabet);
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += alphabet[random() % letters];
    return s;
}

struct Rule {
    std::string from, to;
};

// ReplaceByRules the slow, obvious way: every rule's occurrences in rule order; with removeConflicts
// each occurrence still there, in that order, drops every other one that starts inside it and is no
// longer; then in text order (ties in rule order) an occurrence that overlaps the last kept one goes.
std::string ReplaceByRulesReference(const std::string& text, const std::vector<Rule>& rules,
                                    bool removeConflicts, bool skipQuoted)
{
    struct Hit {
        size_t position;
        const Rule* rule;
    };
    std::vector<std::pair<size_t, size_t>> quoted; // first and last index of each quoted part
    if (skipQuoted) {
        FOBJLIST<kl::FRemoveStruct> parts;
        kl(text.c_str()).FindQuotedParts(parts);
        for (kl::FRemoveStruct* q = parts.GetFirst(); q; q = parts.GetNext())
            quoted.emplace_back(size_t(q->start), size_t(q->start + q->length - 1));
    }
    std::vector<Hit> hits;
    for (const Rule& rule : rules)
        for (size_t p = text.find(rule.from); p != std::string::npos;
             p = text.find(rule.from, p + rule.from.size())) {
            bool inside = false;
            for (auto& q : quoted)
                inside = inside || (p >= q.first && p <= q.second);
            if (!inside)
                hits.push_back({p, &rule});
        }
    std::vector<bool> alive(hits.size(), true);
    if (removeConflicts)
        for (size_t n = 0; n < hits.size(); ++n) {
            if (!alive[n])
                continue;
            size_t p = hits[n].position, a = hits[n].rule->from.size();
            for (size_t m = 0; m < hits.size(); ++m)
                if (m != n && hits[m].rule->from.size() <= a && hits[m].position >= p &&
                    hits[m].position < p + a)
                    alive[m] = false;
        }
    std::vector<Hit> kept;
    for (size_t i = 0; i < hits.size(); ++i)
        if (alive[i])
            kept.push_back(hits[i]);
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Hit& x, const Hit& y) { return x.position < y.position; });
    std::string result;
    size_t source = 0;
    for (const Hit& h : kept) {
        if (h.position < source)
            continue; // overlaps the last kept occurrence
        result += text.substr(source, h.position - source) + h.rule->to;
        source = h.position + h.rule->from.size();
    }
    return result + text.substr(source);
}

} // namespace

TEST(klSplit, ReplaceByRulesMatchesTheReferenceOnRandomInput)
{
    std::mt19937 random(20240611);
    for (int round = 0; round < 4000; ++round) {
        std::string text = RandomText(random, "aab'\"x", 40);
        std::vector<Rule> rules(1 + random() % 5);
        std::string ruleText;
        for (Rule& r : rules) {
            while (r.from.empty())
                r.from = RandomText(random, "aabx", 4);
            r.to = RandomText(random, "XY", 3);
            ruleText += (ruleText.empty() ? "'" : ";'") + r.from + "'='" + r.to + "'";
        }
        bool removeConflicts = random() % 2, skipQuoted = random() % 2;
        kl r = kl(text.c_str()).ReplaceByRules(kl(ruleText.c_str()), removeConflicts, skipQuoted);
        ASSERT_EQ(Text(r), ReplaceByRulesReference(text, rules, removeConflicts, skipQuoted))
            << text << " with " << ruleText << " removeConflicts " << removeConflicts << " skipQuoted "
            << skipQuoted;
    }
}

namespace {

// SplitByStr by its definition: a separator counts where IsInQuotes says it stands outside quotes;
// one inside resumes the search after the next quote character, and with none the rest is one piece.
Pieces SplitByStrReference(const std::string& text, const std::string& separator, bool keepEmpty,
                           bool skipQuoted)
{
    if (text.empty())
        return keepEmpty ? Pieces{""} : Pieces{};
    kl s(text.c_str());
    Pieces out;
    size_t start = 0, from = 0;
    for (;;) {
        size_t k = text.find(separator, from);
        if (k == std::string::npos) {
            if (start < text.size())
                out.push_back(text.substr(start));
            else if (keepEmpty && start > 0)
                out.push_back("");
            return out;
        }
        if (skipQuoted && s.IsInQuotes(int32_t(k))) {
            size_t close = text.find_first_of(_quotesSymbols, k);
            if (close == std::string::npos) {
                out.push_back(text.substr(start));
                return out;
            }
            from = close + 1;
            continue;
        }
        if (k > start || keepEmpty)
            out.push_back(text.substr(start, k - start));
        start = from = k + separator.size();
    }
}

} // namespace

TEST(klSplit, SplitByStrMatchesTheReferenceOnRandomInput)
{
    std::mt19937 random(7);
    for (int round = 0; round < 4000; ++round) {
        std::string text = RandomText(random, "a;;'\"", 30);
        std::string separator = random() % 3 ? ";" : ";;";
        bool keepEmpty = random() % 2, skipQuoted = random() % 2;
        kl s(text.c_str());
        FOBJLIST<kl> list;
        s.SplitByStr(list, separator.c_str(), keepEmpty, skipQuoted);
        ASSERT_EQ(Texts(list), SplitByStrReference(text, separator, keepEmpty, skipQuoted))
            << text << " by " << separator << " keepEmpty " << keepEmpty << " skipQuoted " << skipQuoted;
    }
}

namespace {

std::string Repeated(const std::string& piece, int n)
{
    std::string text;
    for (int i = 0; i < n; ++i)
        text += piece;
    return text;
}

} // namespace

TEST(klSplit, QuoteAwareWorkGrowsWithTheText)
{
    // Every separator, quoted or not, is asked about; counting the quotes from the start at each
    // one made the work quadratic (an include file of 780 KB took 44 s).
    for (const char* piece : {"a;'b;c';d;", "x\"y;z\";", "'unclosed;"}) {
        uint64_t work[2];
        for (int k = 0; k < 2; ++k) {
            kl s(Repeated(piece, 2000 << k).c_str());
            FOBJLIST<kl> list;
            uint64_t before = klQuoteScanWork();
            s.SplitByStr(list, ";", true, true);
            kl replaced = s.ReplaceAll(kl(";"), kl(","), true);
            work[k] = klQuoteScanWork() - before;
        }
        EXPECT_GT(work[0], 0u) << piece;
        EXPECT_LE(work[1], 2 * work[0] + 64) << piece << ": " << work[0] << " then " << work[1];
    }
}

TEST(klSplit, ReplaceByRulesWithManyOccurrences)
{
    // 150,000 occurrences, a third of them dropped as conflicts: the pair-by-pair removal and the
    // exchange sort it replaced took minutes here.
    const int n = 100000;
    kl s(std::string(size_t(n), 'a').c_str());
    kl r = s.ReplaceByRules(kl("'a'='b';'aa'='c'"), true, false);
    EXPECT_EQ(Text(r), std::string(size_t(n / 2), 'c'));
    r = s.ReplaceByRules(kl("'a'='b';'aa'='c'"), false, false);
    EXPECT_EQ(Text(r), std::string(size_t(n), 'b'));
}
