// The cell objects a sheet builds itself and the queries over a sheet's objects: placing by name
// with its notifications, numerators, arrow and sort buttons, the selector line, one-cell objects and
// their texts, array objects from a parameter text, nesting, moving, selecting, owners of a cell,
// extents, overlaps, and the ordering of object lists.
#include "kelmlib/base/Vtypes.h"
#include "kelmlib/grid/Vcellarray.h"
#include "kelmlib/grid/Vcellkinds.h"
#include "kelmlib/grid/Vcellobject.h"
#include "kelmlib/grid/Vgrid.h"
#include "kelmlib/package/Fpacket.h"

#include "SheetText.h"
#include "support/RecordingDriver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using sheettext::SetText;
using sheettext::TextAt;

namespace {

// Yields an empty string for null data or a zero count, so an unset text compares like an empty
// one. Otherwise it reads up to the terminating zero and ignores the count's value, so the data
// must be zero-terminated.
std::string Text(const kl& text)
{
    return text.data && text.count > 0 ? std::string(text.data) : std::string();
}

// Gives the bounds as text in the order left, top, right, bottom, so a failed comparison prints
// readable numbers and Objects can append the result to a name. The area {2, 2, 3, 4} becomes
// "2,2,3,4".
std::string Area(const vRect<int32_t>& r)
{
    std::ostringstream out;
    out << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom;
    return out.str();
}

// The objects in index order as "name@left,top,right,bottom".
std::vector<std::string> Objects(vCellEngine& sheet)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < sheet.objects.Index.count; ++i)
        out.push_back(std::string(sheet.objects.Index.data[i]->Name.c_str()) + "@" +
                      Area(sheet.objects.Index.data[i]->rect));
    return out;
}

// Returns null both when no object has the name and when the object found is of another class,
// because dynamic_cast passes a null through. A non-null result therefore proves name and class at
// once.
template <class Kind>
Kind* Find(vCellEngine& sheet, const char* name)
{
    return dynamic_cast<Kind*>(sheet.objects.FindByName(AnsiString(name)));
}

// A plain object over the area, placed on the sheet.
vCellObject* Place(vCellEngine& sheet, const char* name, const vRect<int32_t>& area)
{
    // The raw pointer is handed to the sheet and no test deletes it. It is returned so that a test
    // can compare identity or set further fields, but it should not be used once another object of
    // the same name has been placed.
    auto* object = new vCellObject;
    object->Name = name;
    object->rect = area;
    sheet.PlaceObject(object);
    return object;
}

// A sheet of 10 columns and 10 rows (its fresh size) with one fixed column and row.
class BuiltObjects : public testing::Test {
public:
    // Each test gets a fresh fixture and so a fresh sheet. Tests that loop over cases build a
    // local engine per case instead, so that objects of one case cannot leak into the next.
    vCellEngine sheet;

    BuiltObjects()
    {
        sheet.fixXCount = 1;
        sheet.fixYCount = 1;
    }
};

// ---- placing -------------------------------------------------------------------------------------

// Records the list's notifications.
struct Notified {
    // Holds copies of the names made during the call, so the entries stay readable after the
    // announced object is gone. One shared list for both events also records their order relative
    // to each other.
    std::vector<std::string> seen;
    void Deleted(vCellObject* o) { seen.push_back(std::string("delete ") + o->Name.c_str()); }
    void Added(vCellObject* o) { seen.push_back(std::string("add ") + o->Name.c_str()); }
};

TEST_F(BuiltObjects, PlacingReplacesTheObjectOfTheNameAndAppendsTheNewOne)
{
    Notified told;
    Place(sheet, "a", {1, 1, 1, 1});
    Place(sheet, "b", {2, 2, 2, 2});
    Place(sheet, "c", {3, 3, 3, 3});
    using Event = vDualList<vCellObject>::vElementEvent;
    // The events are bound only after the first three objects are in, so the record starts with
    // the replacement and not with three additions.
    sheet.objects.OnDelete = Event::Bind<&Notified::Deleted>(&told);
    sheet.objects.OnAdd = Event::Bind<&Notified::Added>(&told);

    // The old "a" at index 0 leaves, "b" and "c" move down to 0 and 1, and the new "a" is appended
    // at index 2. The deletion is announced before the addition.
    vCellObject* replacement = Place(sheet, "a", {5, 5, 6, 6});
    EXPECT_EQ(Objects(sheet), (std::vector<std::string>{"b@2,2,2,2", "c@3,3,3,3", "a@5,5,6,6"}));
    EXPECT_EQ(sheet.objects.Count, 3);
    EXPECT_EQ(sheet.objects.Index.data[2], replacement);
    EXPECT_EQ(told.seen, (std::vector<std::string>{"delete a", "add a"}));

    // A new name is only added; removing by name announces and drops the object.
    told.seen.clear();
    Place(sheet, "d", {0, 0, 0, 0});
    // The first call finds "b" and reports true; the second finds nothing, reports false and must
    // send no notification, which is why "delete b" is expected only once below.
    EXPECT_TRUE(sheet.RemoveObjectByName(kl("b")));
    EXPECT_FALSE(sheet.RemoveObjectByName(kl("b")));
    EXPECT_EQ(told.seen, (std::vector<std::string>{"add d", "delete b"}));
    EXPECT_EQ(Objects(sheet), (std::vector<std::string>{"c@3,3,3,3", "a@5,5,6,6", "d@0,0,0,0"}));

    // An object placed again stays where it is, alive.
    sheet.PlaceObject(replacement);
    EXPECT_EQ(Objects(sheet), (std::vector<std::string>{"c@3,3,3,3", "a@5,5,6,6", "d@0,0,0,0"}));
}

