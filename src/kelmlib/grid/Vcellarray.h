// The characteristic-array cell object: the cells it covers make one typed binary array. A parameter
// description gives the element type (and so the element width), units and texts; the sheet's
// package keeps the array as one block under the object's bare name, and a block can be poured back
// into the cells. The array's cells are drawn on their own paper colour.
#pragma once

#include "kelmlib/base/Vgeom.h"
#include "kelmlib/base/kl.h"
#include "kelmlib/formula/Dfunctype.h"
#include "kelmlib/grid/Vcellobject.h"
#include "kelmlib/grid/Vgrid.h"

#include "classlib/core/AnsiString.h"

#include <cstdint>

class FPACK;
class TMEM;

class vCellCrArrayObject : public vCellObject {
public:
    // The element description: type UINT16 (2 bytes), unit "АЦП" by default. The element width is
    // the type's fixed size; size follows it.
    DParameter param;
    // Kept, stored and copied.
    AnsiString path;
    // Paper colour of the array's cells (TColor); yellow by default.
    int32_t color = 0x0000FFFF;

    vCellCrArrayObject();
    ~vCellCrArrayObject() override;

    // The base entries, the parameter's definition, the colour, the path, and the array block under
    // the object's name alone where no other entry lies: not under a name the workbook stores its
    // own entries under (vBookEngine::OwnEntryName), nor over an entry of another kind (an older
    // name holding '.' may be another sheet's entry); a block there before is replaced. The cells
    // the block is made of are stored with the sheet either way. Throws std::bad_alloc when the
    // block cannot be had.
    bool SaveTo(FPACK& pack, AnsiString& prefix, bool flag) override;
    // The base entries, the parameter's definition, the path and the colour; the block is not read.
    // A damaged definition (one that does not parse, a type that holds no number, a size that is not
    // the type's width) is refused whole: false, and the object keeps everything it had.
    bool LoadFrom(FPACK& pack, AnsiString& prefix, bool flag) override;
    int32_t LongestStoredKey() const override;
    // The block, under the object's name alone.
    bool WritesBareEntry() const override;
    vCellObject* GetObjectA() override;
    // The cell's text on the array's paper (darkened by a third when selected or focused).
    void OwnerDraw(int32_t col, int32_t row, const vRect<int32_t>& cellRect, kl& text, vCellState& state,
                   bool measure) override;

    // Fills block from the shown values of the covered cells (clipped to the sheet), row after row,
    // each row from left to right. False, block untouched, when the rectangle lies outside the sheet
    // (or there is no owner). Throws std::bad_alloc when the block's size cannot be had.
    bool CreateArrayTo(TMEM& block);
    // Writes the block's whole elements into the covered cells' stored texts (a cell holding a
    // formula keeps it); cells past the block's last whole element are emptied. Neither notifies
    // nor repaints. False, nothing changed, when the rectangle lies outside the sheet.
    bool ReloadArrayFrom(TMEM& block);
    // Bytes per element: KL::FixSizeOf of the parameter's type.
    int32_t ElementSize() const;
};
