// Pockets: named groups of a package's objects, kept as a list of names and ids and stored in the
// package as the text object "__pocketsInfo" (each pocket: name, line feed, id, carriage return).
#include "kelmlib/package/Fpacket.h"
#include "kelmlib/package/Fpacketinternal.h"

#include "kelmlib/base/Vformat.h"

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

using I = FpackInternals;

namespace {

// Finds pockets by name and id without walking the list; kept beside the list while a table loads.
struct PocketLookup {
    std::unordered_map<std::string, int32_t> byName;
    std::unordered_map<int32_t, int32_t> byId; // the first pocket of each id
    std::unordered_set<int32_t> used;

    void Add(const FOBJECT& pocket)
    {
        byName.emplace(pocket.Name.c_str(), pocket.Id);
        byId.emplace(pocket.Id, pocket.Id);
        used.insert(pocket.Id);
    }
    explicit PocketLookup(FOBJLIST<FOBJECT>& pockets)
    {
        for (FLISTOBJECT<FOBJECT>* node = pockets.Head; node != nullptr; node = node->Next)
            Add(*node->Item);
    }
};

// The id of a new pocket: the given one, or for -1 the name's checksum, moved on to the next id that
// no pocket has and that means no pocket of its own (0 the default, -1 none, -2 every).
bool NewPocketId(const char* name, int32_t id, const PocketLookup& lookup, int32_t& result)
{
    if (id != -1) {
        result = id;
        return true;
    }
    int32_t candidate = int16_t(FPACK::GenerateCheckSum(name, int64_t(std::strlen(name))));
    for (int tries = 0; tries < 65536; ++tries) {
        if (candidate != 0 && candidate != pocketNone && candidate != pocketEvery &&
            !lookup.used.count(candidate)) {
            result = candidate;
            return true;
        }
        candidate = int16_t(candidate + 1);
    }
    return false;
}

// SetPocket against a lookup of the list, which it keeps up to date.
bool SelectPocket(FPACK& p, PocketLookup& lookup, const char* name, int32_t id, bool create)
{
    if (name == nullptr || (*name != 0 && id == 0) || (*name == 0 && id == -1)) {
        p.CurrentPocket = pocketDefault;
        return true;
    }
    if (*name == 0 && id == -2) {
        p.CurrentPocket = pocketEvery;
        return true;
    }
    p.CurrentPocket = pocketDefault;
    if (*name != 0) {
        const auto it = lookup.byName.find(name);
        if (it != lookup.byName.end()) {
            p.CurrentPocket = it->second;
            return true;
        }
    } else {
        const auto it = lookup.byId.find(id);
        if (it != lookup.byId.end()) {
            p.CurrentPocket = it->second;
            return true;
        }
    }
    if (!create)
        return false;
    int32_t newId = 0;
    if (!NewPocketId(name, id, lookup, newId))
        return false;
    auto* pocket = new FOBJECT();
    pocket->Name = name;
    pocket->Id = newId;
    p.Pockets.Add(pocket);
    lookup.Add(*pocket);
    p.CurrentPocket = newId;
    return true;
}

// A piece of the table without its quote characters.
std::string Unquoted(const char* begin, const char* end)
{
    std::string piece;
    piece.reserve(size_t(end - begin));
    for (const char* c = begin; c < end; ++c)
        if (*c != '"' && *c != '\'')
            piece.push_back(*c);
    return piece;
}

// A decimal number, truncated toward zero and kept within 32 bits; 0 when there is none.
int32_t PocketIdOf(const std::string& text)
{
    const long double v = std::trunc(StrToLDouble(AnsiString(text.c_str())));
    if (!(v == v))
        return 0;
    if (v <= INT32_MIN)
        return INT32_MIN;
    if (v >= INT32_MAX)
        return INT32_MAX;
    return int32_t(v);
}

} // namespace

bool FPACK::SetPocket(const char* name, int32_t id, bool create, bool save)
{
    PocketLookup lookup(Pockets);
    const size_t before = size_t(Pockets.Count);
    if (!SelectPocket(*this, lookup, name, id, create))
        return false;
    // Only a pocket made here is written to the table.
    if (save && size_t(Pockets.Count) != before)
        return SavePocketsInfo();
    return true;
}

bool FPACK::SavePocketsInfo()
{
    std::string text;
    for (FLISTOBJECT<FOBJECT>* node = Pockets.Head; node != nullptr; node = node->Next) {
        text += node->Item->Name.c_str();
        text += '\n';
        text += std::to_string(node->Item->Id);
        text += '\r';
    }
    const int32_t kept = CurrentPocket;
    CurrentPocket = pocketDefault;
    const bool ok = UpdateVarByTextValue(pocketsInfoName, text.c_str(), KL::STRING, false, false);
    CurrentPocket = kept;
    return ok;
}

kl FPACK::GetPocketsString()
{
    const int32_t kept = CurrentPocket;
    CurrentPocket = pocketDefault;
    kl text;
    if (GetNumObjectByName(pocketsInfoName) >= 0)
        text = GetStringValue(pocketsInfoName, nullptr, false);
    CurrentPocket = kept;
    return text;
}

bool FPACK::LoadPocketsInfo()
{
    const kl table = GetPocketsString();
    if (table.count <= 1)
        return true;
    // Entries end at carriage returns, their pieces at line feeds; an empty piece between two
    // separators counts, nothing follows a last separator.
    PocketLookup lookup(Pockets);
    const char* text = table.data;
    const char* end = text + table.count - 1;
    bool all = true;
    const int32_t kept = CurrentPocket;
    while (text < end) {
        const char* entryEnd = static_cast<const char*>(std::memchr(text, '\r', size_t(end - text)));
        if (entryEnd == nullptr)
            entryEnd = end;
        const char* lf = static_cast<const char*>(std::memchr(text, '\n', size_t(entryEnd - text)));
        const std::string name = Unquoted(text, lf ? lf : entryEnd);
        int32_t id = 0;
        if (lf != nullptr) {
            const char* next = static_cast<const char*>(std::memchr(lf + 1, '\n', size_t(entryEnd - lf - 1)));
            id = PocketIdOf(Unquoted(lf + 1, next ? next : entryEnd));
        }
        if (!SelectPocket(*this, lookup, name.c_str(), id, true))
            all = false;
        text = entryEnd + 1;
    }
    CurrentPocket = kept;
    return all;
}