// ---- numerators ----------------------------------------------------------------------------------

TEST_F(BuiltObjects, NumeratorsCoverTheirHeaderLineToTheGridsEndAndAreReplacedOrRemoved)
{
    struct Case {
        bool left;
        int32_t start;
        const char* name;
        const char* area;
        bool vertical;
    };
    const Case cases[] = {
        {true, 0, "LeftNumerator", "0,1,0,10", true},
        {true, 5, "LeftNumerator", "0,1,0,10", true},
        {false, 0, "TopNumerator", "1,0,10,0", false},
        {false, -3, "TopNumerator", "1,0,10,0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::to_string(c.start));
        vCellEngine s;
        s.fixXCount = 1;
        s.fixYCount = 1;
        Place(s, "other", {0, 0, 0, 0});
        auto set = [&](bool on, int32_t start) {
            if (c.left)
                s.SetLeftNumerate(on, start);
            else
                s.SetTopNumerate(on, start);
        };
        set(true, c.start);
        set(true, c.start);
        // The unrelated object and one numerator: the second switching on must replace the first
        // numerator and not add another beside it.
        EXPECT_EQ(s.objects.Count, 2);
        auto* numerator = Find<vCellNumeratorObject>(s, c.name);
        ASSERT_NE(numerator, nullptr);
        EXPECT_EQ(Area(numerator->rect), c.area);
        EXPECT_EQ(numerator->numberShift, c.start);
        EXPECT_EQ(numerator->isVertical, c.vertical);
        EXPECT_EQ(numerator->owner, &s);
        // The engine's flag and the numerator object have to agree, so the flag is checked here
        // after switching on and again after switching off, together with the object list.
        EXPECT_TRUE(c.left ? s.leftNumerate : s.topNumerate);

        set(false, 0);
        EXPECT_FALSE(c.left ? s.leftNumerate : s.topNumerate);
        EXPECT_EQ(Objects(s), std::vector<std::string>{"other@0,0,0,0"});
        // Switching off without a numerator changes nothing else.
        set(false, 0);
        EXPECT_EQ(Objects(s), std::vector<std::string>{"other@0,0,0,0"});
    }
}

// ---- buttons and selectors -----------------------------------------------------------------------

TEST_F(BuiltObjects, MovementButtonsStepLeftAndRightAndLeaveTheTextsAlone)
{
    // The texts are written before the buttons are made, so the checks at the end prove that
    // creating a button without a caption does not blank the cell beneath it.
    SetText(sheet, 3, 0, "three");
    SetText(sheet, 4, 0, "four");
    sheet.CreateSheetMovementButtons(3, 0);
    EXPECT_EQ(Objects(sheet), (std::vector<std::string>{"btnToLeft@3,0,3,0", "btnToRight@4,0,4,0"}));
    auto* left = Find<vCellButtonObject>(sheet, "btnToLeft");
    auto* right = Find<vCellButtonObject>(sheet, "btnToRight");
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->kind, cbkLeft);
    EXPECT_EQ(left->imgName.str(), "TVGLEFT1");
    EXPECT_EQ(right->kind, cbkRight);
    EXPECT_EQ(right->imgName.str(), "TVGRITE1");
    EXPECT_EQ(TextAt(sheet, 3, 0), "three");
    EXPECT_EQ(TextAt(sheet, 4, 0), "four");

    // At the last column the right button lands on no column, without overflow.
    sheet.CreateSheetMovementButtons(2147483647, 0);
    // The right button belongs one column after the given one, and 2147483647 + 1 does not fit in
    // int32_t, so the column stays at 2147483647. The button is looked up again because the second
    // call replaced the objects of the same names, leaving the earlier pointers stale.
    EXPECT_EQ(Area(Find<vCellButtonObject>(sheet, "btnToRight")->rect), "2147483647,0,2147483647,0");
}

