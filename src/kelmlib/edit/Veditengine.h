// The text-edit engine: lines with per-character appearance records, a caret and a selection, the
// flags its hosts set, the colouring rules (Vcoloring.h) and what drawing through the display
// interface needs. Hosted by the edit component and, as the in-place editor of one cell, by the grid.
//
// Positions are (column, line) pairs from 0; a column or line of vNoPosition (0x7FFFFFFF) means that
// there is no position. Inside the engine a line holds no line break. There is no undo history.
//
// Appearance: each line keeps its changes of drawing state either packed (PackedAppear: triples of
// position, operation, code; the form between drawings) or unpacked (CharChanges: one list of
// VDOChange per position, applied before that character is drawn). A code's bit 15 marks the END of
// a range, clear its START; bits 0-14 are the value.
//
// The engine opens no paint bracket: its hosts bracket every call that may draw (paint, key,
// character, mouse), so that immediate redraws reach a live device context.
#pragma once

#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/Objarray.h"
#include "kelmlib/base/Objequ.h"
#include "kelmlib/base/Varray.h"
#include "kelmlib/base/Vduallist.h"
#include "kelmlib/base/Vgdi.h"
#include "kelmlib/base/Vgeom.h"
#include "kelmlib/base/kl.h"
#include "kelmlib/display/Vdisplay.h"
#include "kelmlib/display/Vengine.h"
#include "kelmlib/edit/Vcoloring.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// What an appearance record changes (effects in Vcoloring.cpp).
enum VEDITAPPEARANCECHANGE : uint8_t {
    vacNone = 0,
    vacRuleFont = 1,     // font of a colouring rule (ChangeFont)
    vacPaper = 2,        // paper colour from RegisterColors
    vacInk = 3,          // ink colour from RegisterColors
    vacBold = 4,         //
    vacItalic = 5,       //
    vacUnderline = 6,    //
    vacHighlight = 7,    // highlight push or pop (ChangeHightLight)
    vacHighlightPop = 8, // highlight pop (RestoreHightLight)
    vacSize = 9,         //
    vacDriverSize = 10,  // size applied to the drawing state directly
    vacDriverBold = 11,  // bold applied to the drawing state directly
    vacNoEffect = 12,    // the default of a record; this and any higher value do nothing
};

// The END bit of an appearance code.
constexpr uint16_t vAppearEnd = 0x8000;

// One appearance change.
struct VDOChange {
    VEDITAPPEARANCECHANGE Operation = vacNoEffect;
    uint16_t Code = 0;

    friend bool operator==(const VDOChange&, const VDOChange&) = default;
    // The order of sorted lists of changes: by operation, then code.
    friend bool operator<(const VDOChange& a, const VDOChange& b)
    {
        return a.Operation != b.Operation ? a.Operation < b.Operation : a.Code < b.Code;
    }
    friend bool operator>(const VDOChange& a, const VDOChange& b) { return b < a; }
};

// A 64-bit stamp in two halves: lines live in stores that align them as a pointer.
struct vTextStamp {
    uint32_t Low = 0;
    uint32_t High = 0;
    friend bool operator==(const vTextStamp&, const vTextStamp&) = default;
};

// One line: the characters (no line break; count includes the terminating zero) and its metrics and
// appearance.
class vEditLine : public kl {
public:
    int32_t LineX = 0;
    int32_t LineY = 0;
    int32_t LineHeight = 0;
    int32_t LineWidth = 0;
    // Triples (position, operation, code).
    vArray<uint16_t> PackedAppear;
    // Entry p: the changes that take effect before character p is drawn.
    ObjArray<ObjArray<VDOChange>> CharChanges;

    // Set anew whenever the engine changes the line's characters (and for every new or assigned
    // line): what was found by a layout of the line holds while it is the same.
    vTextStamp TextStamp = NextTextStamp();

    vEditLine() {}
    vEditLine(const vEditLine& other);
    // Text, the four metrics and both forms of the appearance.
    vEditLine& operator=(const vEditLine& other);
    ~vEditLine() override;

