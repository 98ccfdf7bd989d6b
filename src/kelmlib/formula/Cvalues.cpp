// Formula values, the slot tables and the process-wide tables.
#include "kelmlib/formula/Cparser.h"

#include "kelmlib/base/Optimum.h"
#include "kelmlib/base/Vformat.h"
#include "kelmlib/base/Vparse.h"

#include "classlib/core/Exception.h"
#include "classlib/core/Printfformat.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string_view>

// ---------------------------------------------------------------------------------------------
// Values

SMathObject::~SMathObject() {}

void SMathObject::SetName(const AnsiString& newName)
{
    name = newName;
    hash = GetStrHash(name.c_str());
}

VARCONTAINER::VARCONTAINER(const AnsiString& t) : type(meText), text(t) {}

VARCONTAINER& VARCONTAINER::operator=(const VARCONTAINER& other)
{
    if (this != &other) {
        type = other.type;
        text = other.text;
        number = other.number;
    }
    return *this;
}

VARCONTAINER::~VARCONTAINER() {}

void VARCONTAINER::Combine(char op, const VARCONTAINER& r)
{
    // Kinds are never converted: only two numbers, or two texts added, change the value.
    if (type == meNumber && r.type == meNumber) {
        switch (op) {
        case '+':
            number += r.number;
            break;
        case '-':
            number -= r.number;
            break;
        case '*':
            number *= r.number;
            break;
        case '/':
            if (r.number == 0) {
                // Not an error: the value becomes a text, and its number keeps the dividend.
                type = meText;
                text = "Division by zerro";
            } else {
                number /= r.number;
            }
            break;
        default:
            break;
        }
    } else if (op == '+' && type == meText && r.type == meText) {
        text += r.text;
    }
}

namespace {
VARCONTAINER Combined(const VARCONTAINER& l, char op, const VARCONTAINER& r)
{
    VARCONTAINER result;
    result = l;
    result.Combine(op, r);
    return result;
}
} // namespace

VARCONTAINER VARCONTAINER::operator+(VARCONTAINER r) const
{
    return Combined(*this, '+', r);
}

VARCONTAINER VARCONTAINER::operator-(VARCONTAINER r) const
{
    return Combined(*this, '-', r);
}

VARCONTAINER VARCONTAINER::operator*(VARCONTAINER r) const
{
    return Combined(*this, '*', r);
}

VARCONTAINER VARCONTAINER::operator/(VARCONTAINER r) const
{
    return Combined(*this, '/', r);
}

long double VARCONTAINER::NumericValue() const
{
    switch (type) {
    case meNumber:
        return number;
    case meText:
        return StrToLDouble(text);
    default:
        return 0;
    }
}

void VARCONTAINER::SetNumber(long double value)
{
    type = meNumber;
    text = AnsiString();
    number = value;
}

void VARCONTAINER::SetText(const AnsiString& value)
{
    type = meText;
    text = value;
    number = 0;
}

namespace {
// Evaluates source with the parser into v; an error leaves its message in v and one line in the
// parser's error list, ending in what the caller gives.
void EvaluateInto(VARCONTAINER& v, const AnsiString& source, SFastMathParser& parser, bool named)
{
    try {
        v = parser.Exec(source);
    } catch (const Exception& e) {
        v.SetText(e.Message);
        AnsiString line = e.Message;
        if (!named)
            line += "(see identifier:" + v.name + ")";
        else if (v.name == AnsiString("__lastReturnValue"))
            line += "(error in function)";
        else
            line += "(see :" + v.name + ")";
        parser.errors.Add(line);
    }
}

// The number of conversions of a format that IsSafePrintfFormat accepted ("%%" is none).
int ConversionCount(const char* format)
{
    int count = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%')
            continue;
        if (p[1] == '%')
            ++p;
        else
            ++count;
    }
    return count;
}

bool IsOneConversionFormat(const AnsiString& format, const char* kinds)
{
    return IsSafePrintfFormat(format.c_str(), kinds, 1) && ConversionCount(format.c_str()) == 1;
}
} // namespace

