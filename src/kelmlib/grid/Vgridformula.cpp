// Cell formulas: the sheet's own formula engine, the shown value of a cell and the sheet functions.
//
// A cell whose text begins with "=" is evaluated every time its shown value is asked for: the
// engine runs "x<col>y<row>=<formula>" and the cell shows the text of that variable, which later
// formulas can read by its name. The engine is the sheet's alone: no process-wide functions or
// variables, its own table of variables growing with the cells.
#include "kelmlib/grid/Vbook.h"
#include "kelmlib/grid/Vcellobject.h"
#include "kelmlib/grid/Vgrid.h"
#include "kelmlib/grid/Vgridfunc.h"

#include "kelmlib/formula/Cparser.h"

#include "classlib/core/Exception.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>

namespace {

// What a formula that would run more than one expression shows; nothing of it runs.
const char* const refusedFormula = "#Syntax error.";

// Free slots kept in the variable table before each run: a run assigns one variable, the cell's.
constexpr int64_t spareVariableSlots = 8;

// Makes the table of the engine's variables larger when fewer than the spare slots lie above its
// last used one. Slots keep their indices (the engine's queries hand them out). A size that cannot
// be had fails as an allocation does.
void KeepVariableRoom(MathObjectContainer& vars)
{
    const int64_t capacity = vars.Capacity() > 0 ? vars.Capacity() : 0;
    if (int64_t(vars.LastIndex()) + spareVariableSlots < capacity)
        return;
    // The most slots a table can index (int) and the address space can hold.
    const auto most =
        int64_t(std::min<uint64_t>(uint64_t(std::numeric_limits<int32_t>::max()),
                                   uint64_t(std::numeric_limits<size_t>::max() / sizeof(SMathObject*))));
    const int64_t grown = std::min(capacity < 256 ? int64_t(512) : capacity * 2, most);
    if (grown <= capacity + spareVariableSlots)
        throw std::bad_alloc();
    vars.Grow(int32_t(grown));
}

// The formula would run more than the one expression: a second statement, a block or a function
// definition (which needs a block).
bool RunsMoreThanOneExpression(const char* formula, size_t length)
{
    return std::memchr(formula, ';', length) || std::memchr(formula, '{', length);
}

} // namespace

void vCellEngine::CreateParser()
{
    DeleteParser();
    auto* engine = new ResourceManager();
    parser = engine;
    engine->SetGlobalFunctionLibrary(nullptr, nullptr);
    engine->globalVars = nullptr;
    FillFunctionLibByElementary(&engine->ownFunctions);
    // A function of the same name gives way; a full table does not take (and destroys) the new one.
    MathObjectContainer& functions = *engine->ownFunctions.objects;
    functions.Register(new vFRowCount(this));
    functions.Register(new vFColCount(this));
    functions.Register(new vHSizeOf(this));
    functions.Register(new vVSizeOf(this));
}

void vCellEngine::DeleteParser()
{
    delete parser;
    parser = nullptr;
}

kl vCellEngine::GetValue(int32_t column, int32_t row, int32_t* owner)
{
    if (column < 0 || row < 0)
        return kl();
    const kl* stored = StoredText(column, row);
    if (!stored)
        return kl();
    if (formulaTextMode)
        return *stored;
    int32_t found = -1;
    if (!owner || *owner != -2) {
        if (objects.Index.count > 0) {
            vArray<int32_t> owners;
            FindDataOwnersObj({column, row}, owners);
            if (owners.count > 0)
                found = owners.data[0];
        }
        if (owner)
            *owner = found;
    }
    if (found >= 0 && found < objects.Index.count && objects.Index.data[found])
        return objects.Index.data[found]->CalcValue(column, row);
    return GetValueThruParser(column, row);
}

