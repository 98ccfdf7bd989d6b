// The cell-object base: its configuration keys, its stored form in the sheet's package, its copy, and
// the process-wide registry of the kinds with the factory that loading uses.
#include "kelmlib/grid/Vcellobject.h"

#include "kelmlib/base/Objequ.h"
#include "kelmlib/base/Vtypes.h"
#include "kelmlib/grid/Vcellarray.h"
#include "kelmlib/grid/Vcellkeys.h"
#include "kelmlib/grid/Vcellkinds.h"
#include "kelmlib/package/Fpacket.h"
#include "kelmlib/package/Saveconfig.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// The configured flags, in the order of the configuration text (after sortStyle and the four bounds
// of rect, before formatStyle).
struct FlagKey {
    const char* key;
    bool vCellObject::*member;
    bool byDefault;
};
constexpr FlagKey flagKeys[] = {
    {"likeButton", &vCellObject::likeButton, false},
    {"ownerDraw", &vCellObject::ownerDraw, false},
    {"ownerCalc", &vCellObject::ownerCalc, false},
    {"preDraw", &vCellObject::preDraw, true},
    {"postDraw", &vCellObject::postDraw, true},
    {"mouseActive", &vCellObject::mouseActive, false},
    {"allowDblClick", &vCellObject::allowDblClick, true},
    {"allowInplaceEdit", &vCellObject::allowInplaceEdit, false},
    {"autoGrowSize", &vCellObject::autoGrowSize, false},
    {"skipPopupMenu", &vCellObject::skipPopupMenu, true},
    {"minimizeW", &vCellObject::minimizeW, false},
    {"minimizeH", &vCellObject::minimizeH, false},
};

// The holder's key argument: the key alone, or with its default's text after a comma.
AnsiString KeyDef(const char* key, bool withDefaults, const char* byDefault)
{
    return withDefaults ? AnsiString(key) + AnsiString(",") + AnsiString(byDefault) : AnsiString(key);
}

// The text of a kl up to its zero (the empty text for one without a buffer).
std::string_view TextOf(const kl& text)
{
    if (!text.data || text.count <= 0)
        return {};
    return {text.data, strnlen(text.data, size_t(text.count))};
}

AnsiString AnsiOf(const kl& text)
{
    std::string_view view = TextOf(text);
    return AnsiString(std::string(view));
}

} // namespace

vCellObject::vCellObject()
{
    OBJEQU_HOLDER none;
    ConfigureFrom(none, true);
    typeName = kl("vCellObject");
}

vCellObject::~vCellObject() {}

bool vCellObject::SaveTo(FPACK& pack, AnsiString& prefix, bool)
{
    const AnsiString base = prefix + AnsiString(".") + Name;
    // The texts are the user's: stored as they are, whatever they hold.
    bool ok = true;
    auto write = [&](const char* suffix, const AnsiString& text) {
        ok = WriteTextObject(pack, base + AnsiString(suffix), text) && ok;
    };
    write(cellObjectKeys.Of(".name"), Name);
    write(cellObjectKeys.Of(".type"), AnsiOf(typeName));
    write(cellObjectKeys.Of(".oFrmt"), AnsiOf(outFormat));
    write(cellObjectKeys.Of(".exprsn"), AnsiOf(expression));
    write(cellObjectKeys.Of(".hntTxt"), AnsiOf(hintText));
    write(cellObjectKeys.Of(".vlsLst"), AnsiOf(valuesList));
    write(cellObjectKeys.Of(".vldLst"), AnsiOf(validList));

    OBJEQU_HOLDER collected;
    collected.recordMissing = true;
    ConfigureFrom(collected, false);
    const AnsiString config = collected.GetAllAsText(AnsiString("="), AnsiString(";"));
    return pack.UpdateObject(base + AnsiString(cellObjectKeys.Of(".cfgSet")), config.c_str(),
                             config.Length() + 1, KL::STRING, "zlib_best") &&
           ok;
}

bool vCellObject::LoadFrom(FPACK& pack, AnsiString& prefix, bool)
{
    const AnsiString base = prefix + AnsiString(".") + Name;
    auto read = [&](const char* suffix) {
        return pack.GetStringValue(base + AnsiString(suffix), nullptr, false);
    };
    Name = AnsiOf(read(cellObjectKeys.Of(".name")));
    outFormat = read(cellObjectKeys.Of(".oFrmt"));
    expression = read(cellObjectKeys.Of(".exprsn"));
    hintText = read(cellObjectKeys.Of(".hntTxt"));
    valuesList = read(cellObjectKeys.Of(".vlsLst"));
    validList = read(cellObjectKeys.Of(".vldLst"));

    const kl config = read(cellObjectKeys.Of(".cfgSet"));
    OBJEQU_HOLDER values;
    values.AddBreaked(TextOf(config));
    ConfigureFrom(values, false);
    return true;
}