TEST_F(BuiltObjects, TheSelectorLineHasOneSelectorPerScrolledColumn)
{
    // Five columns less the one fixed column leave columns 1 to 4. The number in each selector's
    // name is its column, and all of them sit in row 0.
    sheet.SetGridSize(5, 3);
    sheet.ForceSheetSelLine();
    EXPECT_EQ(Objects(sheet), (std::vector<std::string>{"SSelObject1@1,0,1,0", "SSelObject2@2,0,2,0",
                                                        "SSelObject3@3,0,3,0", "SSelObject4@4,0,4,0"}));
    auto* selector = Find<vCellSheetSelectObject>(sheet, "SSelObject4");
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(int(selector->kind), 1);

    // Fewer columns: the selectors of the columns that went stay; none without scrolled columns.
    sheet.SetGridSize(2, 3);
    sheet.ForceSheetSelLine();
    EXPECT_EQ(sheet.objects.Count, 4);
    vCellEngine bare;
    bare.SetGridSize(1, 1);
    bare.fixXCount = 1;
    bare.ForceSheetSelLine();
    EXPECT_EQ(bare.objects.Count, 0);
}

TEST_F(BuiltObjects, SortButtonsOnlyWithFixedRowsAndOnlyOverTheSheetsColumns)
{
    // The range is half-open: from is included and to is not. From 1 to 4 gives buttons over
    // columns 1, 2 and 3, while 4 to 4 and 5 to 2 are empty.
    struct Case {
        int32_t fixedRows, from, to;
        std::vector<std::string> made;
    };
    // In the last case the range spans the whole int32_t domain and must be cut to columns 0 to 4
    // of the five-column grid. The lowest value is written as a subtraction because 2147483648
    // itself does not fit in an int.
    const Case cases[] = {
        {0, 1, 4, {}},
        {1, 1, 4, {"btnVSort1@1,0,1,0", "btnVSort2@2,0,2,0", "btnVSort3@3,0,3,0"}},
        {2, 4, 4, {}},
        {1, 5, 2, {}},
        // A range beyond the grid makes buttons over its columns only.
        {1,
         -2147483647 - 1,
         2147483647,
         {"btnVSort0@0,0,0,0", "btnVSort1@1,0,1,0", "btnVSort2@2,0,2,0", "btnVSort3@3,0,3,0",
          "btnVSort4@4,0,4,0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fixedRows) + " " + std::to_string(c.from) + ".." +
                     std::to_string(c.to));
        vCellEngine s;
        s.SetGridSize(5, 4);
        s.fixYCount = c.fixedRows;
        s.CreateVSortButtons(c.from, c.to);
        EXPECT_EQ(Objects(s), c.made);
        // The loop body does not run for cases that make no buttons; the list comparison above
        // already covers them.
        for (int32_t i = 0; i < s.objects.Index.count; ++i) {
            auto* button = dynamic_cast<vCellButtonObject*>(s.objects.Index.data[i]);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->kind, cbkSort);
            EXPECT_TRUE(button->imgName.IsEmpty());
        }
    }
}

