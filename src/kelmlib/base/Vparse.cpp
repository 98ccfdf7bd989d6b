#include "kelmlib/base/Vparse.h"

#include "kelmlib/base/Usefullib.h"
#include "kelmlib/base/Vformat.h"
#include "kelmlib/base/Vuseful.h"

#include <cstring>
#include <string>

namespace {

thread_local uint64_t settingsTextWork = 0;

bool IsQuote(char c)
{
    return c == '"' || c == '\'';
}

// Blanks the comment at p[0..1] up to what ends its kind; see the two callers. Only the comment is
// read: the text after it is not measured.
int32_t RemoveComment(char* p, int32_t endKind)
{
    // Called at a comment start, so there are normally two characters; a shorter text keeps its zero.
    if (!p[0])
        return 0;
    if (!p[1]) {
        p[0] = ' ';
        return 1;
    }
    p[0] = ' ';
    p[1] = ' ';
    int32_t i = 2;
    for (; p[i]; ++i) {
        if (TypeOfCommentEndCharacters(p + i) == endKind) {
            if (endKind == 1)
                break; // the line end stays for the caller
            p[i] = ' ';
            p[i + 1] = ' ';
            CountSettingsTextWork(uint64_t(i) + 2);
            return i + 1;
        }
        p[i] = ' ';
    }
    CountSettingsTextWork(uint64_t(i));
    return i;
}

} // namespace

void CountSettingsTextWork(uint64_t bytes)
{
    settingsTextWork += bytes;
}

uint64_t SettingsTextWork()
{
    return settingsTextWork;
}

bool IsLineBreakChar(char c)
{
    return c == '\r' || c == '\n';
}

size_t FindEitherChar(const char* s, size_t from, size_t to, char a, char b)
{
    // A word has a byte equal to a where word ^ (a in every byte) has a zero byte; the test below
    // finds whether one has, and the bytes are then looked at one by one.
    constexpr uint64_t ones = 0x0101010101010101ull;
    constexpr uint64_t highs = 0x8080808080808080ull;
    const uint64_t aa = ones * static_cast<unsigned char>(a);
    const uint64_t bb = ones * static_cast<unsigned char>(b);
    size_t i = from;
    for (; i + 8 <= to; i += 8) {
        uint64_t word;
        std::memcpy(&word, s + i, 8);
        const uint64_t x = word ^ aa;
        const uint64_t y = word ^ bb;
        if ((((x - ones) & ~x) | ((y - ones) & ~y)) & highs)
            break;
    }
    for (; i < to; ++i)
        if (s[i] == a || s[i] == b)
            return i;
    return to;
}

int32_t TypeOfCommentBegCharacters(const char* p)
{
    if (p[0] != '/')
        return 0;
    if (p[1] == '*')
        return 2;
    return p[1] == '/' ? 1 : 0;
}

int32_t TypeOfCommentEndCharacters(const char* p)
{
    if (IsLineBreakChar(p[0]))
        return 1;
    return p[0] == '*' && p[1] == '/' ? 2 : 0;
}

int32_t RemoveOneLineComment(char* p)
{
    return RemoveComment(p, 1);
}

int32_t RemoveComplexComment(char* p)
{
    return RemoveComment(p, 2);
}

