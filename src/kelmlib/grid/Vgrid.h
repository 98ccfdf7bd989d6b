// The cell grid's sheet: vCellEngine, one page of text cells in rows and columns, with the records it
// keeps of its painting (CoordCalculator, CELLDETECT), the codes it notifies its host with
// (VCELLNOTIFY) and the in-place configurator through which it edits cells.
//
// Rows and columns are addressed by logical index (the order shown). Every per-row and per-column
// array and the cell store translate a logical into a physical position through their current index
// table; moving and sorting permute only the tables. The cell store is organised by column: the
// outer array of `cells` (Array2d's `rows` member) holds one array per column, indexed by column, and
// each of those holds that column's texts, indexed by row: the text at (column c, row r) is
// cells.Cell(c, r).
//
// Pixel model: (0, 0) is the top-left of the first fixed cell; a column of width w takes w + 1
// pixels, the last being its grid line, and rows likewise; hidden lines take no pixels; the fixed
// columns and rows come first, then the scrolled ones from the scroll origin (firstCellX,
// firstCellY).
//
// A sheet never calls its host: it notifies it through the informed object (codes VCELLNOTIFY,
// values in ArgText and IntArgs[0..3]), asks its consent through the answer and asks it for its
// window (VCN_GETWINDOW) before every operation that draws or measures. Without an informed object a
// sheet opens no device context, paints nothing and takes input without notifying.
//
// The current cell is the engine base's CursorPos (x column, y row); the cell at the last remember
// point is PrevCursorPos; the base's InvalidateAll is the full-repaint request and MouseButtonDown
// the pressed flag. A sheet is used on the thread of its host's window and has no lock of its own.
#pragma once

#include "kelmlib/base/Array2d.h"
#include "kelmlib/base/Dfile.h"
#include "kelmlib/base/Fobject.h"
#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/Objarray.h"
#include "kelmlib/base/Usefullib.h"
#include "kelmlib/base/Varray.h"
#include "kelmlib/base/Vduallist.h"
#include "kelmlib/base/Vgeom.h"
#include "kelmlib/base/Vshiftstate.h"
#include "kelmlib/base/kl.h"
#include "kelmlib/display/Vdisplay.h"
#include "kelmlib/display/Vengine.h"

#include "classlib/core/AnsiString.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class FPACK;
class MATHENGINE;
class OBJEQU_HOLDER;
class vBookEngine;
class vCellObject;
class vCellEngine;
class vVariableValueSourcer;
// What a cell button does when clicked, and the kind of a sheet selector (the cell-object kinds).
enum CELLBUTTONKIND : uint8_t;
enum CELLSHEETKIND : uint8_t;

// Notification codes: the code argument of the informed object's SendCommandArg.
enum VCELLNOTIFY : int32_t {
    VCN_CLICK = 0,
    VCN_DBLCLICK = 1,
    VCN_MOUSEUP = 2,
    VCN_MOUSEDOWN = 3,
    VCN_MOUSEMOVE = 4,
    VCN_KEYUP = 5,
    VCN_KEYDOWN = 6,
    VCN_COLSIZINGBEGIN = 7,
    VCN_ROWSIZINGBEGIN = 8,
    VCN_SIZINGEND = 9,
    VCN_ROWMOVINGBEGIN = 10,
    VCN_COLMOVINGBEGIN = 11,
    VCN_MOVINGEND = 12,
    VCN_SORTED = 13,
    VCN_CHANGED = 14,
    VCN_APPLYEDITTEXT = 15,
    VCN_APPLYCLPTEXT = 16,
    VCN_SHEETDELETED = 17,
    VCN_SHEETCREATED = 18,
    VCN_PAGECHANGED = 19,
    VCN_PAGECHANGING = 20,
    VCN_ALLOWCHANGECELL = 21,
    VCN_MOUSEWHEEL = 22,
    VCN_GETWINDOW = 23,
    VCN_GETHOST = 24,
};

// Elements of a cell's draw state.
enum V_Grids__3 : uint8_t {
    gsSelected = 0,
    gsFocused = 1,
    gsFixed = 2,
    gsLineHeader = 3,    // fixed cell of a line that a selection covers across all scrolled lines
    gsMoveTarget = 4,    // the drop position while a column or row is dragged
    gsSortedAsc = 5,     // the header of the last sort, ascending
    gsSortedDesc = 6,    // the same, descending
    gsUnused7 = 7,       // never set by the sheet
    gsCurrentHeader = 8, // fixed cell of the current row or column
    gsMarkedLineHeader = 9,
    gsSelectionHeader = 10, // fixed cell of a line that a selection covers in part
};
using vCellState = vSet<V_Grids__3, 0, 10>;
static_assert(sizeof(vCellState) == 2);

// Order of a sort.
enum VSORTORDER : uint8_t { vsoNone = 0, vsoAscending = 1, vsoDescending = 2 };

// The pixel positions of the columns and rows painted by the last full pass, in painting order.
class CoordCalculator {
public:
    struct COORD {
        int32_t start = 0; // first pixel
        int32_t end = 0;   // last pixel: start + the size
        int32_t index = 0; // column or row number
    };

