/*
 * Holds an owned byte block that is filled from and written to files, and stand-alone helpers for
 * whole-file strings, value rules, masks, colours, paths and file names. The string helpers go
 * through the block: a load adds a zero byte so that the content can be read as a C string, and a
 * save writes the block as it stands. File access runs through dFile, and failures come back as
 * false or an empty string. The path helpers work on the text alone, while the unique-name search
 * and the file count ask the file system.
 */
#include "kelmlib/base/Usefullib.h"

#include "classlib/core/FileSys.h"
#include "classlib/core/SysUtils.h"
#include "kelmlib/base/Dfile.h"
#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/Vformat.h"
#include "kelmlib/base/kl.h"

#include "platform/Codepage.h"

#include <cstring>
#include <string>
#include <vector>

TMEM::TMEM(long size)
{
    // A negative size allocates nothing, for blocks that a later Set, Assign or LoadFrom fills.
    if (size >= 0)
        Set(size, -1);
}

TMEM::~TMEM()
{
    Set(0, 0);
}

// Drops the old content; nothing is carried over to the new block. A fill of -1 leaves the new
// bytes uninitialised, and a size below 1 leaves data null.
void TMEM::Set(long newSize, int fill)
{
    delete[] data;
    // Cleared before the allocation, so that a throwing new leaves an empty block and not a
    // dangling pointer for the destructor.
    data = nullptr;
    size = 0;
    if (newSize < 1)
        return;
    data = new unsigned char[size_t(newSize)];
    size = int32_t(newSize);
    if (fill != -1)
        VFillChar(data, unsigned(size), static_cast<unsigned char>(fill));
}

void TMEM::Assign(const AnsiString& text)
{
    // One byte more than the text, zero-filled, so the copy stays terminated: "abc" makes a block
    // of 4 bytes.
    Set(text.Length() + 1, 0);
    VCopyMemFromTo(text.c_str(), data, unsigned(text.Length()));
}

bool TMEM::LoadFrom(xFile* file, bool addZero)
{
    long n = file->GetSize();
    if (n < 0)
        return false;
    // The block is allocated before the read and stays when the read fails; LoadStringFrom relies
    // on this.
    Set(addZero ? n + 1 : n, 0);
    return file->Read(data, unsigned(n), 1) == 1;
}

bool TMEM::LoadFrom(const AnsiString& fileName, bool addZero)
{
    if (!FileExists(fileName))
        return false;
    dFile file;
    if (file.Assign(fileName) != 0)
        return false;
    bool loaded = LoadFrom(&file, addZero);
    file.Close();
    return loaded;
}

bool TMEM::SaveTo(xFile* file)
{
    // A block without data writes nothing and counts as saved.
    return !data || file->Write(data, unsigned(size), 1) == 1;
}

bool TMEM::SaveTo(const AnsiString& fileName)
{
    dFile file;
    if (file.Assign(fileName) != 0)
        return false;
    // Overwritten from its start: a longer old file must not keep its tail.
    bool saved = SaveTo(&file);
    // The call stands left of && so that the file is cut and closed even after a failed write,
    // while the first failure still decides the result.
    saved = file.ChSize(size) == 0 && saved;
    saved = file.Close() == 0 && saved;
    return saved;
}

AnsiString LoadStringFrom(const AnsiString& fileName)
{
    TMEM block(-1);
    if (!block.LoadFrom(fileName, true) && !block.data)
        return AnsiString();
    // A short read leaves a zero-filled block: the text still ends at its first zero byte.
    return AnsiString(reinterpret_cast<const char*>(block.data));
}

// The block's closing zero byte is written too, so the file is one byte longer than the text.
bool SaveStringTo(const AnsiString& fileName, const AnsiString& text)
{
    TMEM block(-1);
    block.Assign(text);
    return block.SaveTo(fileName);
}

int Length(const AnsiString& text)
{
    return text.Length();
}

