// Cell formulas: the shown value of a cell, the sheet's own formula engine and the sheet functions.
#include "kelmlib/base/Objequ.h"
#include "kelmlib/formula/Cparser.h"
#include "kelmlib/grid/Vbook.h"
#include "kelmlib/grid/Vcellobject.h"
#include "kelmlib/grid/Vgrid.h"
#include "kelmlib/grid/Vgridfunc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

namespace {

std::string Text(const kl& text)
{
    return text.count > 0 && text.data ? std::string(text.data) : std::string();
}

// A sheet of the given size with its own formula engine.
void Prepare(vCellEngine& sheet, int32_t columns, int32_t rows)
{
    sheet.SetGridSize(columns, rows);
    if (!sheet.parser)
        sheet.CreateParser();
}

void Put(vCellEngine& sheet, int32_t col, int32_t row, const char* text)
{
    kl* slot = sheet.StoredText(col, row);
    ASSERT_NE(slot, nullptr) << col << "," << row;
    *slot = kl(text);
}

std::string Shown(vCellEngine& sheet, int32_t col, int32_t row)
{
    return Text(sheet.GetValue(col, row, nullptr));
}

// The value of a variable of the sheet's engine as the engine writes it; "none" when it has none.
std::string Variable(vCellEngine& sheet, const char* name)
{
    AnsiString text;
    if (!sheet.parser || sheet.parser->GetTextValueByName(name, text) < 0)
        return "none";
    return text.c_str();
}

// Applies the settings of the text to the sheet.
void Configure(vCellEngine& sheet, const char* settings)
{
    OBJEQU_HOLDER holder;
    holder.AddBreaked(AnsiString(settings));
    sheet.ConfigureFrom(holder, false);
}

// A cell object that computes its cells' texts.
class vNamingObject : public vCellObject {
public:
    kl CalcValue(int32_t col, int32_t row) override
    {
        return kl(("object " + std::to_string(col) + "," + std::to_string(row)).c_str());
    }
};

vCellObject* AddObject(vCellEngine& sheet, vCellObject* object, const char* name, vRect<int32_t> rect)
{
    object->Name = name;
    object->rect = rect;
    object->owner = &sheet;
    sheet.objects.Add(object);
    return object;
}

// A stored text and what the cell shows.
struct ShownCase {
    const char* stored;
    const char* shown;
};

// Stores each case's text in the column from the row on, one row further for each, and checks what
// the cell shows right after.
void ExpectShown(vCellEngine& sheet, int32_t col, int32_t row, std::initializer_list<ShownCase> cases)
{
    for (const ShownCase& c : cases) {
        SCOPED_TRACE(c.stored);
        Put(sheet, col, row, c.stored);
        EXPECT_EQ(Shown(sheet, col, row), c.shown);
        ++row;
    }
}

} // namespace

// "=2+3" in column 1, row 4 shows 5 and leaves x1y4 = 5 in the sheet's engine; a formula evaluated
// later reads it by that name.
TEST(SheetFormula, ResultIsKeptUnderTheCellsName)
{
    vCellEngine sheet;
    Prepare(sheet, 5, 6);
    Put(sheet, 1, 4, "=2+3");
    Put(sheet, 2, 4, "=x1y4*2");
    EXPECT_EQ(Shown(sheet, 1, 4), "5");
    EXPECT_EQ(Variable(sheet, "x1y4"), "5");
    EXPECT_EQ(Shown(sheet, 2, 4), "10");
    EXPECT_EQ(Variable(sheet, "x2y4"), "10");
    // The stored texts stay formulas.
    EXPECT_EQ(Text(*sheet.StoredText(1, 4)), "=2+3");
}

// What a cell shows for its stored text, on one sheet of 2 columns and 30 rows, evaluated in order.
TEST(SheetFormula, ShownValues)
{
    vCellEngine sheet;
    Prepare(sheet, 2, 30);
    ExpectShown(sheet, 1, 0,
                {
                    {"plain", "plain"},
                    {"", ""},
                    {"=", "="},
                    {" =2+3", " =2+3"},
                    {"=7", "7"},
                    {"= 1 + 2 * 3", "7"},
                    {"=(1+2)*3", "9"},
                    {"=Max(2,9)", "9"},
                    {"='word'", "'word'"},
                    // Evaluation errors: "#" and the engine's own message, itself beginning with "#".
                    {"=(2)3", "##Syntax error."},
                    {"=(1+2", "##Missed )."},
                    {"=nosuch+1", "##Unknown identifier: nosuch+1..."},
                    // A cell not evaluated yet in this engine is a name the engine does not know.
                    {"=x1y29", "##Unknown identifier: x1y29..."},
                    // More than one expression: refused whole.
                    {"=1;2", "#Syntax error."},
                    {"=1;", "#Syntax error."},
                    {"=f(a)={f=a;}", "#Syntax error."},
                    {"={1}", "#Syntax error."},
                    {"='a;b'", "#Syntax error."},
                    // The sheet functions on the sheet itself.
                    {"=RowCount('')", "30"},
                    {"=ColCount('')", "2"},
                    {"=HSizeOf('','nothing')", "0"},
                    {"=VSizeOf('','nothing')", "0"},
                });
}