    // A line stands alone on the heap, or lives in the store of the loader that made it with many
    // others (LoadText); delete gives it back to either, whoever deletes it and wherever.
    static void* operator new(size_t size) { return vEntryStore::AllocateAlone(size); }
    static void* operator new(size_t size, vEntryStore& store) { return store.Allocate(size); }
    static void operator delete(void* line, size_t size) noexcept { vEntryStore::Free(line, size); }
    static void operator delete(void* line, vEntryStore&) noexcept { vEntryStore::Free(line, 0); }

    // The line's characters were changed.
    void TextChanged() { TextStamp = NextTextStamp(); }
    // A stamp no line had before.
    static vTextStamp NextTextStamp();

    // Marks [from, to) (to vNoPosition: to the end of the line) with a start record at from and an
    // end record at to. Without keep the range's earlier changes are cleared first. An end record of
    // operation 7 goes to the front of its list. The caller passes the code with bit 15 clear.
    void MarkAppearDiap(int32_t from, int32_t to, VEDITAPPEARANCECHANGE operation, uint16_t code, bool keep);
    // CharChanges appended to PackedAppear, then emptied; nothing when it has no entries.
    void PackAppear();
    // PackedAppear into CharChanges (sized to the line's count); PackedAppear stays.
    void UnpackAppear();
};

// The nodes of line lists are made as the lines are: alone on the heap, or in a loader's store.
template <>
struct FListNodeMemory<vEditLine> {
    static void* Allocate(size_t size) { return vEntryStore::AllocateAlone(size); }
    static void Free(void* node, size_t size) noexcept { vEntryStore::Free(node, size); }
};
// The store keeps its objects aligned as a pointer.
static_assert(alignof(vEditLine) <= alignof(void*) && alignof(FLISTOBJECT<vEditLine>) <= alignof(void*));

// The edit component's presets.
enum VEDITPRESET : uint8_t { vepCPP = 0, vepCOLOREDTEXT = 1, vepMULTILINE = 2, vepLINE = 3 };

// What a host may put in front of the key handlers.
class vEditKeyFilter {
public:
    virtual ~vEditKeyFilter() {}
    // May change key; sets handled to take the event over.
    virtual void FilterKey(uint16_t& key, vShiftState& shift, bool& handled, bool isKeyUp, bool isChar) = 0;
};

// An input mask over the columns of a line: column i is editable when MaskText has a character at i
// that occurs in MaskPlaceholders; every other mask character is a literal. Positions outside the
// mask are not editable.
class vMaskHolder {
public:
    kl MaskText;
    kl MaskPlaceholders;

    virtual ~vMaskHolder() {}
    // The text a field under this mask shows when it is empty.
    virtual kl GetDefaultString();
    // The editable column that a left or right step from pos reaches.
    virtual int32_t FindPos(int32_t pos, vBorders& dir, bool skipGroup);
};