    vArray<COORD> cols;
    vArray<COORD> rows;
    // Indices of the last valid entries; -1: the tables are not built.
    int32_t lastCol = -1;
    int32_t lastRow = -1;
    // The largest row and column recorded in the current pass; -1 at its start.
    int32_t maxRow = -1;
    int32_t maxCol = -1;
    // Pixel rectangle of the last successful lookup.
    vRect<int32_t> found;

    // Bisection of entries 0..last by pixel (compared unsigned, so a negative pixel never matches):
    // the number of the entry holding it, its start and end in the outputs; -1 when none.
    int32_t FindByPixel(vArray<COORD>& table, int32_t last, uint32_t pixel, int32_t& start, int32_t& end);
    // The same by column or row number.
    int32_t FindByIndex(vArray<COORD>& table, int32_t last, int32_t& start, int32_t& end, uint32_t number);
    // lastCol, lastRow, maxRow and maxCol to -1.
    void Reset();
};

// Results of paint passes and hit tests, and the in-place editor's remembered cursor.
class CELLDETECT {
public:
    vPoint<int32_t> editCursorPos;
    vPoint<int32_t> editPos2;
    vBorders editCursorDir;
    bool editPosValid = false;
    bool cacheRectValid = false;
    bool cachePointsValid = false;
    int16_t editRectData16 = 0;
    int32_t editRectData = 0;
    vPoint<int32_t> mousePoint;
    vRect<int32_t> hitRect;
    int32_t hitCol = 0;
    int32_t hitRow = 0;
    vPoint<int32_t> hitOffset;
    // Text extent of the last measured cell.
    vPoint<int32_t> measure;
    bool painted = false;
    // The visible part of a partly visible last row; -1: none.
    int32_t lastRowPart = 0;
    vPoint<int32_t> maxPainted;
    vPoint<int32_t> maxCellPos;
    vPoint<int32_t> firstCellPos;
    // First column, first row, last fully visible column, last fully visible row.
    vRect<int32_t> visible;
    // Lists of rectangle lists for invalidation; the lists are owned.
    ObjArray<ObjArray<vRect<int32_t>>*> rectLists;
    int32_t resizeTolerance = 5;
    uint8_t onResizeLine = 0;
    int32_t measureTmp = 0;
    int32_t paintLimitCol = 0x7FFFFFFF;
    int32_t paintLimitRow = 0x7FFFFFFF;

    CELLDETECT() = default;
    CELLDETECT(const CELLDETECT&) = delete;
    CELLDETECT& operator=(const CELLDETECT&) = delete;
    ~CELLDETECT();
    // Deletes the lists and empties rectLists.
    void ClearRectLists();
};

// One record of a sheet's own clipboard: the top-left cell of a copied rectangle and its text table.
// Copies copy the text.
class ONEFILECLIPBOARDRECORD {
public:
    int32_t column = 0;
    int32_t row = 0;
    // Never null.
    std::unique_ptr<mFile> text;

    ONEFILECLIPBOARDRECORD();
    ONEFILECLIPBOARDRECORD(const ONEFILECLIPBOARDRECORD& other);
    ONEFILECLIPBOARDRECORD& operator=(const ONEFILECLIPBOARDRECORD& other);
    ~ONEFILECLIPBOARDRECORD();

    // Records order by cell, row first.
    friend bool operator<(const ONEFILECLIPBOARDRECORD& a, const ONEFILECLIPBOARDRECORD& b)
    {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    }
    friend bool operator>(const ONEFILECLIPBOARDRECORD& a, const ONEFILECLIPBOARDRECORD& b) { return b < a; }
};

// The object through which a sheet creates, fills and ends its in-place editor. The defaults make
// the text editor (kind 0) and act only on editors of that kind.
class vInplaceConfigurator : public vNamedObject {
public:
    // True while editors are opened over a block of cells.
    bool batchMode = false;

    ~vInplaceConfigurator() override;

    virtual INPLACEEDITTYPE GetInplaceType(int32_t col, int32_t row, const vRect<int32_t>& rect,
                                           const kl& text);
    // Default: 4 (text beam).
    virtual uint8_t GetCursorType(vCellEngine* sheet, int32_t col, int32_t row);
    virtual vCustomInplaceEditEngine* CreateInplaceEdit(INPLACEEDITTYPE type, vCellEngine* sheet,
                                                        vRect<int32_t>& rect, vPoint<int32_t> cell,
                                                        bool emptyText, bool caretToEnd);
    virtual void DeleteInplaceEdit(vCellEngine* sheet);
    // Default: true; the text may be changed.
    virtual bool UpdateChanges(vCellEngine* sheet, kl& text, int32_t col, int32_t row);
    // Default: true.
    virtual bool ReloadEdit(vCellEngine* sheet, int32_t col, int32_t row);
    virtual void PrepareEdit(vCustomInplaceEditEngine* edit, vCellEngine* sheet, int32_t col, int32_t row,
                             const vRect<int32_t>& rect, const kl& text);
    virtual void SetEditText(vCustomInplaceEditEngine* edit, vCellEngine* sheet, int32_t col, int32_t row,
                             const vRect<int32_t>& rect, const kl& text);
    // Default: nothing.
    virtual void PosChanged(vCustomInplaceEditEngine* edit, vCellEngine* sheet, int32_t newCol,
                            int32_t newRow, int32_t oldCol, int32_t oldRow);
    // Default: nothing.
    virtual void CheckChanges(vCustomInplaceEditEngine* edit, vCellEngine* sheet, vPoint<int32_t> cell);
    virtual bool ShowFromEdit(vCustomInplaceEditEngine* edit, vCellEngine* sheet, int32_t col, int32_t row,
                              const vRect<int32_t>& rect, const kl& text, vCellState* state,
                              CELLDETECT* detect);
    // Default: true.
    virtual bool RemoveLocalSelections();
    // Default: true.
    virtual bool IsLocalSelections();
};

