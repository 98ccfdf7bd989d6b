// The sheet's model: construction, the parallel arrays kept in step, index tables, configuration.
//
// Every per-row array (rowHeights, rowNames, rowHidden, each column's text array) and every per-column
// array (colWidths, colHidden, the outer array of the cell store) is read and written by logical
// position through its current index table. Inserting and deleting lines works on physical positions,
// so those operations first make every order physical; afterwards the moving systems that are switched
// on get fresh identity tables, so that moving and sorting go on working.
#include "kelmlib/base/Objequ.h"
#include "kelmlib/grid/Vcellobject.h"
#include "kelmlib/grid/Vgrid.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Limits of what settings may ask for: a sheet of this size still fits a 32-bit process beside the
// program that hosts it (an empty cell costs its text object, a row its size, name and flag).
constexpr int32_t maxConfiguredRows = 1000000;
constexpr int32_t maxConfiguredCols = 100000;
constexpr int64_t maxConfiguredCells = 2000000;
// Sizes live in 16-bit signed fields.
constexpr int32_t maxCellSize = 32767;

int32_t Clamp(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : value > high ? high : value;
}

// The physical position of a logical one, or -1 when the array has no element there. Reads the
// table without extending it.
template <class T>
int64_t PhysicalOf(ObjArray<T>& array, int32_t position)
{
    if (position < 0)
        return -1;
    int64_t physical = position;
    if (auto* table = array.CurrentTable(); table && position < table->count)
        physical = table->data[position];
    return physical < array.count ? physical : -1;
}

// An array with a current table: the table gets identity entries up to count - 1 (none for 0).
template <class T>
void ExtendTable(ObjArray<T>& array, int32_t count)
{
    if (array.CurrentTable() && count > 0)
        array.PhysicalIndex(count - 1);
}

// The arrays a resize has grown so far, with the counts they had. Taking them back removes what was
// added from their ends (a table's entries for the removed elements go with them), which needs no
// memory; a new column taken back also gives its texts back.
class GrowthSteps {
public:
    // Room for every step is taken first, before anything grows.
    explicit GrowthSteps(size_t steps) { steps_.reserve(steps); }

    // Grows the array to n elements when it is shorter; its table covers n lines either way.
    template <class T>
    void Grow(ObjArray<T>& array, int32_t n)
    {
        if (n > array.count) {
            steps_.push_back({&array, array.count, &Remove<T>});
            array.SetSize(n);
        }
        ExtendTable(array, n);
    }

    void TakeBack() noexcept
    {
        for (auto step = steps_.rbegin(); step != steps_.rend(); ++step)
            step->remove(step->array, step->count);
        steps_.clear();
    }

private:
    struct Step {
        void* array;
        int32_t count;
        void (*remove)(void*, int32_t);
    };
    std::vector<Step> steps_;

    template <class T>
    static void Remove(void* pointer, int32_t count)
    {
        auto& array = *static_cast<ObjArray<T>*>(pointer);
        if constexpr (std::is_same_v<T, CellObjArray<kl>>)
            for (int32_t c = count; c < array.count; ++c) {
                array.data[c].SetSize(0);
                array.data[c].DeleteIndexTables();
            }
        if (array.count > count)
            array.Remove(count, array.count - count);
    }
};

// Removes the elements of the runs (ascending, apart; a run may reach past the end) in one pass: the
// elements kept move down over the gaps, and what is left at the end goes.
template <class T>
void RemoveRuns(ObjArray<T>& array, const std::vector<std::pair<int32_t, int32_t>>& runs)
{
    int64_t to = runs.front().first;
    if (to >= array.count)
        return;
    for (size_t k = 0; k < runs.size(); ++k) {
        const int64_t from = int64_t(runs[k].second) + 1;
        const int64_t end =
            std::min<int64_t>(k + 1 < runs.size() ? runs[k + 1].first : array.count, array.count);
        for (int64_t i = from; i < end; ++i)
            vElementMover<T>::Move(array.data[i], array.data[to++]);
    }
    array.Remove(int32_t(to), int32_t(array.count - to));
}

// Shrinks an array to n elements: into a buffer of its size when one can be had, else in place.
template <class T>
void Shrink(ObjArray<T>& array, int32_t n)
{
    if (array.count <= n)
        return;
    try {
        array.SetSize(n);
    } catch (const std::bad_alloc&) {
        array.Remove(n, array.count - n);
    }
}

