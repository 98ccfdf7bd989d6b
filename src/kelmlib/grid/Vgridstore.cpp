// The sheet in a file package: its row and column arrays, its settings, its cell texts and its cell
// objects, each a named object beginning with the sheet's name, so that the sheets of a workbook
// share one package.
//
// Saving changes nothing in the sheet: the settings are recorded, not applied, and the cell table is
// written without touching the selection or the own clipboard. The arrays and the table are written
// in the order shown, so a sheet loaded back shows what was saved. Every write is checked; a write
// that fails makes the result false, the others are still made.
//
// Loading reads and checks everything first and changes the sheet only when all of it is sound: a
// damaged or unreadable stored sheet is refused whole and the sheet keeps what it had. Counts are
// checked against a cap, negative ones refused, and whatever is read is bounded by the bodies the
// package holds. A host that is asked for every cell may refuse some: the load then answers false.
//
// A package object name holds at most 63 characters, and a cell object's entries are named
// "<sheet>.<object><key>" (Vcellkeys.h). A name given now holds no '.' and fits with the longest key
// of any kind; an object a stored sheet brings is taken when its name fits with the longest key of
// its own kind, as the writers before held it, and is saved back as it came. The sheets of a
// workbook share one package: a name given there (an object placed, a sheet copied) is refused when
// the entries it makes would be those of another sheet's object ("a" with "b.x", "a.b" with "x").
#include "kelmlib/base/Objequ.h"
#include "kelmlib/base/Vtypes.h"
#include "kelmlib/grid/Vbook.h"
#include "kelmlib/grid/Vcellkeys.h"
#include "kelmlib/grid/Vcellobject.h"
#include "kelmlib/grid/Vgrid.h"
#include "kelmlib/package/Fpacket.h"
#include "kelmlib/package/Packimage.h"
#include "kelmlib/package/Saveconfig.h"

#include "classlib/core/Classes.h"
#include "platform/Fileio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// The largest arrays a stored sheet may give: the limits of the settings.
constexpr int32_t maxStoredRows = 1000000;
constexpr int32_t maxStoredCols = 100000;
// Objects a stored sheet may name.
constexpr size_t maxStoredObjects = 100000;
// The limit of objects the file forms open a package with.
constexpr int32_t fileObjectLimit = 10000;

// The longest ending the sheet gives its own object names: an array's key and its element size
// (".rIsHd.szf"); SaveArrayTo, SaveTo and SaveObjectsTo name no longer one.
constexpr int32_t longestOwnSuffix = 10;
// The longest key a cell object of any kind writes after its name (".frmGBgn"): the bound of a name
// given now, whatever the object's kind.
constexpr int32_t longestObjectKey = longestCellObjectKey;
static_assert(longestObjectKey == 8);
// The longest name among the objects the sheet makes itself under a fixed name ("LeftNumerator").
constexpr int32_t longestOwnObject = 13;
// A name that begins package object names holds at most this many characters.
constexpr int32_t longestPackName = packNameField - 1;
// The longest sheet name that can be given: its own objects (the numerators) must fit after it.
constexpr int32_t longestGivenSheetName = longestPackName - 1 - longestOwnObject - longestObjectKey;
static_assert(longestGivenSheetName == 41);
// A stored sheet's name is taken up to what its own arrays need, as sheets were named before.
constexpr int32_t longestStoredSheetName = longestPackName - longestOwnSuffix;
static_assert(longestStoredSheetName == 53);

// Why an object of the name cannot be listed in a sheet; null when it can. The list of a sheet's
// objects is joined at ';': a name holding one would come back split. An object's keys are
// "<sheet>.<object>.<key>": a name given now (not one a stored sheet brought) may hold no '.', or
// sheet "a" with object "b.x" and sheet "a.b" with object "x" would write the same keys.
const char* ObjectNameShapeRefusal(const AnsiString& object, bool given)
{
    const size_t length = size_t(object.Length());
    const char* text = object.c_str();
    if (length == 0)
        return "a cell object needs a name";
    if (std::strlen(text) != length)
        return "a cell object's name cannot hold a zero byte";
    if (std::memchr(text, ';', length))
        return "a cell object's name cannot hold ';'";
    if (given && std::memchr(text, '.', length))
        return "a cell object's name cannot hold '.'";
    return nullptr;
}