int32_t vCellObject::LongestStoredKey() const
{
    return cellObjectKeys.Longest();
}

bool vCellObject::WritesBareEntry() const
{
    return false;
}

vCellObject* vCellObject::GetObjectA()
{
    auto* copy = new vCellObject;
    CopyBaseInto(*copy);
    return copy;
}

void vCellObject::CopyBaseInto(vCellObject& copy) const
{
    copy.rect = rect;
    copy.owner = owner;
    copy.sortStyle = sortStyle;
    for (const FlagKey& flag : flagKeys)
        copy.*flag.member = this->*flag.member;
    copy.formatStyle = formatStyle;
    copy.outFormat = outFormat;
    copy.expression = expression;
    copy.hintText = hintText;
    copy.valuesList = valuesList;
    copy.validList = validList;
    copy.parentIndex = parentIndex;
    copy.objState = objState;
}

void vCellObject::OwnerDraw(int32_t, int32_t, const vRect<int32_t>&, kl&, vCellState&, bool) {}

bool vCellObject::MouseClick(int32_t, int32_t, int32_t, int32_t, vShiftState&)
{
    return false;
}

void vCellObject::MouseDown(int32_t, int32_t, int32_t, int32_t, vShiftState&) {}
void vCellObject::MouseUp(int32_t, int32_t, int32_t, int32_t, vShiftState&) {}
void vCellObject::MouseMove(int32_t, int32_t, int32_t, int32_t, vShiftState&) {}
void vCellObject::KeyDown(uint16_t&, vShiftState&, vBorders*) {}
void vCellObject::KeyUp(uint16_t&, vShiftState&, vBorders*) {}
void vCellObject::KeyPress(uint16_t&, vShiftState&, vBorders*) {}
void vCellObject::OnParentCResize() {}

vRect<int32_t> vCellObject::GetTextRect(vRect<int32_t>& cellRect, vCellState&)
{
    return cellRect;
}

kl vCellObject::CalcValue(int32_t col, int32_t row)
{
    if (!owner)
        return kl();
    if (expression.count > 1 || (outFormat.count <= 1 && owner->parserText.count <= 1))
        return owner->GetValueThruParser(col, row);
    const kl* stored = owner->StoredText(col, row);
    return stored ? *stored : kl();
}

void vCellObject::ConfigureFrom(OBJEQU_HOLDER& values, bool withDefaults)
{
    sortStyle = int8_t(values.LoadAsInt(KeyDef("sortStyle", withDefaults, "0"), sortStyle));

    // A bound given by the settings is kept inside the owner's grid (inside 0 .. without an owner).
    auto bound = [&](const char* key, int32_t& member, bool ofColumns) {
        member = values.LoadAsInt(KeyDef(key, withDefaults, "0"), member);
        if (values.GetValue(key).IsEmpty())
            return;
        int32_t last = std::numeric_limits<int32_t>::max();
        if (owner)
            last = std::max((ofColumns ? owner->colCount : owner->rowCount) - 1, 0);
        member = std::clamp(member, 0, last);
    };
    bound("rect.left", rect.left, true);
    bound("rect.top", rect.top, false);
    bound("rect.right", rect.right, true);
    bound("rect.bottom", rect.bottom, false);

    for (const FlagKey& flag : flagKeys)
        this->*flag.member = values.LoadAsBool(
            KeyDef(flag.key, withDefaults, flag.byDefault ? "true" : "false"), this->*flag.member);

    formatStyle = int8_t(values.LoadAsInt(KeyDef("formatStyle", withDefaults, "0"), formatStyle));
}

vRect<int32_t> vCellObject::GetVisRectC()
{
    if (!owner || rect.left >= owner->colCount || rect.top >= owner->rowCount)
        return {};
    return {rect.left, rect.top, std::min(rect.right, owner->colCount - 1) + 1,
            std::min(rect.bottom, owner->rowCount - 1) + 1};
}