class vEditEngine : public vCustomInplaceEditEngine {
public:
    // Pixel advance of each character of the line last laid out, from column CharWidthsFrom on as
    // far as the layout measured, kept only when the array has storage (a host gives it some).
    vArray<int32_t> CharWidths;
    int32_t CharWidthsFrom = 0;
    bool CharWidthsValid = false;
    // Painting skips the gutter.
    bool HideGuiter = false;
    // The engine's own canvas set, which its host binds to the driver it makes for the engine.
    CANVASCOMMONSET CanvasSet;
    // Characters that separate words.
    kl WordDelimiters;
    // The text, one owned line each.
    FOBJLIST<vEditLine> Lines;
    // Colours of appearance operations 2 and 3: code c is entry c - 1.
    vArray<uint32_t> RegisterColors;
    // Fonts of highlight codes: code c uses entry c - 1 (1 the selection, 2 the marked range).
    ObjArray<vFont> HighlightFonts;
    // The colouring rules in order; rule i colours with font code i + 1. Owned.
    vDualList<vCustomColoringInfoHolder> ColoringRules;
    // Editing operations recolour the lines they change.
    bool EnableSyntaxRelight = true;
    // The painter neither unpacks a line before drawing nor drops its change lists afterwards.
    bool KeepAppearanceUnpacked = false;
    // The first visible line.
    int32_t TopLine = 0;
    // The selection modifier was held at the last key or mouse press.
    bool SelectModifier = false;
    // Cached GetVisibleRowCount; 0: not computed.
    int32_t VisibleRowsCache = 0;
    // Rows moved by a page key, computed by Paint.
    int32_t PageRowCount = 0;
    // Left and right pixel of the character last laid out.
    int32_t LastCharLeft = 0;
    int32_t LastCharRight = 0;
    // Asks DrawLine for its column-limit mode: the layout runs from column 0 to the column it is given.
    bool LayoutToColumn = false;
    // A marked range drawn with highlight code 2 on the line whose top pixel is MarkLine (-1: none).
    int32_t MarkFrom = 0;
    int32_t MarkTo = 0;
    int32_t MarkLine = -1;
    int32_t CaretBlinkTime = 530;
    // The system's blink time before the engine changed it; -1: not changed.
    int32_t SavedBlinkTime = -1;
    // Not owned.
    vMaskHolder* Mask = nullptr;
    vEditKeyFilter* KeyFilter = nullptr;
    // Line metrics are up to date.
    bool SizesValid = false;
    // Horizontal pixel offset of the text: 0, or negative while scrolled.
    int32_t XScroll = 0;
    // The selection ordered by line, then column, while drawing.
    vPoint<int32_t> DrawSelFrom;
    vPoint<int32_t> DrawSelTo;
    // The selection's pixels in the line being drawn.
    int32_t SelPixFrom = -1;
    int32_t SelPixTo = -1;
    // The next redraw repaints every line.
    bool NeedFullRepaint = false;
    VEDITPRESET TuneType = vepCPP;
    // Lines waiting to be redrawn; vNoPosition: done.
    vArray<int32_t> ChangedLines;
    int32_t PrevXScroll = 0;
    int32_t PrevTopLine = 0;
    // Gutter width in pixels.
    int32_t GuiterWidth = 2;
    // The highlight stack: saved drawing states, SavedFontDepth of them in use (0 to 4).
    vFont SavedFonts[4];
    int32_t SavedFontDepth = 0;
    // The highlight code last applied; 0: none.
    int32_t ActiveHighlight = 0xFFFF;

    // The line the engine coloured last, as it left it, with the rules it used: an edit of that line
    // is recoloured around the edit only (RecolourEdit). Only compared, never followed.
    struct vColouringMemo {
        const vEditLine* Line = nullptr;
        const uint16_t* Packed = nullptr;
        int32_t PackedCount = 0;
        int64_t Length = -1;
        std::vector<const vCustomColoringInfoHolder*> Rules;
    };
    vColouringMemo ColouringMemo;
    // The first column the last colouring of an edit scanned again (0: the whole line).
    int32_t RecolouredFrom = 0;

    // When a slot of the engine's per-line caches (LineSlots) was last used, and by which paint.
    struct vLineSlotUse {
        int64_t Last = 0;
        int64_t Paint = 0;
    };