void VARCONTAINER::SetValue(const AnsiString& source, SFastMathParser* parser)
{
    if (source.IsEmpty()) {
        SetText("no expression");
        return;
    }
    // A value set without a parser still evaluates, with one of its own whose error list nobody
    // reads.
    SFastMathParser* own = nullptr;
    auto evaluator = [&]() -> SFastMathParser& {
        if (!parser)
            parser = own = new SFastMathParser();
        return *parser;
    };
    struct OwnParser {
        SFastMathParser*& p;
        ~OwnParser() { delete p; }
    } ownGuard{own};

    if (IsExpression(source)) {
        EvaluateInto(*this, source, evaluator(), true);
    } else if (IsString(source)) {
        SetText(GetStringText(source));
    } else if (source[1] >= '0' && source[1] <= '9') {
        // The text field stays as it was.
        type = meNumber;
        number = atoN(source);
    } else {
        EvaluateInto(*this, source, evaluator(), false);
    }
}

void VARCONTAINER::GetTextValue(AnsiString& t, const AnsiString& format) const
{
    switch (type) {
    case meNumber:
        if (!format.IsEmpty() && IsOneConversionFormat(format, "eEfFgGaA"))
            t.sprintf(format.c_str(), double(number));
        else
            t = DoubleToStrAsIs(double(number));
        break;
    case meText:
        if (!format.IsEmpty() && IsOneConversionFormat(format, "s"))
            t.sprintf(format.c_str(), text.c_str());
        else
            t = "'" + text + "'";
        break;
    case meEmpty:
        t = "Unknown type";
        break;
    default:
        // No kind of ours: the text stays as it was.
        break;
    }
}

AnsiString VARCONTAINER::GetAsText(const AnsiString& format) const
{
    AnsiString t;
    GetTextValue(t, format);
    return GetStringText(t);
}

// ---------------------------------------------------------------------------------------------
// Tables

namespace {
// Marks of the name index's entries that hold no slot.
constexpr int32_t freeEntry = -1;
constexpr int32_t removedEntry = -2;
// The smallest index: a table of few names costs a few entries.
constexpr size_t fewestEntries = 16;

uint32_t NameKey(const char* name, size_t length)
{
    return uint32_t(std::hash<std::string_view>{}(std::string_view(name, length)));
}

uint32_t NameKey(const AnsiString& name)
{
    return NameKey(name.c_str(), size_t(name.Length()));
}

// The heap of freed slots has the lowest at its front.
constexpr std::greater<int32_t> lowestFirst;
} // namespace

MathObjectContainer::MathObjectContainer(int32_t slots)
{
    Allocate(slots);
}

MathObjectContainer::~MathObjectContainer()
{
    Clear();
    delete[] items;
}

void MathObjectContainer::Allocate(int32_t slots)
{
    Clear();
    delete[] items;
    items = nullptr;
    capacity = 0;
    if (slots > 0) {
        items = new SMathObject*[size_t(slots)];
        capacity = slots;
    }
    InitSlots();
}

void MathObjectContainer::InitSlots()
{
    for (int32_t i = 0; i < capacity; ++i)
        items[i] = nullptr;
    lastIndex = 0;
    ForgetSlots();
}

void MathObjectContainer::ForgetSlots()
{
    names_.clear();
    namesTaken_ = 0;
    untouched_ = 0;
    freed_.clear();
}

int32_t MathObjectContainer::IndexOf(const char* name) const
{
    if (!items || !name || names_.empty())
        return -1;
    const uint16_t h = GetStrHash(name);
    const size_t length = std::strlen(name);
    const uint32_t key = NameKey(name, length);
    const size_t mask = names_.size() - 1;
    // Add may leave several objects of one name: the lowest slot is found, as a walk would find it.
    int32_t found = -1;
    for (size_t e = key & mask; names_[e].slot != freeEntry; e = (e + 1) & mask) {
        const NameEntry& entry = names_[e];
        if (entry.slot < 0 || entry.key != key || (found >= 0 && entry.slot > found))
            continue;
        const SMathObject* o = items[entry.slot];
        if (o && o->hash == h && size_t(o->name.Length()) == length &&
            std::memcmp(o->name.c_str(), name, length) == 0)
            found = entry.slot;
    }
    return found;
}