class vCellEngine : public vInteractiveEngine {
public:
    // Index of markCells.
    enum MARKINGITEM : uint8_t { miDropMark = 0, miSortedHeader = 1, miDragStart = 2 };

    // A named set of marked areas.
    class vMarkingType : public vNamedObject {
    public:
        // In cell coordinates; each may be stored reversed.
        ObjArray<vRect<int32_t>> rects;
        kl note;
    };

    int32_t yPosOfMarkedLine = -1;
    bool markedLineInFixed = true;
    bool markedLineInData = true;
    bool currentLineHighlight = false;
    CoordCalculator coords;
    bool hideTopFixedText = false;
    // The workbook's eight edit option bytes; not owned.
    uint8_t* editSettings = nullptr;
    int32_t autoScrollDelay = 60;
    int32_t autoScrollDelayV = 60;
    int32_t autoScrollDelayH = 60;
    // The sheet's formula engine (a ResourceManager), owned; null: formulas off.
    MATHENGINE* parser = nullptr;
    // Not owned (unless it is ownConfigurator).
    vInplaceConfigurator* editConfigurator = nullptr;
    vInplaceConfigurator* ownConfigurator = nullptr;
    bool noEditRepaint = false;
    bool keepEditCursorPos = false;
    bool inplaceEditExternal = true;
    // Set while the sheet is a workbook's active sheet; not owned.
    vBookEngine* book = nullptr;
    // The workbook whose list holds the sheet, set when the sheet joins it; not owned. Its sheets are
    // stored in one package: a name given in one of them is held against the others' objects.
    vBookEngine* workbook = nullptr;
    Array2d<kl> cells;
    vDualList<vCellObject> objects;
    // Why the last object the sheet was to place was refused; empty when it was placed.
    AnsiString objectRefusal;
    ObjArray<AnsiString> rowNames;
    ObjArray<int16_t> rowHeights;
    ObjArray<int16_t> colWidths;
    ObjArray<bool> rowHidden;
    ObjArray<bool> colHidden;
    ObjArray<vRect<int32_t>> selections;
    ObjArray<vRect<int32_t>> copyRects;
    ObjArray<vRect<int32_t>> redrawRects;
    ObjArray<vRect<int32_t>> invalidRegions;
    ObjArray<vRect<int32_t>> prevSelections;
    ObjArray<vRect<int32_t>> extraRects;
    bool drawOutlines = false;
    bool trackEditSelection = false;
    vDualList<vMarkingType> markings;
    ObjArray<ONEFILECLIPBOARDRECORD> ownClipboard;
    int32_t updBaseRow = 0;
    int32_t updBaseCol = 0;
    int32_t updCols = 0;
    int32_t updRows = 0;
    TMEM updMatrix{-1};
    vCustomInplaceEditEngine* inplaceEdit = nullptr;
    bool allowTabGoing = true;
    bool resizing = false;
    bool colMoving = false;
    bool rowMoving = false;
    int32_t resizeLine = 0;
    int32_t resizeStartSize = 0;
    int32_t pageStep = -1;
    bool needHGrid = true;
    bool needVGrid = true;
    bool lineSelect = false;
    bool allowMultiSelect = true;
    bool allowMoveSelectionWithMouseDown = true;
    bool allowSelect = true;
    bool autoResizeLastColumn = false;
    bool allowVertMoving = false;
    bool allowHorzMoving = false;
    bool allowEdit = true;
    bool allowF2Edit = true;
    bool allowKeybClipboard = true;
    bool allowFixedLProect = true;
    bool allowFixedTProect = true;
    bool allowFixedCLProect = true;
    bool allowFixedCTProect = true;
    bool allowFixedSelect = true;
    bool allowColSizing = true;
    bool allowRowSizing = true;
    bool allowVSort = false;
    bool notifyClpPasteCell = true;
    bool leftNumerate = false;
    bool topNumerate = false;
    int32_t ownObjectIndex = -1;
    bool formulaTextMode = false;
    int32_t ownObjectCol = -1;
    int32_t ownObjectRow = 0;
    int32_t anchorCol = 0;
    int32_t anchorRow = 0;
    vRect<int32_t> ownObjectRect;
    bool mouseDownInCells = false;
    VSORTORDER lastSortOrder = vsoNone;
    // One cell per MARKINGITEM; column -1: empty.
    vArray<vPoint<int32_t>> markCells;
    CELLDETECT detect;
    bool mouseHandled = false;
    bool invalidatePending = false;
    // colWidths or rowHeights while a border is dragged; not owned.
    ObjArray<int16_t>* resizeSizes = nullptr;
    // Output format of cell objects whose own format is empty.
    kl parserText;
    int32_t editCol = 0;
    int32_t editRow = 0;
    int32_t firstCellX = 0;
    int32_t firstCellY = 0;
    int32_t prevFirstCellX = 0;
    int32_t prevFirstCellY = 0;
    int32_t fixXCount = 0;
    int32_t fixYCount = 0;
    int32_t rowCount = 0;
    int32_t colCount = 0;
    bool mouseInFixedCols = false;
    bool mouseInFixedRows = false;