namespace {

const char* Text(const kl& s)
{
    return s.data ? s.data : "";
}

bool SameText(const kl& a, const kl& b)
{
    size_t n = std::strlen(Text(a));
    return n == std::strlen(Text(b)) && std::memcmp(Text(a), Text(b), n) == 0;
}

long double Number(const kl& s)
{
    return atoN(Text(s));
}

// Both limits belong to the range; a low limit above the high one matches nothing.
bool InRange(const kl& low, const kl& value, const kl& high)
{
    long double v = Number(value);
    return Number(low) <= v && v <= Number(high);
}

} // namespace

// Rules are tried from left to right and the first that applies decides: "5" accepts a value,
// "1~10" a range, "~5" refuses a value and "~1~10" a range. Exclusions must therefore come before
// the ranges they cut into: "~5,1~10" refuses 5, "1~10,~5" accepts it. A value that no rule
// applies to is refused; an empty rule text accepts everything.
bool IsVarValid(const kl& rules, const kl& value)
{
    if (rules.count < 2)
        return true;
    kl ruleText(rules);
    FOBJLIST<kl> ruleList;
    ruleText.Split(ruleList, ',', false);
    for (auto* node = ruleList.Head; node; node = node->Next) {
        FOBJLIST<kl> pieces;
        node->Item->Split(pieces, '~', true);
        auto piece = [&](int32_t i) -> const kl& { return *pieces.GetAt(i); };
        bool firstEmpty = pieces.Count > 0 && piece(0).count < 2;
        if (pieces.Count == 1) {
            kl v = value.GetBetween(_quotesSymbols, true, true);
            kl p = piece(0).GetBetween(_quotesSymbols, true, true);
            char first = value.data ? value.data[0] : 0;
            bool quoted = first == '"' || first == '\'';
            // The value's own first character picks the comparison: quoted values compare as text,
            // others as numbers, so 5.0 meets the rule 5.
            if (quoted ? SameText(v, p) : Number(v) == Number(p))
                return true;
        } else if (pieces.Count == 2 && firstEmpty) {
            // Compared as raw text, quotes included: "~5" does not refuse 5.0.
            if (std::strcmp(Text(value), Text(piece(1))) == 0)
                return false;
        } else if (pieces.Count == 2) {
            if (InRange(piece(0), value, piece(1)))
                return true;
        } else if (pieces.Count == 3 && firstEmpty) {
            if (InRange(piece(1), value, piece(2)))
                return false;
        }
    }
    return false;
}

// Compares from the start and ignores what follows the mask's end, so "ab" matches "abc". Both
// pointers must be non-null.
bool IsMaskEqual(char* text, char* mask)
{
    size_t textLength = std::strlen(text), maskLength = std::strlen(mask);
    if (maskLength > textLength)
        return false;
    for (size_t i = 0; i < maskLength; ++i) {
        if (mask[i] == '*')
            return true;
        if (mask[i] != '?' && mask[i] != text[i])
            return false;
    }
    return true;
}

uint32_t GetSelectedColor2(uint32_t color, uint32_t redStep, uint32_t greenStep, uint32_t blueStep)
{
    const uint32_t steps[3] = {redStep, greenStep, blueStep};
    uint32_t result = 0;
    for (int channel = 0; channel < 3; ++channel) {
        uint32_t c = (color >> (8 * channel)) & 0xFF;
        // Dark channels get lighter and light ones darker. With steps of 0x20, 0x00F01010 becomes
        // 0x00D03030. Steps up to 128 cannot leave the byte; larger ones may wrap at the mask
        // below.
        c = c < 128 ? c + steps[channel] : c - steps[channel];
        result |= (c & 0xFF) << (8 * channel);
    }
    return result;
}

namespace {

// Plain splitting: a path may hold an apostrophe, which is no quote there.
std::vector<std::string> SplitAt(const std::string& text, char separator, bool keepEmpty)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (keepEmpty || !piece.empty())
            pieces.push_back(piece);
        if (end == std::string::npos)
            return pieces;
        start = end + 1;
    }
}

} // namespace