template <class T>
void IdentityTable(ObjArray<T>& array, bool on)
{
    if (on)
        array.Sort(0, 0);
    else
        array.DeleteIndexTables();
}

// The physical position of a logical line and its hidden flag, as GetDataX and GetDataY give them: 0,
// and the flag untouched, beyond the current table; a position outside the array (no table) is
// given back as it is and leaves the flag alone, growing nothing.
int32_t DataIndex(ObjArray<bool>& hiddenFlags, int32_t index, bool* hidden)
{
    auto* table = hiddenFlags.CurrentTable();
    int64_t physical = index;
    if (table) {
        if (index < 0 || index >= table->count)
            return 0;
        physical = table->data[index];
    }
    if (hidden && physical >= 0 && physical < hiddenFlags.count)
        *hidden = hiddenFlags.data[physical];
    return int32_t(physical);
}

// Every order of the sheet made physical, the size and hidden arrays of the columns included (they
// keep theirs through ApplyITableOrder): inserting and deleting then act on the lines shown.
void ApplyAllTables(vCellEngine& sheet)
{
    sheet.ApplyITableOrder();
    sheet.colWidths.ApplyIndexTable();
    sheet.colHidden.ApplyIndexTable();
}

// After an insert or a delete: the moving systems that are on start again from the shown order.
void RenewMovingTables(vCellEngine& sheet)
{
    if (sheet.allowVertMoving)
        sheet.InitVertMovingSystem(true);
    if (sheet.allowHorzMoving)
        sheet.InitHorzMovingSystem(true);
}

// The row count that the store gives after rows were inserted or deleted: the longest column's
// length; a sheet without columns keeps its rows in the row arrays.
int32_t RowsOfStore(vCellEngine& sheet)
{
    return sheet.cells.rows.count > 0 ? sheet.cells.GetMaxColCount() : sheet.rowHeights.count;
}

// A column of the store as a new one: no texts, no tables, no sort order.
void ResetColumn(CellObjArray<kl>& column)
{
    const CellObjArray<kl> empty;
    column = empty;
    column.AssignArray(&empty);
    column.DeleteIndexTables();
}

// A negative count deletes the lines before the position. False when nothing is to be deleted.
bool NormaliseDeletion(int32_t& position, int32_t& count)
{
    int64_t first = position, n = count;
    if (n < 0) {
        first += n;
        n = -n;
    }
    if (first < 0 || n == 0)
        return false;
    position = int32_t(first);
    count = int32_t(std::min<int64_t>(n, INT32_MAX));
    return true;
}

// Room for count more rows in every array an insert of rows touches, taken before anything changes:
// a size that cannot be had fails (as an allocation does) with the sheet as it was, and the inserts
// that follow move elements without reallocating.
void ReserveRows(vCellEngine& sheet, int32_t count)
{
    const auto more = [count](auto& array) { array.Reserve(int64_t(array.count) + count); };
    more(sheet.rowHeights);
    more(sheet.rowNames);
    more(sheet.rowHidden);
    for (int32_t c = 0; c < sheet.cells.rows.count; ++c)
        more(sheet.cells.rows.data[c]);
}

// The 35 settings in the order in which they are applied, recorded and stored. Each key's current
// value is what a holder that lacks it keeps; the defaults are the texts given after a comma when
// the settings are reset.
struct ConfigKey {
    enum Id : uint8_t {
        plainFlag, // a flag stored as it is read
        fixXCount,
        fixYCount,
        firstCellX,
        firstCellY,
        leftNumerate,
        topNumerate,
        allowVertMoving,
        allowHorzMoving,
        allowParser,
        rowCount,
        colCount,
        defaultCellH,
        defaultCellW,
        xPos,
        yPos,
    };
    const char* name;
    Id id;
    bool isBool;
    const char* byDefault;
    int32_t (*current)(const vCellEngine&);
    bool vCellEngine::*flag; // plainFlag only
};

template <bool vCellEngine::*member>
int32_t FlagOf(const vCellEngine& sheet)
{
    return sheet.*member ? 1 : 0;
}

int32_t HeightNow(const vCellEngine& sheet)
{
    const int16_t* height = sheet.rowHeights.GetClearingValue();
    return height ? *height : 16;
}

