#include "kelmlib/base/Structtxt.h"

#include "kelmlib/base/Dfile.h"
#include "kelmlib/base/Vparse.h"
#include "kelmlib/base/Vuseful.h"

#include "classlib/core/FileSys.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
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

// Every "{" outside quotes of a text with the "}" that closes it, in text order, from one pass with
// one quote flag over the whole text. A brace without its partner has close -1. What this finds for a
// brace is what a scan for its partner from just after it finds: the quote flag is off at every brace
// either way, and braces nest the same. A block's body therefore finds its own braces here too.
class BraceTable {
public:
    struct Pair {
        size_t open;
        int64_t close; // -1 for a brace without its partner
        size_t after; // the first pair opened after the close: where a scan that steps over the block goes on
    };

    explicit BraceTable(std::string_view text)
    {
        const size_t n = text.size();
        for (size_t i = 0; i < n; ++i) {
            char c = text[i];
            if (IsQuote(c)) {
                i = FindQuote(text.data(), i + 1, n); // the quote that ends the stretch
                if (i == n)
                    break; // the rest is quoted
            } else if (c == '{' || c == '}') {
                Brace(i, c == '}');
            }
        }
        CountSettingsTextWork(text.size());
    }
    // The braces the preparation noted (PrepareTextInto): the same table without a pass of its own.
    explicit BraceTable(const std::vector<size_t>& noted)
    {
        for (size_t mark : noted)
            Brace(mark / 2, mark % 2 != 0);
    }

    size_t size() const { return pairs_.size(); }
    const Pair& operator[](size_t i) const { return pairs_[i]; }

private:
    std::vector<Pair> pairs_;
    std::vector<size_t> open_; // the pairs still open

    void Brace(size_t at, bool closing)
    {
        if (!closing) {
            open_.push_back(pairs_.size());
            pairs_.push_back({at, -1, 0});
        } else if (!open_.empty()) {
            pairs_[open_.back()].close = int64_t(at);
            pairs_[open_.back()].after = pairs_.size();
            open_.pop_back();
        }
    }
};

// The statement scan over s[from, to), quote flag off at from: the position of the first ";" or "{"
// outside quotes, or to.
size_t StatementEnd(std::string_view s, size_t from, size_t to)
{
    size_t i = from;
    for (; i < to; ++i) {
        char c = s[i];
        if (IsQuote(c)) {
            i = FindQuote(s.data(), i + 1, to); // the quote that ends the stretch
            if (i == to)
                break; // the rest is quoted
        } else if (c == ';' || c == '{') {
            break;
        }
    }
    CountSettingsTextWork(i - from);
    return i;
}

// The first ";" outside quotes in s[from, to); to when there is none.
size_t NamesEnd(std::string_view s, size_t from, size_t to)
{
    size_t i = from;
    for (; i < to; ++i) {
        if (IsQuote(s[i])) {
            i = FindQuote(s.data(), i + 1, to); // the quote that ends the stretch
            if (i == to)
                break; // the rest is quoted
        } else if (s[i] == ';') {
            break;
        }
    }
    CountSettingsTextWork(i - from);
    return i;
}

// Where the parser breaks a level's text: a character marked as a statement break or a block brace is
// dropped and splits there. The marks are kept beside the text, in text order, rather than written into
// it, so that no byte of a text has a meaning of its own.
enum class Mark : uint8_t { brace, statementBreak };

struct MarkAt {
    size_t position;
    Mark mark;
    size_t pair; // for the brace that opens a block: its pair in the brace table
};

// Gives the reader the block's names: the pieces of s[from, to) at every comma, empty ones dropped;
// quotes are kept and protect nothing. The first becomes the reader's name.
void TakeNames(StructTXTReader& reader, std::string_view s, size_t from, size_t to)
{
    size_t start = from;
    for (size_t i = from; i <= to; ++i) {
        if (i < to && s[i] != ',')
            continue;
        if (i > start) {
            std::string name(s.substr(start, i - start));
            auto k = std::make_unique<kl>(name.c_str());
            reader.names.Add(k.get());
            k.release();
            if (reader.names.Count == 1)
                reader.Name = AnsiString(std::move(name));
        }
        start = i + 1;
    }
}

struct Range {
    size_t from;
    size_t to;
};

// A statement's pieces between its braces. Only a statement of one piece (entries) or of three (a
// block: type, body, names) means anything, so no more than three are kept.
struct Pieces {
    Range at[3];
    size_t count = 0;

    void Add(size_t from, size_t to)
    {
        if (count < 3)
            at[count] = {from, to};
        ++count;
    }
};