    // Columns of a long line, each with the pixel width of the text before it and its first packed
    // record, found by layouts of the line as it is now: a later layout of the same line (drawing,
    // placing the caret, measuring, hit-testing) starts at the nearest one instead of measuring
    // everything before it. A layout keeps a run start in every keptColumnSpacing characters it
    // passes, in column order; every layout starts at column 0 or at a kept column and goes on from
    // there, so the columns kept cover the line from its start up to the furthest one laid out, and a
    // layout starts at most keptColumnSpacing characters before where it must. Edits behind a column
    // keep it (KeepLayoutAnchor); any other change of the line's characters (its TextStamp), its
    // appearance, the fonts or the rules lets them go. Only compared, never followed. The engine keeps
    // them for every long line a paint lays out (each line in view and the one below it) and for a
    // few lines besides (LineSlots), so that every paint of a view of long lines, and a move between
    // them, finds them on every line.
    struct vKeptColumn {
        int64_t Width = 0;
        int32_t Column = 0;
        int32_t FirstRecord = 0;
    };
    static constexpr int32_t keptColumnSpacing = 256;
    struct vLayoutAnchor {
        const vEditLine* Line = nullptr;
        vLineSlotUse Use;
        vTextStamp TextStamp;
        const char* Text = nullptr;
        int32_t Count = 0;
        const uint16_t* Packed = nullptr;
        int32_t PackedCount = 0;
        const void* Driver = nullptr;
        const void* FontHandle = nullptr;
        int32_t FontHeight = 0;
        std::vector<const vCustomColoringInfoHolder*> Rules;
        // In column order, none at column 0.
        std::vector<vKeptColumn> Columns;
        // The start of the run the last drawing layout began its view with (the last whose left edge
        // lay at or left of the text area's), kept beside the columns so that a paint of the same
        // view starts right there; column 0: none. It holds and goes with the columns.
        vKeptColumn ViewColumn;
    };
    // What the layouts know of the packed records of a line: whether they are in position order
    // (then a layout reads only those it passes, and finds the first at a column by halving), and
    // the first that is not a rule's font change (those before it leave the drawing state the last of
    // them gives). Found by reading the records once, or given by the colouring that wrote them. It
    // holds while the line has the characters (TextStamp), the record buffer and the record count it
    // had then; the colouring, which may write records in place, renews it whenever it writes. The
    // engine keeps them as it keeps the columns (LineSlots). Only compared, never followed.
    struct vPackedRecordsIndex {
        const vEditLine* Line = nullptr;
        vLineSlotUse Use;
        vTextStamp TextStamp;
        const uint16_t* Packed = nullptr;
        int32_t PackedCount = 0;
        bool Ordered = false;
        int32_t FirstOther = 0;
    };
    std::vector<vPackedRecordsIndex> PackedIndexes;
    // The index of the packed records line holds now, read now when none is kept.
    const vPackedRecordsIndex& PackedIndexOf(const vEditLine& line);
    // The colouring has just written line's packed records: in position order, every one a rule's
    // font change.
    void RenewPackedIndex(const vEditLine& line);

    // A drawing layout of the cursor line stopped at the right edge of the view before the caret:
    // CaretRect then only says that the caret lies right of the view, and scrolling to it lays the
    // line out to place it first.
    bool CaretRightOfLayout = false;
    std::vector<vLayoutAnchor> LayoutAnchors;
    // The lines whose kept columns and record indexes the engine holds: a slot of each goes to a line
    // when a layout finds something worth keeping on it. A paint (a full one, or the redraw of what
    // changed) never gives a slot it has used to another line: it takes a new one instead, so every
    // long line it lays out keeps what it found for the next paint, however many lines the view
    // shows. Outside a paint a line takes the slot used least lately once there are
    // lineSlotsBeyondPaint of them, and when a paint ends the slots beyond those it used and
    // lineSlotsBeyondPaint more go, those used least lately first: what is kept follows the view
    // (16 bytes a kept column, one in every keptColumnSpacing characters laid out, for the lines in
    // view and a few more).
    static constexpr int32_t lineSlotsBeyondPaint = 8;
    struct vLineSlots {
        // Stamps every use of a slot, for the order of the uses.
        int64_t Uses = 0;
        // Counts the paints; the one under way, 0 outside a paint (and while the sizes of every
        // line are worked out, which is no paint of a view); the paints opened inside it.
        int64_t Paints = 0;
        int64_t Painting = 0;
        int32_t Nested = 0;
    };
    vLineSlots LineSlots;
    // Opens a paint for the slots (the outermost of nested ones counts) and ends it, trimming them.
    void BeginSlotPaint();
    void EndSlotPaint();
    // The columns kept for line (which may no longer hold), or null.
    vLayoutAnchor* LayoutAnchorOf(const vEditLine& line);
    // The columns kept for line belong to it as it is now (they hold all together or not at all).
    bool LayoutAnchorHolds(const vEditLine& line);
    // Every kept column goes: the next layouts measure from column 0.
    void DropLayoutAnchors();
    // line was edited at column and recoloured from RecolouredFrom: the kept columns that held before
    // the edit and lie before both still hold.
    void KeepLayoutAnchor(const vEditLine& line, bool heldBefore, int32_t column);
    // Keeps the packed records of line before its last kept column's first record, when its columns
    // hold (then true), for RenewLayoutAnchor.
    bool SaveLayoutRecords(const vEditLine& line);
    // line was changed at or behind column and coloured again, perhaps as a whole: a kept column that
    // held before (heldBefore, from SaveLayoutRecords) and lies before the column still holds when
    // the records before it are those SaveLayoutRecords kept.
    void RenewLayoutAnchor(const vEditLine& line, bool heldBefore, int32_t column);
    std::vector<uint16_t> SavedLayoutRecords;