int32_t WidthNow(const vCellEngine& sheet)
{
    const int16_t* width = sheet.colWidths.GetClearingValue();
    return width ? *width : 20;
}

// A flag stored as it is read.
template <bool vCellEngine::*member>
constexpr ConfigKey Flag(const char* name, const char* byDefault)
{
    return {name, ConfigKey::plainFlag, true, byDefault, &FlagOf<member>, member};
}

constexpr ConfigKey configKeys[] = {
    {"fixXCount", ConfigKey::fixXCount, false, "0", [](const vCellEngine& s) { return s.fixXCount; },
     nullptr},
    {"fixYCount", ConfigKey::fixYCount, false, "0", [](const vCellEngine& s) { return s.fixYCount; },
     nullptr},
    {"firstCellX", ConfigKey::firstCellX, false, "0", [](const vCellEngine& s) { return s.firstCellX; },
     nullptr},
    {"firstCellY", ConfigKey::firstCellY, false, "0", [](const vCellEngine& s) { return s.firstCellY; },
     nullptr},
    {"leftNumerate", ConfigKey::leftNumerate, true, "false", &FlagOf<&vCellEngine::leftNumerate>, nullptr},
    {"topNumerate", ConfigKey::topNumerate, true, "false", &FlagOf<&vCellEngine::topNumerate>, nullptr},
    Flag<&vCellEngine::needHGrid>("needHGrid", "true"),
    Flag<&vCellEngine::needVGrid>("needVGrid", "true"),
    {"allowVertMoving", ConfigKey::allowVertMoving, true, "false", &FlagOf<&vCellEngine::allowVertMoving>,
     nullptr},
    {"allowHorzMoving", ConfigKey::allowHorzMoving, true, "false", &FlagOf<&vCellEngine::allowHorzMoving>,
     nullptr},
    Flag<&vCellEngine::allowFixedSelect>("allowFixedSelect", "true"),
    Flag<&vCellEngine::allowFixedLProect>("allowFixedLProect", "true"),
    Flag<&vCellEngine::allowFixedTProect>("allowFixedTProect", "true"),
    Flag<&vCellEngine::allowFixedCLProect>("allowFixedCLProect", "true"),
    Flag<&vCellEngine::allowFixedCTProect>("allowFixedCTProect", "true"),
    Flag<&vCellEngine::allowColSizing>("allowColSizing", "true"),
    Flag<&vCellEngine::allowRowSizing>("allowRowSizing", "true"),
    Flag<&vCellEngine::allowVSort>("allowVSort", "false"),
    {"allowParser", ConfigKey::allowParser, true, "true",
     [](const vCellEngine& s) { return s.parser ? 1 : 0; }, nullptr},
    Flag<&vCellEngine::allowSelect>("allowSelect", "true"),
    Flag<&vCellEngine::autoResizeLastColumn>("autoResizeLastColumn", "false"),
    Flag<&vCellEngine::allowMultiSelect>("allowMultiSelect", "true"),
    Flag<&vCellEngine::allowMoveSelectionWithMouseDown>("allowMoveSelectionWithMouseDown", "true"),
    Flag<&vCellEngine::notifyClpPasteCell>("notifyClpPasteCell", "true"),
    Flag<&vCellEngine::allowTabGoing>("allowTabGoing", "true"),
    Flag<&vCellEngine::allowEdit>("allowEdit", "true"),
    Flag<&vCellEngine::allowF2Edit>("allowF2Edit", "true"),
    Flag<&vCellEngine::allowKeybClipboard>("allowKeybClipboard", "true"),
    Flag<&vCellEngine::lineSelect>("lineSelect", "false"),
    {"rowCount", ConfigKey::rowCount, false, "10", [](const vCellEngine& s) { return s.rowCount; }, nullptr},
    {"colCount", ConfigKey::colCount, false, "10", [](const vCellEngine& s) { return s.colCount; }, nullptr},
    {"defaultCellH", ConfigKey::defaultCellH, false, "16", &HeightNow, nullptr},
    {"defaultCellW", ConfigKey::defaultCellW, false, "20", &WidthNow, nullptr},
    {"xPos", ConfigKey::xPos, false, "1", [](const vCellEngine& s) { return s.CursorPos.x; }, nullptr},
    {"yPos", ConfigKey::yPos, false, "1", [](const vCellEngine& s) { return s.CursorPos.y; }, nullptr},
};
static_assert(std::size(configKeys) == 35);

} // namespace