// One parse of a prepared text: the text, its brace table, and the marks of the levels being read,
// each level's after those of the levels around it.
struct LevelParser {
    std::string_view s;
    const BraceTable& braces;
    std::vector<MarkAt> marks;

    int32_t Level(StructTXTReader& reader, size_t from, size_t to, size_t firstPair, int32_t depth);
};

// Reads s[from, to) into the reader: its entries, and its blocks as children that read their bodies in
// turn. depth is the reader's nesting below the root.
int32_t LevelParser::Level(StructTXTReader& reader, size_t from, size_t to, size_t firstPair, int32_t depth)
{
    // Mark the statement breaks and the braces of the blocks of this level. A block's body is stepped
    // over here and read by the child that holds it. The braces this level meets are looked up in the
    // table from firstPair on, in text order: a block's inner braces are stepped over with it.
    const size_t base = marks.size();
    auto mark = [this, base](size_t position, Mark m, size_t pair = 0) {
        if (marks.size() == base || marks.back().position != position)
            marks.push_back({position, m, pair});
    };
    int32_t result = 0;
    size_t end = to; // what the statements are taken from: all, or what precedes a fault
    size_t pair = firstPair;
    size_t statements = 0; // the statements that are no block: as many as the entries, or a few more
    for (size_t p = from; p <= to; ++p) {
        size_t p0 = p;
        p = StatementEnd(s, p, to);
        if (p == to || s[p] != '{') {
            statements += p > p0 ? 1 : 0;
            continue;
        }
        if (p0 > from)
            mark(p0 - 1, Mark::statementBreak); // normally the ";" that ended the statement before
        while (pair < braces.size() && braces[pair].open < p)
            ++pair; // braces of this level's own text that opened no statement: in names, say
        if (pair == braces.size() || braces[pair].open != p)
            continue; // cannot be: every brace outside quotes is in the table
        const BraceTable::Pair& block = braces[pair];
        if (block.close < 0 || size_t(block.close) >= to) {
            ++pair;
            continue; // no block: the brace is an ordinary character
        }
        mark(p, Mark::brace, pair);
        mark(size_t(block.close), Mark::brace);
        pair = block.after;
        size_t namesEnd = NamesEnd(s, size_t(block.close) + 1, to);
        if (namesEnd == to) {
            // The block's names never end: a structural error. The statements before it stand.
            result = 1;
            end = p0;
            break;
        }
        mark(namesEnd, Mark::statementBreak);
        p = namesEnd;
    }

    reader.values.Reserve(statements);

    // The statements are the stretches between the breaks, each cut at its braces; empty stretches and
    // empty pieces are dropped. The children's marks come after this level's and are gone again when
    // a child returns.
    const size_t marksEnd = marks.size();
    size_t next = base; // the first mark not yet passed
    size_t start = from;
    while (start < end) {
        size_t stop = end;
        Pieces pieces;
        size_t pieceStart = start;
        size_t openingPair = SIZE_MAX; // the pair of the statement's first brace
        for (; next < marksEnd && marks[next].position < end; ++next) {
            const MarkAt& m = marks[next];
            if (m.mark == Mark::brace && openingPair == SIZE_MAX)
                openingPair = m.pair;
            if (m.position > pieceStart)
                pieces.Add(pieceStart, m.position);
            pieceStart = m.position + 1;
            if (m.mark == Mark::statementBreak) {
                stop = m.position;
                ++next;
                break;
            }
        }
        if (stop == end && end > pieceStart)
            pieces.Add(pieceStart, end);
        start = stop + 1;

        if (pieces.count == 1) {
            const Range& run = pieces.at[0];
            reader.values.AddBreaked(std::string_view(s).substr(run.from, run.to - run.from));
            continue;
        }
        if (pieces.count != 3)
            continue;
        const Range& type = pieces.at[0];
        const Range& body = pieces.at[1];
        const Range& names = pieces.at[2];
        if (s.find_first_not_of(',', names.from) >= names.to)
            continue; // names made only of commas name nothing: skipped like a block without names
        if (depth >= StructTXTReader::MaxDepth) {
            // Nesting this deep is no settings text; stopping here bounds the recursion.
            result = 1;
            break;
        }
        auto child = std::make_unique<StructTXTReader>();
        child->parent = &reader;
        TakeNames(*child, s, names.from, names.to);
        child->type = AnsiString(std::string(s.substr(type.from, type.to - type.from)));
        StructTXTReader* added = child.get();
        reader.children.Add(child.release());
        if (Level(*added, body.from, body.to, openingPair + 1, depth + 1) != 0) {
            // What follows a fault inside the block is not read, here either.
            result = 1;
            break;
        }
    }
    marks.resize(base);

    if (reader.Name.IsEmpty()) {
        reader.Name = reader.values.GetValue("objectName");
        reader.type = reader.values.GetValue("objectType");
    }
    return result;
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

    // Everything after a zero byte is out of the scanners' reach: the text ends there. The parse reads
    // a copy, as the text may be one of the entries it replaces: a prepared text is written to a
    // buffer of its own in one pass.
    std::string_view buffer(text.c_str());
    std::unique_ptr<char[]> prepared;
    std::string copy;
    std::vector<size_t> noted; // the braces, noted by the preparation
    if (prepare) {
        prepared.reset(new char[buffer.size()]);
        buffer = std::string_view(prepared.get(), PrepareTextInto(buffer.data(), buffer.size(),
                                                                  prepared.get(), removeSpaces, &noted));
    } else {
        copy = buffer;
        buffer = copy;
    }
    const BraceTable braces = prepare ? BraceTable(noted) : BraceTable(buffer);
    LevelParser parser{buffer, braces, {}};
    return parser.Level(*this, 0, buffer.size(), 0, Depth());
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

// A line with what ended it: CR LF, LF, CR, or nothing for the last line of a text.
struct Line {
    std::string text;
    const char* end;
};

// The lines of a text in one pass; a line end inside quotes (one flag for both kinds) belongs to a
// quoted value that spans lines. Empty lines are kept.
std::vector<Line> SplitLines(const std::string& text)
{
    std::vector<Line> lines;
    bool quoted = false;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"' || c == '\'') {
            quoted = !quoted;
            continue;
        }
        if (quoted || (c != '\r' && c != '\n'))
            continue;
        const char* end = c == '\n' ? "\n" : i + 1 < text.size() && text[i + 1] == '\n' ? "\r\n" : "\r";
        lines.push_back({text.substr(start, i - start), end});
        i += std::strlen(end) - 1;
        start = i + 1;
    }
    lines.push_back({text.substr(start), ""});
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

