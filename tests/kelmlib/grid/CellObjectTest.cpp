// Cell objects: the registry and the factory, the copy, the configuration keys, the stored form in a
// package, the visible rectangle and the base's cell text.
#include "kelmlib/base/Objequ.h"
#include "kelmlib/base/Vtypes.h"
#include "kelmlib/grid/Vcellkinds.h"
#include "kelmlib/grid/Vcellobject.h"
#include "kelmlib/grid/Vgrid.h"
#include "kelmlib/package/Fpacket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// A null data pointer gives an empty string, since building std::string from null is undefined. An
// absent text and an empty one therefore compare equal in these tests, so a check that an entry
// exists needs more than this.
std::string Text(const kl& text)
{
    return text.data ? std::string(text.data) : std::string();
}

// Every member of an object and of its kind but the name, the type name and the measured size; with
// loaded set, only what a load reads back (no owner, parent index or pressed state).
std::string Describe(const vCellObject& o, bool loaded = false)
{
    // The members are joined into one string, so a single comparison covers them and a failure
    // prints both sides in full. The small integer members go through int() so that they print as
    // numbers even where their type is a character type.
    std::ostringstream out;
    out << "rect " << o.rect.left << ',' << o.rect.top << ',' << o.rect.right << ',' << o.rect.bottom
        << " sort " << int(o.sortStyle) << " flags " << o.likeButton << o.ownerDraw << o.ownerCalc
        << o.preDraw << o.postDraw << o.mouseActive << o.allowDblClick << o.allowInplaceEdit << o.autoGrowSize
        << o.minimizeW << o.minimizeH << o.skipPopupMenu << " format " << int(o.formatStyle) << " texts "
        << Text(o.outFormat) << '|' << Text(o.expression) << '|' << Text(o.hintText) << '|'
        << Text(o.valuesList) << '|' << Text(o.validList);
    // The owner is written as an address, so two descriptions agree when both objects point to the
    // same sheet, not to equal sheets.
    if (!loaded)
        out << " owner " << o.owner << " parent " << o.parentIndex << " state " << int(o.objState);
    // These are separate tests rather than an else chain, so an object that derives from several
    // of these kinds gets the part of each. A kind without a branch, such as vCellImgDrawerObject,
    // is described by the shared members alone; a new member must be added here before the copy
    // and store tests can notice it.
    if (auto* n = dynamic_cast<const vCellNumeratorObject*>(&o))
        out << " numerator " << n->fromBegin << n->isVertical << ' ' << n->numberShift << ' ' << n->step;
    if (auto* b = dynamic_cast<const vCellButtonObject*>(&o))
        out << " button " << int(b->sortOrder) << ' ' << b->imgName.c_str() << ' ' << int(b->kind);
    if (auto* s = dynamic_cast<const vCellSheetSelectObject*>(&o))
        out << " selector " << int(s->kind);
    if (auto* m = dynamic_cast<const vCellMenuItemObject*>(&o)) {
        out << " menu " << int(m->kind);
        for (int32_t i = 0; i < m->childNames.count; ++i)
            out << ' ' << Text(m->childNames.data[i]);
    }
    return out.str();
}