CELLDETECT::~CELLDETECT()
{
    ClearRectLists();
}

void CELLDETECT::ClearRectLists()
{
    for (int32_t i = 0; i < rectLists.count; ++i)
        delete rectLists.data[i];
    rectLists.SetSize(0);
}

vCellEngine::vCellEngine()
{
    ownConfigurator = new vInplaceConfigurator;
    editConfigurator = ownConfigurator;
    RenewGrid();
}

vCellEngine::~vCellEngine()
{
    DeleteInplaceEdit();
    DeleteParser();
    cells.SetSize(0, 0);
    if (editConfigurator == ownConfigurator)
        editConfigurator = nullptr;
    delete ownConfigurator;
    ownConfigurator = nullptr;
    // The members go in reverse declaration order, the engine base last (its driver only when owned).
}

void vCellEngine::SetGridSize(int32_t columns, int32_t rows)
{
    if (columns < 0 || rows < 0)
        return;
    // All or nothing: every array that grows does so first, and should one growth not be had the
    // others are taken back; only then do arrays shrink, which cannot fail.
    const int32_t oldColumns = cells.rows.count;
    const int32_t kept = std::min(oldColumns, columns);
    {
        GrowthSteps grown(size_t(kept) + 6);
        try {
            grown.Grow(cells.rows, columns);
            grown.Grow(rowHeights, rows);
            grown.Grow(rowNames, rows);
            grown.Grow(rowHidden, rows);
            grown.Grow(colWidths, columns);
            grown.Grow(colHidden, columns);
            for (int32_t c = 0; c < kept; ++c)
                grown.Grow(cells.rows.data[c], rows);
            // New columns take the row order of the rows shown, so that every column reads the same
            // row at the same logical position: the order the rows keep once they have shrunk.
            const auto* order = rowHeights.CurrentTable();
            for (int32_t c = oldColumns; c < columns; ++c) {
                CellObjArray<kl>& column = cells.rows.data[c];
                column.SetSize(rows);
                if (order) {
                    column.Sort(0, 0);
                    auto& table = *column.CurrentTable();
                    table = *order;
                    int32_t entries = 0;
                    for (int32_t i = 0; i < table.count; ++i)
                        if (table.data[i] < unsigned(rows))
                            table.data[entries++] = table.data[i];
                    table.count = entries;
                }
            }
        } catch (...) {
            grown.TakeBack();
            throw;
        }
    }
    Shrink(rowHeights, rows);
    Shrink(rowNames, rows);
    Shrink(rowHidden, rows);
    Shrink(colWidths, columns);
    Shrink(colHidden, columns);
    for (int32_t c = 0; c < kept; ++c)
        Shrink(cells.rows.data[c], rows);
    Shrink(cells.rows, columns);
    cells.Changed();
    rowCount = rows;
    colCount = columns;
    CheckSelectionsSize();
}

void vCellEngine::SetBoundedGridSize(int32_t columns, int32_t rows)
{
    columns = Clamp(columns, 0, maxConfiguredCols);
    rows = Clamp(rows, 0, maxConfiguredRows);
    // The cells too: a wide sheet gets fewer rows.
    SetGridSize(columns, int32_t(std::min<int64_t>(rows, maxConfiguredCells / std::max(columns, 1))));
}

void vCellEngine::SetDefaultCellSize(int32_t width, int32_t height)
{
    colWidths.SetClearingValueCopy(int16_t(uint16_t(uint32_t(width))));
    rowHeights.SetClearingValueCopy(int16_t(uint16_t(uint32_t(height))));
}