    // Members at their initial values, the own configurator, then RenewGrid.
    vCellEngine();
    ~vCellEngine() override;

    // --- Model and lifecycle ---
    // Grows or shrinks every array at once; when the memory cannot be had (std::bad_alloc) the sheet
    // stays as it was.
    void SetGridSize(int32_t columns, int32_t rows);
    // SetGridSize within the bounds the settings keys apply: columns 0-100,000, rows 0-1,000,000,
    // and at most 2,000,000 cells (a wide sheet gets fewer rows).
    void SetBoundedGridSize(int32_t columns, int32_t rows);
    void SetDefaultCellSize(int32_t width, int32_t height);
    // position 0x7FFFFFFF: at the end.
    void AddRows(int32_t position, int32_t count, const kl& fill);
    void DeleteRows(int32_t position, int32_t count);
    void AddCols(int32_t position, int32_t count, const kl& fill);
    void DeleteCols(int32_t position, int32_t count);
    // Deletes the rows (columns with rows false) of every run, first and last line included, in one
    // pass over each array. The runs ascend and neither overlap nor touch.
    void DeleteLineRuns(bool rows, const std::vector<std::pair<int32_t, int32_t>>& runs);
    void RecreateIndexTables();
    void ApplyITableOrder();
    int32_t GetDataX(int32_t column, bool* hidden);
    int32_t GetDataY(int32_t row, bool* hidden);
    int32_t GetDX();
    int32_t GetDY();
    bool IsInvalidRegions() override;
    // Hands the pending repaint regions to the host's window (all of the sheet's area when a full
    // repaint is asked for or the window already waits for a paint) and empties them (Windows).
    void NotifyInvalidateRegions();
    bool ProcessCommandKey(uint16_t key) override;
    void SetFocus(bool focus) override;
    void SetVisualSize(int32_t width, int32_t height) override;
    // Column and row index tables set up (identity) or dropped.
    void InitVertMovingSystem(bool on);
    void InitHorzMovingSystem(bool on);
    // Resets the sheet to its initial state (construction's last step).
    void RenewGrid();

    // --- Configuration: the 35 keys ---
    void ConfigureFrom(OBJEQU_HOLDER& holder, bool defaults);

    // --- Notifications ---
    // The coded notification; true (allowed) without an informed object.
    bool Notify(VCELLNOTIFY code);
    // The cell in IntArgs[0..1], the mouse (less the offset) in IntArgs[2..3], then Notify.
    bool NotifyCell(VCELLNOTIFY code, int32_t col, int32_t row, int32_t x, int32_t y);
    // The text notification with the path "book::sheet" and the current row's name.
    void InformEvent(const kl& event);
    // The window the host answers VCN_GETWINDOW with (IntArgs[0], set to 0 before asking); null
    // without an informed object.
    void* AskWindow();

    // --- Geometry, hit testing and scroll position ---
    void Cell2Rect(int32_t col, int32_t row, vRect<int32_t>& out);
    void Cell2Rect3(int32_t col, int32_t row, vRect<int32_t>& out);
    bool Cell2Rect2(int32_t col, int32_t row, vRect<int32_t>& out);
    vPoint<int32_t> DetectCellAtMouse(int32_t x, int32_t y);
    void CalcActualVisibleCAndR(const vRect<int32_t>& cellRange, int32_t& cols, int32_t& rows);
    int32_t FindNextVisibleCol(int32_t from, bool backward);
    int32_t FindNextVisibleRow(int32_t from, bool backward);
    bool DetectNotHiddenX(int32_t& index, bool backwardFirst);
    bool DetectNotHiddenY(int32_t& index, bool backwardFirst);
    void CheckFirstCell(bool full);
    void MakeCellVisible(const vPoint<int32_t>& cell);
    bool ScrollWindow(vBorders& dirs, bool byPage);
    int32_t CalcSBPageSize(bool vertical, int32_t max, int32_t min);
    int32_t CalcSBPosition(bool vertical);
    int32_t CalcFirstCellBySBPosition(int32_t position, bool vertical);
    void SetFirstCellBySBPosition(int32_t position, bool vertical);

    // --- Painting pipeline ---
    void PaintCells(bool hitTest, bool calcOnly, bool skipFixed);
    void PaintSub(int32_t fromCol, int32_t fromRow, const vRect<int32_t>& area, bool fixedPass, bool hitTest,
                  bool calcOnly);
    void AfterPaintCells();
    void PaintAfter(bool paintOutside);
    void PaintOutCellFone(int32_t width, int32_t height);
    void PaintOutLine(const vRect<int32_t>& cellRange);
    void PaintFixedFrom(int32_t ignored, bool columns);
    void DrawRectOfCells(int32_t col, int32_t row, int32_t cols, int32_t rows, bool resetPresets);
    bool DrawLastOwn(int32_t x, int32_t y, bool leaving);