// While formulaTextMode is set a formula cell shows its source; without an engine ("allowParser"
// false) every formula shows its source; a new engine has none of the old one's results.
TEST(SheetFormula, SourcesShownWithoutEvaluation)
{
    vCellEngine sheet;
    Prepare(sheet, 4, 4);
    Put(sheet, 0, 0, "=2+3");
    Put(sheet, 1, 0, "=x0y0*2");
    Put(sheet, 2, 0, "text");
    EXPECT_EQ(Shown(sheet, 0, 0), "5");
    sheet.formulaTextMode = true;
    EXPECT_EQ(Shown(sheet, 0, 0), "=2+3");
    EXPECT_EQ(Shown(sheet, 1, 0), "=x0y0*2");
    EXPECT_EQ(Variable(sheet, "x1y0"), "none");
    sheet.formulaTextMode = false;

    Configure(sheet, "allowParser=false;");
    ASSERT_EQ(sheet.parser, nullptr);
    EXPECT_EQ(Shown(sheet, 0, 0), "=2+3");
    EXPECT_EQ(Shown(sheet, 1, 0), "=x0y0*2");
    EXPECT_EQ(Text(sheet.GetValueThruParser(1, 0)), "=x0y0*2");
    EXPECT_EQ(Shown(sheet, 2, 0), "text");

    Configure(sheet, "allowParser=true;");
    ASSERT_NE(sheet.parser, nullptr);
    EXPECT_EQ(Shown(sheet, 1, 0), "##Unknown identifier: x0y0*2...");
    EXPECT_EQ(Shown(sheet, 0, 0), "5");
    EXPECT_EQ(Shown(sheet, 1, 0), "10");
}

// 600 formula cells, each reading the result of the one before it: every one evaluates, and the
// first result is still readable after all of them (the engine's table grew past its 500 slots).
TEST(SheetFormula, SixHundredCellsReferToEachOther)
{
    constexpr int32_t columns = 20;
    constexpr int32_t rows = 30;
    vCellEngine sheet;
    Prepare(sheet, columns, rows + 1);
    std::string previous;
    for (int32_t k = 0; k < columns * rows; ++k) {
        const int32_t col = k % columns, row = k / columns;
        const std::string formula = previous.empty() ? "=1" : "=" + previous + "+1";
        Put(sheet, col, row, formula.c_str());
        previous = "x" + std::to_string(col) + "y" + std::to_string(row);
    }
    for (int32_t k = 0; k < columns * rows; ++k)
        ASSERT_EQ(Shown(sheet, k % columns, k / columns), std::to_string(k + 1)) << k;
    Put(sheet, 0, rows, "=x0y0+x19y29");
    EXPECT_EQ(Shown(sheet, 0, rows), "601");
    // Evaluating them all again finds every name and adds none.
    const int32_t capacity = sheet.parser->vars.Capacity();
    for (int32_t k = 0; k < columns * rows; ++k)
        ASSERT_EQ(Shown(sheet, k % columns, k / columns), std::to_string(k + 1)) << k;
    EXPECT_EQ(sheet.parser->vars.Capacity(), capacity);
    // Other engines keep their fixed tables.
    ResourceManager other;
    EXPECT_EQ(other.vars.Capacity(), 500);
}

// A formula of more than one expression runs nothing: it cannot assign another cell's result, nor
// its own.
TEST(SheetFormula, SecondStatementCannotAssign)
{
    vCellEngine sheet;
    Prepare(sheet, 3, 3);
    Put(sheet, 0, 0, "=7");
    EXPECT_EQ(Shown(sheet, 0, 0), "7");
    const char* attempts[] = {"=1;x0y0=99", "=1;x0y0:=99", "= x0y0 ; x0y0 = 99", "=1{x0y0=99;}",
                              "=g(a)={x0y0=99;}"};
    for (const char* attempt : attempts) {
        SCOPED_TRACE(attempt);
        Put(sheet, 1, 0, attempt);
        EXPECT_EQ(Shown(sheet, 1, 0), "#Syntax error.");
        EXPECT_EQ(Variable(sheet, "x0y0"), "7");
        EXPECT_EQ(Variable(sheet, "x1y0"), "none");
    }
    // Within one expression "=" compares: x0y0 stays.
    Put(sheet, 2, 0, "=x0y0=99");
    EXPECT_EQ(Shown(sheet, 2, 0), "0");
    EXPECT_EQ(Variable(sheet, "x0y0"), "7");
}