// Every member changed from its default (each flag flipped), the kind's own too.
void Scramble(vCellObject& o, vCellEngine* owner)
{
    o.Name = "scrambled";
    o.rect = {1, 2, 3, 4};
    o.owner = owner;
    o.sortStyle = 3;
    // Flags are flipped, not set, because their defaults differ: preDraw starts true and becomes
    // false, ownerDraw starts false and becomes true in a plain object. Setting them all to true
    // would leave some at their default, and a lost value would go unnoticed.
    for (bool* flag : {&o.likeButton, &o.ownerDraw, &o.ownerCalc, &o.preDraw, &o.postDraw, &o.mouseActive,
                       &o.allowDblClick, &o.allowInplaceEdit, &o.autoGrowSize, &o.minimizeW, &o.minimizeH,
                       &o.skipPopupMenu})
        *flag = !*flag;
    // Nonzero on purpose: the copy test expects 0 in the copy, which proves something only if the
    // source holds another value.
    o.measuredW = 77;
    o.measuredH = 88;
    o.objState = 3;
    o.formatStyle = -5;
    o.outFormat = kl("%d.");
    o.expression = kl("x1y1+1");
    // The semicolon and the quotes also occur in the syntax of the configuration text. The hint
    // has an entry of its own in the package, and this value shows that it comes back unchanged.
    o.hintText = kl("hint; with \"quotes\"");
    o.valuesList = kl("a,b");
    o.validList = kl("c");
    o.parentIndex = 4;
    if (auto* n = dynamic_cast<vCellNumeratorObject*>(&o)) {
        n->fromBegin = true;
        n->isVertical = false;
        // An odd ten-digit value inside int32_t. A detour through a 32-bit float would round it,
        // so the round trip shows that the full precision survives.
        n->numberShift = -1234567891;
        n->step = 9;
    }
    if (auto* b = dynamic_cast<vCellButtonObject*>(&o)) {
        b->sortOrder = vsoDescending;
        b->imgName = "arrow";
        b->kind = cbkSort;
    }
    if (auto* s = dynamic_cast<vCellSheetSelectObject*>(&o))
        s->kind = CELLSHEETKIND(7);
    if (auto* m = dynamic_cast<vCellMenuItemObject*>(&o)) {
        m->kind = 6;
        m->childNames.Add(kl("first"));
        m->childNames.Add(kl("second"));
    }
}

// Pairs a type name with a maker of default objects. Each call of make returns a new object that
// the caller owns; the tests put it into a unique_ptr at once.
struct Kind {
    const char* typeName;
    std::function<vCellObject*()> make;
};

// Built once, on first use. This list is not the registry's: it has vCellMenuItemObject, which is
// not registered, and leaves out vCellCrArrayObject, which is. Loops over it must treat the first
// as an exception and do not reach the second.
const std::vector<Kind>& Kinds()
{
    static const std::vector<Kind> kinds = {
        {"vCellObject", [] { return new vCellObject; }},
        {"vCellButtonObject", [] { return new vCellButtonObject; }},
        {"vCellSheetSelectObject", [] { return new vCellSheetSelectObject; }},
        {"vCellNumeratorObject", [] { return new vCellNumeratorObject; }},
        {"vCellImgDrawerObject", [] { return new vCellImgDrawerObject; }},
        {"vCellMenuItemObject", [] { return new vCellMenuItemObject; }},
    };
    return kinds;
}

// Follows the list from Head and gives "name/type name" for each prototype, so that comparing one
// vector checks names, type names, order and count together.
std::vector<std::string> RegistryNames()
{
    std::vector<std::string> names;
    for (auto* node = GetVCellObjectTypesArray()->Head; node; node = node->Next)
        names.push_back(node->Item->Name.c_str() + std::string("/") + Text(node->Item->typeName));
    return names;
}