    // --- Cell drawing ---
    void GetCellState(int32_t col, int32_t row, vCellState& state, int32_t objectIndex);
    void TuneCellTextByState(vCellState& state);
    void PreDrawCell(int32_t col, int32_t row, const vRect<int32_t>& rect, vCellState& state);
    void PostDrawCell(int32_t col, int32_t row, const vRect<int32_t>& rect, vCellState& state);
    // objectIndex -2: look the covering object up; -1: none.
    void DrawCellOwn(int32_t col, int32_t row, vRect<int32_t>& rect, int32_t objectIndex, vCellState* state,
                     bool measure);
    void DrawCellDef(int32_t col, int32_t row, const vRect<int32_t>& rect, const kl& text, vCellState& state,
                     bool measure);
    void DrawCellText(int32_t col, int32_t row, const vRect<int32_t>& rect, const kl& text, vCellState& state,
                      bool measure);
    void DrawLeftProection(TMEM& done, int32_t row);
    void DrawTopProection(TMEM& done, int32_t col);
    void DrawLineProection(char* done, int32_t row, vRect<int32_t>& cellRange);

    // --- Invalidation and blit scrolling ---
    bool RememberInvalidateObjects();
    void CheckInvalidating(bool forceFull, bool recreateEdit);
    void FillInvalidateRects();
    void FillSelectionsDifferences(bool forceLeft, bool forceTop, bool useMatrix);
    void PreFillUpdMatrix(char* done, vRect<int32_t>& block, int32_t cols, int32_t rows, bool clearPrev);
    void RedrawCell(int32_t col, int32_t row, vRect<int32_t>& rect);
    // Move painted pixels after the origin changed (Windows; elsewhere the lines are redrawn).
    void ScrollAreaY(int32_t oldFirst, int32_t newFirst);
    void ScrollAreaX(int32_t oldFirst, int32_t newFirst);
    // Moves a pixel block of the device context through a temporary bitmap (Windows only).
    void MoveAreaThroughCache(void* dc, int32_t dx, int32_t dy, const vRect<int32_t>& area);
    void CreateRectOfCache(vRect<int32_t>& cellRange, bool flag);
    void CreatePointsOfCache(vArray<vPoint<int32_t>>& cellList, bool flag);
    void UpdateRectsOfCache(const ObjArray<vRect<int32_t>>& rects, bool flag);

    // --- Automatic sizing ---
    void MeasureCellValue(int32_t col, int32_t row, bool adjust, bool fitWidthFlag, bool shrinkHeight,
                          const vRect<int32_t>& limits, int32_t objectIndex);
    void DoAutocorrectCellsSize();
    void AutocorrectCellsSizeInRange(const vRect<int32_t>& cellRange, bool fitWidth, bool shrinkHeight);
    void ResizeLastColumn();
    int32_t CalcColWidths(int32_t from, int32_t to, bool includeHidden);
    int32_t CalcRowHeights(int32_t from, int32_t to, bool includeHidden);
    void ChangeColsWidth(int32_t width, int32_t from, int32_t to);
    void ChangeRowsHeight(int32_t height, int32_t from, int32_t to);
    void SetDefaultCellW(int16_t width, int32_t from, int32_t to);
    void SetDefaultCellH(int16_t height, int32_t from, int32_t to);

    // --- Cell formulas ---
    void CreateParser();
    void DeleteParser();
    // owner null: look for the owning cell object; pointing at -2: ignore cell objects; otherwise it
    // receives the owner found (-1 none).
    kl GetValue(int32_t column, int32_t row, int32_t* owner);
    kl GetValueThruParser(int32_t column, int32_t row);

    // --- Selection (the part the size operations use) ---
    void ShrinkSelectionSizes(ObjArray<vRect<int32_t>>& list, int32_t cols, int32_t rows);
    void CheckSelectionsSize();