// Cells outside the store show nothing, whatever the engine.
TEST(SheetFormula, CellsOutsideTheStoreAreEmpty)
{
    vCellEngine sheet;
    Prepare(sheet, 3, 2);
    Put(sheet, 2, 1, "=1+1");
    const vPoint<int32_t> outside[] = {{-1, 0},        {0, -1}, {3, 0}, {0, 2}, {-2147483647 - 1, 1},
                                       {2147483647, 1}};
    for (const vPoint<int32_t>& cell : outside) {
        SCOPED_TRACE(std::to_string(cell.x) + "," + std::to_string(cell.y));
        EXPECT_EQ(Shown(sheet, cell.x, cell.y), "");
        EXPECT_EQ(Text(sheet.GetValueThruParser(cell.x, cell.y)), "");
    }
    EXPECT_EQ(Shown(sheet, 2, 1), "2");
}

// The owner index: null looks for the covering object, -2 ignores objects, any other value receives
// the owner found (-1 for none). An owner's value comes from the object.
TEST(SheetFormula, CellObjectsGiveTheirCellsValues)
{
    vCellEngine sheet;
    Prepare(sheet, 4, 4);
    Put(sheet, 1, 1, "=2*4");
    Put(sheet, 3, 3, "=2*5");
    AddObject(sheet, new vNamingObject, "first", {0, 0, 1, 1});
    AddObject(sheet, new vNamingObject, "second", {1, 1, 2, 2});
    EXPECT_EQ(Shown(sheet, 1, 1), "object 1,1");
    int32_t owner = 7;
    EXPECT_EQ(Text(sheet.GetValue(1, 1, &owner)), "object 1,1");
    EXPECT_EQ(owner, 0);
    owner = 7;
    EXPECT_EQ(Text(sheet.GetValue(2, 2, &owner)), "object 2,2");
    EXPECT_EQ(owner, 1);
    owner = 7;
    EXPECT_EQ(Text(sheet.GetValue(3, 3, &owner)), "10");
    EXPECT_EQ(owner, -1);
    owner = -2;
    EXPECT_EQ(Text(sheet.GetValue(1, 1, &owner)), "8");
    EXPECT_EQ(owner, -2);
    // The base object computes through the sheet's engine.
    AddObject(sheet, new vCellObject, "plain", {3, 3, 3, 3});
    owner = 7;
    EXPECT_EQ(Text(sheet.GetValue(3, 3, &owner)), "10");
    EXPECT_EQ(owner, 2);
}

// The sheet functions on sheets of a workbook: an empty name is the sheet itself, another the
// workbook's sheet of that name; a sheet or object that is not there gives 0.
TEST(SheetFormula, SheetFunctionsInAWorkbook)
{
    vBookEngine book;
    vCellEngine* own = book.CreateSheet(AnsiString("Own"), true, true, false, false);
    vCellEngine* other = book.CreateSheet(AnsiString("Other"), false, true, true, false);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(other, nullptr);
    // As the workbook leaves it once the sheet has been its active sheet.
    own->book = &book;
    Prepare(*own, 2, 20);
    Prepare(*other, 7, 12);
    AddObject(*other, new vCellObject, "block", {1, 2, 3, 5});
    AddObject(*other, new vCellObject, "clipped", {5, 10, 9, 40});
    AddObject(*own, new vCellObject, "mine", {0, 0, 1, 0});

    ExpectShown(*own, 1, 0,
                {
                    {"=RowCount('')", "20"},
                    {"=ColCount('')", "2"},
                    {"=RowCount('Other')", "12"},
                    {"=ColCount('Other')", "7"},
                    {"=RowCount('Missing')", "0"},
                    {"=ColCount('Missing')", "0"},
                    {"=HSizeOf('Other','block')", "3"},
                    {"=VSizeOf('Other','block')", "4"},
                    {"=HSizeOf('Other','clipped')", "2"},
                    {"=VSizeOf('Other','clipped')", "2"},
                    {"=HSizeOf('','mine')", "2"},
                    {"=VSizeOf('','mine')", "1"},
                    {"=HSizeOf('','block')", "0"},
                    {"=HSizeOf('Other','none')", "0"},
                    {"=VSizeOf('Missing','block')", "0"},
                    {"=RowCount('Other')*HSizeOf('Other','block')", "36"},
                });
}