TEST(CellObjectRegistry, HoldsOnePrototypeOfEachRegisteredKindInOrderAndReplacesThemWhenRegisteredAgain)
{
    // The registry is shared by the whole process, so the test registers first and does not depend
    // on which tests ran before it.
    RegisterVCellStandardObjects();
    const std::vector<std::string> standard = {
        "vCellObject/vCellObject",
        "vCellButtonObject/vCellButtonObject",
        "vCellSheetSelectObject/vCellSheetSelectObject",
        "vCellNumeratorObject/vCellNumeratorObject",
        "vCellImgDrawerObject/vCellImgDrawerObject",
        "vCellCrArrayObject/vCellCrArrayObject",
    };
    EXPECT_EQ(RegistryNames(), standard);

    // A host's own kind stays; the standard prototypes are made afresh, in the same order.
    FOBJLIST<vCellObject>& registry = *GetVCellObjectTypesArray();
    auto* own = new vCellObject;
    own->Name = "hostKind";
    own->typeName = kl("hostKind");
    registry.Add(own);
    // The mark goes on the host's prototype and the standard ones alike. After the second
    // registration it tells a kept object, still "before", from a new one, whose hint is empty.
    for (auto* node = registry.Head; node; node = node->Next)
        node->Item->hintText = kl("before");
    RegisterVCellStandardObjects();
    // The host's kind was added last but now stands first: the old standard prototypes were taken
    // out and the new ones appended behind it. That is also why the loop below starts at the
    // second node.
    std::vector<std::string> withOwn = {"hostKind/hostKind"};
    withOwn.insert(withOwn.end(), standard.begin(), standard.end());
    EXPECT_EQ(RegistryNames(), withOwn);
    for (auto* node = registry.Head->Next; node; node = node->Next)
        EXPECT_EQ(Text(node->Item->hintText), "") << node->Item->Name.c_str();

    // The hint "before" was set on the prototype after its construction, so finding it here shows
    // that the factory copies the prototype and does not just construct a default object.
    std::unique_ptr<vCellObject> made(CreateVCellObjectByType("hostKind"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Text(made->hintText), "before");

    // The order matters: DeleteCurrent takes no argument and works on the list's current node,
    // which the search has just placed on the host's kind. Removing it leaves the shared registry
    // with the standard kinds for later tests.
    ASSERT_EQ(registry.FindByName("hostKind"), own);
    registry.DeleteCurrent();
    EXPECT_EQ(RegistryNames(), standard);
}

TEST(CellObjectRegistry, TheFactoryCopiesThePrototypeWhoseTypeNameMatchesExactly)
{
    RegisterVCellStandardObjects();
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.typeName);
        std::unique_ptr<vCellObject> made(CreateVCellObjectByType(kind.typeName));
        if (std::string(kind.typeName) == "vCellMenuItemObject") {
            // Part of the family, but not registered.
            EXPECT_EQ(made, nullptr);
            continue;
        }
        ASSERT_NE(made, nullptr);
        std::unique_ptr<vCellObject> fresh(kind.make());
        EXPECT_EQ(typeid(*made), typeid(*fresh));
        EXPECT_EQ(Text(made->typeName), kind.typeName);
        // The prototype is named after its type, as in "vCellObject/vCellObject", but what the
        // factory returns has no name; the caller has to give it one.
        EXPECT_EQ(made->Name.c_str(), std::string());
        EXPECT_EQ(Describe(*made), Describe(*fresh));
    }
    // Near misses: other letter case, a space after or before, the empty name and a mere beginning
    // of a name. The unique_ptr frees the object should one of them match after all.
    for (const char* type : {"vcellobject", "VCELLBUTTONOBJECT", "vCellObject ", " vCellObject", "", "vCell"})
        EXPECT_EQ(std::unique_ptr<vCellObject>(CreateVCellObjectByType(type)), nullptr) << '"' << type << '"';
}

TEST(CellObject, ACopyTakesEverythingButTheNameAndTheMeasuredSize)
{
    vCellEngine sheet;
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.typeName);
        std::unique_ptr<vCellObject> original(kind.make());
        const std::string fresh = Describe(*original);
        Scramble(*original, &sheet);
        // Guards the comparison below: if scrambling changed nothing, a copy made of defaults
        // alone would pass as a true one.
        ASSERT_NE(Describe(*original), fresh);
        std::unique_ptr<vCellObject> copy(original->GetObjectA());
        ASSERT_NE(copy, nullptr);
        // The copy is requested through a base pointer, so this checks that the derived kind is
        // kept and not cut down to vCellObject.
        EXPECT_EQ(typeid(*copy), typeid(*original));
        EXPECT_EQ(Describe(*copy), Describe(*original));
        EXPECT_EQ(Text(copy->typeName), kind.typeName);
        EXPECT_EQ(copy->Name.c_str(), std::string());
        EXPECT_EQ(copy->measuredW, 0);
        EXPECT_EQ(copy->measuredH, 0);
    }
}

// A package in memory.
class CellObjectStore : public testing::Test {
public:
    // A new fixture is made for each test, so no entries carry over from one test to the next.
    FPACK pack;
    AnsiString prefix{"Sheet1"};

    void SetUp() override
    {
        // Memory mode is chosen before Open, so the file name serves only as a name. If Open
        // fails, the fatal assertion in SetUp keeps the test body from running.
        pack.UseMemoryFile();
        ASSERT_TRUE(pack.Open("objects.pak", nullptr, 1000, false));
    }
    std::string Entry(const std::string& key)
    {
        return Text(pack.GetStringValue(AnsiString(key), nullptr, false));
    }
};

