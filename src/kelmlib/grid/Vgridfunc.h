// The sheet functions that a sheet's formula engine offers its formulas: the row and column counts
// of a sheet, and the width and height of a cell object's visible rectangle. A sheet argument names
// a sheet of the workbook that the creating sheet belongs to (its `book`); the empty name means the
// creating sheet itself. The functions never fail: a sheet or object that is not there gives 0.
#pragma once

#include "kelmlib/base/Vgeom.h"
#include "kelmlib/formula/Cparser.h"

#include <cstdint>

class vCellEngine;

// What the four have in common: the sheet that created them (not owned) and the look-ups.
class vSheetFunction : public SMathFunction {
public:
    vCellEngine* sheet = nullptr;

    vSheetFunction(vCellEngine* creator, const char* functionName, int32_t arguments);
    ~vSheetFunction() override;

protected:
    // The sheet a name stands for: the creating sheet for the empty name, else the sheet of that name
    // in the creating sheet's workbook; null when there is none (always without a workbook).
    vCellEngine* ChooseSheet(const AnsiString& sheetName) const;
    // RowCount and ColCount: the count member of the sheet named by the one argument.
    bool CalcCount(VARCONTAINER& result, int32_t vCellEngine::*count);
    // HSizeOf and VSizeOf: the visible rectangle's width (horizontal) or height of the object named
    // by the second argument on the sheet named by the first.
    bool CalcSize(VARCONTAINER& result, bool horizontal);
};

// RowCount(sheet) and ColCount(sheet): the sheet's row or column count. HSizeOf(sheet, object) and
// VSizeOf(sheet, object): the width in columns or the height in rows of the object's visible
// rectangle.
#define VGRID_SHEET_FUNCTION_CLASS(cls)                                                                      \
    class cls : public vSheetFunction {                                                                      \
    public:                                                                                                  \
        explicit cls(vCellEngine* creator);                                                                  \
        bool Calc(VARCONTAINER& result, SFastMathParser* owner) override;                                    \
    }
VGRID_SHEET_FUNCTION_CLASS(vFRowCount);
VGRID_SHEET_FUNCTION_CLASS(vFColCount);
VGRID_SHEET_FUNCTION_CLASS(vHSizeOf);
VGRID_SHEET_FUNCTION_CLASS(vVSizeOf);
#undef VGRID_SHEET_FUNCTION_CLASS
