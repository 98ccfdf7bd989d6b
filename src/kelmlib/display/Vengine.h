// The common base of the library's interactive engines (the text-edit engine and the cell-grid
// engine's sheet) and the in-place editor's base.
//
// The host owns a window, forwards keyboard, mouse and paint events to the engine's virtual
// handlers and gives it a display driver (Vdisplay.h) and an informed object. The engine keeps its
// area's size and place in the window, the cursor, the last shift state and the keys held down; its
// colours live in the driver's presets, so one scheme serves every engine drawing through a driver.
// An engine is used on the thread of its host's window.
#pragma once

#include "kelmlib/base/Objarray.h"
#include "kelmlib/base/Varray.h"
#include "kelmlib/base/Vgdi.h"
#include "kelmlib/base/Vgeom.h"
#include "kelmlib/base/Vshiftstate.h"
#include "kelmlib/base/kl.h"
#include "kelmlib/display/Vdisplay.h"

#include "classlib/core/AnsiString.h"

#include <cstdint>

class vVariableValueSourcer;

// Directions of a cursor move; the engines take a set of them.
enum vBorderSet : uint8_t {
    vbsNone = 0, // set by the key handler for its pseudo-keys; read by no cursor operation
    vbsUp = 1,
    vbsLeft = 2,
    vbsRight = 3,
    vbsDown = 4,
    vbsLineStart = 5,
    vbsLineEnd = 6,
    vbsWordLeft = 7,
    vbsWordRight = 8,
    vbsPageUp = 9,
    vbsPageDown = 10,
    vbsMember11 = 11,
};
using vBorders = vSet<vBorderSet, vbsNone, vbsMember11>;
static_assert(sizeof(vBorders) == 2);

// A colour as the class library gives it: 0x00BBGGRR, or negative for a system colour (its index in
// the low byte).
using vEngineColor = int32_t;

class vInteractiveEngine : public vObject {
public:
    // The engine's name; the grid stores its objects under names that begin with it.
    AnsiString Name;
    bool Focused = false;
    // Text-edit engine: the selection is not shown.
    bool SelectionHidden = false;
    // Text-edit engine: painting marks even an empty selection.
    bool TrackSelectionPixels = false;
    // Text-edit engine: no caret is shown.
    bool CaretDisabled = false;
    // Text-edit engine: cursor operations skip their own redrawing.
    bool DrawingSuspended = false;
    // Used by the cell-grid engine's mouse handling.
    bool GridMouseFlag = false;
    // The derived engines' working rectangle (the edit engine's clip of a one-line redraw, the grid's
    // current cell).
    vRect<int32_t> WorkRect;
    // The edit engine's caret rectangle.
    vRect<int32_t> CaretRect;
    // The host's informed object; not owned.
    vVariableValueSourcer* InformedObject = nullptr;
    // Text-edit engine: characters that the character handler still swallows.
    int32_t SkipCharCount = 0;
    // The mouse cursor the grid chose (1 to 3; 0 default).
    uint8_t CursorKind = 0;
    // The last mouse press in engine coordinates.
    vPoint<int32_t> LastMousePos;
    // The shift state of the last key event.
    vShiftState ShiftState;
    // Text-edit engine: Ctrl+K was pressed and the next key is a command key.
    bool CommandPrefixPending = false;
    vDisplayDriver<TCanvas>* Driver = nullptr;
    // DeleteCanvas deletes Driver.
    bool OwnsDriver = false;
    // The engine's default font and brush, loaded from the device context by LoadDefaultsFromCanvas.
    vFont Font;
    vBrush Brush;
    // The grid's pending-invalidation flag.
    bool InvalidateAll = false;
    // A mouse press was seen and its release not yet.
    bool MouseButtonDown = false;
    // An option of the grid's key handling.
    bool GridKeyOption = true;
    // A cursor move that does not change the position hands the key back to the host.
    bool HandBackWhenStuck = false;
    bool HorzHandBack = false;
    bool VertHandBack = false;
    // The key just handled goes back to the host.
    bool HandBackKey = false;
    int32_t VisualWidth = 0;
    int32_t VisualHeight = 0;
    // The engine's area in the host window.
    int32_t XOffset = 0;
    int32_t YOffset = 0;
    // The cursor before the last key or mouse press; (-1, -1): nothing to compare.
    vPoint<int32_t> PrevCursorPos;
    // A pending cursor movement the derived engines add to CursorPos and reset.
    vPoint<int32_t> CursorShift;
    // Column and row (grid), character and line (edit).
    vPoint<int32_t> CursorPos;
    // Shift (member 0) and Ctrl (member 2) while held down.
    vShiftState HeldKeys;

    vInteractiveEngine() = default;
    vInteractiveEngine(const vInteractiveEngine&) = delete;
    vInteractiveEngine& operator=(const vInteractiveEngine&) = delete;
    // DeleteCanvas, then the font's and the brush's GDI objects go.
    ~vInteractiveEngine() override;