// Why an object of the name, whose longest key has that length, cannot be stored in the sheet of the
// name; null when it can. A name given now is held to the longest key of any kind (longestObjectKey);
// an object a stored sheet brought, to its own kind's, as it was stored before.
const char* ObjectNameRefusal(const AnsiString& sheet, const AnsiString& object, bool given,
                              int32_t longestKey)
{
    if (const char* refusal = ObjectNameShapeRefusal(object, given))
        return refusal;
    if (int64_t(sheet.Length()) + 1 + int64_t(object.Length()) + longestKey > longestPackName)
        return "the sheet's name and the cell object's name are together too long to be stored";
    return nullptr;
}

// Why the sheet cannot be stored under the name with the objects it holds, each held to its own
// kind's longest key; null when it can.
const char* StoredNameRefusal(vCellEngine& sheet, const AnsiString& name)
{
    AnsiString why;
    if (!vCellEngine::StorableName(name, &why, true))
        return "a sheet name is at most 53 characters long";
    for (int32_t i = 0; i < sheet.objects.Index.count; ++i)
        if (const vCellObject* object = sheet.objects.Index.data[i])
            if (const char* refusal =
                    ObjectNameRefusal(name, object->Name, false, object->LongestStoredKey()))
                return refusal;
    return nullptr;
}

std::string_view View(const AnsiString& text)
{
    return {text.c_str(), size_t(text.Length())};
}

// Whether an object of the name in a sheet of the name would write the entries of another sheet's
// object: the sheets of a workbook are stored in one package, and "<sheet>.<object>" may be
// "<other>.<its object>" when either name holds a '.' (an older file's object). Sheets of the name
// itself are not looked at: their objects are the sheet's own, replaced by name.
bool EntriesOfAnotherSheet(vBookEngine* book, const AnsiString& sheet, const AnsiString& object)
{
    if (!book)
        return false;
    const std::string entries = std::string(View(sheet)) + "." + std::string(View(object));
    for (auto* node = book->sheets.Head; node; node = node->Next) {
        vCellEngine* other = node->Item;
        if (!other || other->Name == sheet)
            continue;
        const std::string_view name = View(other->Name);
        if (entries.size() <= name.size() + 1 || entries.compare(0, name.size(), name) != 0 ||
            entries[name.size()] != '.')
            continue;
        const std::string_view rest = std::string_view(entries).substr(name.size() + 1);
        for (int32_t i = 0; i < other->objects.Index.count; ++i)
            if (const vCellObject* stored = other->objects.Index.data[i];
                stored && View(stored->Name) == rest)
                return true;
    }
    return false;
}

constexpr const char* sharedEntriesRefusal =
    "another sheet of the workbook stores a cell object under the same \"<sheet>.<object>\" names";

// An object that writes an entry under its name alone (an array's block) beside a workbook's own
// entries of that name would make every save of the workbook fail.
constexpr const char* ownEntryRefusal =
    "a cell array stores its block under its name alone, and the workbook stores its sheet list under "
    "that name (\"sheetsList\", \"sheetsNames\")";

const char* BareEntryRefusal(const AnsiString& object, bool writesBareEntry)
{
    return writesBareEntry && vBookEngine::OwnEntryName(object) ? ownEntryRefusal : nullptr;
}

void PutInt32(uint8_t* bytes, int32_t value)
{
    const auto v = uint32_t(value);
    for (int k = 0; k < 4; ++k)
        bytes[k] = uint8_t(v >> (8 * k));
}

// An element's stored bytes, little-endian.
void PutElement(uint8_t* bytes, int16_t value)
{
    bytes[0] = uint8_t(uint16_t(value));
    bytes[1] = uint8_t(uint16_t(value) >> 8);
}

void PutElement(uint8_t* bytes, bool value)
{
    bytes[0] = value ? 1 : 0;
}