namespace {

// Blanks line ends and comments outside quotes (anywhere when not quoteAware), in one pass over the
// n characters of s, and with removeSpaces drops every blank outside quotes on the way; the result goes
// to out, which is s itself (the text never grows) or a buffer of its own, and its length is returned.
// A comment is blanked as RemoveComment blanks it; the blanks it makes all stand outside quotes, so
// they are dropped too. What is kept is written in runs: a quoted stretch and the ordinary characters
// around it are one run.
size_t Prepare(const char* s, size_t n, char* out, bool removeSpaces, bool quoteAware,
               std::vector<size_t>* braces = nullptr)
{
    size_t written = 0;
    size_t run = 0; // the start of the characters kept since the last change
    auto flush = [&](size_t end) {
        if (end > run && out + written != s + run)
            std::memmove(out + written, s + run, end - run);
        written += end - run;
    };
    size_t i = 0;
    while (i < n) {
        const char c = s[i];
        size_t skip = 0; // characters from i that become blanks
        if (quoteAware && IsQuote(c)) {
            // Kept as it is up to the quote that ends it, that quote too.
            const size_t close = FindQuote(s, i + 1, n);
            i = close < n ? close + 1 : n;
            continue;
        } else if (c == '\r' || c == '\n') {
            skip = 1;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '/') {
            // Up to the line end, which stays for the next step.
            skip = FindEitherChar(s, i + 2, n, '\r', '\n') - i;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            size_t end = i + 2;
            while (end < n && !(s[end] == '*' && end + 1 < n && s[end + 1] == '/'))
                ++end;
            skip = (end < n ? end + 2 : n) - i;
        } else if (c == ' ' && removeSpaces) {
            skip = 1;
        } else {
            // Its place in the prepared text: what was written, and the kept run before it.
            if (braces && (c == '{' || c == '}'))
                braces->push_back(2 * (written + (i - run)) + (c == '}' ? 1 : 0));
            ++i;
            continue;
        }
        flush(i);
        if (!removeSpaces) {
            std::memset(out + written, ' ', skip);
            written += skip;
        }
        i += skip;
        run = i;
    }
    flush(n);
    CountSettingsTextWork(uint64_t(n));
    return written;
}

} // namespace

int32_t RemoveReturnsAndComments(char* s)
{
    return int32_t(Prepare(s, std::strlen(s), s, false, false));
}

int32_t RemoveReturnsAndComments2(char* s)
{
    return int32_t(Prepare(s, std::strlen(s), s, false, true));
}

size_t PrepareTextInto(const char* text, size_t length, char* out, bool removeSpaces,
                       std::vector<size_t>* braces)
{
    return Prepare(text, length, out, removeSpaces, true, braces);
}

std::string PreparedText(const AnsiString& text, bool removeSpaces)
{
    std::string prepared(text.c_str()); // the text ends at its first zero byte
    prepared.resize(Prepare(prepared.data(), prepared.size(), prepared.data(), removeSpaces, true));
    return prepared;
}

void PrepareTextForParsing(const AnsiString& text, TMEM* block, AnsiString* out, bool removeSpaces)
{
    std::string prepared = PreparedText(text, removeSpaces);
    if (block) {
        block->Set(int32_t(prepared.size()) + 1, 0);
        std::memcpy(block->data, prepared.data(), prepared.size());
    }
    if (out)
        *out = AnsiString(prepared);
}

bool IsWordDelimiterChar(char c)
{
    switch (c) {
    case '(':
    case ')':
    case ';':
    case ',':
    case ' ':
    case '\t':
    case '\n':
    case '\r':
        return true;
    default:
        return false;
    }
}

AnsiString GetWordFromPos(const AnsiString& text, int32_t& pos)
{
    const std::string& s = text.str();
    const auto length = int32_t(s.size());
    if (pos < 1)
        pos = 1;
    while (pos <= length && IsWordDelimiterChar(s[size_t(pos - 1)]))
        ++pos;
    if (pos > length)
        return AnsiString();
    int32_t start = pos;
    while (pos <= length && !IsWordDelimiterChar(s[size_t(pos - 1)]))
        ++pos;
    return AnsiString(s.substr(size_t(start - 1), size_t(pos - start)));
}

AnsiString ExtractVarName(const AnsiString& text, int32_t pos)
{
    return GetWordFromPos(text, pos);
}

AnsiString TrimComment(const AnsiString& text)
{
    size_t at = text.str().find("//");
    if (at == std::string::npos)
        return text;
    return AnsiString(text.str().substr(0, at));
}

bool IsString(const AnsiString& text)
{
    return !text.IsEmpty() && IsQuote(text.str()[0]);
}

AnsiString GetStringText(const AnsiString& text)
{
    if (!IsString(text))
        return text;
    return CutAtEnds(text, text.str()[0], true, true);
}

bool IsContain(const AnsiString& text, const AnsiString& part)
{
    return !part.IsEmpty() && text.str().find(part.str()) != std::string::npos;
}