FOBJLIST<vCellObject>* GetVCellObjectTypesArray()
{
    // Made empty on first use, so nothing runs when the library loads. Its destructor is on the
    // module's exit list: it runs when the library is unloaded (at process exit for a program that
    // links it statically) and deletes the prototypes through their virtual destructors.
    static FOBJLIST<vCellObject> registry;
    return &registry;
}

void RegisterVCellStandardObjects()
{
    std::unique_ptr<vCellObject> prototypes[] = {
        std::make_unique<vCellObject>(),
        std::make_unique<vCellButtonObject>(),
        std::make_unique<vCellSheetSelectObject>(),
        std::make_unique<vCellNumeratorObject>(),
        std::make_unique<vCellImgDrawerObject>(),
        std::make_unique<vCellCrArrayObject>(),
    };
    FOBJLIST<vCellObject>& registry = *GetVCellObjectTypesArray();
    for (std::unique_ptr<vCellObject>& prototype : prototypes) {
        prototype->Name = AnsiOf(prototype->typeName);
        if (registry.FindByName(prototype->Name))
            registry.DeleteCurrent();
        registry.Add(prototype.get());
        prototype.release();
    }
}

vCellObject* CreateVCellObjectByType(const AnsiString& type)
{
    const std::string_view wanted(type.c_str(), size_t(type.Length()));
    for (auto* node = GetVCellObjectTypesArray()->Head; node; node = node->Next)
        if (node->Item && TextOf(node->Item->typeName) == wanted)
            return node->Item->GetObjectA();
    return nullptr;
}

// ---- ordering of object lists ---------------------------------------------------------------------

namespace {

// Byte order of two names (unsigned bytes, a shorter prefix first).
int CompareNames(const AnsiString& a, const AnsiString& b)
{
    const std::string_view x(a.c_str(), size_t(a.Length())), y(b.c_str(), size_t(b.Length()));
    return x.compare(y);
}

// 1 when b goes before a, as a's sortStyle says; -1 or 0 otherwise.
int CompareForSort(const vCellObject& a, const vCellObject& b)
{
    switch (a.sortStyle) {
    case 0: {
        if (a.rect == b.rect)
            return 0;
        const vRect<int32_t>& o = a.rect;
        auto within = [](int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; };
        const bool inside = within(b.rect.left, o.left, o.right) && within(b.rect.right, o.left, o.right) &&
                            within(b.rect.top, o.top, o.bottom) && within(b.rect.bottom, o.top, o.bottom);
        return inside ? 1 : -1;
    }
    case 1:
        return b.rect.top < a.rect.top ? 1 : b.rect.top > a.rect.top ? -1 : 0;
    case 2:
        return b.rect.left < a.rect.left ? 1 : b.rect.left > a.rect.left ? -1 : 0;
    case 3:
        return CompareNames(a.Name, b.Name) > 0 ? 1 : 0;
    default:
        return 0;
    }
}

} // namespace

template <>
void FOBJLIST<vCellObject>::Sort()
{
    if (Count < 2)
        return;
    bool mixed = false;
    const int8_t style = Head->Item->sortStyle;
    for (Node* n = Head; n; n = n->Next)
        mixed = mixed || n->Item->sortStyle != style;

    if (!mixed && style >= 1 && style <= 3) {
        // One key for every object: a stable sort by it puts the list in the order the passes reach.
        std::vector<Node*> nodes;
        nodes.reserve(size_t(Count));
        for (Node* n = Head; n; n = n->Next)
            nodes.push_back(n);
        std::stable_sort(nodes.begin(), nodes.end(), [](const Node* x, const Node* y) {
            return CompareForSort(*y->Item, *x->Item) == 1;
        });
        Head = Tail = nullptr;
        for (Node* n : nodes) {
            n->Prev = Tail;
            n->Next = nullptr;
            (Tail ? Tail->Next : Head) = n;
            Tail = n;
        }
        ++Changes;
    } else {
        // Nesting alone always comes to rest (every swap puts an inner area before one that holds
        // it); mixed styles may swap a pair back and forth, so their passes are limited.
        const int64_t maxPasses = mixed ? int64_t(Count) : std::numeric_limits<int64_t>::max();
        bool swapped = true;
        for (int64_t pass = 0; swapped && pass < maxPasses; ++pass) {
            swapped = false;
            for (Node* a = Head; a && a->Next;) {
                Node* b = a->Next;
                if (CompareForSort(*a->Item, *b->Item) == 1) {
                    SwapWithPrev(b);
                    swapped = true;
                } else {
                    a = b;
                }
            }
        }
    }
    Current = Tail;
    ResetCache();
}