void GetElement(const uint8_t* bytes, int16_t& value)
{
    value = int16_t(uint16_t(bytes[0] | bytes[1] << 8));
}

void GetElement(const uint8_t* bytes, bool& value)
{
    value = bytes[0] != 0;
}

// The element shown at a logical position (through the current index table, without extending it);
// the clearing value, else a default element, where the array holds none.
template <class T>
T ShownElement(ObjArray<T>& array, int32_t position)
{
    int64_t physical = position;
    if (auto* table = array.CurrentTable(); table && position < table->count)
        physical = table->data[position];
    if (physical >= 0 && physical < array.count)
        return array.data[physical];
    const T* clearing = array.GetClearingValue();
    return clearing ? *clearing : T();
}

// Writes the array under the key: K.szf (the element size), K.cnt (the count), K (the elements in
// the order shown) and K.cv (the clearing value; deleted when the array has none of its own). An
// array copied element by element is not written. False when a write fails.
template <class T>
bool SaveArrayTo(ObjArray<T>& array, FPACK& pack, const AnsiString& key, const char* packer)
{
    if (array.flags & copyElementwise)
        return true;
    constexpr int32_t width = sizeof(T);
    uint8_t number[4];
    bool ok = true;
    PutInt32(number, width);
    ok = pack.UpdateObject(key + AnsiString(".szf"), number, 4, KL::INT32, "") && ok;
    PutInt32(number, array.count);
    ok = pack.UpdateObject(key + AnsiString(".cnt"), number, 4, KL::INT32, "") && ok;

    const int64_t size = int64_t(array.count) * width;
    if (size > INT32_MAX)
        return false;
    std::vector<uint8_t> body(static_cast<size_t>(size));
    for (int32_t i = 0; i < array.count; ++i)
        PutElement(&body[size_t(i) * width], ShownElement(array, i));
    ok = pack.UpdateObject(key, body.data(), int32_t(size), KL::STRING, packer ? packer : "") && ok;

    const AnsiString clearingKey = key + AnsiString(".cv");
    const T* clearing = array.GetClearingValue();
    if (!clearing || (array.flags & clearingValueAttached)) {
        if (pack.GetNumObjectByName(clearingKey) >= 0)
            ok = pack.DeleteObject(clearingKey) && ok;
        return ok;
    }
    uint8_t value[width];
    PutElement(value, *clearing);
    return pack.UpdateObject(clearingKey, value, width, KL::STRING, "") && ok;
}

// One stored array as read: whether it is taken, its count, the whole elements its body gave (none
// when the body was not read) and its clearing value.
template <class T>
struct StoredArray {
    bool taken = false;
    int32_t count = 0;
    std::vector<T> elements;
    bool bodyRead = false;
    bool hasClearing = false;
    T clearing{};
};

// Reads the array stored under the key with elements of `width` bytes. An array with no K.szf, or
// another element size, is not taken. False when the stored array is damaged: a count that is not
// a whole number between 0 and the cap. A body longer than the count's elements is not read; a
// shorter one gives its whole elements.
template <class T>
bool LoadArrayFrom(StoredArray<T>& stored, FPACK& pack, const AnsiString& key, int32_t cap)
{
    constexpr int32_t width = sizeof(T);
    const AnsiString sizeKey = key + AnsiString(".szf");
    if (pack.GetNumObjectByName(sizeKey) < 0 || std::trunc(pack.GetFloatValue(sizeKey)) != width)
        return true;
    const long double count = std::trunc(pack.GetFloatValue(key + AnsiString(".cnt")));
    if (!(count >= 0) || count > cap)
        return false;
    stored.taken = true;
    stored.count = int32_t(count);

    const ONEOBJECTDESCRIPTOR* record = pack.GetObjectRecByName(key);
    const int64_t room = int64_t(stored.count) * width;
    if (!record || room == 0 || record->size < 0 || record->size > room)
        return true;
    std::vector<uint8_t> body(size_t(std::max(record->size, 1)));
    if (!pack.GetObjectA(key, body.data(), int32_t(body.size()), nullptr))
        return true; // a body that cannot be read counts as a package failure
    const size_t whole = size_t(record->size) / width;
    stored.elements.resize(whole);
    for (size_t i = 0; i < whole; ++i) {
        T element{};
        GetElement(&body[i * width], element);
        stored.elements[i] = element;
    }
    stored.bodyRead = true;

    const AnsiString clearingKey = key + AnsiString(".cv");
    const ONEOBJECTDESCRIPTOR* clearing = pack.GetObjectRecByName(clearingKey);
    if (clearing && clearing->size >= 0 && clearing->size <= width) {
        uint8_t value[width] = {};
        if (pack.GetObjectA(clearingKey, value, width, nullptr)) {
            GetElement(value, stored.clearing);
            stored.hasClearing = true;
        }
    }
    return true;
}

