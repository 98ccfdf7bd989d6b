#include "kelmlib/base/Structtxt.h"

#include "kelmlib/base/Vparse.h"
#include "kelmlib/base/Vuseful.h"

#include "classlib/core/FileSys.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

bool IsQuote(char c)
{
    return c == '"' || c == '\'';
}

// The statement scan over s[0, length): see IsItVarDef.
int32_t ScanStatement(const char* s, int32_t length, int32_t& position)
{
    bool quoted = false;
    int32_t i = position;
    for (; i < length && s[i]; ++i) {
        char c = s[i];
        if (IsQuote(c)) {
            quoted = !quoted;
        } else if (!quoted && (c == ';' || c == '{')) {
            position = i;
            return c == ';' ? 1 : 2;
        }
    }
    position = i;
    return 0;
}

// Where the parser breaks the text: a character marked as a statement break or a block brace is
// dropped and splits there. The marks are kept beside the text rather than written into it, so that
// no byte of a text has a meaning of its own.
enum Mark : uint8_t { none = 0, brace = 1, statementBreak = 2 };

struct Range {
    size_t from;
    size_t to;
};

// The stretches of [from, to) between characters with the given mark; empty ones dropped.
std::vector<Range> RangesBetween(const std::vector<uint8_t>& marks, size_t from, size_t to, Mark mark)
{
    std::vector<Range> ranges;
    size_t start = from;
    for (size_t i = from; i <= to; ++i) {
        if (i == to || marks[i] == mark) {
            if (i > start)
                ranges.push_back({start, i});
            start = i + 1;
        }
    }
    return ranges;
}

// The block's names: the pieces at every comma, empty ones dropped; quotes are kept and protect
// nothing.
std::vector<std::string> NamesOf(const std::string& text)
{
    std::vector<std::string> names;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ',') {
            if (i > start)
                names.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return names;
}

} // namespace

StructTXTReader::~StructTXTReader() {}

void StructTXTReader::Clear()
{
    values.Clear();
    children.Clear();
    names.Clear();
}

int32_t StructTXTReader::Depth() const
{
    int32_t depth = 0;
    for (const StructTXTReader* r = parent; r && depth <= MaxDepth; r = r->parent)
        ++depth;
    return depth;
}

int32_t StructTXTReader::IsItVarDef(const char* text, int32_t& position)
{
    if (!text || !*text)
        return 0;
    auto length = int32_t(std::strlen(text));
    if (position < 0 || position > length)
        return 0;
    return ScanStatement(text, length, position);
}

int32_t StructTXTReader::IsItObjDef(const char* text, int32_t& position)
{
    return IsItVarDef(text, position);
}

int32_t StructTXTReader::ParseText(const AnsiString& text, bool prepare, bool keep, bool removeSpaces)
{
    if (!keep) {
        values.Clear();
        children.Clear();
    }
    if (text.IsEmpty())
        return 0;

    if (prepare) {
        PrepareTextForParsing(text, &textBuffer, nullptr, removeSpaces);
    } else {
        textBuffer.Set(text.Length() + 1, 0);
        std::memcpy(textBuffer.data, text.c_str(), size_t(text.Length()));
    }
    // Everything after a zero byte is out of the scanners' reach: the text ends there.
    std::string buffer(reinterpret_cast<const char*>(textBuffer.data));
    textBuffer.Set(0, 0);

    // Mark the statement breaks and the braces of the blocks of this level.
    const char* s = buffer.c_str();
    const auto length = int32_t(buffer.size());
    std::vector<uint8_t> marks(buffer.size(), none);
    int32_t result = 0;
    size_t end = buffer.size(); // what the statements are taken from: all, or what precedes a fault
    for (int32_t p = 0; p <= length; ++p) {
        int32_t p0 = p;
        if (ScanStatement(s, length, p) != 2)
            continue;
        if (p0 > 0)
            marks[size_t(p0 - 1)] = statementBreak; // normally the ";" that ended the statement before
        int32_t close = 0;
        if (!GetRightClose(s, p + 1, '{', '}', close))
            continue; // no block: the brace is an ordinary character
        marks[size_t(p)] = brace;
        marks[size_t(close)] = brace;
        int32_t namesEnd = 0;
        if (!GetRightClose(s, close + 1, ';', ';', namesEnd)) {
            // The block's names never end: a structural error. The statements before it stand.
            result = 1;
            end = size_t(p0);
            break;
        }
        marks[size_t(namesEnd)] = statementBreak;
        p = namesEnd;
    }

    const int32_t depth = Depth();
    for (const Range& statement : RangesBetween(marks, 0, end, statementBreak)) {
        std::vector<Range> pieces = RangesBetween(marks, statement.from, statement.to, brace);
        auto piece = [&buffer](const Range& r) { return buffer.substr(r.from, r.to - r.from); };
        if (pieces.size() == 1) {
            values.AddBreaked(AnsiString(piece(pieces[0])));
            continue;
        }
        if (pieces.size() != 3)
            continue;
        std::vector<std::string> blockNames = NamesOf(piece(pieces[2]));
        if (blockNames.empty())
            continue; // names made only of commas name nothing: skipped like a block without names
        if (depth >= MaxDepth) {
            // Nesting this deep is no settings text; stopping here bounds the recursion.
            result = 1;
            break;
        }
        auto child = std::make_unique<StructTXTReader>();
        child->parent = this;
        for (const std::string& name : blockNames)
            child->names.Add(kl(name.c_str()));
        child->Name = AnsiString(blockNames.front());
        child->type = AnsiString(piece(pieces[0]));
        StructTXTReader* added = child.get();
        children.Add(child.release());
        if (added->ParseText(AnsiString(piece(pieces[1])), false, false, true) != 0) {
            // What follows a fault inside the block is not read, here either.
            result = 1;
            break;
        }
    }

    if (Name.IsEmpty()) {
        Name = values.GetValue("objectName");
        type = values.GetValue("objectType");
    }
    return result;
}

