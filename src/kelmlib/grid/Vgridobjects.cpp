// The sheet's cell objects: placing by name, the objects the sheet builds itself (numerators, arrow
// and sort buttons, sheet selectors, image drawers, array objects) and the queries over the objects
// (owners of a cell, objects inside a rectangle, nesting, overlaps, extents).
#include "kelmlib/base/Kelms.h"
#include "kelmlib/base/Objequ.h"
#include "kelmlib/base/Structtxt.h"
#include "kelmlib/base/Vtypes.h"
#include "kelmlib/grid/Vcellarray.h"
#include "kelmlib/grid/Vcellkinds.h"
#include "kelmlib/grid/Vcellobject.h"
#include "kelmlib/grid/Vgrid.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <string>

namespace {

int32_t Clamp32(int64_t value)
{
    return int32_t(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

bool HasText(const kl& text)
{
    return text.data && text.count > 1 && text.data[0];
}

// The text of a kl up to its zero; empty for one without a buffer.
const char* CText(const kl& text)
{
    return text.data && text.count > 0 ? text.data : "";
}

// Every corner of inner lies within outer's columns and rows, bounds included.
bool LiesInside(const vRect<int32_t>& inner, const vRect<int32_t>& outer)
{
    auto within = [](int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; };
    return within(inner.left, outer.left, outer.right) && within(inner.right, outer.left, outer.right) &&
           within(inner.top, outer.top, outer.bottom) && within(inner.bottom, outer.top, outer.bottom);
}

// The two areas share a cell: their intersection with right and bottom made exclusive is not empty
// (a reversed area therefore shares none).
bool ShareACell(const vRect<int32_t>& a, const vRect<int32_t>& b)
{
    const int64_t left = std::max(a.left, b.left), top = std::max(a.top, b.top);
    const int64_t right = std::min<int64_t>(int64_t(a.right) + 1, int64_t(b.right) + 1);
    const int64_t bottom = std::min<int64_t>(int64_t(a.bottom) + 1, int64_t(b.bottom) + 1);
    return left < right && top < bottom;
}

// The type name matches the mask: the empty mask only the empty name, any other "*" for a run and
// "?" for one character, case counting.
bool TypeMatches(const kl& mask, const kl& typeName)
{
    if (!HasText(mask))
        return !HasText(typeName);
    return MatchMask(CText(mask), CText(typeName), '*', '?');
}

// The text fields of an array object's parameter, each set from the entry of its name.
struct ParameterText {
    const char* key;
    AnsiString DParameter::*field;
};
constexpr ParameterText parameterTexts[] = {
    {"unit", &DParameter::unit},   {"visUnit", &DParameter::visUnit}, {"visMask", &DParameter::visMask},
    {"info", &DParameter::info},   {"visual", &DParameter::visual},   {"attrib", &DParameter::attrib},
    {"valid", &DParameter::valid},
};

// The types an array element can hold.
bool HoldsNumbers(KL::vTYPES type)
{
    constexpr KL::vTYPES fractional[] = {KL::FLOAT, KL::DOUBLE, KL::LDOUBLE, KL::FIXFLOAT, KL::SFIXFLOAT};
    return KL::IsIntegerType(type) ||
           std::find(std::begin(fractional), std::end(fractional), type) != std::end(fractional);
}

// The smallest first bound and the largest second bound of the objects' areas; start values
// 2147483647 and -2147483647 (what an empty list gives).
void Extent(vDualList<vCellObject>& objects, int32_t vRect<int32_t>::*first, int32_t vRect<int32_t>::*second,
            int32_t& low, int32_t& high)
{
    low = 2147483647;
    high = -2147483647;
    for (int32_t i = 0; i < objects.Index.count; ++i)
        if (const vCellObject* o = objects.Index.data[i]) {
            low = std::min(low, o->rect.*first);
            high = std::max(high, o->rect.*second);
        }
}

AnsiString Numbered(const char* stem, int32_t number)
{
    return AnsiString(std::string(stem) + std::to_string(number));
}

} // namespace

// ---- placing -------------------------------------------------------------------------------------

bool vCellEngine::PlaceObject(vCellObject* object)
{
    if (!object)
        return false;
    const AnsiString name = object->Name;
    auto* old = objects.FindByNameFrom(objects.Head, name);
    // An object placed a second time stays where it is (and is the list's, whatever its name).
    if (old && old->Item == object)
        return true;
    std::unique_ptr<vCellObject> held(object);
    // Refused here, where it is made, rather than by every later save.
    if (!StorableObjectName(name, &objectRefusal, object->WritesBareEntry()))
        return false;
    if (objects.OnDelete.Assigned())
        if (vCellObject* announced = objects.FindByName(name))
            objects.OnDelete(announced);
    if (old) {
        objects.Current = old;
        objects.DeleteCurrent();
    }
    objects.FOBJLIST<vCellObject>::Add(object);
    held.release();
    objects.RebuildIndex();
    if (objects.OnAdd.Assigned())
        objects.OnAdd(object);
    return true;
}

bool vCellEngine::RemoveObjectByName(const kl& name)
{
    const AnsiString wanted = name.ToAnsiString();
    if (objects.OnDelete.Assigned())
        if (vCellObject* announced = objects.FindByName(wanted))
            objects.OnDelete(announced);
    auto* old = objects.FindByNameFrom(objects.Head, wanted);
    if (old) {
        objects.Current = old;
        objects.DeleteCurrent();
    }
    objects.RebuildIndex();
    return old != nullptr;
}

// ---- builders ------------------------------------------------------------------------------------

namespace {

// A one-cell object's text goes into the cell when it has one and the cell lies in the grid; nothing
// is notified or repainted.
void WriteCellText(vCellEngine& sheet, int32_t x, int32_t y, const kl& text)
{
    if (!HasText(text) || x < 0 || y < 0 || x >= sheet.colCount || y >= sheet.rowCount)
        return;
    if (kl* stored = sheet.StoredText(x, y))
        *stored = text;
}

// A new object of the kind on the one cell, named, owned by the sheet; its text written first.
template <class Kind>
std::unique_ptr<Kind> OneCellObject(vCellEngine& sheet, int32_t x, int32_t y, const kl& name, const kl& text)
{
    auto object = std::make_unique<Kind>();
    object->Name = name.ToAnsiString();
    WriteCellText(sheet, x, y, text);
    object->owner = &sheet;
    object->rect = {x, y, x, y};
    return object;
}

} // namespace

void vCellEngine::CreateButtonCell(int32_t x, int32_t y, const kl& name, const kl& text, CELLBUTTONKIND kind,
                                   const AnsiString& imageName)
{
    auto button = OneCellObject<vCellButtonObject>(*this, x, y, name, text);
    button->kind = kind;
    button->imgName = imageName;
    PlaceObject(button.release());
}

void vCellEngine::CreateSheetSelectCell(int32_t x, int32_t y, const kl& name, const kl& text,
                                        CELLSHEETKIND kind)
{
    auto selector = OneCellObject<vCellSheetSelectObject>(*this, x, y, name, text);
    selector->kind = kind;
    PlaceObject(selector.release());
}

void vCellEngine::CreateExtDrawCell(int32_t x, int32_t y, const kl& name, const kl& text)
{
    CreateExtDrawRange({x, y, x, y}, name);
    WriteCellText(*this, x, y, text);
}

void vCellEngine::CreateExtDrawRange(const vRect<int32_t>& area, const kl& name)
{
    auto drawer = std::make_unique<vCellImgDrawerObject>();
    drawer->Name = name.ToAnsiString();
    drawer->owner = this;
    drawer->rect = area;
    PlaceObject(drawer.release());
}

void vCellEngine::CreateCrArrayObject(const kl& name, const kl& parameters, int32_t color, const kl& path,
                                      const vRect<int32_t>* area)
{
    auto array = std::make_unique<vCellCrArrayObject>();
    array->Name = name.ToAnsiString();
    array->owner = this;

    StructTXTReader reader;
    reader.ParseText(parameters.ToAnsiString(), true, false, true);
    reader.Name = array->Name;
    OBJEQU_HOLDER& values = reader.values;
    DParameter& p = array->param;
    p.Name = array->Name;
    // The element width follows the type; size is kept as the text gives it. Only a type that holds
    // numbers is taken: the array's stored form accepts no other, so a sheet holding the object could
    // not be loaded again. Any other type (none, an unknown name) leaves the kind's own.
    if (const KL::vTYPES type = KL::GetTypeNum(values.GetValue("type")); HoldsNumbers(type))
        p.type = type;
    for (const ParameterText& entry : parameterTexts)
        p.*entry.field = values.GetValue(entry.key);
    p.size = values.GetAsIntE(AnsiString("size"));
    p.canbeInterpolated = values.GetAsBoolE(AnsiString("canbeInterpolated,true"));

    array->color = color;
    array->path = path.ToAnsiString();
    if (area)
        array->rect = *area;
    else if (selections.count > 0)
        array->rect = selections.data[0];
    PlaceObject(array.release());
}

namespace {

// Places the numerator of the name over the area, numbering down the rows (vertical) or along the
// columns from start; or, when off, removes it. Whether numbering is on: false when on was asked for
// and the sheet refused the numerator.
bool SetNumerator(vCellEngine& sheet, bool on, const char* name, bool vertical, const vRect<int32_t>& area,
                  int32_t start)
{
    if (!on) {
        sheet.RemoveObjectByName(kl(name));
        return false;
    }
    auto numerator = std::make_unique<vCellNumeratorObject>();
    numerator->Name = name;
    numerator->isVertical = vertical;
    numerator->rect = area;
    numerator->owner = &sheet;
    numerator->numberShift = start;
    return sheet.PlaceObject(numerator.release());
}

} // namespace

bool vCellEngine::SetLeftNumerate(bool on, int32_t start)
{
    leftNumerate = SetNumerator(*this, on, "LeftNumerator", true, {0, fixYCount, 0, rowCount}, start);
    return leftNumerate == on;
}

bool vCellEngine::SetTopNumerate(bool on, int32_t start)
{
    topNumerate = SetNumerator(*this, on, "TopNumerator", false, {fixXCount, 0, colCount, 0}, start);
    return topNumerate == on;
}

void vCellEngine::CreateSheetMovementButtons(int32_t x, int32_t y)
{
    CreateButtonCell(x, y, kl("btnToLeft"), kl(), cbkLeft, AnsiString("TVGLEFT1"));
    CreateButtonCell(Clamp32(int64_t(x) + 1), y, kl("btnToRight"), kl(), cbkRight, AnsiString("TVGRITE1"));
    DoAutocorrectCellsSize();
}

void vCellEngine::ForceSheetSelLine()
{
    for (int32_t c = std::max(fixXCount, 0); c < colCount; ++c)
        CreateSheetSelectCell(c, 0, kl(Numbered("SSelObject", c)), kl(), CELLSHEETKIND(1));
}

void vCellEngine::CreateVSortButtons(int32_t from, int32_t to)
{
    if (fixYCount == 0)
        return;
    // Buttons go only over columns the sheet has: a range from outside never makes more objects
    // than the sheet has columns.
    for (int32_t c = std::max(from, 0); c < to && c < colCount; ++c)
        CreateButtonCell(c, 0, kl(Numbered("btnVSort", c)), kl(), cbkSort, AnsiString());
}

// ---- queries -------------------------------------------------------------------------------------

void vCellEngine::TuneParents()
{
    const int32_t n = objects.Index.count;
    vCellObject** items = objects.Index.data;
    for (int32_t i = 0; i < n; ++i)
        if (items[i]) {
            items[i]->parentIndex = -1;
            items[i]->owner = this;
        }
    for (int32_t p = 0; p < n; ++p) {
        if (!items[p])
            continue;
        const vRect<int32_t>& outer = items[p]->rect;
        for (int32_t c = 0; c < n; ++c) {
            vCellObject* child = items[c];
            // Equal areas are not each other's parent.
            if (c == p || !child || child->rect == outer || !LiesInside(child->rect, outer))
                continue;
            const int32_t current = child->parentIndex;
            if (current < 0 || current >= n || !items[current] || !LiesInside(items[current]->rect, outer))
                child->parentIndex = p;
        }
    }
}

void vCellEngine::MoveObjects(const vPoint<int32_t>& from, const vPoint<int32_t>& to,
                              const vArray<int32_t>& indices)
{
    const int64_t dx = int64_t(to.x) - from.x, dy = int64_t(to.y) - from.y;
    for (int32_t i = 0; i < indices.count; ++i) {
        const int32_t index = indices.data[i];
        if (index < 0 || index >= objects.Index.count || !objects.Index.data[index])
            continue;
        vRect<int32_t>& r = objects.Index.data[index]->rect;
        r = {Clamp32(r.left + dx), Clamp32(r.top + dy), Clamp32(r.right + dx), Clamp32(r.bottom + dy)};
    }
    TuneParents();
}

void vCellEngine::SelectObjects(const vRect<int32_t>& rect, vArray<int32_t>& out)
{
    for (int32_t i = 0; i < objects.Index.count; ++i)
        if (objects.Index.data[i] && LiesInside(objects.Index.data[i]->rect, rect))
            out.Add(i);
}

void vCellEngine::FindDataOwnersObj(const vPoint<int32_t>& cell, vArray<int32_t>& out)
{
    for (int32_t i = 0; i < objects.Index.count; ++i) {
        const vCellObject* object = objects.Index.data[i];
        if (object && cell.x >= object->rect.left && cell.x <= object->rect.right &&
            cell.y >= object->rect.top && cell.y <= object->rect.bottom)
            out.Add(i);
    }
}

void vCellEngine::GetMinMaxObjYPos(int32_t& minTop, int32_t& maxBottom)
{
    Extent(objects, &vRect<int32_t>::top, &vRect<int32_t>::bottom, minTop, maxBottom);
}

void vCellEngine::GetMinMaxObjXPos(int32_t& minLeft, int32_t& maxRight)
{
    Extent(objects, &vRect<int32_t>::left, &vRect<int32_t>::right, minLeft, maxRight);
}

bool vCellEngine::IsObjectsIntersect(const kl& typeMask, FOBJLIST<kl>* report)
{
    bool found = false;
    const int32_t n = objects.Index.count;
    for (int32_t a = 0; a < n; ++a) {
        const vCellObject* first = objects.Index.data[a];
        if (!first)
            continue;
        for (int32_t b = 0; b < n; ++b) {
            const vCellObject* second = objects.Index.data[b];
            if (b == a || !second || !TypeMatches(typeMask, second->typeName) ||
                !ShareACell(first->rect, second->rect))
                continue;
            if (!report)
                return true;
            found = true;
            report->Add(kl(first->Name + AnsiString(",") + second->Name));
        }
    }
    return found;
}
