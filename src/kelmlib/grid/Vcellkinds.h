// The cell-object kinds: the numerator (running numbers down a header column or along a header row),
// the button (a push button that sends an arrow key to the sheet or sorts its column), the sheet
// selector (a header-like tab cell), the image drawer (a cell drawn from the extended drawing markup)
// and the menu item (hides and shows its child rows; not registered).
#pragma once

#include "kelmlib/base/Objarray.h"
#include "kelmlib/base/Vgeom.h"
#include "kelmlib/base/Vshiftstate.h"
#include "kelmlib/base/kl.h"
#include "kelmlib/grid/Vcellobject.h"
#include "kelmlib/grid/Vgrid.h"

#include "classlib/core/AnsiString.h"

#include <cstdint>

class FPACK;

// What a button click does.
enum CELLBUTTONKIND : uint8_t {
    cbkNone = 0,
    cbkLeft = 1,  // the Left arrow key pressed and released on the sheet
    cbkRight = 2, // the Right arrow key
    cbkUp = 3,    // the Up arrow key
    cbkDown = 4,  // the Down arrow key
    cbkSort = 5,  // sorts the sheet by the button's column, alternating the order
};

// The kind of a sheet selector, given by the sheet that creates it; drawing and clicks do not depend
// on it.
enum CELLSHEETKIND : uint8_t {};

class vCellNumeratorObject : public vCellObject {
public:
    // Counts from the first numbered line instead of from the line's index.
    bool fromBegin = false;
    // Numbers run down the first column; false: along the first row.
    bool isVertical = true;
    // Added to every number.
    int32_t numberShift = 0;
    // Kept, stored and copied.
    int32_t step = 1;

    vCellNumeratorObject();
    ~vCellNumeratorObject() override;

    bool SaveTo(FPACK& pack, AnsiString& prefix, bool flag) override;
    bool LoadFrom(FPACK& pack, AnsiString& prefix, bool flag) override;
    int32_t LongestStoredKey() const override;
    vCellObject* GetObjectA() override;
    // The number of the line, formatted.
    kl CalcValue(int32_t col, int32_t row) override;
};

class vCellButtonObject : public vCellObject {
public:
    // Order of the last sort this button made; vsoNone: never sorted.
    VSORTORDER sortOrder = vsoNone;
    // Image drawn left of the caption; empty for none.
    AnsiString imgName;
    CELLBUTTONKIND kind = cbkNone;

    vCellButtonObject();
    ~vCellButtonObject() override;

    bool SaveTo(FPACK& pack, AnsiString& prefix, bool flag) override;
    bool LoadFrom(FPACK& pack, AnsiString& prefix, bool flag) override;
    int32_t LongestStoredKey() const override;
    vCellObject* GetObjectA() override;
    // Draws the button, pressed or raised, with its image and caption (or measures them).
    void OwnerDraw(int32_t col, int32_t row, const vRect<int32_t>& cellRect, kl& text, vCellState& state,
                   bool measure) override;
    // Does what the kind says; true.
    bool MouseClick(int32_t x, int32_t y, int32_t col, int32_t row, vShiftState& shift) override;
};

class vCellSheetSelectObject : public vCellObject {
public:
    CELLSHEETKIND kind = CELLSHEETKIND(1);

    vCellSheetSelectObject();
    ~vCellSheetSelectObject() override;

    bool SaveTo(FPACK& pack, AnsiString& prefix, bool flag) override;
    bool LoadFrom(FPACK& pack, AnsiString& prefix, bool flag) override;
    int32_t LongestStoredKey() const override;
    vCellObject* GetObjectA() override;
    // Draws the tab cell, raised or sunk (or measures it).
    void OwnerDraw(int32_t col, int32_t row, const vRect<int32_t>& cellRect, kl& text, vCellState& state,
                   bool measure) override;
    // False.
    bool MouseClick(int32_t x, int32_t y, int32_t col, int32_t row, vShiftState& shift) override;
    // The rectangle the in-place editor is placed on.
    vRect<int32_t> GetTextRect(vRect<int32_t>& cellRect, vCellState& state) override;
};

class vCellImgDrawerObject : public vCellObject {
public:
    vCellImgDrawerObject();
    ~vCellImgDrawerObject() override;

    vCellObject* GetObjectA() override;
    // Draws the cell text in the extended drawing markup (or measures it).
    void OwnerDraw(int32_t col, int32_t row, const vRect<int32_t>& cellRect, kl& text, vCellState& state,
                   bool measure) override;
};

class vCellMenuItemObject : public vCellObject {
public:
    uint8_t kind = 0;
    // Names of the rows the item hides and shows.
    ObjArray<kl> childNames;

    vCellMenuItemObject();
    ~vCellMenuItemObject() override;

    bool SaveTo(FPACK& pack, AnsiString& prefix, bool flag) override;
    bool LoadFrom(FPACK& pack, AnsiString& prefix, bool flag) override;
    int32_t LongestStoredKey() const override;
    vCellObject* GetObjectA() override;
    // Draws like the sheet selector.
    void OwnerDraw(int32_t col, int32_t row, const vRect<int32_t>& cellRect, kl& text, vCellState& state,
                   bool measure) override;
    // False.
    bool MouseClick(int32_t x, int32_t y, int32_t col, int32_t row, vShiftState& shift) override;
    // Sets the hidden flag of every child row on the owner.
    void HideChilds(bool hide);
};