// A one-cell object's text goes into its cell only inside the grid; the object is placed anyway.
TEST_F(BuiltObjects, OneCellObjectsWriteTheirTextOnlyInsideTheGrid)
{
    // The stored flag tells whether the caption is expected to replace the cell's earlier text. It
    // is false for positions outside the grid and also for an empty caption, which leaves the
    // earlier text in place.
    struct Case {
        const char* what;
        int32_t x, y;
        const char* text;
        bool stored;
    };
    const Case cases[] = {
        {"inside", 2, 3, "caption", true},        {"last cell", 9, 9, "caption", true},
        {"right of the grid", 10, 3, "x", false}, {"below the grid", 2, 10, "x", false},
        {"left of the grid", -1, 3, "x", false},  {"an empty text", 2, 3, "", false},
    };
    enum Kind { button, selector, drawer };
    for (Kind kind : {button, selector, drawer})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " kind " + std::to_string(kind));
            vCellEngine s;
            // Only cells inside the 10 by 10 grid are filled beforehand. There is no lower check
            // on y because no case uses a negative row; adding one would need that check here and
            // at the text comparison below.
            if (c.x >= 0 && c.x < 10 && c.y < 10)
                SetText(s, c.x, c.y, "old");
            const kl text(c.text);
            if (kind == button)
                s.CreateButtonCell(c.x, c.y, kl("o"), text, cbkUp, AnsiString("IMG"));
            else if (kind == selector)
                s.CreateSheetSelectCell(c.x, c.y, kl("o"), text, CELLSHEETKIND(3));
            else
                s.CreateExtDrawCell(c.x, c.y, kl("o"), text);
            // Asserted and not merely expected, since the next line reads element 0 and would go
            // past the end of an empty list.
            ASSERT_EQ(s.objects.Count, 1);
            vCellObject* o = s.objects.Index.data[0];
            EXPECT_EQ(Area(o->rect), Area({c.x, c.y, c.x, c.y}));
            EXPECT_EQ(o->owner, &s);
            if (c.x >= 0 && c.x < 10 && c.y < 10) {
                // Seeding the cell with "old" makes the two outcomes distinct: a written caption
                // shows as the case's text, while an untouched cell still shows "old" and not an
                // empty string.
                EXPECT_EQ(TextAt(s, c.x, c.y), c.stored ? c.text : "old");
            }
            if (kind == button) {
                auto* b = dynamic_cast<vCellButtonObject*>(o);
                ASSERT_NE(b, nullptr);
                EXPECT_EQ(b->kind, cbkUp);
                EXPECT_EQ(b->imgName.str(), "IMG");
            } else if (kind == selector) {
                auto* sel = dynamic_cast<vCellSheetSelectObject*>(o);
                ASSERT_NE(sel, nullptr);
                EXPECT_EQ(int(sel->kind), 3);
            } else {
                EXPECT_NE(dynamic_cast<vCellImgDrawerObject*>(o), nullptr);
            }
        }

    // The range form takes a whole rectangle and no caption, so only the name and the unchanged
    // area are left to check.
    sheet.CreateExtDrawRange({2, 2, 4, 5}, kl("range"));
    EXPECT_EQ(Objects(sheet), std::vector<std::string>{"range@2,2,4,5"});
}

// ---- array objects -------------------------------------------------------------------------------

// The array saved into a package in memory and loaded into a fresh object of its name; null when
// the load refuses it.
std::unique_ptr<vCellCrArrayObject> Reloaded(vCellCrArrayObject& array)
{
    // The package is switched to memory before it is opened, then written and read through the
    // same open object. The prefix must be the same for saving and loading, and the name is copied
    // before the load. A failed open or save also gives null, so callers need one check only.
    FPACK pack;
    pack.UseMemoryFile();
    AnsiString prefix("S");
    if (!pack.Open("arrays.pak", nullptr, 1000, false) || !array.SaveTo(pack, prefix, false))
        return nullptr;
    auto loaded = std::make_unique<vCellCrArrayObject>();
    loaded->Name = array.Name;
    // The explicit move is required: inside a conditional expression a local unique_ptr is not
    // moved implicitly, and copying it is not possible.
    return loaded->LoadFrom(pack, prefix, false) ? std::move(loaded) : nullptr;
}

TEST_F(BuiltObjects, ArrayObjectsTakeTheirParameterFromTheTextAndTheirAreaFromTheSelection)
{
    // The two flags choose the source of the area. An explicit area wins over the selections, the
    // first selection is used when no area is given, and with neither the rectangle stays at
    // zeros.
    struct Case {
        const char* what;
        const char* text;
        bool withArea;
        bool withSelection;
        const char* area;
        KL::vTYPES type;
        int32_t size;
        bool interpolated;
        const char* texts; // unit|visUnit|visMask|info|visual|attrib|valid
    };
    // Quotes around a value are dropped, so '0.0' is stored as 0.0, and spaces around names,
    // equals signs and semicolons are ignored. Type names are case-sensitive: "uint8" is not
    // recognised and leaves UINT16, yet the size=1 after it still takes effect. Interpolation is
    // on unless the text turns it off.
    const Case cases[] = {
        {"every key",
         "type=INT32;size=4;unit=V;visUnit=mV;visMask='0.0';info='a b';visual=bar;attrib=ro;valid=1~2;"
         "canbeInterpolated=false",
         true, true, "2,2,3,4", KL::INT32, 4, false, "V|mV|0.0|a b|bar|ro|1~2"},
        // A type that holds no numbers leaves the kind's own, which the stored form accepts.
        {"no keys", "", false, false, "0,0,0,0", KL::UINT16, 0, true, "||||||"},
        {"first selection", "type=UINT8", false, true, "1,1,2,2", KL::UINT8, 0, true, "||||||"},
        {"unknown type", "type=uint8;size=1", false, false, "0,0,0,0", KL::UINT16, 1, true, "||||||"},
        {"a text type", "type=STRING", false, false, "0,0,0,0", KL::UINT16, 0, true, "||||||"},
        {"spaces", "type = FLOAT ; canbeInterpolated = true", true, false, "2,2,3,4", KL::FLOAT, 0, true,
         "||||||"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vCellEngine s;
        // Two selections are added so that the result shows which one is used: "1,1,2,2" can only
        // come from the first.
        if (c.withSelection) {
            s.selections.Add({1, 1, 2, 2});
            s.selections.Add({5, 5, 6, 6});
        }
        const vRect<int32_t> area{2, 2, 3, 4};
        s.CreateCrArrayObject(kl("arr"), kl(c.text), 0x123456, kl("C:\\p"), c.withArea ? &area : nullptr);
        auto* array = Find<vCellCrArrayObject>(s, "arr");
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(Area(array->rect), c.area);
        const DParameter& p = array->param;
        EXPECT_EQ(p.Name.str(), "arr");
        EXPECT_EQ(p.type, c.type);
        EXPECT_EQ(p.size, c.size);
        EXPECT_EQ(p.canbeInterpolated, c.interpolated);
        // Seven fields joined by six bars are compared at once, so "||||||" means that all seven
        // are empty. A value that landed in the wrong field would show up as a shift between the
        // bars.
        EXPECT_EQ(p.unit.str() + "|" + p.visUnit.str() + "|" + p.visMask.str() + "|" + p.info.str() + "|" +
                      p.visual.str() + "|" + p.attrib.str() + "|" + p.valid.str(),
                  c.texts);
        EXPECT_EQ(array->color, 0x123456);
        EXPECT_EQ(array->path.str(), "C:\\p");
        EXPECT_EQ(array->owner, &s);

        // Its stored form loads again.
        const auto loaded = Reloaded(*array);
        // Only the type is compared after the round trip. The size need not come back as it was
        // given: in the next test a DOUBLE with size 1 is loaded with size 8.
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->param.type, c.type);
    }
}

