// The characteristic-array cell object: its parameter, its stored form, the array block made from
// the covered cells and poured back into them, and the drawing of its cells.
#include "kelmlib/grid/Vcellarray.h"

#include "kelmlib/base/Objequ.h"
#include "kelmlib/base/Structtxt.h"
#include "kelmlib/base/Usefullib.h"
#include "kelmlib/base/Vformat.h"
#include "kelmlib/base/Vtypes.h"
#include "kelmlib/display/Vdisplay.h"
#include "kelmlib/grid/Vbook.h"
#include "kelmlib/grid/Vcellkeys.h"
#include "kelmlib/package/Fpacket.h"
#include "kelmlib/package/Saveconfig.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>

namespace {

// The type the block is written with: none of its own (the package's "any").
constexpr int32_t bareBlockType = -1;

// The covered cells clipped to the sheet: columns left .. left + width - 1, rows top .. top +
// height - 1.
struct ArraySpan {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The span of the object's cells; false when there is none (no owner, the rectangle starts right
// of the last column or below the last row, or is turned inside out).
bool SpanOf(const vCellObject& object, ArraySpan& span)
{
    const vCellEngine* sheet = object.owner;
    if (!sheet)
        return false;
    const vRect<int32_t>& r = object.rect;
    if (r.left < 0 || r.top < 0 || r.left >= sheet->colCount || r.top >= sheet->rowCount)
        return false;
    const int32_t right = std::min(r.right, sheet->colCount - 1);
    const int32_t bottom = std::min(r.bottom, sheet->rowCount - 1);
    if (right < r.left || bottom < r.top)
        return false;
    span = {r.left, r.top, right - r.left + 1, bottom - r.top + 1};
    return true;
}

// Calls visit (column, row, element index) for every cell of the span, column after column; the
// element of a cell lies at (column - left) + (row - top) * width: row after row in the block.
template <class Visit>
void ForEachElement(const ArraySpan& span, Visit visit)
{
    for (int32_t c = 0; c < span.width; ++c)
        for (int32_t r = 0; r < span.height; ++r)
            visit(span.left + c, span.top + r, c + int64_t(r) * span.width);
}

// The numeric types an element can hold; a stored definition of any other type is damaged.
bool HoldsNumbers(KL::vTYPES type)
{
    switch (type) {
    case KL::INT8:
    case KL::INT16:
    case KL::INT32:
    case KL::INT64:
    case KL::UINT8:
    case KL::UINT16:
    case KL::UINT32:
    case KL::UINT64:
    case KL::FLOAT:
    case KL::DOUBLE:
    case KL::LDOUBLE:
    case KL::FIXFLOAT:
    case KL::SFIXFLOAT:
        return true;
    default:
        return false;
    }
}

// The text of a kl up to its zero.
AnsiString AnsiText(const kl& text)
{
    if (!text.data || text.count <= 0)
        return AnsiString();
    return AnsiString(std::string(text.data, strnlen(text.data, size_t(text.count))));
}

// A stored colour number as an int; NaN reads as 0, what lies outside the int range is held at its
// bound.
int32_t ColourOf(long double value)
{
    if (std::isnan(value))
        return 0;
    const long double low = std::numeric_limits<int32_t>::min();
    const long double high = std::numeric_limits<int32_t>::max();
    return int32_t(std::clamp(value, low, high));
}

// Each of the colour's red, green and blue bytes taken to two thirds; the top byte stays.
uint32_t Darkened(uint32_t colour)
{
    uint32_t result = colour & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        result |= (((colour >> shift) & 0xFFu) * 2 / 3) << shift;
    return result;
}

} // namespace

vCellCrArrayObject::vCellCrArrayObject()
{
    param.type = KL::UINT16;
    param.size = KL::FixSizeOf(param.type);
    param.unit = "АЦП";
    ownerDraw = true;
    preDraw = true;
    mouseActive = false;
    allowDblClick = true;
    allowInplaceEdit = true;
    typeName = kl("vCellCrArrayObject");
}

vCellCrArrayObject::~vCellCrArrayObject() {}

int32_t vCellCrArrayObject::ElementSize() const
{
    return std::max(KL::FixSizeOf(param.type), 0);
}

bool vCellCrArrayObject::SaveTo(FPACK& pack, AnsiString& prefix, bool flag)
{
    const AnsiString base = prefix + AnsiString(".") + Name;
    bool ok = vCellObject::SaveTo(pack, prefix, flag);

    // The definition states the width the block is written with.
    const int32_t storedSize = param.size;
    param.size = ElementSize();
    const AnsiString definition = param.GetBodyDef(AnsiString(";"));
    param.size = storedSize;
    ok = pack.UpdateObject(base + AnsiString(crArrayKeys.Of(".aParams")), definition.c_str(),
                           definition.Length() + 1, KL::STRING, "zlib_best") &&
         ok;
    ok = pack.UpdateVarByTextValue(base + AnsiString(crArrayKeys.Of(".color")), IntToAnsiStr(color).c_str(),
                                   KL::LDOUBLE, false, false) &&
         ok;
    ok = WriteTextObject(pack, base + AnsiString(crArrayKeys.Of(".path")), path) && ok;

    // The block goes where no other entry lies: a name the workbook stores its own entries under
    // (an older file's array may carry one) would make the workbook's save fail, and a block written
    // over another kind of entry would take its place. A block of the name is replaced.
    if (vBookEngine::OwnEntryName(Name))
        return ok;
    if (const ONEOBJECTDESCRIPTOR* there = pack.GetObjectRecByName(Name);
        there && there->type != bareBlockType)
        return ok;
    // Outside the sheet the block stays empty.
    TMEM block(-1);
    CreateArrayTo(block);
    return pack.UpdateObject(Name, block.data, block.size, bareBlockType, "") && ok;
}

bool vCellCrArrayObject::LoadFrom(FPACK& pack, AnsiString& prefix, bool flag)
{
    // The definition is checked before anything is taken, so a damaged one changes nothing.
    const AnsiString base = prefix + AnsiString(".") + Name;
    const AnsiString definition =
        AnsiText(pack.GetStringValue(base + AnsiString(crArrayKeys.Of(".aParams")), nullptr, false));
    StructTXTReader reader;
    if (reader.ParseText(definition, true, false, true) != 0)
        return false;
    OBJEQU_HOLDER& values = reader.values;
    const KL::vTYPES type = KL::GetTypeNum(values.GetValue("type"));
    if (!HoldsNumbers(type))
        return false;
    const int32_t width = KL::FixSizeOf(type);
    const AnsiString size = values.GetValue("size");
    if (!size.IsEmpty() && size.str() != std::to_string(width))
        return false;

    const AnsiString pathKey = base + AnsiString(crArrayKeys.Of(".path"));
    const AnsiString colorKey = base + AnsiString(crArrayKeys.Of(".color"));
    vCellObject::LoadFrom(pack, prefix, flag);
    param.type = type;
    param.size = width;
    param.unit = values.GetValue("unit");
    param.visUnit = values.GetValue("visUnit");
    param.visMask = values.GetValue("visMask");
    param.info = values.GetValue("info");
    param.visual = values.GetValue("visual");
    param.attrib = values.GetValue("attrib");
    param.valid = values.GetValue("valid");
    param.canbeInterpolated = values.GetAsBoolE(AnsiString("canbeInterpolated,true"));
    path = AnsiText(pack.GetStringValue(pathKey, nullptr, false));
    color = ColourOf(pack.GetFloatValue(colorKey));
    return true;
}

int32_t vCellCrArrayObject::LongestStoredKey() const
{
    return LongestCellKey(crArrayKeys);
}

bool vCellCrArrayObject::WritesBareEntry() const
{
    return true;
}

vCellObject* vCellCrArrayObject::GetObjectA()
{
    auto* copy = new vCellCrArrayObject;
    CopyBaseInto(*copy);
    DParameter& to = copy->param;
    to.Name = param.Name;
    to.type = param.type;
    to.reserved1 = param.reserved1;
    to.reserved2 = param.reserved2;
    to.unit = param.unit;
    to.visUnit = param.visUnit;
    to.visMask = param.visMask;
    to.size = param.size;
    to.info = param.info;
    to.canbeInterpolated = param.canbeInterpolated;
    to.visual = param.visual;
    to.attrib = param.attrib;
    to.valid = param.valid;
    copy->path = path;
    copy->color = color;
    return copy;
}

bool vCellCrArrayObject::CreateArrayTo(TMEM& block)
{
    ArraySpan span;
    if (!SpanOf(*this, span))
        return false;
    const int64_t width = ElementSize();
    const int64_t elements = int64_t(span.width) * span.height;
    // A TMEM holds at most an int's worth of bytes.
    if (width > 0 && elements > std::numeric_limits<int32_t>::max() / width)
        throw std::bad_alloc();
    block.Set(long(elements * width), 0);
    if (width == 0)
        return true;
    ForEachElement(span, [&](int32_t col, int32_t row, int64_t index) {
        const kl shown = owner->GetValue(col, row, nullptr);
        param.SetAsFloat(reinterpret_cast<char*>(block.data) + index * width, atoN(AnsiText(shown)));
    });
    return true;
}

bool vCellCrArrayObject::ReloadArrayFrom(TMEM& block)
{
    ArraySpan span;
    if (!SpanOf(*this, span))
        return false;
    const int64_t width = ElementSize();
    // Only whole elements inside the block are read.
    const int64_t available = block.data && block.size > 0 ? block.size : 0;
    const int64_t elements = width > 0 ? available / width : 0;
    ForEachElement(span, [&](int32_t col, int32_t row, int64_t index) {
        kl* stored = owner->StoredText(col, row);
        if (!stored)
            return;
        if (index >= elements) {
            *stored = kl();
            return;
        }
        if (stored->data && stored->count > 1 && stored->data[0] == '=')
            return;
        const long double value = param.GetAsFloat(reinterpret_cast<const char*>(block.data) + index * width);
        *stored = DoubleToStrAsIs(double(value), 15);
    });
    return true;
}

void vCellCrArrayObject::OwnerDraw(int32_t, int32_t, const vRect<int32_t>& cellRect, kl& text,
                                   vCellState& state, bool measure)
{
    vDisplayDriver<TCanvas>* driver = owner ? owner->Driver : nullptr;
    if (!driver)
        return;
    owner->TuneCellTextByState(state);
    const bool marked = state.Contains(gsSelected) || state.Contains(gsFocused);
    driver->ChangeFontPaper(marked ? Darkened(uint32_t(color)) : uint32_t(color));
    driver->ChangeFontInk(0);
    if (measure) {
        int32_t width = 0, height = 0;
        driver->TextExtent(text, width, height, -1);
        measuredW = int32_t(std::min<int64_t>(int64_t(width) + 10, std::numeric_limits<int32_t>::max()));
        measuredH = height;
        return;
    }
    vRect<int32_t> textRect = cellRect;
    const int32_t x =
        int32_t(std::min<int64_t>(int64_t(cellRect.left) + 1, std::numeric_limits<int32_t>::max()));
    const int32_t y =
        int32_t(std::min<int64_t>(int64_t(cellRect.top) + 1, std::numeric_limits<int32_t>::max()));
    driver->TextRect(textRect, x, y, text, false);
}
