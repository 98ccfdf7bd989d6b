// Pockets: named groups of a package's objects, kept as a list of names and ids and stored in the
// package as the text object "__pocketsInfo" (each pocket: name, line feed, id, carriage return).
#include "kelmlib/package/Fpacket.h"
#include "kelmlib/package/Fpacketinternal.h"

#include "kelmlib/base/Vformat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

using I = FpackInternals;

namespace {

// The 16-bit ids a pocket made from its name's checksum may take, and the next one free after each:
// every id is passed over at most once while it is taken, so finding ids for any number of pockets
// costs what their count does.
class vFreeIds {
public:
    explicit vFreeIds(const std::unordered_set<int32_t>& used) : next_(size_t(slots))
    {
        for (int32_t i = 0; i < slots; ++i)
            next_[size_t(i)] = i;
        free_ = slots;
        for (const int32_t id : {0, int32_t(pocketNone), int32_t(pocketEvery)})
            Take(id);
        for (const int32_t id : used)
            if (id >= INT16_MIN && id <= INT16_MAX)
                Take(id);
    }
    void Take(int32_t id)
    {
        const int32_t slot = Slot(id);
        if (next_[size_t(slot)] != slot)
            return;
        next_[size_t(slot)] = (slot + 1) % slots;
        --free_;
    }
    // The first free id at or after the given one, going round; false when none is left.
    bool FirstFrom(int32_t id, int32_t& result)
    {
        if (free_ == 0)
            return false;
        int32_t slot = Slot(id);
        while (next_[size_t(slot)] != slot)
            slot = next_[size_t(slot)];
        // Every slot on the way points straight at the free one now.
        for (int32_t at = Slot(id); at != slot;) {
            const int32_t after = next_[size_t(at)];
            next_[size_t(at)] = slot;
            at = after;
        }
        result = int16_t(uint16_t(slot));
        return true;
    }

private:
    static constexpr int32_t slots = 65536;
    std::vector<int32_t> next_;
    int32_t free_ = 0;

    static int32_t Slot(int32_t id) { return int32_t(uint16_t(int16_t(id))); }
};

// Finds pockets by name and id without walking the list; kept beside the list while a table loads.
struct PocketLookup {
    std::unordered_map<std::string, int32_t> byName;
    std::unordered_map<int32_t, int32_t> byId; // the first pocket of each id
    std::unordered_set<int32_t> used;
    std::unique_ptr<vFreeIds> free; // made when an id is first made from a name

    void Add(const FOBJECT& pocket)
    {
        byName.emplace(pocket.Name.c_str(), pocket.Id);
        byId.emplace(pocket.Id, pocket.Id);
        used.insert(pocket.Id);
        if (free && pocket.Id >= INT16_MIN && pocket.Id <= INT16_MAX)
            free->Take(pocket.Id);
    }
    // expected: the pockets a table about to be read may add, so that the maps grow once.
    explicit PocketLookup(FOBJLIST<FOBJECT>& pockets, size_t expected = 0)
    {
        const size_t all = size_t(std::max(pockets.Count, 0)) + expected;
        byName.reserve(all);
        byId.reserve(all);
        used.reserve(all);
        for (FLISTOBJECT<FOBJECT>* node = pockets.Head; node != nullptr; node = node->Next)
            Add(*node->Item);
    }
};

// The id of a new pocket: the given one, or for -1 the name's checksum, moved on to the next id that
// no pocket has and that means no pocket of its own (0 the default, -1 none, -2 every).
bool NewPocketId(const char* name, int32_t id, PocketLookup& lookup, int32_t& result)
{
    if (id != -1) {
        result = id;
        return true;
    }
    if (!lookup.free)
        lookup.free = std::make_unique<vFreeIds>(lookup.used);
    return lookup.free->FirstFrom(int16_t(FPACK::GenerateCheckSum(name, int64_t(std::strlen(name)))), result);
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
    const bool ok = WriteTextObject(*this, pocketsInfoName, AnsiString(text.c_str()));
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
    const char* text = table.data;
    const char* end = text + table.count - 1;
    PocketLookup lookup(Pockets, size_t(std::count(text, end, '\r')) + 1);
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