kl vCellEngine::GetValueThruParser(int32_t column, int32_t row)
{
    if (column < 0 || row < 0)
        return kl();
    const kl* stored = StoredText(column, row);
    if (!stored)
        return kl();
    if (!parser || stored->count < 3 || !stored->data || stored->data[0] != '=' || stored->data[1] == 0)
        return *stored;
    const char* formula = stored->data + 1;
    const size_t length = std::strlen(formula);
    if (RunsMoreThanOneExpression(formula, length))
        return kl(refusedFormula);

    const std::string name = "x" + std::to_string(column) + "y" + std::to_string(row);
    std::string script;
    script.reserve(name.size() + 1 + length);
    script.append(name).append(1, '=').append(formula, length);
    KeepVariableRoom(parser->vars);
    try {
        parser->ParseSource(AnsiString(std::move(script)), false);
    } catch (const Exception& e) {
        return kl(AnsiString("#") + e.Message);
    }
    // The engine keeps an evaluation's error as the variable's text and notes it in its error list.
    if (parser->errors.Count > 0) {
        VARCONTAINER value;
        if (parser->GetNumValueByName(name.c_str(), value) >= 0 && value.type == meText)
            return kl(AnsiString("#") + value.text);
        const AnsiString* line = parser->errors.GetAt(0);
        return kl(AnsiString("#") + (line ? *line : AnsiString()));
    }
    AnsiString text;
    parser->GetTextValueByName(name.c_str(), text);
    return kl(text);
}

// ---------------------------------------------------------------------------------------------
// The sheet functions

vSheetFunction::vSheetFunction(vCellEngine* creator, const char* functionName, int32_t arguments)
    : sheet(creator)
{
    SetName(functionName);
    paramCount = arguments;
}

vSheetFunction::~vSheetFunction() {}

vCellEngine* vSheetFunction::ChooseSheet(const AnsiString& sheetName) const
{
    if (sheetName.IsEmpty())
        return sheet;
    if (!sheet || !sheet->book)
        return nullptr;
    return sheet->book->FindSheet(kl(sheetName));
}

bool vSheetFunction::CalcCount(VARCONTAINER& result, int32_t vCellEngine::*count)
{
    if (paramCount != 1)
        return true;
    const AnsiString sheetName = params[0].GetAsText(AnsiString());
    if (!sheetName.IsEmpty() && (!sheet || !sheet->book))
        return true;
    const vCellEngine* chosen = ChooseSheet(sheetName);
    result.SetNumber(chosen ? chosen->*count : 0);
    return true;
}

bool vSheetFunction::CalcSize(VARCONTAINER& result, bool horizontal)
{
    if (paramCount != 2)
        return true;
    vCellEngine* chosen = ChooseSheet(params[0].GetAsText(AnsiString()));
    vCellObject* object = chosen ? chosen->objects.FindByName(params[1].GetAsText(AnsiString())) : nullptr;
    if (!object) {
        result.SetNumber(0);
        return true;
    }
    const vRect<int32_t> r = object->GetVisRectC();
    result.SetNumber(horizontal ? int64_t(r.right) - r.left : int64_t(r.bottom) - r.top);
    return true;
}

vFRowCount::vFRowCount(vCellEngine* creator) : vSheetFunction(creator, "RowCount", 1) {}

bool vFRowCount::Calc(VARCONTAINER& result, SFastMathParser*)
{
    return CalcCount(result, &vCellEngine::rowCount);
}

vFColCount::vFColCount(vCellEngine* creator) : vSheetFunction(creator, "ColCount", 1) {}

bool vFColCount::Calc(VARCONTAINER& result, SFastMathParser*)
{
    return CalcCount(result, &vCellEngine::colCount);
}

vHSizeOf::vHSizeOf(vCellEngine* creator) : vSheetFunction(creator, "HSizeOf", 2) {}

bool vHSizeOf::Calc(VARCONTAINER& result, SFastMathParser*)
{
    return CalcSize(result, true);
}

vVSizeOf::vVSizeOf(vCellEngine* creator) : vSheetFunction(creator, "VSizeOf", 2) {}

bool vVSizeOf::Calc(VARCONTAINER& result, SFastMathParser*)
{
    return CalcSize(result, false);
}