    // No line, no driver, no rule: the host sets a driver and loads text before drawing.
    vEditEngine();
    // SetFocus(false) first (the caret goes, the blink time is given back).
    ~vEditEngine() override;

    // --- Model (Veditmodel.cpp) ---

    // The selection, as stored, runs from (0, 0) to the end of the last line.
    bool IsAllSelected();
    // Lays lines from..to (to -1: the last) out without drawing, so that their widths and heights
    // are known; a one-line text measures line 0 alone. Then SizesValid.
    void CalcSizes(int32_t from, int32_t to);
    // Lines from TopLine that begin above the visual height (the last may be cut); cached.
    int32_t GetVisibleRowCount(bool recalc);
    // The visible line whose rows contain y, else the last visible line.
    int32_t GetLineUnderPixY(int32_t y);

    // --- Colouring and appearance (Vcoloring.cpp) ---

    void DoSyntaxHighLight(int32_t line);
    // Recolours line after an edit that replaced removed characters at column with inserted ones:
    // the appearance DoSyntaxHighLight gives, found by scanning only around the edit when the line's
    // appearance is the colouring this engine last gave it (else the whole line is coloured).
    void RecolourEdit(int32_t line, int32_t column, int32_t removed, int32_t inserted);
    void DoSyntaxHighLightAt(int32_t from, int32_t to);
    // Applies the records of position pos of the unpacked line to the drawing state.
    void ProcessAppearanceChange(vEditLine& line, int32_t pos);
    // Applies one record to the drawing state, as ProcessAppearanceChange applies each of a list.
    void ApplyAppearanceRecord(VDOChange change);
    // Pushes (start record) or pops (end record) a highlight. A fifth nested push is ignored.
    void ChangeHightLight(uint16_t code);
    // Pops a highlight; a pop of an empty stack does nothing.
    void RestoreHightLight(bool keepIfNested);
    // The font of colouring rule code, or the plain font (code 0 or no such rule).
    void ChangeFont(uint32_t code);
    // The 0-based index of the colour in RegisterColors, appended when missing.
    int32_t QuerryRegisterColor(uint32_t colour);
    // The auto-indent column: the first non-blank column of line, or of the nearest line above that
    // has one; 0 when none.
    int32_t DetectXSkip(int32_t line);

    // --- Painting (Veditpaint.cpp) ---

    void DrawLine(vEditLine& line, int32_t x, int32_t y, int32_t right, int32_t& column, int32_t lineIndex,
                  bool noDraw, bool placeCaret, bool hitTest);
    void DrawLineCachedL(vEditLine& line, int32_t x, int32_t y, int32_t right, int32_t& column, bool hitTest);
    void Paint(bool measureOnly, bool unlimitedWidth);
    void PaintEdit();
    void PaintEditSkipHandleReload();
    void RepaintAll(bool makeCursorVisible);
    void RedrawChanges(bool full);
    void DrawGuiter();
    void PrefillDrawArea(vEngineColor colour);
    bool SetCaretBlinkTime(int32_t milliseconds);
    // Scrolls (TopLine, XScroll) so that the caret is visible, redrawing the cursor line when the
    // cursor moved.
    void MakeCursorVisible();

    // --- Text loading and reading (Vedittext.cpp) ---