StructTXTReader* StructTXTReader::FindObjectStruct(const AnsiString& name)
{
    for (FOBJLIST<StructTXTReader>::Node* n = children.Head; n; n = n->Next)
        for (FOBJLIST<kl>::Node* m = n->Item->names.Head; m; m = m->Next)
            if (m->Item->ToAnsiString() == name) {
                children.Current = n;
                return n->Item;
            }
    return nullptr;
}

namespace {

std::vector<std::string> SplitLines(const kl& text)
{
    // A line end inside quotes belongs to a quoted value that spans lines.
    kl copy(text);
    FOBJLIST<kl> list;
    copy.SplitByStr(list, "\r\n", true, true);
    std::vector<std::string> lines;
    for (kl* line = list.GetFirst(); line; line = list.GetNext())
        lines.push_back(line->ToAnsiString().str());
    return lines;
}

// The include name after "#include": up to a line end, a zero byte or ";", without the blanks and
// quotes around it.
std::string IncludeName(const std::string& line, size_t at)
{
    size_t from = at + std::strlen("#include");
    size_t to = line.find_first_of(std::string("\r\n;\0", 4), from);
    std::string name = line.substr(from, to == std::string::npos ? std::string::npos : to - from);
    const char* trimmed = " \"'";
    size_t first = name.find_first_not_of(trimmed);
    if (first == std::string::npos)
        return std::string();
    return name.substr(first, name.find_last_not_of(trimmed) - first + 1);
}

// File names compare as the file system compares them, without regard to the case of Latin letters.
bool SamePath(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] - 'A' + 'a') : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? char(b[i] - 'A' + 'a') : b[i];
        if (x != y)
            return false;
    }
    return true;
}

struct IncludeExpander {
    std::string folder;
    FOBJLIST<kl>* messages;
    // The files being expanded, outermost first: one of them met again is an include cycle.
    std::vector<std::string> chain;

    void Report(const AnsiString& text)
    {
        if (messages)
            messages->Add(kl(text));
    }

    // Appends the lines to out with their includes expanded; depth is the nesting of the text that
    // holds them.
    void Expand(const std::vector<std::string>& lines, int32_t depth, std::vector<std::string>& out)
    {
        for (const std::string& line : lines) {
            size_t at = line.find("#include");
            if (at == std::string::npos) {
                out.push_back(line);
                continue;
            }
            std::string name = IncludeName(line, at);
            bool absolute = name.size() >= 2 &&
                            (name.compare(0, 2, "\\\\") == 0 || name.find(":\\") != std::string::npos);
            // Always against the folder of the first base file, whoever holds the line.
            std::string path = absolute ? name : folder + "\\" + name;
            if (!FileExists(AnsiString(path))) {
                Report(AnsiString("Отсутствует файл: ") + AnsiString(path));
                continue;
            }
            bool cycle = false;
            for (const std::string& open : chain)
                cycle = cycle || SamePath(open, path);
            if (cycle)
                continue; // already being expanded further out: once is enough
            if (depth >= MaxIncludeDepth) {
                Report(AnsiString("Слишком глубокое вложение файлов: ") + AnsiString(path));
                continue;
            }
            chain.push_back(path);
            Expand(SplitLines(kl(LoadStringFrom(AnsiString(path)))), depth + 1, out);
            chain.pop_back();
        }
    }
};

} // namespace

kl ReplaceIncludesN(const kl& text, const kl& baseFile, FOBJLIST<kl>* messages)
{
    AnsiString base = baseFile.ToAnsiString();
    IncludeExpander expander{GetFilePathPart(base, 0).str(), messages, {base.str()}};
    std::vector<std::string> lines;
    expander.Expand(SplitLines(text), 0, lines);
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            joined += "\r\n";
        joined += lines[i];
    }
    return kl(joined.c_str());
}