// Selector 0 gives the folder without a closing backslash, 2 the extension without its dot, and 1
// the file name up to its first dot: "archive.tar.gz" gives "archive" for 1 and "gz" for 2.
AnsiString GetFilePathPart(const AnsiString& path, int32_t selector)
{
    const std::string& p = path.str();
    if (p.empty())
        return AnsiString();
    if (selector == 2) {
        // Stops at a backslash, so a dot in a folder name is not taken for the extension's.
        for (size_t i = p.size() - 1; i >= 1 && p[i] != '\\'; --i)
            if (p[i] == '.')
                return AnsiString(p.substr(i + 1));
    }
    std::vector<std::string> pieces = SplitAt(p, '\\', true);
    bool network = p.size() >= 2 && p[0] == '\\' && p[1] == '\\';
    size_t first = network ? 2 : 0;
    if (pieces.size() <= first)
        return AnsiString();
    if (selector == 0) {
        // One backslash here and the one added before the first piece restore the leading pair of
        // a network path.
        std::string folder = network ? "\\" : "";
        for (size_t i = first; i + 1 < pieces.size(); ++i) {
            if (!folder.empty())
                folder += '\\';
            folder += pieces[i];
        }
        return AnsiString(folder);
    }
    std::vector<std::string> parts = SplitAt(pieces.back(), '.', false);
    if (parts.size() == 2)
        return AnsiString(selector == 1 ? parts[0] : parts[1]);
    if (parts.size() >= 3)
        return AnsiString(parts[0]);
    return AnsiString();
}

AnsiString RemoveExtension(AnsiString path)
{
    size_t dot = path.str().rfind('.');
    return dot == std::string::npos ? path : AnsiString(path.str().substr(0, dot));
}

AnsiString DeleteLastPathDelimiters(AnsiString path)
{
    std::string p = path.str();
    while (!p.empty() && p.back() == '\\')
        p.pop_back();
    return AnsiString(p);
}

// The position counts from 1, with 0 for none, so it is also the length of the part up to and
// including the delimiter. The two functions below cut there: "C:\a.txt" gives 3, hence "C:\" and
// "a.txt".
int32_t LastDelimiterW(WideString delimiters, WideString text)
{
    const std::u16string& t = text.str();
    for (size_t i = t.size(); i > 0; --i)
        if (delimiters.str().find(t[i - 1]) != std::u16string::npos)
            return int32_t(i);
    return 0;
}

WideString ExtractFilePathW(WideString path)
{
    return WideString(path.str().substr(0, size_t(LastDelimiterW(WideString(u"\\:"), path))));
}

WideString ExtractFileNameW(WideString path)
{
    // Found in the wide text itself: a name that the code page cannot hold keeps its place.
    return WideString(path.str().substr(size_t(LastDelimiterW(WideString(u"\\:"), path))));
}

WideString Lw(WideString text)
{
    return WideString(platform::WideLower(text.str()));
}

// The folder is put before the name as it stands, so it must end with its separator. The result is
// the name alone, with the lowest free number from 0; no file is created, so the name is not
// reserved.
AnsiString GetUniqueFileNameInDir(AnsiString folder, AnsiString pattern)
{
    AnsiString first = Format(pattern, 0);
    if (Format(pattern, 1) == first) // no number in the pattern: one name is all there is
        return FileExists(folder + first) ? AnsiString() : first;
    for (int32_t n = 0; n < 2147483647; ++n) {
        AnsiString name = Format(pattern, n);
        if (!FileExists(folder + name))
            return name;
    }
    return AnsiString();
}

// The search uses the pattern alone, which must therefore carry the folder.
int32_t GetNumFilesInDir(const AnsiString&, const AnsiString& pattern)
{
    int32_t n = 0;
    TSearchRec rec;
    // Only entries whose attributes are exactly faArchive count; one with a further attribute set
    // is passed over.
    for (int found = FindFirst(pattern, faArchive, rec); found == 0; found = FindNext(rec))
        if (rec.Attr == faArchive)
            ++n;
    FindClose(rec);
    return n;
}