    // --- Cell objects ---
    // Places the object (owned from here on) at the end of the list; an object of the same name goes
    // first. The index is rebuilt; nothing is repainted or notified. An object whose name the sheet
    // could not store (StorableObjectName) is destroyed instead, with objectRefusal saying why: false.
    bool PlaceObject(vCellObject* object);
    // Removes and destroys the first object of the name; false when there is none.
    bool RemoveObjectByName(const kl& name);
    void CreateButtonCell(int32_t x, int32_t y, const kl& name, const kl& text, CELLBUTTONKIND kind,
                          const AnsiString& imageName);
    void CreateSheetSelectCell(int32_t x, int32_t y, const kl& name, const kl& text, CELLSHEETKIND kind);
    void CreateExtDrawCell(int32_t x, int32_t y, const kl& name, const kl& text);
    void CreateExtDrawRange(const vRect<int32_t>& area, const kl& name);
    // area null: the first selection rectangle, else the object's own.
    void CreateCrArrayObject(const kl& name, const kl& parameters, int32_t color, const kl& path,
                             const vRect<int32_t>* area);
    // Numbering on places the numerator (a numerator already there is made again), off removes it;
    // the flag follows. A numerator the sheet cannot place (PlaceObject) leaves the flag off: false,
    // with objectRefusal saying why.
    bool SetLeftNumerate(bool on, int32_t start);
    bool SetTopNumerate(bool on, int32_t start);
    // "btnToLeft" on (x, y) and "btnToRight" on (x + 1, y), then automatic cell sizing.
    void CreateSheetMovementButtons(int32_t x, int32_t y);
    // One sheet selector per scrolled column in row 0.
    void ForceSheetSelLine();
    // Sort buttons on row 0 of the columns from..to-1 (only with fixed rows).
    void CreateVSortButtons(int32_t from, int32_t to);
    // Every object's owner and its innermost enclosing object.
    void TuneParents();
    void MoveObjects(const vPoint<int32_t>& from, const vPoint<int32_t>& to, const vArray<int32_t>& indices);
    // Appends the indices of the objects lying inside the rectangle.
    void SelectObjects(const vRect<int32_t>& rect, vArray<int32_t>& out);
    // Appends the indices (in objects.Index) of the objects whose area contains the cell.
    void FindDataOwnersObj(const vPoint<int32_t>& cell, vArray<int32_t>& out);
    void GetMinMaxObjYPos(int32_t& minTop, int32_t& maxBottom);
    void GetMinMaxObjXPos(int32_t& minLeft, int32_t& maxRight);
    // Some pair of objects (the second's type name matching the mask) shares a cell; with a report
    // every such pair is listed as "A,B".
    bool IsObjectsIntersect(const kl& typeMask, FOBJLIST<kl>* report);

    // --- Named rows ---
    void CreateHeadedColumns(const kl& description, bool reset, int32_t fixedCols);
    kl GetItemByHead(const kl& header, int32_t row);
    void SetItemByHead(const kl& header, const kl& value, int32_t row);
    // Stores the pieces of values (split at separator) in consecutive cells of the row from the
    // column on.
    void SetRowValues(int32_t row, int32_t firstCol, const kl& values, bool skipHidden, char separator);
    bool SetPosToItemC(const kl& value, int32_t column, bool select);
    bool SetPosToVNamed(const kl& name, bool select);
    void GetListOfSelectedInColumn(FOBJLIST<kl>& list, int32_t column, int32_t fromRow, int32_t toRow);
    void GetListOfVNamesSelected(FOBJLIST<kl>& list, int32_t fromRow, int32_t toRow);
    void SelectItemsByColumn(FOBJLIST<kl>& values, int32_t column, int32_t fromRow, int32_t toRow);
    void SelectItemsByVNames(FOBJLIST<kl>& names, int32_t fromRow, int32_t toRow);
    void DeleteByVName(const kl& name, int32_t fromRow, int32_t toRow);
    // The row's name; empty outside rowNames.
    kl RowName(int32_t row);

    // --- In-place editing (the part the model and invalidation use) ---
    void DeleteInplaceEdit();
    void ReCreateEdit(int32_t col, int32_t row);
    bool ShowThruEditConfigurator(int32_t col, int32_t row, vRect<int32_t>& rect, vCellState* state,
                                  CELLDETECT* detect);

    // --- Selection ---
    // Moves the current cell to the cell and extends the active rectangle from the anchor.
    void MoveSelectionEnd(const vPoint<int32_t>& cell);
    // Selects the data area (or the whole sheet with its fixed cells); with toggle a second call
    // clears the selection.
    void SelectAll(bool toggle, bool withFixed);
    // The selection becomes the current cell alone.
    void SelectFocusCell();
    // Collapses the selection to one corner cell of its last rectangle (corner 5 to 8).
    void PointizeSelection(vBorderSet corner, vPoint<int32_t>* newCurrent);
    // Cuts the rows of band out of the first rectangle they cross, or adds band when none does.
    void BreakSelection(ObjArray<vRect<int32_t>>& list, vRect<int32_t>& band, bool removeSplit,
                        bool normalize);
    // The same for the columns of band.
    void BreakSelectionVert(ObjArray<vRect<int32_t>>& list, vRect<int32_t>& band, bool removeSplit,
                            bool normalize);
    // The cell lies in a selection rectangle.
    bool IsInSelection(vPoint<int32_t>& cell);
    // Normalises every rectangle of the list in place.
    void Normalize(ObjArray<vRect<int32_t>>& list);
    // The smallest left and the smallest top over the list's rectangles.
    void GetUpLeftOfSelectionTo(int32_t& col, int32_t& row, ObjArray<vRect<int32_t>>& list);
    // Shifts the rectangles so that their upper-left point lands on (col, row).
    void MoveUpLeftOfSelectionTo(int32_t col, int32_t row, ObjArray<vRect<int32_t>>& list);
    // Drops empty rectangles and pulls the others into the data area.
    void CheckSelectionsBounds();
    // Keeps the current cell inside the data area, on a shown row and column.
    void CorrectCurrentPos();
    // Stores the value in every selected cell.
    void ClearAtSelection(const kl& value);
    // Deletes the rows (or the columns) the selection rectangles cover.
    void DelSelection(bool rows);