void vCellEngine::AddRows(int32_t position, int32_t count, const kl& fill)
{
    if (position == vArrayEnd)
        position = rowCount;
    if (position < 0 || count < 1)
        return;
    ApplyAllTables(*this);
    // A copy: the fill text may be one of the cells that the insert moves.
    kl text(fill);
    ReserveRows(*this, count);
    const int32_t at = std::min(position, rowCount);
    rowHeights.Insert(position, count);
    rowNames.Insert(position, count);
    rowHidden.Insert(position, count);
    cells.InsertColumns(position, count);
    // The slots opened inside a column keep copies of the texts that moved up: every new cell is
    // written, the fill going into the data columns only.
    const kl empty;
    for (int32_t c = 0; c < cells.rows.count; ++c) {
        CellObjArray<kl>& column = cells.rows.data[c];
        const kl& value = c >= fixXCount && c < colCount ? text : empty;
        const int32_t end = std::min<int64_t>(int64_t(at) + count, column.count);
        for (int32_t r = std::min(at, column.count); r < end; ++r)
            column.data[r] = value;
    }
    rowCount = RowsOfStore(*this);
    RenewMovingTables(*this);
}

void vCellEngine::DeleteRows(int32_t position, int32_t count)
{
    if (!NormaliseDeletion(position, count))
        return;
    ApplyAllTables(*this);
    rowHeights.Remove(position, count);
    rowNames.Remove(position, count);
    rowHidden.Remove(position, count);
    cells.DeleteColumns(position, count);
    rowCount = RowsOfStore(*this);
    CheckSelectionsSize();
    RenewMovingTables(*this);
}

void vCellEngine::DeleteLineRuns(bool rows, const std::vector<std::pair<int32_t, int32_t>>& runs)
{
    if (runs.empty() || runs.front().first < 0)
        return;
    ApplyAllTables(*this);
    if (rows) {
        RemoveRuns(rowHeights, runs);
        RemoveRuns(rowNames, runs);
        RemoveRuns(rowHidden, runs);
        for (int32_t c = 0; c < cells.rows.count; ++c)
            RemoveRuns(cells.rows.data[c], runs);
        rowCount = RowsOfStore(*this);
    } else {
        RemoveRuns(colWidths, runs);
        RemoveRuns(colHidden, runs);
        RemoveRuns(cells.rows, runs);
        colCount = cells.rows.count;
    }
    CheckSelectionsSize();
    RenewMovingTables(*this);
}

void vCellEngine::AddCols(int32_t position, int32_t count, const kl& fill)
{
    if (position == vArrayEnd)
        position = colCount;
    if (position < 0 || count < 1)
        return;
    ApplyAllTables(*this);
    kl text(fill);
    const int32_t at = std::min(position, cells.rows.count);
    colWidths.Insert(position, count);
    colHidden.Insert(position, count);
    cells.rows.Insert(position, count);
    // The slots opened hold copies of their neighbours or what an earlier delete left behind: each
    // new column starts empty, as long as the rows, with the fill in its data cells.
    for (int32_t c = at; c < at + count && c < cells.rows.count; ++c) {
        CellObjArray<kl>& column = cells.rows.data[c];
        ResetColumn(column);
        column.SetSize(rowCount);
        if (text.count > 1)
            for (int32_t r = std::max(fixYCount, 0); r < column.count; ++r)
                column.data[r] = text;
    }
    colCount = cells.rows.count;
    RenewMovingTables(*this);
}

void vCellEngine::DeleteCols(int32_t position, int32_t count)
{
    if (!NormaliseDeletion(position, count))
        return;
    ApplyAllTables(*this);
    colWidths.Remove(position, count);
    colHidden.Remove(position, count);
    cells.rows.Remove(position, count);
    colCount = cells.rows.count;
    CheckSelectionsSize();
    RenewMovingTables(*this);
}

void vCellEngine::RecreateIndexTables()
{
    rowHeights.Sort(0, 0);
    rowNames.Sort(0, 0);
    colWidths.Sort(0, 0);
    rowHidden.Sort(0, 0);
    colHidden.Sort(0, 0);
    cells.rows.Sort(0, 0);
    for (int32_t c = 0; c < cells.rows.count; ++c)
        cells.rows.data[c].Sort(0, 0);
}

void vCellEngine::ApplyITableOrder()
{
    rowHeights.ApplyIndexTable();
    rowNames.ApplyIndexTable();
    rowHidden.ApplyIndexTable();
    cells.ApplyIndexTable();
}

int32_t vCellEngine::GetDataX(int32_t column, bool* hidden)
{
    return DataIndex(colHidden, column, hidden);
}

int32_t vCellEngine::GetDataY(int32_t row, bool* hidden)
{
    return DataIndex(rowHidden, row, hidden);
}

int32_t vCellEngine::GetDX()
{
    return GetDataX(CursorPos.x, nullptr) - fixXCount;
}