// The size of an existing file; 0 when it cannot be opened (reading it then gives nothing either).
int64_t SizeOf(const std::string& path)
{
    dFile file;
    if (file.Assign(AnsiString(path)) != 0)
        return 0;
    int64_t size = file.GetSize();
    file.Close();
    return size < 0 ? 0 : size;
}

struct IncludeExpander {
    std::string folder;
    FOBJLIST<kl>* messages;
    // The files being expanded, outermost first: one of them met again is an include cycle.
    std::vector<std::string> chain;
    // What the expansion has cost so far, against MaxIncludedFiles and MaxIncludeOutput.
    int64_t filesRead = 0;
    int64_t outputBytes = 0;

    void Report(const AnsiString& text)
    {
        if (messages)
            messages->Add(kl(text));
    }

    // Whether one more file of this size may be taken in; reports it when not.
    bool WithinBounds(const std::string& path, int64_t size)
    {
        if (filesRead >= MaxIncludedFiles) {
            Report(AnsiString("Слишком много включаемых файлов: ") + AnsiString(path));
            return false;
        }
        if (outputBytes + size > MaxIncludeOutput) {
            Report(AnsiString("Слишком длинный текст с включаемыми файлами: ") + AnsiString(path));
            return false;
        }
        return true;
    }

    // Appends the lines to out with their includes expanded; depth is the nesting of the text that
    // holds them.
    void Expand(std::vector<Line> lines, int32_t depth, std::vector<Line>& out)
    {
        for (Line& line : lines) {
            size_t at = line.text.find("#include");
            if (at == std::string::npos) {
                outputBytes += int64_t(line.text.size()) + 2;
                out.push_back(std::move(line));
                continue;
            }
            std::string name = IncludeName(line.text, at);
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
            // Measured before it is read: a file too large for the bound is never taken into memory.
            if (!WithinBounds(path, SizeOf(path)))
                continue;
            std::string content = LoadStringFrom(AnsiString(path)).str();
            ++filesRead;
            chain.push_back(path);
            Expand(SplitLines(content), depth + 1, out);
            chain.pop_back();
        }
    }
};

} // namespace

kl ReplaceIncludesN(const kl& text, const kl& baseFile, FOBJLIST<kl>* messages)
{
    AnsiString base = baseFile.ToAnsiString();
    IncludeExpander expander{GetFilePathPart(base, 0).str(), messages, {base.str()}};
    std::vector<Line> lines;
    expander.Expand(SplitLines(text.ToAnsiString().str()), 0, lines);
    // Each line is followed by what ended it where it came from; a file's last line, which nothing
    // ended, by CR LF when more follows.
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            joined += *lines[i - 1].end ? lines[i - 1].end : "\r\n";
        joined += lines[i].text;
    }
    return kl(joined.c_str());
}