TEST_F(CellObjectStore, AFreshObjectWritesItsTextsAndItsConfigurationText)
{
    vCellObject object;
    object.Name = "obj";
    EXPECT_TRUE(object.SaveTo(pack, prefix, false));

    // Entry keys are built as prefix, object name and suffix, here "Sheet1.obj.cfgSet". The text
    // is compared whole, so the order of the keys and the spelling of the booleans are part of
    // what is checked.
    const std::string config =
        "sortStyle=0;rect.left=0;rect.top=0;rect.right=0;rect.bottom=0;likeButton=false;"
        "ownerDraw=false;ownerCalc=false;preDraw=true;postDraw=true;mouseActive=false;"
        "allowDblClick=true;allowInplaceEdit=false;autoGrowSize=false;skipPopupMenu=true;"
        "minimizeW=false;minimizeH=false;formatStyle=0;";
    EXPECT_EQ(Entry("Sheet1.obj.cfgSet"), config);
    const ONEOBJECTDESCRIPTOR* record = pack.GetObjectRecByName("Sheet1.obj.cfgSet");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->type, KL::STRING);
    // The stored size counts the terminating zero, hence one more than the length of the text.
    EXPECT_EQ(record->size, int32_t(config.size()) + 1);
    EXPECT_STREQ(record->packer, "zlib_best");

    EXPECT_EQ(Entry("Sheet1.obj.name"), "obj");
    EXPECT_EQ(Entry("Sheet1.obj.type"), "vCellObject");
    for (const char* suffix : {".oFrmt", ".exprsn", ".hntTxt", ".vlsLst", ".vldLst"}) {
        const std::string key = std::string("Sheet1.obj") + suffix;
        // An empty text and a missing entry could both read as "", so the index is checked first:
        // the entry has to exist although its text is empty.
        EXPECT_GE(pack.GetNumObjectByName(AnsiString(key)), 0) << key;
        EXPECT_EQ(Entry(key), "") << key;
    }
}

TEST_F(CellObjectStore, EveryKindReadsBackWhatItWroteButItsTypeName)
{
    vCellEngine sheet;
    // Loading holds the rectangle inside the owner's grid. The scrambled one, 1,2,3,4, fits into
    // 10 by 10 and comes back unchanged; a smaller grid could alter it and break the comparison.
    sheet.SetGridSize(10, 10);
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.typeName);
        std::unique_ptr<vCellObject> saved(kind.make());
        Scramble(*saved, &sheet);
        // The name is part of each entry's key, so the kinds share one package without overwriting
        // each other. The loading object needs the same name before LoadFrom, or it would look
        // under other keys.
        saved->Name = kind.typeName;
        EXPECT_TRUE(saved->SaveTo(pack, prefix, true));

        std::unique_ptr<vCellObject> loaded(kind.make());
        loaded->Name = kind.typeName;
        loaded->typeName = kl("untouched");
        loaded->owner = &sheet;
        EXPECT_TRUE(loaded->LoadFrom(pack, prefix, true));
        std::string expected = Describe(*saved, true);
        if (auto* m = dynamic_cast<vCellMenuItemObject*>(saved.get())) {
            // The child names are the host's to fill; they are not stored.
            m->childNames.SetSize(0);
            expected = Describe(*saved, true);
        }
        EXPECT_EQ(Describe(*loaded, true), expected);
        EXPECT_EQ(loaded->Name.c_str(), std::string(kind.typeName));
        EXPECT_EQ(Text(loaded->typeName), "untouched");
    }
}

TEST_F(CellObjectStore, MissingEntriesLeaveEmptyTextsAndTheConfigurationAsItWas)
{
    vCellNumeratorObject numerator;
    numerator.Name = "absent";
    numerator.ownerDraw = true;
    numerator.hintText = kl("gone");
    EXPECT_TRUE(numerator.LoadFrom(pack, prefix, false));
    // The name is itself one of the entries read, so a load that finds nothing clears it. Loading
    // again would need the name set anew.
    EXPECT_EQ(numerator.Name.c_str(), std::string());
    EXPECT_EQ(Text(numerator.hintText), "");
    EXPECT_TRUE(numerator.ownerDraw);
    EXPECT_TRUE(numerator.ownerCalc);
    // Absent numbers read as 0.
    EXPECT_FALSE(numerator.isVertical);
    EXPECT_EQ(numerator.step, 0);
}

