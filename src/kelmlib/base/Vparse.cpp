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
// n characters of s, and with removeSpaces drops every blank outside quotes on the way; the text is
// rewritten in place (it never grows) and its new length returned. A comment is blanked as
// RemoveComment blanks it; the blanks it makes all stand outside quotes, so they are dropped too.
size_t PrepareInPlace(char* s, size_t n, bool removeSpaces, bool quoteAware = true)
{
    size_t out = 0;
    bool quoted = false;
    size_t i = 0;
    while (i < n) {
        const char c = s[i];
        size_t skip = 0; // characters from i that become blanks
        if (quoteAware && IsQuote(c)) {
            quoted = !quoted;
        } else if (quoted) {
        } else if (c == '\r' || c == '\n') {
            skip = 1;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '/') {
            // Up to the line end, which stays for the next step.
            size_t end = i + 2;
            while (end < n && s[end] != '\r' && s[end] != '\n')
                ++end;
            skip = end - i;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            size_t end = i + 2;
            while (end < n && !(s[end] == '*' && end + 1 < n && s[end + 1] == '/'))
                ++end;
            skip = (end < n ? end + 2 : n) - i;
        } else if (c == ' ' && removeSpaces) {
            ++i;
            continue;
        }
        if (skip == 0) {
            s[out++] = c;
            ++i;
        } else if (removeSpaces) {
            i += skip;
        } else {
            std::memset(s + out, ' ', skip); // out is i here: nothing was dropped
            out += skip;
            i += skip;
        }
    }
    CountSettingsTextWork(uint64_t(n));
    return out;
}

} // namespace

int32_t RemoveReturnsAndComments(char* s)
{
    return int32_t(PrepareInPlace(s, std::strlen(s), false, false));
}

int32_t RemoveReturnsAndComments2(char* s)
{
    return int32_t(PrepareInPlace(s, std::strlen(s), false));
}

std::string PreparedText(const AnsiString& text, bool removeSpaces)
{
    std::string prepared(text.c_str()); // the text ends at its first zero byte
    prepared.resize(PrepareInPlace(prepared.data(), prepared.size(), removeSpaces));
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