    // Replaces (or with append extends) the lines with a text split at CR LF, tabs expanded to 8;
    // asOneLine puts the whole text into line 0 unchanged. relight recolours every line. The
    // cursor, the selection and the sizes are the caller's.
    void LoadText(const kl& text, bool append, bool asOneLine, bool relight);
    // count 0 splits line at the cursor (Enter, with the auto-indent); count > 0 inserts empty lines
    // after line.
    void InsertLines(int32_t line, int32_t count);

    // --- Editing (Vedittext.cpp) ---

    // Swaps the two points when later stands before earlier.
    void NormalizeSelection(vPoint<int32_t>& later, vPoint<int32_t>& earlier);
    // delta characters were inserted (> 0) or removed at column of the cursor line: the selection's
    // columns on that line follow.
    void ProcessCharCountChange(int32_t column, int32_t delta);
    // 46 Delete, 8 Backspace; joins lines at the ends; repaints the cursor line.
    void DeleteChar(int32_t key);
    // Ctrl+Backspace (directions {vbsUp}): the word before the cursor.
    void DeleteWord(const vBorders& directions);
    // count whole lines from first; the selection follows unless keepSelection.
    void DeleteRange(int32_t first, int32_t count, bool keepSelection);
    // Ctrl+Y: the cursor line (the only line is emptied instead).
    void DeleteCursorLine();

    // --- Clipboard (Vedittext.cpp), plain 8-bit text through platform/Clipboard.h ---

    // The range [earlier, later) of from and to: copy puts it on the clipboard (opened with the
    // driver's window, tagged with the locale 0x0419), deleteRange removes it and puts the cursor at
    // its start. When the clipboard refuses a copy, false and nothing is deleted.
    bool CopyRangeToClipboard(const vPoint<int32_t>& from, const vPoint<int32_t>& to, bool deleteRange,
                              bool copy);
    // Inserts the clipboard's text at (column, line); select makes it the selection.
    void PasteRangeFromClipboard(int32_t column, int32_t line, bool select);

    // --- Cursor (Veditcursor.cpp) ---

    // The position the directions lead to from the cursor (not stored); may pad or trim the line,
    // moves TopLine on page moves, sets HandBackKey.
    vPoint<int32_t> FindNextPosByDir(vBorders& dir, bool modifier);
    // fromColumn: the pixel x of the centre of column value of line; else the column of the
    // character boundary nearest to pixel x value (may pad the line with blanks).
    int32_t GetSymbolPosAtPix(int32_t line, int32_t value, bool fromColumn, bool unused);

    // Applies CursorShift and keeps the cursor inside the text.
    void DoCursorXYShifting();
    // Clamps the cursor to the text and updates the selection after a cursor move.
    void CorrectCursorPos();

    // --- Engine operations ---

    bool ProcessCommandKey(uint16_t key) override;
    void GetCursorPosInPixels(int32_t& x, int32_t& y) override;
    void MoveCursorToPixPoint(int32_t x, int32_t y, vBorders* borders) override;
    void MoveCursorTo(int32_t x, int32_t y, vBorders* borders, bool flag1, bool flag2) override;
    // Records the focus; gaining it sets the blink time and makes the caret at CaretRect, losing it
    // gives the blink time back and destroys the caret.
    void SetFocus(bool focused) override;
    // PaintEdit.
    void DoPaint() override;
    void KeyDown(uint16_t& key, vShiftState& shift, vBorders* borders) override;
    void KeyUp(uint16_t& key, vShiftState& shift, vBorders* borders) override;
    void MouseDown(int32_t x, int32_t y, vShiftState& shift) override;
    void MouseUp(int32_t x, int32_t y, vShiftState& shift) override;
    void MouseDblClick(int32_t x, int32_t y, vShiftState& shift) override;
    void MouseMove(int32_t x, int32_t y, vShiftState& shift) override;
    bool MouseLeave(int32_t x, int32_t y, vShiftState& shift) override;
    void DoChar(uint16_t& character, vShiftState& shift) override;
    void MouseWheel(vShiftState& shift, int32_t delta, int32_t x, int32_t y, bool& handled) override;
    kl GetText() override;

    // The highlight font of code (1-based), the array grown with default fonts when needed.
    vFont& HighlightFont(uint16_t code);
};