void MathObjectContainer::RebuildIndex(size_t entries)
{
    std::vector<NameEntry> kept;
    kept.reserve(namesTaken_);
    for (const NameEntry& entry : names_)
        if (entry.slot >= 0)
            kept.push_back(entry);
    names_.assign(entries, NameEntry{freeEntry, 0});
    const size_t mask = entries - 1;
    for (const NameEntry& entry : kept) {
        size_t e = entry.key & mask;
        while (names_[e].slot != freeEntry)
            e = (e + 1) & mask;
        names_[e] = entry;
    }
    namesTaken_ = kept.size();
}

void MathObjectContainer::IndexSlot(int32_t slot)
{
    // At most half of the entries taken, so that a search soon meets a free one.
    if ((namesTaken_ + 1) * 2 > names_.size()) {
        size_t live = 0;
        for (const NameEntry& entry : names_)
            live += entry.slot >= 0 ? 1 : 0;
        size_t entries = fewestEntries;
        while (entries < (live + 1) * 4)
            entries *= 2;
        RebuildIndex(entries);
    }
    const uint32_t key = NameKey(items[slot]->name);
    const size_t mask = names_.size() - 1;
    size_t e = key & mask;
    while (names_[e].slot >= 0)
        e = (e + 1) & mask;
    if (names_[e].slot == freeEntry)
        ++namesTaken_;
    names_[e] = NameEntry{slot, key};
}

void MathObjectContainer::UnindexSlot(int32_t slot)
{
    if (names_.empty())
        return;
    const uint32_t key = NameKey(items[slot]->name);
    const size_t mask = names_.size() - 1;
    for (size_t e = key & mask; names_[e].slot != freeEntry; e = (e + 1) & mask)
        if (names_[e].slot == slot) {
            names_[e].slot = removedEntry;
            return;
        }
    // Renamed while held: its entry is not where its name leads.
    for (NameEntry& entry : names_)
        if (entry.slot == slot)
            entry.slot = removedEntry;
}

SMathObject* MathObjectContainer::Detach(int32_t index)
{
    if (!items || index < 0 || index >= capacity || !items[index])
        return nullptr;
    // The room on the list of free slots first: past it nothing can fail.
    freed_.reserve(freed_.size() + 1);
    UnindexSlot(index);
    SMathObject* o = items[index];
    items[index] = nullptr;
    freed_.push_back(index);
    std::push_heap(freed_.begin(), freed_.end(), lowestFirst);
    // Only by one, even when the slots below are free; an empty table keeps 0.
    if (index == lastIndex && lastIndex > 0)
        --lastIndex;
    return o;
}

int32_t MathObjectContainer::Delete(const char* name)
{
    const int32_t i = IndexOf(name);
    if (i >= 0)
        delete Detach(i);
    return i;
}

int32_t MathObjectContainer::FindFreeSlot() const
{
    if (!freed_.empty())
        return freed_.front();
    return untouched_ < capacity ? untouched_ : -1;
}

void MathObjectContainer::Clear()
{
    if (items) {
        for (int32_t i = 0; i <= lastIndex && i < capacity; ++i) {
            SMathObject* o = items[i];
            items[i] = nullptr;
            delete o;
        }
    }
    lastIndex = 0;
    ForgetSlots();
}

int32_t MathObjectContainer::Place(SMathObject* o)
{
    int32_t i = -1;
    const bool reused = !freed_.empty();
    if (reused) {
        std::pop_heap(freed_.begin(), freed_.end(), lowestFirst);
        i = freed_.back();
        freed_.pop_back();
    } else if (untouched_ < capacity) {
        i = untouched_++;
    }
    if (i < 0) {
        delete o;
        return -1;
    }
    items[i] = o;
    try {
        IndexSlot(i);
    } catch (...) {
        // No room for the index: the table stays as it was, and o goes as in a full table. The
        // slot goes back where it was taken from (the list still has its room).
        items[i] = nullptr;
        if (reused) {
            freed_.push_back(i);
            std::push_heap(freed_.begin(), freed_.end(), lowestFirst);
        } else {
            --untouched_;
        }
        delete o;
        throw;
    }
    if (i > lastIndex)
        lastIndex = i;
    return i;
}