TEST_F(CellObjectStore, ADamagedConfigurationTextLoadsWhatItCanAndKeepsTheRectangleInsideTheGrid)
{
    // Against 10 columns and 20 rows, left -3 becomes 0, top 5 stays, right 2147483647 becomes 9
    // and bottom 1e10 becomes 19. The quoted "true" is accepted, the empty sortStyle keeps the 2
    // set beforehand, and the pieces without a key or value do not stop allowDblClick from being
    // read.
    const std::string config =
        "rect.left=-3;rect.top=5;rect.right=2147483647;rect.bottom=1e10;ownerDraw=\"true\";"
        "sortStyle=;=7;;garbage;allowDblClick=false";
    // The size passed here leaves out the terminating zero, unlike the record SaveTo writes, so
    // the load also has to cope with a text that ends at its stored size.
    pack.UpdateObject("Sheet1.obj.cfgSet", config.c_str(), int32_t(config.size()), KL::STRING, "");
    vCellEngine sheet;
    sheet.colCount = 10;
    sheet.rowCount = 20;
    vCellObject object;
    object.Name = "obj";
    object.owner = &sheet;
    object.sortStyle = 2;
    EXPECT_TRUE(object.LoadFrom(pack, prefix, false));
    EXPECT_EQ(
        std::vector<int32_t>({object.rect.left, object.rect.top, object.rect.right, object.rect.bottom}),
        std::vector<int32_t>({0, 5, 9, 19}));
    EXPECT_TRUE(object.ownerDraw);
    EXPECT_FALSE(object.allowDblClick);
    EXPECT_EQ(object.sortStyle, 2);
}