// A parameter whose size disagrees with its type: the elements are the type's, in the block, back
// into the cells, in the stored definition and in drawing.
TEST_F(BuiltObjects, AnArrayWithASizeBelowItsTypesWidthUsesTheTypesWidth)
{
    sheet.SetGridSize(4, 4);
    SetText(sheet, 1, 1, "1.5");
    SetText(sheet, 2, 1, "-2");
    const vRect<int32_t> area{1, 1, 2, 1};
    sheet.CreateCrArrayObject(kl("arr"), kl("size=1;type=DOUBLE"), 0x00FF00, kl(), &area);
    auto* array = Find<vCellCrArrayObject>(sheet, "arr");
    ASSERT_NE(array, nullptr);
    // The parameter keeps the size 1 as written in the text, while the element size follows the
    // type, 8 bytes for a DOUBLE. Code that walks the array's data has to use ElementSize and not
    // param.size.
    EXPECT_EQ(array->param.size, 1);
    EXPECT_EQ(array->ElementSize(), 8);

    TMEM block(-1);
    ASSERT_TRUE(array->CreateArrayTo(block));
    // Two cells of 8 bytes each give 16; with the written size it would be 2. The assertion also
    // guards the copy below, which reads 16 bytes from the block.
    ASSERT_EQ(block.size, 16);
    double values[2];
    std::memcpy(values, block.data, sizeof values);
    EXPECT_EQ(values[0], 1.5);
    EXPECT_EQ(values[1], -2);

    // Both cells are emptied first, so the texts found after the reload can only have come from
    // the block.
    SetText(sheet, 1, 1, "");
    SetText(sheet, 2, 1, "");
    ASSERT_TRUE(array->ReloadArrayFrom(block));
    EXPECT_EQ(TextAt(sheet, 1, 1), "1.5");
    EXPECT_EQ(TextAt(sheet, 2, 1), "-2");

    const auto loaded = Reloaded(*array);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->param.type, KL::DOUBLE);
    EXPECT_EQ(loaded->param.size, 8);

    CANVASCOMMONSET set;
    testsupport::RecordingDriver driver;
    driver.Common = &set;
    // The canvas handle is just a non-null number and points at no object, so nothing on this
    // drawing path may dereference it.
    driver.SetCanvas(reinterpret_cast<void*>(1));
    sheet.Driver = &driver;
    vRect<int32_t> cell{10, 20, 60, 37};
    sheet.DrawCellOwn(2, 1, cell, -2, nullptr, false);
    // The driver is a local variable while the sheet belongs to the fixture and outlives it, so
    // the pointer is cleared before the driver goes out of scope.
    sheet.Driver = nullptr;
    const auto drawn = driver.Named("TextRect");
    ASSERT_EQ(drawn.size(), 1u) << driver.Log();
    EXPECT_EQ(drawn[0].text, "-2");
    // The array's color given at creation arrives as the paper of the drawn cell, and the text is
    // that of column 2, the second element.
    EXPECT_EQ(drawn[0].paper, 0x00FF00u);
}

// ---- nesting, moving, selecting ------------------------------------------------------------------