// Gives the array the stored count, elements and clearing value (the array has no index tables).
template <class T>
void ApplyArray(ObjArray<T>& array, const StoredArray<T>& stored)
{
    if (!stored.taken)
        return;
    array.SetSize(stored.count);
    if (!stored.bodyRead)
        return;
    const size_t n = std::min(stored.elements.size(), size_t(array.count));
    for (size_t i = 0; i < n; ++i)
        array.data[i] = stored.elements[i];
    if (stored.hasClearing)
        array.SetClearingValueCopy(stored.clearing);
}

// A text value up to its first zero; empty when the object is missing.
kl TextValue(FPACK& pack, const AnsiString& name)
{
    return pack.GetStringValue(name, nullptr, false);
}

std::string_view Characters(const kl& text)
{
    if (text.count < 1 || !text.data)
        return {};
    return {text.data, strnlen(text.data, size_t(text.count))};
}

// Sets a flag for a scope and puts its value back on every way out.
class FlagScope {
public:
    FlagScope(bool& flag, bool value) : flag_(flag), old_(flag) { flag_ = value; }
    ~FlagScope() { flag_ = old_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool old_;
};

// The whole sheet as a text table of stored texts (formula sources, not values), hidden lines
// included; the selection and the own clipboard stay as they are.
std::string WholeTable(vCellEngine& sheet)
{
    const FlagScope sources(sheet.formulaTextMode, true);
    mFile file(nullptr);
    sheet.GetAllAsText(file, false, kl(), 0, true);
    if (!file.stream || file.stream->GetSize() <= 0)
        return {};
    return std::string(static_cast<const char*>(file.stream->GetMemory()), size_t(file.stream->GetSize()));
}

// A bound kept inside 0 .. count - 1 (0 for an empty line count).
int32_t Inside(int32_t value, int32_t count)
{
    return std::clamp(value, 0, std::max(count - 1, 0));
}

// The objects a stored sheet names, loaded but not yet placed; a later one of a name replaces an
// earlier one, taking its place at the end.
struct StagedObjects {
    std::vector<std::unique_ptr<vCellObject>> objects;
    std::unordered_map<std::string, size_t> byName;

