// The cell-object kinds: numerator, button, sheet selector, image drawer and menu item.
#include "kelmlib/grid/Vcellkinds.h"

#include "kelmlib/base/Vformat.h"
#include "kelmlib/base/Vtypes.h"
#include "kelmlib/display/Vdisplay.h"
#include "kelmlib/grid/Vcellkeys.h"
#include "kelmlib/package/Fpacket.h"
#include "kelmlib/package/Saveconfig.h"

#include "classlib/core/Printfformat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Gives the special cell kinds their behaviour: storing their settings, copying themselves,
// calculating or drawing their text and answering clicks. Kinds with settings of their own let
// vCellObject save or load the shared part, then handle further entries under the same prefix and
// name. GetObjectA builds a fresh object, has CopyBaseInto fill the shared fields and adds the
// rest. Drawing goes through the owner's Driver and stops when there is none; PrepareFace must
// choose the font before a button or tab measures or draws text. Pixel arithmetic runs in 64 bits
// and returns through this clamp, so extreme coordinates stop at the int bounds instead of
// wrapping.
int32_t Clamp32(int64_t value)
{
    return int32_t(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// A stored number cut to an integer; what lies outside the int range is held at its bound, a value
// that is no number reads as 0.
int32_t Truncated(long double value)
{
    // A NaN compares false with both bounds below and would reach the cast, whose result is
    // undefined for it, so it is caught first.
    if (std::isnan(value))
        return 0;
    // The bounds are tested before the cast because converting a value outside the int range is
    // undefined. So 3e9 gives 2147483647, while -2.7 passes both tests and is cut towards zero to
    // -2.
    if (value <= (long double)std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    if (value >= (long double)std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return int32_t(value);
}

// The keys of a kind's own entries: prefix, ".", the object's name and the suffix.
class EntryNames {
public:
    // The name is taken in at construction and later changes to the object's Name do not reach it.
    // With prefix "Sheet" and name "btn", the suffix ".kind" gives "Sheet.btn.kind".
    EntryNames(const AnsiString& prefix, const AnsiString& name) : base_(prefix + AnsiString(".") + name) {}
    AnsiString operator()(const char* suffix) const { return base_ + AnsiString(suffix); }

private:
    AnsiString base_;
};

// A number entry is its value's text, written as a long double and read back as a number. Integers
// are written whole, so that every value reads back exactly.
bool WriteNumber(FPACK& pack, const AnsiString& key, int32_t value)
{
    return pack.UpdateVarByTextValue(key, IntToAnsiStr(value).c_str(), KL::LDOUBLE, false, false);
}

int32_t ReadNumber(FPACK& pack, const AnsiString& key)
{
    return Truncated(pack.GetFloatValue(key));
}

// The conversion letter of a format that holds exactly one integer conversion and nothing printf
// could misuse; 0 for any other format.
char OneIntegerConversion(const char* format)
{
    if (!IsSafePrintfFormat(format, "diouxX", 1))
        return 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%')
            continue;
        // A doubled percent sign prints one literal percent and takes no argument, so both
        // characters are stepped over: "%% %05d" yields 'd', not '%'.
        if (p[1] == '%') {
            ++p;
            continue;
        }
        ++p;
        // Flags, width and precision are skipped to reach the letter. The test of *p is needed
        // because strchr also finds the terminating zero of its set, and the loop would otherwise
        // run past the end of the format.
        while (*p && std::strchr("-+ #0123456789.", *p))
            ++p;
        return *p;
    }
    // Reached when the format prints only literal text, such as "100%%"; the caller then treats it
    // as having no usable conversion.
    return 0;
}

bool HasText(const kl& text)
{
    // The count includes the terminating zero, so a count of 1 is already an empty text. A longer
    // buffer that starts with a zero is empty too.
    return text.data && text.count > 1 && text.data[0];
}

// The colour of the fixed cells' background brush (preset 8).
uint32_t FaceColour(vDisplayDriver<TCanvas>& driver)
{
    const vBrush* brush = driver.BrushAt(8);
    return brush ? brush->Color : 0;
}

// What a button, a sheet selector and a menu item share before they draw: the pressed look (draw
// state element 7 or the object's pressed element), the sheet's font for the state, underlined when
// the object is hot, black ink on the fixed cells' background, and that background's brush. The
// driver to draw with, null when there is none.
vDisplayDriver<TCanvas>* PrepareFace(vCellObject& object, vCellState& state, bool& pressed)
{
    // Set before the driver is looked up, so the caller's flag is valid even when null is
    // returned.
    pressed = state.Contains(gsUnused7) || (object.objState & 1) != 0;
    vDisplayDriver<TCanvas>* driver = object.owner ? object.owner->Driver : nullptr;
    if (!driver)
        return nullptr;
    // The font for the state is chosen first; underline, paper and ink are then laid over it.
    object.owner->TuneCellTextByState(state);
    if (object.objState & 2)
        driver->ChangeFontUnderline(true);
    driver->ChangeFontPaper(FaceColour(*driver));
    driver->ChangeFontInk(0);
    driver->ActivateBrush(8);
    return driver;
}

} // namespace

// ---- numerator ------------------------------------------------------------------------------------

vCellNumeratorObject::vCellNumeratorObject()
{
    ownerCalc = true;
    // SaveTo stores this text as the object's type, and CreateVCellObjectByType compares it with
    // the prototypes' type names. Changing it would leave stored objects of this kind without a
    // match.
    typeName = kl("vCellNumeratorObject");
}

vCellNumeratorObject::~vCellNumeratorObject() {}

bool vCellNumeratorObject::SaveTo(FPACK& pack, AnsiString& prefix, bool flag)
{
    const EntryNames key(prefix, Name);
    bool ok = vCellObject::SaveTo(pack, prefix, flag);
    // The write stands before "&& ok" so that it runs even after an earlier failure. Swapped, the
    // first failed entry would keep the later ones from being written.
    ok = WriteNumber(pack, key(numeratorKeys.Of(".frmGBgn")), fromBegin) && ok;
    ok = WriteNumber(pack, key(numeratorKeys.Of(".isVrtcl")), isVertical) && ok;
    ok = WriteNumber(pack, key(numeratorKeys.Of(".nmbShft")), numberShift) && ok;
    return WriteNumber(pack, key(numeratorKeys.Of(".stp")), step) && ok;
}

bool vCellNumeratorObject::LoadFrom(FPACK& pack, AnsiString& prefix, bool flag)
{
    // Built before the base loads, because vCellObject::LoadFrom replaces Name with the stored
    // name. The entries below are thus looked up under the name the object had on entry, as the
    // base does with its own.
    const EntryNames key(prefix, Name);
    vCellObject::LoadFrom(pack, prefix, flag);
    // Compared as a floating-point number without truncation, so 0.5 counts as true as well.
    fromBegin = pack.GetFloatValue(key(numeratorKeys.Of(".frmGBgn"))) != 0;
    isVertical = pack.GetFloatValue(key(numeratorKeys.Of(".isVrtcl"))) != 0;
    numberShift = ReadNumber(pack, key(numeratorKeys.Of(".nmbShft")));
    step = ReadNumber(pack, key(numeratorKeys.Of(".stp")));
    return true;
}

int32_t vCellNumeratorObject::LongestStoredKey() const
{
    return LongestCellKey(numeratorKeys);
}

vCellObject* vCellNumeratorObject::GetObjectA()
{
    auto* copy = new vCellNumeratorObject;
    // Copies the shared fields, including the pointer to the same owner, but not Name. The type
    // name comes from the constructor of the new object.
    CopyBaseInto(*copy);
    copy->fromBegin = fromBegin;
    copy->isVertical = isVertical;
    copy->numberShift = numberShift;
    copy->step = step;
    return copy;
}

kl vCellNumeratorObject::CalcValue(int32_t col, int32_t row)
{
    // The area is refreshed from the sheet on every calculation, so the numbering follows changes
    // in the fixed or total line counts. The far bound is the count itself, one past the last
    // index; GetVisRectC limits it. Without an owner the present rect is kept.
    if (owner)
        rect = isVertical ? vRect<int32_t>{0, owner->fixYCount, 0, owner->rowCount}
                          : vRect<int32_t>{owner->fixXCount, 0, owner->colCount, 0};
    // With one fixed row, fromBegin set and numberShift 1, row 1 gives 1 - 1 + 1 = 1 and row 2
    // gives 2. Without fromBegin and with no shift, row 1 gives its own index, 1. The 64-bit sum
    // cannot overflow before it is clamped.
    int64_t n = isVertical ? row : col;
    if (fromBegin)
        n -= isVertical ? rect.top : rect.left;
    const int32_t number = Clamp32(n + numberShift);

    // The object's own format comes first, then the sheet's parserText. An own format that has
    // text but no usable conversion does not fall back to the sheet's; the number is then printed
    // with "%d".
    const kl* format = HasText(outFormat) ? &outFormat : nullptr;
    if (!format && owner && HasText(owner->parserText))
        format = &owner->parserText;
    const char conversion = format ? OneIntegerConversion(format->data) : 0;
    kl text;
    if (!conversion)
        text.Printf("%d", number);
    else if (std::strchr("ouxX", conversion))
        text.Printf(format->data, uint32_t(number));
    else
        text.Printf(format->data, number);
    return text;
}

// ---- button ---------------------------------------------------------------------------------------

vCellButtonObject::vCellButtonObject()
{
    // Set over the defaults from the base constructor. LoadFrom may later replace these flags with
    // those in the stored configuration text.
    ownerDraw = true;
    ownerCalc = false;
    preDraw = false;
    mouseActive = true;
    allowDblClick = false;
    typeName = kl("vCellButtonObject");
}

vCellButtonObject::~vCellButtonObject() {}

bool vCellButtonObject::SaveTo(FPACK& pack, AnsiString& prefix, bool flag)
{
    const EntryNames key(prefix, Name);
    bool ok = vCellObject::SaveTo(pack, prefix, flag);
    ok = WriteNumber(pack, key(buttonKeys.Of(".srtOrdr")), sortOrder) && ok;
    ok = WriteNumber(pack, key(buttonKeys.Of(".kind")), kind) && ok;
    return WriteTextObject(pack, key(buttonKeys.Of(".imgName")), imgName) && ok;
}

bool vCellButtonObject::LoadFrom(FPACK& pack, AnsiString& prefix, bool flag)
{
    const EntryNames key(prefix, Name);
    vCellObject::LoadFrom(pack, prefix, flag);
    sortOrder = VSORTORDER(uint8_t(ReadNumber(pack, key(buttonKeys.Of(".srtOrdr")))));
    // Only the low 8 bits are kept. A value outside the named kinds is accepted and matches no
    // branch in MouseClick, so such a button does nothing when clicked.
    kind = CELLBUTTONKIND(uint8_t(ReadNumber(pack, key(buttonKeys.Of(".kind")))));
    const kl name = pack.GetStringValue(key(buttonKeys.Of(".imgName")), nullptr, false);
    imgName = HasText(name) ? AnsiString(name.data) : AnsiString();
    return true;
}

int32_t vCellButtonObject::LongestStoredKey() const
{
    return LongestCellKey(buttonKeys);
}

vCellObject* vCellButtonObject::GetObjectA()
{
    auto* copy = new vCellButtonObject;
    CopyBaseInto(*copy);
    copy->sortOrder = sortOrder;
    copy->imgName = imgName;
    copy->kind = kind;
    return copy;
}

void vCellButtonObject::OwnerDraw(int32_t, int32_t, const vRect<int32_t>& cellRect, kl& text,
                                  vCellState& state, bool measure)
{
    bool pressed = false;
    vDisplayDriver<TCanvas>* driver = PrepareFace(*this, state, pressed);
    if (!driver)
        return;
    if (!measure)
        driver->DrawRect(cellRect, pressed ? vfsPressedButton : vfsButton, true);

    // The image left of the caption, moved with the face when pressed.
    int32_t imageWidth = 0;
    // Runs while measuring too, with the flag passed on, because LastWidth is read afterwards and
    // both the measured size and the caption's position depend on it. A negative width counts as
    // 0.
    if (!imgName.IsEmpty() && driver->ImageSource) {
        const int32_t at = pressed ? 2 : 1;
        driver->ImageSource->DrawHDC(driver->GetHandle(), Clamp32(int64_t(cellRect.left) + at),
                                     Clamp32(int64_t(cellRect.top) + at), imgName, measure);
        imageWidth = std::max(0, driver->ImageSource->LastWidth);
    }

    if (measure) {
        int32_t width = 0, height = 0;
        driver->TextExtent(text, width, height, -1);
        // A caption 40 pixels wide beside an image of 16 gives 56. The height is the text's alone;
        // the image does not add to it.
        measuredW = Clamp32(int64_t(width) + imageWidth);
        measuredH = height;
        return;
    }
    // The caption starts after the image and stays one pixel inside the face. With left 100 and an
    // image 16 wide the area starts at 117, and a pressed button puts its text at 118.
    vRect<int32_t> textRect{Clamp32(int64_t(cellRect.left) + imageWidth + 1),
                            Clamp32(int64_t(cellRect.top) + 1), Clamp32(int64_t(cellRect.right) - 1),
                            Clamp32(int64_t(cellRect.bottom) - 1)};
    const int32_t shift = pressed ? 1 : 0;
    // Set again because the face and the image have been drawn since PrepareFace, so the caption's
    // background does not depend on what they left selected.
    driver->ChangeFontPaper(FaceColour(*driver));
    driver->TextRect(textRect, Clamp32(int64_t(textRect.left) + shift),
                     Clamp32(int64_t(textRect.top) + shift), text, false);
}

bool vCellButtonObject::MouseClick(int32_t, int32_t, int32_t col, int32_t row, vShiftState& shift)
{
    if (!owner)
        return true;
    vCellEngine& sheet = *owner;
    // Stays set through the key handling or the sort and is cleared at the end. A return added in
    // between would leave it set on the sheet.
    sheet.invalidatePending = true;
    if (kind >= cbkLeft && kind <= cbkDown) {
        // Left, Right, Up, Down.
        static constexpr uint16_t arrows[] = {37, 39, 38, 40};
        // The table must keep the order of the enum from cbkLeft to cbkDown: cbkUp is 3, so index
        // 2 picks 38, the Up key.
        uint16_t key = arrows[kind - cbkLeft];
        vBorders borders;
        sheet.KeyDown(key, shift, &borders);
        sheet.KeyUp(key, shift, &borders);
    } else if (kind == cbkSort) {
        // A button that has never sorted starts with ascending, and later clicks alternate. The
        // order is stored and copied with the button, so the alternation carries on from there.
        sortOrder = sortOrder == vsoAscending ? vsoDescending : vsoAscending;
        // Whole rows follow the column, so that no record is torn apart.
        sheet.VSort(rect.left, sortOrder, true);
        // The mark is written only when the array is long enough to hold that slot.
        if (sheet.markCells.count > vCellEngine::miSortedHeader)
            sheet.markCells.data[vCellEngine::miSortedHeader] = {col, row};
        sheet.CheckInvalidating(true, false);
    }
    sheet.invalidatePending = false;
    return true;
}

// ---- sheet selector and menu item -----------------------------------------------------------------

namespace {

// A header-like tab: sunk while pressed or focused, raised otherwise; measuring leaves 10 pixels
// beside the text.
void DrawTab(vCellObject& object, const vRect<int32_t>& cellRect, kl& text, vCellState& state, bool measure)
{
    bool pressed = false;
    vDisplayDriver<TCanvas>* driver = PrepareFace(object, state, pressed);
    if (!driver)
        return;
    // Focus alone is enough to sink a tab, whereas a button sinks only when pressed.
    const bool sunk = pressed || state.Contains(gsFocused);
    if (measure) {
        int32_t width = 0, height = 0;
        driver->TextExtent(text, width, height, -1);
        object.measuredW = Clamp32(int64_t(width) + 10);
        object.measuredH = height;
        return;
    }
    driver->DrawRect(cellRect, sunk ? vfsPressedButton : vfsButton, false);
    // For a cell from 10,10 to 90,30 a raised tab has the text area 11,11 to 89,29 with its text
    // at 11,11. Sunk, the area reaches 90,30 and the text moves to 12,12.
    const int32_t inner = sunk ? 0 : 1;
    vRect<int32_t> textRect{Clamp32(int64_t(cellRect.left) + 1), Clamp32(int64_t(cellRect.top) + 1),
                            Clamp32(int64_t(cellRect.right) - inner),
                            Clamp32(int64_t(cellRect.bottom) - inner)};
    const int32_t at = sunk ? 2 : 1;
    driver->TextRect(textRect, Clamp32(int64_t(cellRect.left) + at), Clamp32(int64_t(cellRect.top) + at),
                     text, false);
}

// The defaults of a tab-like cell: drawn by the object, editable in place, measured, with its popup.
void TabDefaults(vCellObject& object)
{
    object.ownerDraw = true;
    object.ownerCalc = false;
    object.preDraw = false;
    object.mouseActive = true;
    object.allowDblClick = true;
    object.allowInplaceEdit = true;
    object.autoGrowSize = true;
    object.skipPopupMenu = false;
}

} // namespace

vCellSheetSelectObject::vCellSheetSelectObject()
{
    TabDefaults(*this);
    typeName = kl("vCellSheetSelectObject");
}

vCellSheetSelectObject::~vCellSheetSelectObject() {}

bool vCellSheetSelectObject::SaveTo(FPACK& pack, AnsiString& prefix, bool flag)
{
    const EntryNames key(prefix, Name);
    const bool ok = vCellObject::SaveTo(pack, prefix, flag);
    // The base part is written first and its result kept, so this entry is still written after a
    // failure there and the failure is still reported.
    return WriteNumber(pack, key(sheetSelectKeys.Of(".kind")), kind) && ok;
}

bool vCellSheetSelectObject::LoadFrom(FPACK& pack, AnsiString& prefix, bool flag)
{
    const EntryNames key(prefix, Name);
    vCellObject::LoadFrom(pack, prefix, flag);
    kind = CELLSHEETKIND(uint8_t(ReadNumber(pack, key(sheetSelectKeys.Of(".kind")))));
    return true;
}

int32_t vCellSheetSelectObject::LongestStoredKey() const
{
    return LongestCellKey(sheetSelectKeys);
}

vCellObject* vCellSheetSelectObject::GetObjectA()
{
    auto* copy = new vCellSheetSelectObject;
    CopyBaseInto(*copy);
    copy->kind = kind;
    return copy;
}

void vCellSheetSelectObject::OwnerDraw(int32_t, int32_t, const vRect<int32_t>& cellRect, kl& text,
                                       vCellState& state, bool measure)
{
    DrawTab(*this, cellRect, text, state, measure);
}

bool vCellSheetSelectObject::MouseClick(int32_t, int32_t, int32_t, int32_t, vShiftState&)
{
    return false;
}

vRect<int32_t> vCellSheetSelectObject::GetTextRect(vRect<int32_t>& cellRect, vCellState& state)
{
    // Keeps the editor inside the tab's edges, where the base would return the whole cell. For a
    // cell from 10,10 to 90,30 this is 11,11 to 89,29; with focus the top stays at 10.
    return {Clamp32(int64_t(cellRect.left) + 1),
            state.Contains(gsFocused) ? cellRect.top : Clamp32(int64_t(cellRect.top) + 1),
            Clamp32(int64_t(cellRect.right) - 1), Clamp32(int64_t(cellRect.bottom) - 1)};
}

vCellMenuItemObject::vCellMenuItemObject()
{
    TabDefaults(*this);
    typeName = kl("vCellMenuItemObject");
}

vCellMenuItemObject::~vCellMenuItemObject() {}

bool vCellMenuItemObject::SaveTo(FPACK& pack, AnsiString& prefix, bool flag)
{
    const EntryNames key(prefix, Name);
    const bool ok = vCellObject::SaveTo(pack, prefix, flag);
    return WriteNumber(pack, key(menuItemKeys.Of(".kind")), kind) && ok;
}

bool vCellMenuItemObject::LoadFrom(FPACK& pack, AnsiString& prefix, bool flag)
{
    const EntryNames key(prefix, Name);
    vCellObject::LoadFrom(pack, prefix, flag);
    // Cut to the low 8 bits, so a stored 257 reads as 1.
    kind = uint8_t(ReadNumber(pack, key(menuItemKeys.Of(".kind"))));
    return true;
}

int32_t vCellMenuItemObject::LongestStoredKey() const
{
    return LongestCellKey(menuItemKeys);
}

vCellObject* vCellMenuItemObject::GetObjectA()
{
    auto* copy = new vCellMenuItemObject;
    CopyBaseInto(*copy);
    copy->kind = kind;
    copy->childNames = childNames;
    return copy;
}

void vCellMenuItemObject::OwnerDraw(int32_t, int32_t, const vRect<int32_t>& cellRect, kl& text,
                                    vCellState& state, bool measure)
{
    DrawTab(*this, cellRect, text, state, measure);
}

bool vCellMenuItemObject::MouseClick(int32_t, int32_t, int32_t, int32_t, vShiftState&)
{
    return false;
}

void vCellMenuItemObject::HideChilds(bool hide)
{
    // The owner does the work by matching the names; an item without an owner changes nothing.
    if (owner)
        owner->HideByVNames(childNames, hide);
}

// ---- image drawer ---------------------------------------------------------------------------------

vCellImgDrawerObject::vCellImgDrawerObject()
{
    ownerDraw = true;
    ownerCalc = false;
    // Unlike the button and the tabs, this kind keeps preDraw on and leaves mouseActive off.
    preDraw = true;
    mouseActive = false;
    allowDblClick = true;
    allowInplaceEdit = true;
    autoGrowSize = true;
    typeName = kl("vCellImgDrawerObject");
}

vCellImgDrawerObject::~vCellImgDrawerObject() {}

vCellObject* vCellImgDrawerObject::GetObjectA()
{
    auto* copy = new vCellImgDrawerObject;
    // This kind adds no fields, so the shared part is the whole copy, and saving and loading are
    // the base's own.
    CopyBaseInto(*copy);
    return copy;
}

void vCellImgDrawerObject::OwnerDraw(int32_t, int32_t, const vRect<int32_t>& cellRect, kl& text,
                                     vCellState& state, bool measure)
{
    vDisplayDriver<TCanvas>* driver = owner ? owner->Driver : nullptr;
    if (!driver)
        return;
    // The markup selects what it needs itself: every preset is applied again when next activated.
    driver->ActivePen = driver->ActiveBrush = driver->ActiveFont = -1;
    // Comes after the reset above, so the state's font is selected afresh and not taken for one
    // that is still active.
    owner->TuneCellTextByState(state);
    if (objState & 2)
        driver->ChangeFontUnderline(true);
    // The clip holds the markup to the cell and must be paired with RemoveClippings below; a
    // return between them would leave later drawing clipped to this cell.
    driver->SetClipRect(cellRect);
    driver->DrawExtended(cellRect, text, measuredW, measuredH, true, measure);
    driver->RemoveClippings(false);
}