TEST_F(BuiltObjects, TheInnermostEnclosingObjectIsTheParentWhateverTheOrder)
{
    // Each entry is an order of placing by index into names and areas: {2, 0, 1} places C, then A,
    // then B. C lies in both A and B, so picking the first or the last enclosing object found
    // would fail for some of these orders.
    const std::vector<std::vector<int>> orders = {{0, 1, 2}, {2, 1, 0}, {1, 2, 0}, {2, 0, 1}};
    const char* names[] = {"A", "B", "C"};
    const vRect<int32_t> areas[] = {{0, 0, 5, 5}, {1, 1, 2, 2}, {1, 1, 1, 1}};
    for (const auto& order : orders) {
        SCOPED_TRACE(std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]));
        vCellEngine s;
        for (int k : order)
            Place(s, names[k], areas[k]);
        Place(s, "apart", {7, 7, 8, 8});
        for (int32_t i = 0; i < s.objects.Index.count; ++i) {
            // The fields are spoiled on purpose: 99 is no valid index and the owner is null, so
            // right values afterwards prove that TuneParents sets both, including the -1 of
            // objects without a parent.
            s.objects.Index.data[i]->parentIndex = 99;
            s.objects.Index.data[i]->owner = nullptr;
        }
        s.TuneParents();
        auto parentOf = [&](const char* name) -> std::string {
            vCellObject* o = s.objects.FindByName(AnsiString(name));
            EXPECT_EQ(o->owner, &s);
            // A parent is stored as a position in the index, not as a pointer, so it is resolved
            // through the index and holds only until the list's order changes. A negative position
            // means no parent.
            return o->parentIndex < 0 ? "-" : s.objects.Index.data[o->parentIndex]->Name.c_str();
        };
        EXPECT_EQ(parentOf("A"), "-");
        EXPECT_EQ(parentOf("B"), "A");
        EXPECT_EQ(parentOf("C"), "B");
        EXPECT_EQ(parentOf("apart"), "-");
    }
}

TEST_F(BuiltObjects, EqualAreasAreNotEachOthersParent)
{
    // If equal areas counted as enclosing, x and y would become each other's parent, and a walk up
    // the parents would never end.
    Place(sheet, "outer", {0, 0, 9, 9});
    Place(sheet, "x", {2, 2, 4, 4});
    Place(sheet, "y", {2, 2, 4, 4});
    Place(sheet, "inner", {3, 3, 3, 3});
    sheet.TuneParents();
    std::vector<int32_t> parents;
    for (int32_t i = 0; i < sheet.objects.Index.count; ++i)
        parents.push_back(sheet.objects.Index.data[i]->parentIndex);
    // x and y both lie in outer; inner takes the first of the two equal ones.
    EXPECT_EQ(parents, (std::vector<int32_t>{-1, 0, 0, 1}));
}

TEST_F(BuiltObjects, MovingShiftsTheListedObjectsAndTunesTheParents)
{
    Place(sheet, "big", {0, 0, 5, 5});
    Place(sheet, "small", {7, 7, 7, 8});
    Place(sheet, "edge", {1, 1, 1, 1});
    // The list holds positions in the index. Those outside it, here 7 and -1, are skipped without
    // disturbing the valid entry.
    vArray<int32_t> which;
    which.Add(1);
    which.Add(7); // no such object
    which.Add(-1);
    // The two points define a shift, here -5 columns and -4 rows, so "small" goes from 7,7,7,8 to
    // 2,3,2,4. It then lies inside "big", which becomes its parent without a separate TuneParents
    // call.
    sheet.MoveObjects({7, 7}, {2, 3}, which);
    EXPECT_EQ(Objects(sheet), (std::vector<std::string>{"big@0,0,5,5", "small@2,3,2,4", "edge@1,1,1,1"}));
    EXPECT_EQ(sheet.objects.Index.data[1]->parentIndex, 0);

    // A shift past the int range stops at its end.
    which.SetSize(0);
    which.Add(2);
    // The object starts at 1,1,1,1. Its column would become 1 + 2147483647, which is held at
    // 2147483647, while its row becomes 1 - 2147483647 = -2147483646, which still fits and is not
    // altered.
    sheet.MoveObjects({0, 0}, {2147483647, -2147483647}, which);
    EXPECT_EQ(Area(sheet.objects.Index.data[2]->rect), "2147483647,-2147483646,2147483647,-2147483646");
}