    void Add(std::unique_ptr<vCellObject> object)
    {
        const std::string name(object->Name.c_str());
        if (auto found = byName.find(name); found != byName.end())
            objects[found->second].reset();
        byName[name] = objects.size();
        objects.push_back(std::move(object));
    }
};

// Loads the objects the list names (each of a registered type) without placing them. False when one
// of them refuses what it read.
bool LoadObjects(vCellEngine& sheet, FPACK& pack, StagedObjects& staged)
{
    AnsiString prefix = sheet.Name;
    kl list = TextValue(pack, prefix + AnsiString(".ObjLst"));
    FOBJLIST<kl> names;
    list.Split(names, ';', false);
    if (size_t(names.Count) > maxStoredObjects)
        return false;
    for (auto* node = names.Head; node; node = node->Next) {
        if (!node->Item)
            continue;
        // A name no save of this sheet could write (from another writer) names no object: one the
        // list cannot carry, or one too long for the keys of its kind.
        const AnsiString name = node->Item->ToAnsiString();
        if (ObjectNameShapeRefusal(name, false))
            continue;
        const kl type =
            TextValue(pack, prefix + AnsiString(".") + name + AnsiString(cellObjectKeys.Of(".type")));
        std::unique_ptr<vCellObject> object(
            CreateVCellObjectByType(AnsiString(std::string(Characters(type)))));
        if (!object || ObjectNameRefusal(sheet.Name, name, false, object->LongestStoredKey()))
            continue;
        object->Name = name;
        object->owner = nullptr;
        if (!object->LoadFrom(pack, prefix, true))
            return false;
        // The list names the object; a stored name that differs from it is not taken.
        object->Name = name;
        staged.Add(std::move(object));
    }
    return true;
}

// Keeps the object's rectangle inside the sheet's grid, its bounds in order.
void KeepInside(vCellObject& object, const vCellEngine& sheet)
{
    vRect<int32_t>& r = object.rect;
    r.left = Inside(r.left, sheet.colCount);
    r.right = Inside(r.right, sheet.colCount);
    r.top = Inside(r.top, sheet.rowCount);
    r.bottom = Inside(r.bottom, sheet.rowCount);
    if (r.right < r.left)
        std::swap(r.left, r.right);
    if (r.bottom < r.top)
        std::swap(r.top, r.bottom);
}

// Places the staged objects as placing by name does (an object of the same name goes, the new one is
// appended), in one pass over the sheet's list; every object's rectangle is then inside the grid as
// the load left it.
void PlaceStaged(vCellEngine& sheet, StagedObjects& staged)
{
    auto& list = sheet.objects;
    std::unordered_set<std::string> replaced;
    for (auto* node = list.Head; node;) {
        auto* next = node->Next;
        if (node->Item) {
            const std::string name(node->Item->Name.c_str());
            if (staged.byName.count(name) && replaced.insert(name).second) {
                if (list.OnDelete.Assigned())
                    list.OnDelete(node->Item);
                list.Current = node;
                list.DeleteCurrent();
            }
        }
        node = next;
    }
    list.RebuildIndex();
    for (std::unique_ptr<vCellObject>& object : staged.objects)
        if (object) {
            object->owner = &sheet;
            list.Add(object.release());
        }
    list.RebuildIndex();
    for (int32_t i = 0; i < list.Index.count; ++i)
        if (vCellObject* object = list.Index.data[i])
            KeepInside(*object, sheet);
}

// A disk file of the name exists (it is not created).
bool FileThere(const AnsiString& fileName)
{
    std::FILE* file = platform::OpenFile(fileName.c_str(), "rb");
    if (file)
        std::fclose(file);
    return file != nullptr;
}

// A disk file that exists and is long enough to be a package; measured without creating it.
bool PackageFileThere(const AnsiString& fileName)
{
    std::FILE* file = platform::OpenFile(fileName.c_str(), "rb");
    if (!file)
        return false;
    const bool sized = std::fseek(file, 0, SEEK_END) == 0 && std::ftell(file) >= packHeaderSize;
    std::fclose(file);
    return sized;
}

// Opens the package file, runs the operation on it and frees it. False when the file does not open as
// a package (it is then not written) or the operation fails.
template <class Operation>
bool InPackageFile(const AnsiString& fileName, const Operation& operation)
{
    FPACK pack;
    pack.UseDiskFile();
    if (!pack.Open(fileName, nullptr, fileObjectLimit, false))
        return false;
    const bool ok = operation(pack);
    pack.Free();
    return ok;
}

} // namespace

bool vCellEngine::StorableName(const AnsiString& name, AnsiString* why, bool stored)
{
    const char* refusal = nullptr;
    if (std::strlen(name.c_str()) != size_t(name.Length()))
        refusal = "a sheet name cannot hold a zero byte";
    else if (stored && name.Length() > longestStoredSheetName)
        refusal = "a stored sheet name is at most 53 characters long";
    else if (!stored && name.Length() > longestGivenSheetName)
        refusal = "a sheet name is at most 41 characters long";
    if (why != nullptr)
        *why = refusal ? AnsiString(refusal) : AnsiString();
    return refusal == nullptr;
}

