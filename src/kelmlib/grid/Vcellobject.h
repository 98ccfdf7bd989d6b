// A cell object: an object laid over a rectangle of a sheet's cells that may draw those cells itself,
// compute their shown text and react to the mouse. The sheet owns its objects (vCellEngine::objects)
// and holds at most one of a name. The kinds derive from this class.
#pragma once

#include "kelmlib/base/Fobject.h"
#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/Vgeom.h"
#include "kelmlib/base/Vshiftstate.h"
#include "kelmlib/base/kl.h"
#include "kelmlib/display/Vengine.h"
#include "kelmlib/grid/Vgrid.h"

#include "classlib/core/AnsiString.h"

#include <cstdint>

class FPACK;
class OBJEQU_HOLDER;

class vCellObject : public vNamedObject {
public:
    // The covered cells, all bounds included, in the sheet's logical cell coordinates.
    vRect<int32_t> rect;
    // The sheet that holds the object; not owned.
    vCellEngine* owner = nullptr;
    // Comparison rule of a sorted list of objects: 0 nesting, 1 top row, 2 left column, 3 name.
    int8_t sortStyle = 0;
    bool likeButton = false;
    bool ownerDraw = false;
    bool ownerCalc = false;
    bool preDraw = true;
    bool postDraw = true;
    bool mouseActive = false;
    bool allowDblClick = true;
    bool allowInplaceEdit = false;
    bool autoGrowSize = false;
    bool minimizeW = false;
    bool minimizeH = false;
    bool skipPopupMenu = true;
    // What OwnerDraw measured.
    int32_t measuredW = 0;
    int32_t measuredH = 0;
    // Element 0: drawn pressed; element 1: hot.
    uint8_t objState = 0;
    int8_t formatStyle = 0;
    kl typeName;
    kl outFormat;
    kl expression;
    kl hintText;
    kl valuesList;
    kl validList;
    // Index in the sheet's object index of the enclosing object; -1 none.
    int32_t parentIndex = -1;

    vCellObject();
    ~vCellObject() override;

    virtual bool SaveTo(FPACK& pack, AnsiString& prefix, bool flag);
    virtual bool LoadFrom(FPACK& pack, AnsiString& prefix, bool flag);
    // The length of the longest key SaveTo writes after "<prefix>.<Name>" (its '.' included): an
    // object stored in a sheet has a name that fits with the sheet's and this key in 63 characters.
    virtual int32_t LongestStoredKey() const;
    // SaveTo also writes an entry under the object's name alone, without the sheet's prefix (an
    // array's block): such a name must be no entry the workbook writes itself
    // (vBookEngine::OwnEntryName).
    virtual bool WritesBareEntry() const;
    // A new copy; the caller owns it.
    virtual vCellObject* GetObjectA();
    virtual void OwnerDraw(int32_t col, int32_t row, const vRect<int32_t>& cellRect, kl& text,
                           vCellState& state, bool measure);
    virtual bool MouseClick(int32_t x, int32_t y, int32_t col, int32_t row, vShiftState& shift);
    virtual void MouseDown(int32_t x, int32_t y, int32_t col, int32_t row, vShiftState& shift);
    virtual void MouseUp(int32_t x, int32_t y, int32_t col, int32_t row, vShiftState& shift);
    virtual void MouseMove(int32_t x, int32_t y, int32_t col, int32_t row, vShiftState& shift);
    virtual void KeyDown(uint16_t& key, vShiftState& shift, vBorders* borders);
    virtual void KeyUp(uint16_t& key, vShiftState& shift, vBorders* borders);
    virtual void KeyPress(uint16_t& key, vShiftState& shift, vBorders* borders);
    virtual void OnParentCResize();
    virtual vRect<int32_t> GetTextRect(vRect<int32_t>& cellRect, vCellState& state);
    // The text shown in a covered cell.
    virtual kl CalcValue(int32_t col, int32_t row);

    // The eighteen configuration keys.
    void ConfigureFrom(OBJEQU_HOLDER& values, bool withDefaults);
    // rect clipped to the owner's columns and rows, right and bottom exclusive; (0, 0, 0, 0) when it
    // lies right of or below them (or without an owner).
    vRect<int32_t> GetVisRectC();

protected:
    // Copies what every kind's GetObjectA copies of the base (all but the name, the type name and
    // the measured size) into a fresh copy.
    void CopyBaseInto(vCellObject& copy) const;
};

// Orders a list of cell objects by passes over neighbours until nothing moves; two neighbours A
// and B swap when A's comparison, chosen by A's sortStyle, puts B first: 0 B's area differs from A's
// and lies inside it, 1 B's top row is smaller, 2 B's left column is smaller, 3 A's name is greater
// (byte order); other styles keep the order. Equal neighbours keep their order. A list mixing styles
// that would swap the same pair back and forth stops after as many passes as it has objects.
template <>
void FOBJLIST<vCellObject>::Sort();

// The registry of the cell-object kinds: one prototype of each, owned by the list, in the order the
// library registers them.
FOBJLIST<vCellObject>* GetVCellObjectTypesArray();
// Builds the prototypes of the standard kinds and enters them in the registry, replacing those of
// the same name.
void RegisterVCellStandardObjects();
// A new object of the registered kind whose typeName equals type exactly; null when none. The caller
// owns it.
vCellObject* CreateVCellObjectByType(const AnsiString& type);