TEST_F(BuiltObjects, SelectingListsTheObjectsInsideTheRectangleBoundsIncluded)
{
    // "in" lies well inside, "edge" equals the rectangle exactly, and "across" shares only cell
    // (4, 4) with it. Containment is required, so overlapping is not enough and "across" is left
    // out.
    Place(sheet, "in", {2, 2, 3, 3});
    Place(sheet, "edge", {1, 1, 4, 4});
    Place(sheet, "across", {4, 4, 5, 5});
    Place(sheet, "out", {8, 8, 8, 8});
    vArray<int32_t> found;
    // An entry already in the list must survive: the positions found are appended after 42.
    found.Add(42);
    sheet.SelectObjects({1, 1, 4, 4}, found);
    EXPECT_EQ(std::vector<int32_t>(found.data, found.data + found.count), (std::vector<int32_t>{42, 0, 1}));
}

TEST_F(BuiltObjects, OwnersOfACellIncludeTheObjectsOnWhoseBorderItLies)
{
    Place(sheet, "a", {2, 3, 4, 6});
    Place(sheet, "b", {4, 6, 4, 6});
    struct Case {
        int32_t x, y;
        std::vector<int32_t> owners;
    };
    // The first row takes corners and an inner cell of "a"; (4, 6) also belongs to "b", and owners
    // come in index order. The second row steps one cell out on the left, right, top and bottom,
    // where no owner is expected.
    const Case cases[] = {
        {2, 3, {0}}, {4, 3, {0}}, {2, 6, {0}}, {4, 6, {0, 1}}, {3, 4, {0}},
        {1, 3, {}},  {5, 6, {}},  {2, 2, {}},  {4, 7, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        vArray<int32_t> found;
        sheet.FindDataOwnersObj({c.x, c.y}, found);
        EXPECT_EQ(std::vector<int32_t>(found.data, found.data + found.count), c.owners);
    }
}

TEST_F(BuiltObjects, ExtentsOfTheObjects)
{
    int32_t low = 0, high = 0;
    sheet.GetMinMaxObjXPos(low, high);
    // Without objects the limits come back inverted, low above high, which a caller can test
    // before using them. The high value is -2147483647, one above the smallest int32_t.
    EXPECT_EQ(low, 2147483647);
    EXPECT_EQ(high, -2147483647);
    sheet.GetMinMaxObjYPos(low, high);
    EXPECT_EQ(low, 2147483647);
    EXPECT_EQ(high, -2147483647);

    // For the columns the low bound comes from "b" and the high one from "a". For the rows "a"
    // supplies both, since 5 to 6 lies within 1 to 8.
    Place(sheet, "a", {3, 1, 4, 8});
    Place(sheet, "b", {-2, 5, 1, 6});
    sheet.GetMinMaxObjXPos(low, high);
    EXPECT_EQ(low, -2);
    EXPECT_EQ(high, 4);
    sheet.GetMinMaxObjYPos(low, high);
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 8);
}

// ---- overlaps ------------------------------------------------------------------------------------

TEST_F(BuiltObjects, OverlapsCountWhenTheSecondObjectsTypeMatchesTheMask)
{
    // X and Y are buttons sharing cell (2, 2); P (plain) overlaps X; Q (plain) touches nothing.
    sheet.CreateButtonCell(2, 2, kl("X"), kl(), cbkUp, AnsiString());
    // Y is a plain object that only carries the button's type name. It shows that the mask is
    // compared with the typeName text and not with the C++ class.
    Place(sheet, "Y", {2, 2, 3, 3})->typeName = kl("vCellButtonObject");
    Place(sheet, "P", {1, 1, 2, 2});
    Place(sheet, "Q", {5, 5, 5, 5});
    Place(sheet, "R", {4, 4, 3, 3})->typeName = kl(); // reversed: shares no cell
    struct Case {
        const char* mask;
        std::vector<std::string> pairs;
    };
    // A pair is written as first,second and only the second one's type must match, so the button
    // mask gives "P,X" but not "X,P". A question mark stands for one character, so "vCell?bject"
    // fits vCellObject but not the longer button name. Matching is case-sensitive, and the empty
    // mask fits only R, which overlaps nothing.
    const Case cases[] = {
        {"vCellButtonObject", {"X,Y", "Y,X", "P,X", "P,Y"}},
        {"*Button*", {"X,Y", "Y,X", "P,X", "P,Y"}},
        {"vCell?bject", {"X,P", "Y,P"}},
        {"*", {"X,Y", "X,P", "Y,X", "Y,P", "P,X", "P,Y"}},
        {"vcellbuttonobject", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        // Asked once without a list and once with one: the answer must not depend on whether the
        // pairs are collected. The entry added before the second call must stay at the front.
        EXPECT_EQ(sheet.IsObjectsIntersect(kl(c.mask), nullptr), !c.pairs.empty());
        FOBJLIST<kl> report;
        report.Add(kl("kept"));
        EXPECT_EQ(sheet.IsObjectsIntersect(kl(c.mask), &report), !c.pairs.empty());
        std::vector<std::string> got;
        for (auto* node = report.Head; node; node = node->Next)
            got.push_back(Text(*node->Item));
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.pairs.begin(), c.pairs.end());
        EXPECT_EQ(got, expected);
    }

    // The empty mask matches objects without a type name.
    vCellEngine s;
    Place(s, "u", {0, 0, 1, 1})->typeName = kl();
    Place(s, "v", {1, 1, 1, 1})->typeName = kl();
    EXPECT_TRUE(s.IsObjectsIntersect(kl(), nullptr));
}