bool vCellEngine::StorableUnder(const AnsiString& name, AnsiString* why)
{
    const char* refusal = StoredNameRefusal(*this, name);
    // An older file's array may carry a name the workbook's own entries take: it stays where it is,
    // and no copy takes it along.
    for (int32_t i = 0; i < objects.Index.count && !refusal; ++i)
        if (const vCellObject* object = objects.Index.data[i])
            refusal = BareEntryRefusal(object->Name, object->WritesBareEntry());
    if (!refusal && workbook && objects.Index.count > 0) {
        // Every object's entries under the name, then every object of the other sheets looked up
        // there once: linear in the workbook's objects.
        std::unordered_set<std::string> entries;
        for (int32_t i = 0; i < objects.Index.count; ++i)
            if (const vCellObject* object = objects.Index.data[i])
                entries.insert(std::string(View(name)) + "." + std::string(View(object->Name)));
        for (auto* node = workbook->sheets.Head; node && !refusal; node = node->Next) {
            const vCellEngine* other = node->Item;
            if (!other || other->Name == name)
                continue;
            const std::string stem = std::string(View(other->Name)) + ".";
            for (int32_t i = 0; i < other->objects.Index.count && !refusal; ++i)
                if (const vCellObject* stored = other->objects.Index.data[i];
                    stored && entries.count(stem + std::string(View(stored->Name))))
                    refusal = sharedEntriesRefusal;
        }
    }
    if (why != nullptr)
        *why = refusal ? AnsiString(refusal) : AnsiString();
    return refusal == nullptr;
}

bool vCellEngine::StorableObjectName(const AnsiString& object, AnsiString* why, bool writesBareEntry) const
{
    const char* refusal = ObjectNameRefusal(Name, object, true, longestObjectKey);
    if (!refusal)
        refusal = BareEntryRefusal(object, writesBareEntry);
    if (!refusal && EntriesOfAnotherSheet(workbook, Name, object))
        refusal = sharedEntriesRefusal;
    if (why != nullptr)
        *why = refusal ? AnsiString(refusal) : AnsiString();
    return refusal == nullptr;
}

bool vCellEngine::SaveTo(FPACK& pack, bool withCells)
{
    // Objects named after a name they cannot carry would be refused one by one. Every object was
    // checked when it was placed or loaded, under this name: a sheet renamed since may no longer fit.
    if (!pack.IsOpen() || StoredNameRefusal(*this, Name))
        return false;
    const uint32_t failuresBefore = pack.Failures;
    const AnsiString& sheet = Name;
    bool ok = SaveArrayTo(rowHeights, pack, sheet + AnsiString(".rowH"), "");
    ok = SaveArrayTo(colWidths, pack, sheet + AnsiString(".colW"), "") && ok;
    ok = SaveArrayTo(rowHidden, pack, sheet + AnsiString(".rIsHd"), "") && ok;
    ok = SaveArrayTo(colHidden, pack, sheet + AnsiString(".cIsHd"), "") && ok;

    OBJEQU_HOLDER settings;
    RecordConfiguration(settings);
    const AnsiString text = settings.GetAllAsText(AnsiString("="), AnsiString(";"));
    ok = pack.UpdateObject(sheet + AnsiString(".setData"), text.c_str(), text.Length() + 1, KL::STRING,
                           "zlib_best") &&
         ok;

    if (withCells) {
        const std::string table = WholeTable(*this);
        if (table.size() >= size_t(INT32_MAX))
            ok = false;
        else
            ok = pack.UpdateObject(sheet + AnsiString(".clipData"), table.c_str(), int32_t(table.size() + 1),
                                   KL::STRING, "zlib_best") &&
                 ok;
    }
    ok = SaveObjectsTo(pack, withCells) && ok;
    return ok && pack.Failures == failuresBefore;
}