// Without a workbook only the sheet itself can be named: another sheet's counts leave the result
// unwritten, which the engine shows as 0, and its sizes are 0.
TEST(SheetFormula, SheetFunctionsWithoutAWorkbook)
{
    vCellEngine sheet;
    Prepare(sheet, 3, 9);
    AddObject(sheet, new vCellObject, "mine", {0, 1, 1, 4});
    ASSERT_EQ(sheet.book, nullptr);
    ExpectShown(sheet, 2, 0,
                {
                    {"=RowCount('')", "9"},
                    {"=ColCount('')", "3"},
                    {"=RowCount('Other')", "0"},
                    {"=ColCount('Other')", "0"},
                    {"=HSizeOf('','mine')", "2"},
                    {"=VSizeOf('','mine')", "4"},
                    {"=HSizeOf('Other','mine')", "0"},
                    {"=VSizeOf('Other','mine')", "0"},
                });
}

// The engine offers exactly the elementary functions and the four sheet functions of its sheet, and
// no process-wide functions or variables.
TEST(SheetFormula, EngineIsTheSheetsOwn)
{
    vCellEngine sheet;
    Prepare(sheet, 2, 2);
    ASSERT_NE(sheet.parser, nullptr);
    EXPECT_NE(dynamic_cast<ResourceManager*>(sheet.parser), nullptr);
    EXPECT_EQ(sheet.parser->globalFunctions, nullptr);
    EXPECT_EQ(sheet.parser->textFunctions, nullptr);
    EXPECT_EQ(sheet.parser->globalVars, nullptr);
    MathObjectContainer& functions = *sheet.parser->ownFunctions.objects;
    int32_t present = 0;
    for (int32_t i = 0; i < functions.Capacity(); ++i)
        present += functions.At(i) != nullptr;
    EXPECT_EQ(present, 10);
    for (const char* name : {"IFEQUAL", "IFINRANGE", "IFSMALLER", "IFGREATER", "Max", "Min"})
        EXPECT_GE(functions.IndexOf(name), 0) << name;
    const std::pair<const char*, int32_t> sheetFunctions[] = {
        {"RowCount", 1}, {"ColCount", 1}, {"HSizeOf", 2}, {"VSizeOf", 2}};
    for (const auto& [name, arguments] : sheetFunctions) {
        SCOPED_TRACE(name);
        auto* function = dynamic_cast<vSheetFunction*>(functions.At(functions.IndexOf(name)));
        ASSERT_NE(function, nullptr);
        EXPECT_EQ(function->sheet, &sheet);
        EXPECT_EQ(function->paramCount, arguments);
    }
    // Recreating gives a fresh engine with the functions again.
    sheet.CreateParser();
    EXPECT_GE(sheet.parser->ownFunctions.objects->IndexOf("VSizeOf"), 0);
    Put(sheet, 0, 0, "=RowCount('')+ColCount('')");
    EXPECT_EQ(Shown(sheet, 0, 0), "4");
    sheet.DeleteParser();
    EXPECT_EQ(sheet.parser, nullptr);
}

// Calc of each sheet function as the engine calls it: true always; the result stays unwritten for
// another number of arguments than the function's own, and for the counts of a named sheet of a
// sheet without a workbook.
TEST(SheetFormula, SheetFunctionCalcWritesOnlyWhatItComputed)
{
    vCellEngine sheet;
    Prepare(sheet, 3, 5);
    AddObject(sheet, new vCellObject, "mine", {1, 1, 2, 3});
    vFRowCount rows(&sheet);
    vFColCount cols(&sheet);
    vHSizeOf width(&sheet);
    vVSizeOf height(&sheet);
    struct Case {
        vSheetFunction* function;
        int32_t paramCount;
        const char* sheetName;
        const char* objectName;
        const char* result; // the value's text; "untouched" when not written
    };
    const Case cases[] = {
        {&rows, 1, "", "", "5"},
        {&cols, 1, "", "", "3"},
        {&width, 2, "", "mine", "2"},
        {&height, 2, "", "mine", "3"},
        {&rows, 1, "Other", "", "untouched"},
        {&cols, 1, "Other", "", "untouched"},
        {&width, 2, "Other", "mine", "0"},
        {&height, 2, "", "missing", "0"},
        {&rows, 2, "", "", "untouched"},
        {&cols, 0, "", "", "untouched"},
        {&width, 1, "", "mine", "untouched"},
        {&height, 3, "", "mine", "untouched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.function->name.c_str()) + " " + std::to_string(c.paramCount) + " " +
                     c.sheetName + " " + c.objectName);
        const int32_t own = c.function->paramCount;
        c.function->paramCount = c.paramCount;
        c.function->params[0].SetText(AnsiString(c.sheetName));
        c.function->params[1].SetText(AnsiString(c.objectName));
        VARCONTAINER result(AnsiString("untouched"));
        EXPECT_TRUE(c.function->Calc(result, sheet.parser));
        EXPECT_EQ(result.GetAsText(AnsiString()).str(), c.result);
        c.function->paramCount = own;
    }
}