// ---- ordering ------------------------------------------------------------------------------------

std::vector<std::string> Sorted(std::vector<std::pair<const char*, vRect<int32_t>>> items,
                                std::vector<int8_t> styles)
{
    FOBJLIST<vCellObject> list;
    for (size_t i = 0; i < items.size(); ++i) {
        auto* o = new vCellObject;
        o->Name = items[i].first;
        o->rect = items[i].second;
        // Styles are dealt out in turn, so a single style applies to all items, while {1, 2} over
        // three items gives 1, 2, 1. The styles list must not be empty, as its size is the
        // divisor.
        o->sortStyle = styles[i % styles.size()];
        list.Add(o);
    }
    list.Sort();
    std::vector<std::string> names;
    for (auto* node = list.Head; node; node = node->Next)
        names.push_back(node->Item->Name.c_str());
    // The links agree both ways.
    std::vector<std::string> backwards;
    // Walks from the tail and inserts at the front, which restores the forward order. A Prev link
    // left wrong by the sort makes this differ from the names gathered through Next.
    for (auto* node = list.Tail; node; node = node->Prev)
        backwards.insert(backwards.begin(), node->Item->Name.c_str());
    EXPECT_EQ(backwards, names);
    // A remembered position could refer to a different node once the items have been reordered, so
    // the sort must leave the cache unset.
    EXPECT_EQ(list.CachedIndex, FOBJLIST<vCellObject>::NoCachedIndex);
    return names;
}

TEST(CellObjectOrder, EachStyleOrdersByItsKeyAndKeepsEqualOnesInOrder)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, vRect<int32_t>>> items;
        std::vector<int8_t> styles;
        std::vector<std::string> order;
    };
    // The rectangles are chosen so that a wrong key shows: by left the first case would give five,
    // nine, two. In the name case byte 0xE0 comes last, which needs an unsigned comparison; as a
    // signed char it would come first. Style 7 has no key and leaves the items as they were.
    const Case cases[] = {
        {"top rows",
         {{"five", {0, 5, 0, 5}}, {"two", {9, 2, 9, 2}}, {"nine", {1, 9, 1, 9}}},
         {1},
         {"two", "five", "nine"}},
        {"equal tops keep their order",
         {{"a5", {3, 5, 3, 5}}, {"b2", {0, 2, 0, 2}}, {"c5", {1, 5, 1, 5}}, {"d2", {4, 2, 4, 2}}},
         {1},
         {"b2", "d2", "a5", "c5"}},
        {"left columns",
         {{"l4", {4, 0, 4, 0}}, {"l1", {1, 9, 1, 9}}, {"l4b", {4, 1, 4, 1}}},
         {2},
         {"l1", "l4", "l4b"}},
        {"names by bytes", {{"b", {}}, {"B", {}}, {"\xE0", {}}, {"a", {}}}, {3}, {"B", "a", "b", "\xE0"}},
        {"no order", {{"z", {5, 5, 5, 5}}, {"a", {0, 0, 0, 0}}}, {7}, {"z", "a"}},
        {"inner areas before their containers",
         {{"outer", {0, 0, 9, 9}}, {"mid", {1, 1, 5, 5}}, {"in", {2, 2, 2, 2}}},
         {0},
         {"in", "mid", "outer"}},
        {"equal areas stay", {{"p", {1, 1, 2, 2}}, {"q", {1, 1, 2, 2}}}, {0}, {"p", "q"}},
        {"one item", {{"only", {}}}, {1}, {"only"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Sorted(c.items, c.styles), c.order);
    }
}

// Styles that disagree could swap a pair back and forth: the sort still ends.
TEST(CellObjectOrder, MixedStylesThatDisagreeStillEnd)
{
    // By top (style 1) the second goes first; by left (style 2) the first goes first again.
    const auto order = Sorted({{"a", {0, 5, 0, 5}}, {"b", {3, 2, 3, 2}}, {"c", {1, 1, 1, 1}}}, {1, 2});
    // Only the count is fixed, because styles that contradict each other define no single right
    // order. Sorted has already compared the links in both directions.
    EXPECT_EQ(order.size(), 3u);
}

} // namespace