bool vCellEngine::SaveObjectsTo(FPACK& pack, bool withCells)
{
    if (!pack.IsOpen())
        return false;
    const uint32_t failuresBefore = pack.Failures;
    AnsiString prefix = Name;
    bool ok = true;
    for (int32_t i = 0; i < objects.Index.count; ++i)
        if (vCellObject* object = objects.Index.data[i])
            ok = object->SaveTo(pack, prefix, withCells) && ok;
    const AnsiString names = objects.Join(AnsiString(";"));
    ok = WriteTextObject(pack, Name + AnsiString(".ObjLst"), names) && ok;
    return ok && pack.Failures == failuresBefore;
}

bool vCellEngine::LoadFrom(FPACK& pack, bool withCells)
{
    if (!pack.IsOpen() || !StorableName(Name, nullptr, true))
        return false;
    const uint32_t failuresBefore = pack.Failures;
    const AnsiString& sheet = Name;

    // Everything is read and checked before anything changes.
    StoredArray<int16_t> heights, widths;
    StoredArray<bool> rowsHidden, colsHidden;
    if (!LoadArrayFrom(heights, pack, sheet + AnsiString(".rowH"), maxStoredRows) ||
        !LoadArrayFrom(widths, pack, sheet + AnsiString(".colW"), maxStoredCols) ||
        !LoadArrayFrom(rowsHidden, pack, sheet + AnsiString(".rIsHd"), maxStoredRows) ||
        !LoadArrayFrom(colsHidden, pack, sheet + AnsiString(".cIsHd"), maxStoredCols))
        return false;
    const kl settingsText = TextValue(pack, sheet + AnsiString(".setData"));
    kl table;
    if (withCells)
        table = TextValue(pack, sheet + AnsiString(".clipData"));
    StagedObjects staged;
    if (!LoadObjects(*this, pack, staged) || pack.Failures != failuresBefore)
        return false;

    // The stored arrays are in the order shown: the sheet's own orders are made physical first.
    ApplyITableOrder();
    colWidths.ApplyIndexTable();
    colHidden.ApplyIndexTable();
    ApplyArray(rowHeights, heights);
    ApplyArray(colWidths, widths);
    ApplyArray(rowHidden, rowsHidden);
    ApplyArray(colHidden, colsHidden);

    // The settings come after the arrays, so the grid size and the default cell size of the text
    // take effect last; every array then has the grid's length.
    OBJEQU_HOLDER settings;
    settings.AddBreaked(Characters(settingsText));
    ConfigureFrom(settings, false);

    // A host asked for every cell may refuse some: they keep their texts and the load says so.
    bool taken = true;
    if (withCells && Characters(table).size() > 0)
        taken = PutTextTableToData(0, 0, &table, nullptr, false, true);
    PlaceStaged(*this, staged);
    return taken;
}

bool vCellEngine::LoadObjectsFrom(FPACK& pack)
{
    if (!pack.IsOpen())
        return false;
    const uint32_t failuresBefore = pack.Failures;
    StagedObjects staged;
    if (!LoadObjects(*this, pack, staged) || pack.Failures != failuresBefore)
        return false;
    PlaceStaged(*this, staged);
    return true;
}

bool vCellEngine::SaveTo(const AnsiString& fileName, bool withCells)
{
    // Made aside in a memory copy, compacted, and put in place only when the file forms can open it
    // again: the file keeps what it held otherwise, and a file the opening made goes again.
    const bool existed = FileThere(fileName);
    const bool saved = InPackageFile(fileName, [&](FPACK& pack) {
        vPackageImage image;
        if (!image.Copy(pack))
            return false;
        return SaveTo(image.pack, withCells) && image.pack.RemoveDeleted() &&
               image.pack.Count() <= fileObjectLimit && image.PutInPlaceOf(pack);
    });
    if (!saved && !existed)
        platform::RemoveFile(fileName.c_str());
    return saved;
}

bool vCellEngine::LoadFrom(const AnsiString& fileName)
{
    // Opening would make a package of a missing or empty file: a load creates and writes nothing.
    return PackageFileThere(fileName) &&
           InPackageFile(fileName, [&](FPACK& pack) { return LoadFrom(pack, true); });
}