int32_t MathObjectContainer::Register(SMathObject* o)
{
    if (!o)
        return -1;
    const int32_t existing = IndexOf(o->name.c_str());
    if (existing >= 0 && items[existing] == o)
        return existing;
    if (existing >= 0)
        delete Detach(existing);
    return Place(o);
}

int32_t MathObjectContainer::Add(SMathObject* o)
{
    return o ? Place(o) : -1;
}

SMathObject* MathObjectContainer::At(int32_t index) const
{
    if (!items || index < 0 || index >= capacity)
        return nullptr;
    return items[index];
}

void MathObjectContainer::Grow(int32_t slots)
{
    if (slots <= capacity)
        return;
    auto** grown = new SMathObject*[size_t(slots)];
    for (int32_t i = 0; i < slots; ++i)
        grown[i] = i < capacity ? items[i] : nullptr;
    delete[] items;
    items = grown;
    capacity = slots;
}

UserFuncContainer::UserFuncContainer(int32_t slots)
{
    Allocate(slots);
}

UserFuncContainer::~UserFuncContainer()
{
    delete objects;
}

void UserFuncContainer::Allocate(int32_t slots)
{
    if (!objects)
        objects = new MathObjectContainer(slots);
}

// ---------------------------------------------------------------------------------------------
// The process-wide tables

namespace {
// Each table is made on its first use by whichever thread gets there first; a table made by a
// thread that lost the race is destroyed again. The pointers need no code when the library loads,
// and nothing destroys the tables at process exit.
std::atomic<UserFuncContainer*> functionsTable{nullptr};
std::atomic<UserFuncContainer*> textFunctionsTable{nullptr};
std::atomic<MathObjectContainer*> varsTable{nullptr};
std::atomic<AnsiString*> errorText{nullptr};

template <class T, class Make>
T& MadeOnce(std::atomic<T*>& slot, Make make)
{
    T* current = slot.load(std::memory_order_acquire);
    if (current)
        return *current;
    T* made = make();
    if (slot.compare_exchange_strong(current, made, std::memory_order_acq_rel))
        return *made;
    delete made;
    return *current;
}

UserFuncContainer& FunctionsTable()
{
    return MadeOnce(functionsTable, [] { return new UserFuncContainer(200); });
}

UserFuncContainer& TextFunctionsTable()
{
    return MadeOnce(textFunctionsTable, [] { return new UserFuncContainer(200); });
}

MathObjectContainer& VarsTable()
{
    return MadeOnce(varsTable, [] { return new MathObjectContainer(500); });
}

AnsiString& ErrorText()
{
    return MadeOnce(errorText, [] { return new AnsiString(); });
}
} // namespace

vFormulaGlobal<UserFuncContainer> GlobalFunctionLibrary(FunctionsTable);
vFormulaGlobal<UserFuncContainer> GlobalTextFunctionLibrary(TextFunctionsTable);
vFormulaGlobal<MathObjectContainer> globalVarsLibrary(VarsTable);
vFormulaGlobal<AnsiString> GlobalParseCurrentError(ErrorText);

void CparserStartup()
{
    FunctionsTable();
    TextFunctionsTable();
    VarsTable();
    ErrorText();
}

void CparserShutdown()
{
    delete errorText.exchange(nullptr);
    // The variables' table stays where it is (engines keep its address); only its variables go.
    if (MathObjectContainer* vars = varsTable.load(std::memory_order_acquire))
        vars->Clear();
    delete textFunctionsTable.exchange(nullptr);
    delete functionsTable.exchange(nullptr);
}

bool IsExpression(const AnsiString& text)
{
    if (IsString(text))
        return false;
    return text.str().find_first_of("+-/*)^(") != std::string::npos;
}