    virtual bool IsInvalidRegions();
    virtual void SetInformedObject(vVariableValueSourcer* object);
    virtual vVariableValueSourcer* GetInformedObject();
    virtual bool ProcessCommandKey(uint16_t key) = 0;
    // Default: (0, 0).
    virtual void GetCursorPosInPixels(int32_t& x, int32_t& y);
    virtual void MoveCursorToPixPoint(int32_t x, int32_t y, vBorders* borders);
    virtual void MoveCursorTo(int32_t x, int32_t y, vBorders* borders, bool flag1, bool flag2);
    virtual void SetFocus(bool focused);
    // Both offsets, and the driver's too.
    virtual void SetXYOffset(int32_t x, int32_t y);
    // The point lies in the engine's area, all four edges included.
    virtual bool IsInPixRect(int32_t x, int32_t y);
    // An owned driver is deleted (its AttachedEngine cleared first); a lent one stays assigned.
    // OwnsDriver becomes false.
    virtual void DeleteCanvas();
    virtual void SetVisualSize(int32_t width, int32_t height);
    // Invalidate().
    virtual void Refresh();
    // The engine's area of the driver's window is repainted later (background not erased); nothing
    // without a window.
    virtual void Invalidate();
    // The colours live in the driver's presets; without a driver the getters give 1 and the setters
    // do nothing. A system colour is stored as its current RGB value.
    virtual vEngineColor GetColorOfSelection();
    virtual void SetColorOfSelection(vEngineColor colour);
    virtual vEngineColor GetColorOfHGrid();
    virtual void SetColorOfHGrid(vEngineColor colour);
    virtual vEngineColor GetColorOfVGrid();
    virtual void SetColorOfVGrid(vEngineColor colour);
    virtual vEngineColor GetColorOfFocus();
    virtual void SetColorOfFocus(vEngineColor colour);
    virtual vEngineColor GetColorOfMarkedLine();
    virtual void SetColorOfMarkedLine(vEngineColor colour);
    virtual vEngineColor GetColorOfOutBk();
    virtual void SetColorOfOutBk(vEngineColor colour);
    virtual vEngineColor GetColorOfBk();
    virtual void SetColorOfBk(vEngineColor colour);
    // Font and Brush from the device context, when the driver has one.
    virtual void LoadDefaultsFromCanvas();
    virtual bool IsDisplayDriverAssigned();
    // The first rectangle, in array order, that contains the point once normalised; null when none.
    virtual vRect<int32_t>* IsInRects(int32_t x, int32_t y, ObjArray<vRect<int32_t>>& rects);
    virtual void DoPaint();
    // Keep ShiftState and HeldKeys (Shift member 0, Ctrl member 2).
    virtual void KeyDown(uint16_t& key, vShiftState& shift, vBorders* borders);
    virtual void KeyUp(uint16_t& key, vShiftState& shift, vBorders* borders);
    virtual void MouseDown(int32_t x, int32_t y, vShiftState& shift);
    virtual void MouseUp(int32_t x, int32_t y, vShiftState& shift);
    virtual void MouseDblClick(int32_t x, int32_t y, vShiftState& shift);
    virtual void MouseMove(int32_t x, int32_t y, vShiftState& shift);
    // True while auto-scrolling should go on.
    virtual bool MouseLeave(int32_t x, int32_t y, vShiftState& shift);
    virtual void DoChar(uint16_t& character, vShiftState& shift);
    virtual void MouseWheel(vShiftState& shift, int32_t delta, int32_t x, int32_t y, bool& handled);
    virtual kl GetText();

    // The preset colour as a class-library colour, and a class-library colour as RGB (a negative one
    // read from the system's colours).
    static uint32_t ColorToRgb(vEngineColor colour);
};

// Kinds of in-place editor; 0 is the text editor.
using INPLACEEDITTYPE = int32_t;

// The in-place editor's base: fields only; the text-edit engine sets them up and uses them.
class vCustomInplaceEditEngine : public vInteractiveEngine {
public:
    // The next key that extends the selection first drops it; every key clears this flag.
    bool DropSelectionOnSelectKey = false;
    // Set and read by the grid host around in-place editing; the engine only clears it.
    bool HostSelectionMark = false;
    // With CtrlShiftSelects: a mouse press with Shift and Ctrl held is ignored.
    bool IgnoreCtrlShiftClick = false;
    // Typed characters replace the one under the caret.
    bool IsOverwrite = false;
    // More than one line is allowed (kept for the hosts).
    bool IsMultiLine = false;
    // The caret may move past the last character; the line is padded with blanks.
    bool IsContinuousLine = true;
    // When false, moving the caret without the selection modifier hides the selection.
    bool PersistentSelection = false;
    // When false, typing never lengthens a line.
    bool IsAllowGrowText = true;
    // Typing does not advance the caret.
    bool NoMoveCursorThenInput = false;
    // Delete and Backspace may remove characters.
    bool AllowDeleteChars = true;
    // Priority of nested highlights: the higher code wins.
    bool HigherCodeWins = true;
    // The selection modifier is Shift+Ctrl instead of Shift.
    bool CtrlShiftSelects = false;
    INPLACEEDITTYPE EditType = 0;
    // The two ends of the selection (not ordered) and their values before the current press; a
    // column of 0x7FFFFFFF means no position.
    vPoint<int32_t> SelStart{0x7FFFFFFF, 0x7FFFFFFF};
    vPoint<int32_t> PrevSelStart{0x7FFFFFFF, 0x7FFFFFFF};
    vPoint<int32_t> SelEnd{0x7FFFFFFF, 0x7FFFFFFF};
    vPoint<int32_t> PrevSelEnd{0x7FFFFFFF, 0x7FFFFFFF};

    ~vCustomInplaceEditEngine() override {}
};

// No position: a column or line of this value.
constexpr int32_t vNoPosition = 0x7FFFFFFF;