int32_t vCellEngine::GetDY()
{
    return GetDataY(CursorPos.y, nullptr) - fixYCount;
}

bool vCellEngine::IsInvalidRegions()
{
    return invalidRegions.count > 0;
}

bool vCellEngine::ProcessCommandKey(uint16_t)
{
    return false;
}

void vCellEngine::SetFocus(bool focus)
{
    if (Focused && focus)
        return;
    vGridPaintBracket bracket(*this);
    Focused = focus;
    if (!inplaceEdit)
        return;
    bool hidden = false;
    GetDataX(CursorPos.x, &hidden);
    // An editor that draws its own cursor shows it by inverting its rectangle.
    if (inplaceEdit->CaretDisabled && !hidden && inplaceEdit->Driver)
        inplaceEdit->Driver->InvertRect(inplaceEdit->CaretRect);
    inplaceEdit->SetFocus(focus);
}

void vCellEngine::SetVisualSize(int32_t width, int32_t height)
{
    VisualWidth = width;
    VisualHeight = height;
    if (autoResizeLastColumn)
        ResizeLastColumn();
}

void vCellEngine::InitVertMovingSystem(bool on)
{
    IdentityTable(cells.rows, on);
    IdentityTable(colWidths, on);
    IdentityTable(colHidden, on);
}

void vCellEngine::InitHorzMovingSystem(bool on)
{
    for (int32_t c = 0; c < cells.rows.count; ++c)
        IdentityTable(cells.rows.data[c], on);
    IdentityTable(rowHeights, on);
    IdentityTable(rowNames, on);
    IdentityTable(rowHidden, on);
}

void vCellEngine::RenewGrid()
{
    invalidatePending = false;
    mouseDownInCells = false;
    rowMoving = false;
    colMoving = false;
    formulaTextMode = false;
    fixYCount = 0;
    fixXCount = 0;
    firstCellY = 0;
    firstCellX = 0;

    // Sizes and flags are stored as raw arrays; names element by element.
    rowHeights.flags &= uint8_t(~copyElementwise);
    colWidths.flags &= uint8_t(~copyElementwise);
    rowHidden.flags &= uint8_t(~copyElementwise);
    colHidden.flags &= uint8_t(~copyElementwise);
    rowHidden.SetClearingValueCopy(false);
    colHidden.SetClearingValueCopy(false);
    rowNames.flags |= copyElementwise;
    rowNames.SetClearingValueCopy(AnsiString());

    markCells[miDragStart].x = -1;
    markCells[miSortedHeader].x = -1;
    markCells[miDropMark].x = -1;

    DeleteInplaceEdit();
    InformedObject = nullptr;
    book = nullptr;
    // A new sheet has no parser; one left from before goes rather than leaking.
    DeleteParser();
    editConfigurator = ownConfigurator;

    mouseInFixedRows = false;
    mouseInFixedCols = false;
    resizing = false;
    InvalidateAll = false;

    // The kinds of cell object a stored sheet may name are known from the first sheet on.
    if (FOBJLIST<vCellObject>* kinds = GetVCellObjectTypesArray(); kinds && kinds->Count == 0)
        RegisterVCellStandardObjects();

    lastSortOrder = vsoNone;
    mouseHandled = false;
    updBaseCol = 0;
    updBaseRow = 0;
    updRows = 0;
    updCols = 0;
    PrevCursorPos = {-1, -1};
    ownObjectIndex = -1;
    ownObjectCol = -1;
    CursorShift = {0, 0};

    SetDefaultCellSize(20, 16);
    OBJEQU_HOLDER defaults;
    ConfigureFrom(defaults, true);
}