    // --- Keyboard ---
    // A key pressed: moves, selects, edits, copies and pastes; dirs receives the key's directions.
    void KeyDown(uint16_t& key, vShiftState& shift, vBorders* dirs) override;
    // A key released: stores the shift state and reports the key.
    void KeyUp(uint16_t& key, vShiftState& shift, vBorders* dirs) override;
    // A typed character: opens the editor on the current cell or passes the character to it.
    void DoChar(uint16_t& character, vShiftState& shift) override;
    // Steps (col, row) one shown cell in the directions; true when it changed.
    bool FindNextVisCellByDir(vBorders& dirs, int32_t& col, int32_t& row);
    // Steps the current cell in the directions and returns it.
    vPoint<int32_t> FindNextCellByDir(vBorders& dirs);

    // --- Mouse ---
    void MouseDown(int32_t x, int32_t y, vShiftState& shift) override;
    void MouseUp(int32_t x, int32_t y, vShiftState& shift) override;
    void MouseDblClick(int32_t x, int32_t y, vShiftState& shift) override;
    void MouseMove(int32_t x, int32_t y, vShiftState& shift) override;
    // A move outside the host while a button is held: scrolls towards the point; true while a press
    // on the sheet is held and no cell object holds it.
    bool MouseLeave(int32_t x, int32_t y, vShiftState& shift) override;
    // Scrolls by the wheel; handled is written only with an informed object.
    void MouseWheel(vShiftState& shift, int32_t delta, int32_t x, int32_t y, bool& handled) override;
    // Sends VCN_CLICK or VCN_DBLCLICK for the cell (-1: the current column or row).
    void RaiseClickEvent(int32_t col, int32_t row, int32_t x, int32_t y, bool doubleClick);
    // Sets CursorKind for the cell under the mouse.
    void CheckCursorTypeC(int32_t col, int32_t row);
    // Keeps the pressed and hot state of the cell objects that track the mouse; true when one does.
    bool ProcessOwnMouseMove(int32_t x, int32_t y, vPoint<int32_t>& cell, vShiftState& shift, bool leave);

    // --- Resizing and drag moving ---
    // The mouse is on a column (ofColumn) or row border that may be dragged; *line (may be null)
    // receives the line to resize.
    bool IsMouseOnColRowResizeLine(int32_t column, int32_t row, bool ofColumn, int32_t* line);

    // --- In-place editing ---
    // Asks the host, then opens an editor on the cell; with shift the press at (x, y) goes to it.
    void TryCreateEdit(int32_t x, int32_t y, int32_t col, int32_t row, vShiftState* shift, bool emptyText,
                       bool caretToEnd);
    // Opens an editor on the cell over the pixel rectangle.
    void CreateInplaceEdit(vRect<int32_t>& rect, vPoint<int32_t> cell, bool emptyText, bool caretToEnd,
                           bool withDetect, bool noInvalidate);
    // Ends editing: writes the text back unless cancelled.
    void EndEdit(bool cancel, bool close);
    // Opens an editor on every cell of the block in turn; the number of cells edited.
    int32_t CreateRectOfEdits(vRect<int32_t>& cellRange, bool fitWidths);
    // Remembers the open editor's cursor for the next editor.
    void RememberLastInplacePos();
    // Deletes the editor through the active configurator and makes the own configurator active.
    void UnlinkEditConfigurator();

    // --- Text tables and clipboard ---
    // Writes the rectangle's cells to the file as a text table (TAB between cells, CR LF after rows).
    void GetDataAsTextTable(xFile& file, const vRect<int32_t>& cellRange, bool replace, const kl& replacement,
                            int32_t numbersOnly, bool includeHidden);
    // The whole sheet as a text table.
    void GetAllAsText(xFile& file, bool replace, const kl& replacement, int32_t numbersOnly,
                      bool includeHidden);
    // The text table of the last selection rectangle; fills ownClipboard with every rectangle's table.
    kl RememberMultiSelectionText(bool replace, const kl& replacement, int32_t numbersOnly,
                                  bool includeHidden);
    // Copies (or cuts) the selection or the whole sheet to the clipboard; false when refused.
    bool CopyDataToClipboard(bool cut, bool wholeSheet);
    // Pastes the clipboard's text table at the current cell; false when there is none.
    bool PasteDataFromClipboard();
    // Writes the cells of a text table (from the kl, else from the C string) from the cell on. False
    // when the host refused a cell (asked with notifyClpPasteCell on); the others are written.
    bool PutTextTableToData(int32_t column, int32_t row, kl* text, const char* rawText, bool skipEmpty,
                            bool includeHidden);
    // Pastes every record of ownClipboard, offset to the cell.
    void PasteMultiSelectionText(int32_t column, int32_t row);