TEST_F(CellObjectStore, StoredNumbersOutsideTheirRangeAreHeldAtItsBounds)
{
    struct Case {
        const char* stored;
        int32_t shift;
    };
    // 2147483648 is one above the largest int32_t and is held at 2147483647; -12.9 loses its
    // fraction towards zero and gives -12; text that is no number gives 0.
    const Case cases[] = {
        {"1e300", 2147483647},
        {"-1e300", -2147483647 - 1},
        {"2147483648", 2147483647},
        {"-12.9", -12},
        {"text", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        pack.UpdateVarByTextValue("Sheet1.n.nmbShft", c.stored, KL::LDOUBLE, false, false);
        vCellNumeratorObject numerator;
        numerator.Name = "n";
        // A start value that none of the cases expects, so a result of 0 is known to come from the
        // load and not to be left over.
        numerator.numberShift = 5;
        numerator.LoadFrom(pack, prefix, false);
        EXPECT_EQ(numerator.numberShift, c.shift) << c.stored;
    }
}

TEST(CellObject, ConfigurationKeysSetOnlyWhatTheyName)
{
    struct Case {
        const char* text;
        bool withDefaults;
        const char* expected; // what the members read afterwards, or "defaults"
    };
    // Each case starts from sortStyle 1, rect (2, 3, 4, 5), formatStyle 6, ownerDraw set and preDraw
    // clear.
    const Case cases[] = {
        {"ownerDraw=True;rect.right=4", false, "rect 2,3,4,5 ownerDraw 1"},
        {"ownerDraw=true", false, "rect 2,3,4,5 ownerDraw 1"},
        {"ownerDraw=1", false, "rect 2,3,4,5 ownerDraw 0"},
        {"ownerDraw=", false, "rect 2,3,4,5 ownerDraw 1"},
        {"sortStyle=300;formatStyle=-129", false, "rect 2,3,4,5 ownerDraw 1 sortStyle 44 formatStyle 127"},
        {"", true, "defaults"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        vCellObject object;
        object.sortStyle = 1;
        object.rect = {2, 3, 4, 5};
        object.formatStyle = 6;
        object.ownerDraw = true;
        object.preDraw = false;
        OBJEQU_HOLDER values;
        values.AddBreaked(AnsiString(c.text));
        object.ConfigureFrom(values, c.withDefaults);

        vCellObject fresh;
        std::ostringstream got;
        if (Describe(object) == Describe(fresh)) {
            got << "defaults";
        } else {
            got << "rect " << object.rect.left << ',' << object.rect.top << ',' << object.rect.right << ','
                << object.rect.bottom << " ownerDraw " << object.ownerDraw;
            // The styles are added to the result only when sortStyle has left its start value 1.
            // Cases that do not name it thus also check that it stayed.
            if (object.sortStyle != 1)
                got << " sortStyle " << int(object.sortStyle) << " formatStyle " << int(object.formatStyle);
            // The default is true and the start value false, so this shows that keys absent from
            // the text are not reset when defaults are not asked for.
            EXPECT_FALSE(object.preDraw);
        }
        EXPECT_EQ(got.str(), c.expected);
    }
}

TEST(CellObject, RectanglesFromSettingsAreHeldInsideTheGrid)
{
    struct Case {
        const char* text;
        bool withOwner;
        vRect<int32_t> expected;
    };
    // With an owner of 10 columns and 20 rows, right 500 becomes 9 and bottom 99999999999 becomes
    // 19; sides not named keep their 8. Without an owner there is no upper bound, so 500 stays,
    // but negative values still become 0.
    const Case cases[] = {
        {"rect.left=-5;rect.top=7;rect.right=500;rect.bottom=99999999999", true, {0, 7, 9, 19}},
        {"rect.left=3;rect.top=-1", true, {3, 0, 8, 8}},
        {"rect.left=-5;rect.top=7;rect.right=500;rect.bottom=-2", false, {0, 7, 500, 0}},
    };
    vCellEngine sheet;
    sheet.colCount = 10;
    sheet.rowCount = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        vCellObject object;
        object.rect = {8, 8, 8, 8};
        object.owner = c.withOwner ? &sheet : nullptr;
        OBJEQU_HOLDER values;
        values.AddBreaked(AnsiString(c.text));
        object.ConfigureFrom(values, false);
        EXPECT_EQ(object.rect.left, c.expected.left);
        EXPECT_EQ(object.rect.top, c.expected.top);
        EXPECT_EQ(object.rect.right, c.expected.right);
        EXPECT_EQ(object.rect.bottom, c.expected.bottom);
    }
}

TEST(CellObject, TheVisibleRectangleIsClippedToTheSheet)
{
    vCellEngine sheet;
    sheet.colCount = 10;
    sheet.rowCount = 20;
    struct Case {
        vRect<int32_t> rect;
        vRect<int32_t> visible;
    };
    // An object's rect includes its last column and row, while the visible one ends just past
    // them: 0,0,0,0 covers one cell and gives 0,0,1,1. Right 50 is cut to the column count 10. A
    // left of 10 or a top of 20 lies wholly outside and gives zeros.
    const Case cases[] = {
        {{2, 3, 50, 60}, {2, 3, 10, 20}},
        {{10, 3, 50, 60}, {0, 0, 0, 0}},
        {{2, 20, 5, 25}, {0, 0, 0, 0}},
        {{0, 0, 0, 0}, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        vCellObject object;
        object.owner = &sheet;
        object.rect = c.rect;
        const vRect<int32_t> got = object.GetVisRectC();
        EXPECT_EQ(std::vector<int32_t>({got.left, got.top, got.right, got.bottom}),
                  std::vector<int32_t>({c.visible.left, c.visible.top, c.visible.right, c.visible.bottom}));
    }
}

TEST(CellObject, WithAnOutputFormatAndNoExpressionTheCellTextIsShownUnevaluated)
{
    vCellEngine sheet;
    sheet.SetGridSize(3, 3);
    // Fatal on null, because the next statement writes through the returned pointer.
    ASSERT_NE(sheet.StoredText(1, 2), nullptr);
    *sheet.StoredText(1, 2) = kl("=1+2");
    vCellObject object;
    object.owner = &sheet;
    object.outFormat = kl("%d");
    // The stored text comes back as it is: evaluation would have given 3, and the format "%d" is
    // not applied to it either.
    EXPECT_EQ(Text(object.CalcValue(1, 2)), "=1+2");
}

} // namespace