void vCellEngine::ConfigureFrom(OBJEQU_HOLDER& holder, bool defaults)
{
    int32_t rows = rowCount;
    int32_t height = 16;
    for (const ConfigKey& key : configKeys) {
        const AnsiString keyText = defaults
                                       ? AnsiString(key.name) + AnsiString(",") + AnsiString(key.byDefault)
                                       : AnsiString(key.name);
        const int32_t now = key.current(*this);
        const int32_t value =
            key.isBool ? int32_t(holder.LoadAsBool(keyText, now != 0)) : holder.LoadAsInt(keyText, now);
        const bool on = value != 0;
        switch (key.id) {
        case ConfigKey::fixXCount:
            fixXCount = Clamp(value, 0, maxConfiguredCols);
            break;
        case ConfigKey::fixYCount:
            fixYCount = Clamp(value, 0, maxConfiguredRows);
            break;
        case ConfigKey::firstCellX:
            firstCellX = Clamp(value, 0, maxConfiguredCols);
            break;
        case ConfigKey::firstCellY:
            firstCellY = Clamp(value, 0, maxConfiguredRows);
            break;
        case ConfigKey::leftNumerate:
            SetLeftNumerate(on, 0);
            break;
        case ConfigKey::topNumerate:
            SetTopNumerate(on, 0);
            break;
        case ConfigKey::allowVertMoving:
            allowVertMoving = on;
            InitVertMovingSystem(on);
            break;
        case ConfigKey::allowHorzMoving:
            allowHorzMoving = on;
            InitHorzMovingSystem(on);
            break;
        case ConfigKey::allowParser:
            if (on)
                CreateParser();
            else
                DeleteParser();
            break;
        case ConfigKey::rowCount:
            rows = Clamp(value, 0, maxConfiguredRows);
            break;
        case ConfigKey::colCount:
            SetBoundedGridSize(value, rows);
            break;
        case ConfigKey::defaultCellH:
            height = Clamp(value, 0, maxCellSize);
            break;
        case ConfigKey::defaultCellW:
            SetDefaultCellSize(Clamp(value, 0, maxCellSize), height);
            break;
        case ConfigKey::xPos:
            CursorPos.x = value;
            break;
        case ConfigKey::yPos:
            CursorPos.y = value;
            break;
        case ConfigKey::plainFlag:
            this->*key.flag = on;
            break;
        }
    }

    // Positions back inside the grid as it now is.
    fixXCount = Clamp(fixXCount, 0, colCount);
    fixYCount = Clamp(fixYCount, 0, rowCount);
    firstCellX = Clamp(firstCellX, 0, std::max(colCount - 1, 0));
    firstCellY = Clamp(firstCellY, 0, std::max(rowCount - 1, 0));
    CursorPos.x = Clamp(CursorPos.x, 0, std::max(colCount - 1, 0));
    CursorPos.y = Clamp(CursorPos.y, 0, std::max(rowCount - 1, 0));
}

void vCellEngine::RecordConfiguration(OBJEQU_HOLDER& holder)
{
    for (const ConfigKey& key : configKeys) {
        const int32_t now = key.current(*this);
        holder.AddEntry(AnsiString(key.name),
                        key.isBool ? AnsiString(now ? "true" : "false") : AnsiString(std::to_string(now)));
    }
}

void vCellEngine::ShrinkSelectionSizes(ObjArray<vRect<int32_t>>& list, int32_t cols, int32_t rows)
{
    int32_t i = 0;
    while (i < list.count) {
        vRect<int32_t> rect = list.data[i].Normalized();
        if (rect.left >= cols || rect.top >= rows) {
            list.Remove(i, 1);
            continue;
        }
        rect.right = std::min(rect.right, cols - 1);
        rect.bottom = std::min(rect.bottom, rows - 1);
        list.data[i] = rect.Normalized();
        ++i;
    }
}

void vCellEngine::CheckSelectionsSize()
{
    ShrinkSelectionSizes(selections, colCount, rowCount);
    ShrinkSelectionSizes(copyRects, colCount, rowCount);
    ShrinkSelectionSizes(prevSelections, colCount, rowCount);
    ShrinkSelectionSizes(extraRects, colCount, rowCount);
    if (CursorPos.x > colCount - 1)
        CursorPos.x = colCount - 1;
    if (CursorPos.y > rowCount - 1)
        CursorPos.y = rowCount - 1;
    if (CursorPos.x < fixXCount)
        CursorPos.x = firstCellX;
    if (CursorPos.y < fixYCount)
        CursorPos.y = firstCellY;
}

kl* vCellEngine::StoredText(int32_t col, int32_t row)
{
    const int64_t column = PhysicalOf(cells.rows, col);
    if (column < 0)
        return nullptr;
    CellObjArray<kl>& texts = cells.rows.data[column];
    const int64_t physicalRow = PhysicalOf(texts, row);
    return physicalRow < 0 ? nullptr : &texts.data[physicalRow];
}