    // --- Sorting, moving and hiding ---
    // Sorts the scrolled rows by the texts of the column. Without row tables only the column's
    // texts are sorted, unless wholeRows (a sort button) asks for every row array to follow.
    void VSort(int32_t column, VSORTORDER order, bool wholeRows = false);
    // Puts the column from before the column to.
    void MoveColumn(int32_t from, int32_t to);
    // Puts the row from before the row to.
    void MoveRow(int32_t from, int32_t to);
    // Writes one entry of the column order.
    void ApplyCellIndex(int32_t position, int32_t physical);
    // Reads (set false) or writes (set true) the column order and the columns' hidden flags.
    void GetOrderAndHideStateX(vArray<uint32_t>& order, vArray<bool>& hidden, bool set);
    // The same for rows.
    void GetOrderAndHideStateY(vArray<uint32_t>& order, vArray<bool>& hidden, bool set);
    // Hides or shows the columns first..last, or the selection's columns.
    void ChangeColsHidden(bool hide, int32_t first, int32_t last);
    // The same for rows.
    void ChangeRowsHidden(bool hide, int32_t first, int32_t last);
    // Shows every scrolled column and/or row.
    void UnhideAllColsRows(bool cols, bool rows);
    // Hides or shows the rows with the given names (instantiated for ObjArray<kl>).
    template <class Names>
    void HideByVNames(Names& names, bool hide);

    // --- Markings ---
    // Shows the item's cell again (the paint pass has drawn its mark).
    void ReshowMCell(MARKINGITEM item);
    // Puts the item's mark on the cell.
    void ShowMCell(MARKINGITEM item, const vPoint<int32_t>& cell);
    // Removes the item's mark.
    void HideMCell(MARKINGITEM item);
    // Steps (column, row) to the next cell of the marking (direction right only).
    void GetNextInMarking(vMarkingType* marking, int32_t& column, int32_t& row, const vBorders& directions,
                          bool wrap);

    // --- Storage ---
    // The 35 settings with their current values, in the configuration's order; nothing is applied.
    void RecordConfiguration(OBJEQU_HOLDER& holder);
    // The sheet's objects in the package under its name; false when a write failed. Saving changes
    // nothing in the sheet.
    bool SaveTo(FPACK& pack, bool withCells);
    // False when the stored sheet is damaged or a read failed (the sheet is then as it was), or when
    // the host, asked for every cell, refused one (that cell keeps its text; the rest is loaded).
    bool LoadFrom(FPACK& pack, bool withCells);
    bool SaveObjectsTo(FPACK& pack, bool withCells);
    bool LoadObjectsFrom(FPACK& pack);
    // The file forms: false when the file does not open as a package (a load creates no file). A save
    // the load could not take back (more objects than the file forms open a package with) is refused
    // and leaves the file as it was.
    bool SaveTo(const AnsiString& fileName, bool withCells);
    bool LoadFrom(const AnsiString& fileName);
    // Whether a sheet can be given that name: the names of its package objects begin with it, and
    // an object name holds no zero byte and at most 63 characters; the objects the sheet makes itself
    // ("LeftNumerator" and its 8-character keys) must fit after it, so at most 41. stored: a name a
    // stored sheet brings, which needs room for the sheet's own keys only (at most 53). why, when
    // given, receives the reason of a refusal.
    static bool StorableName(const AnsiString& name, AnsiString* why = nullptr, bool stored = false);
    // Whether the sheet, with the objects it holds, can be given the name: each object's name fits
    // with it and its own kind's longest key (vCellObject::LongestStoredKey), no object that writes
    // an entry under its name alone bears a name the workbook stores its own entries under
    // (vBookEngine::OwnEntryName), and no object's entries under it would be those of an object of
    // another sheet of the workbook (sheets of that name apart).
    bool StorableUnder(const AnsiString& name, AnsiString* why = nullptr);
    // Whether an object of the name can be placed in this sheet: a name that is not empty, holds no
    // zero byte, ';' nor '.', fits with the sheet's name and the longest key any kind writes, is no
    // name of the workbook's own entries when the object writes an entry under its name alone
    // (writesBareEntry: vCellObject::WritesBareEntry), and whose entries would not be those of an
    // object of another sheet of the workbook.
    bool StorableObjectName(const AnsiString& object, AnsiString* why = nullptr,
                            bool writesBareEntry = false) const;

    // The cell's stored text; null when the store has no slot for it.
    kl* StoredText(int32_t col, int32_t row);
};

int32_t GetTypeOfBorder(ObjArray<vRect<int32_t>>& rects, int32_t col, int32_t row);

// Where a point lies against a rectangle's borders, each widened by tolerance pixels: 0 near none,
// 1 top, 2 left, 3 right, 4 bottom, 5 left and top, 6 right and top, 7 left and bottom, 8 right and
// bottom, 11 the rectangle is that single point.
uint8_t GetRectBorderZone(const vPoint<int32_t>& point, const vRect<int32_t>& rect, int32_t tolerance);

// The paint bracket of an operation that draws or measures: asks the sheet's host for its window and
// opens the driver's bracket on it, closed again by the destructor on every way out. Nothing opens
// without an informed object or a driver, or when the answer is 0 or not a window; the operation
// then runs without a device context.
class vGridPaintBracket {
public:
    explicit vGridPaintBracket(vCellEngine& sheet);
    ~vGridPaintBracket();
    vGridPaintBracket(const vGridPaintBracket&) = delete;
    vGridPaintBracket& operator=(const vGridPaintBracket&) = delete;

    // The bracket is open.
    bool opened() const { return driver_ != nullptr; }

private:
    vDisplayDriver<TCanvas>* driver_ = nullptr;
};

// The sizing limits: minimum width and height, maximum width and height.
constexpr vRect<int32_t> vCellSizeLimits{5, 5, 10000, 10000};
