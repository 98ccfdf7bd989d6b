// Text tables of cells (TAB between cells, CR LF after rows): writing, reading, the sheet's own
// clipboard and the system clipboard.
//
// The reader is one pass over the text: a TAB ends a cell and moves one shown column right; CR LF,
// a lone LF and a lone CR each end a cell and a row. Cells that fall outside the grid are dropped
// (the grid never grows). Skipping hidden lines goes through tables of the next shown line built
// once per table, so the work stays linear in the text plus the grid's line counts.
#include "kelmlib/base/Vsourcer.h"
#include "kelmlib/grid/Vgrid.h"

#include "platform/Clipboard.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The clipboard's text is tagged with the Russian locale, so that readers that convert it take it
// as Windows-1251 text whatever keyboard layout is active.
constexpr uint32_t clipboardLocale = 0x0419;
// The writer hands its text to the file in blocks of about this size.
constexpr size_t writeBlock = 64 * 1024;

std::string_view CharactersOf(const kl& text)
{
    if (text.count < 1 || !text.data)
        return {};
    return std::string_view(text.data, std::strlen(text.data));
}

// The leading run of characters a number may be written with.
std::string_view NumericPrefix(std::string_view text)
{
    size_t n = 0;
    while (n < text.size() && std::strchr("0123456789.,+-", text[n]) && text[n] != 0)
        ++n;
    return text.substr(0, n);
}

// The whole content of a memory file, read from its start.
std::string ReadWhole(mFile& file)
{
    // A file that never held anything has no stream (and its size reads as 1).
    const long size = file.stream ? file.GetSize() : 0;
    std::string bytes;
    if (size <= 0)
        return bytes;
    bytes.resize(size_t(size));
    file.Rewind();
    bytes.resize(file.Read(bytes.data(), 1, unsigned(size)));
    return bytes;
}

kl ToKl(std::string_view bytes)
{
    if (bytes.empty())
        return kl();
    kl text = kl::WithLength(VCheckedCount(int64_t(bytes.size())));
    std::memcpy(text.data, bytes.data(), bytes.size());
    return text;
}

// The text becomes the bytes, in its own buffer when they fit (most cells of a pasted table take
// the place of a text of about their size).
void AssignText(kl& text, std::string_view bytes)
{
    if (text.data && int64_t(bytes.size()) < text.capacity) {
        std::memcpy(text.data, bytes.data(), bytes.size());
        text.data[bytes.size()] = 0;
        text.count = int32_t(bytes.size()) + 1;
        return;
    }
    kl fresh = ToKl(bytes);
    vElementMover<kl>::Move(fresh, text);
}

// The hidden flag of a logical line; lines the array does not hold are shown.
bool IsHiddenLine(ObjArray<bool>& flags, int64_t line)
{
    if (line < 0 || line >= flags.count)
        return false;
    int64_t physical = line;
    if (auto* table = flags.CurrentTable(); table && line < table->count)
        physical = table->data[line];
    return physical >= 0 && physical < flags.count && flags.data[physical];
}

// For every line below count: the line itself when it is shown (or hidden lines are taken), else
// the next shown line, or count when none follows.
std::vector<int32_t> NextTakenLines(ObjArray<bool>& flags, int32_t count, bool includeHidden)
{
    std::vector<int32_t> next(size_t(std::max(count, 0)) + 1);
    next[size_t(std::max(count, 0))] = std::max(count, 0);
    for (int32_t line = count - 1; line >= 0; --line)
        next[size_t(line)] = !includeHidden && IsHiddenLine(flags, line) ? next[size_t(line) + 1] : line;
    return next;
}

// The line after `line` that a step of the reader lands on: one further, then on over hidden lines
// while inside the grid.
int64_t StepOver(const std::vector<int32_t>& next, int64_t line)
{
    ++line;
    const auto count = int64_t(next.size()) - 1;
    if (line >= 0 && line < count)
        return next[size_t(line)];
    return line;
}

int32_t Saturated(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Stores the empty text in every shown cell of the range that lies inside the grid.
void EmptyShownCells(vCellEngine& sheet, const vRect<int32_t>& range)
{
    const kl empty;
    const int64_t right = std::min<int64_t>(range.right, int64_t(sheet.colCount) - 1);
    const int64_t bottom = std::min<int64_t>(range.bottom, int64_t(sheet.rowCount) - 1);
    for (int64_t r = std::max(range.top, 0); r <= bottom; ++r)
        for (int64_t c = std::max(range.left, 0); c <= right; ++c)
            if (!IsHiddenLine(sheet.rowHidden, r) && !IsHiddenLine(sheet.colHidden, c))
                if (kl* stored = sheet.StoredText(int32_t(c), int32_t(r)))
                    *stored = empty;
}

// The text a cell writes into a table. Without cell objects, and where no formula is computed, the
// stored text is read in place; otherwise GetValue gives the shown value into scratch.
// The element at a logical position; null where the array has none. Reads the table without
// extending it.
template <class T>
T* ItemIn(ObjArray<T>& array, int64_t position)
{
    int64_t physical = position;
    if (auto* table = array.CurrentTable(); table && position >= 0 && position < table->count)
        physical = table->data[position];
    return physical >= 0 && physical < array.count ? &array.data[physical] : nullptr;
}

// A column a table takes, with its text array (null where the store has none).
struct TakenColumn {
    int32_t col;
    CellObjArray<kl>* texts;
};

// The text a cell writes into a table. Without cell objects, and where no formula is computed, the
// stored text is read in place; otherwise GetValue gives the shown value into scratch.
std::string_view ShownText(vCellEngine& sheet, const TakenColumn& column, int32_t row, kl& scratch)
{
    if (sheet.objects.Index.count == 0) {
        const kl* stored = column.texts ? ItemIn(*column.texts, row) : nullptr;
        if (!stored)
            return {};
        const std::string_view text = CharactersOf(*stored);
        if (sheet.formulaTextMode || !sheet.parser || text.size() < 2 || text[0] != '=')
            return text;
    }
    scratch = sheet.GetValue(column.col, row, nullptr);
    return CharactersOf(scratch);
}

// Writes the table of the range into out, handing out to flush whenever it holds a block and at
// the end. The columns the sheet holds are looked up once; those right of them are shown and empty.
template <class Flush>
void WriteTable(vCellEngine& sheet, const vRect<int32_t>& cellRange, bool replace, const kl& replacement,
                int32_t numbersOnly, bool includeHidden, std::string& out, const Flush& flush)
{
    const vRect<int32_t> range = cellRange.Normalized();
    if (range.right < 0 || range.bottom < 0)
        return;
    const int64_t left = std::max(range.left, 0), top = std::max(range.top, 0);
    const int64_t held = std::max(sheet.cells.rows.count, sheet.colHidden.count);
    std::vector<TakenColumn> columns;
    for (int64_t col = left; col <= range.right && col < held; ++col) {
        if (!includeHidden && IsHiddenLine(sheet.colHidden, col))
            continue;
        columns.push_back({int32_t(col), ItemIn(sheet.cells.rows, col)});
    }
    const int64_t emptyColumns = range.right - std::max(left, held) + 1;
    kl scratch;
    for (int64_t row = top; row <= range.bottom; ++row) {
        if (!includeHidden && IsHiddenLine(sheet.rowHidden, row))
            continue;
        bool first = true;
        for (const TakenColumn& column : columns) {
            if (!first)
                out += '\t';
            first = false;
            std::string_view text = ShownText(sheet, column, int32_t(row), scratch);
            if (numbersOnly)
                text = NumericPrefix(text);
            out += text;
            if (replace && column.col < sheet.colCount && row < sheet.rowCount && column.texts)
                if (kl* stored = ItemIn(*column.texts, row))
                    *stored = replacement;
            if (out.size() >= writeBlock)
                flush(out);
        }
        for (int64_t n = 0; n < emptyColumns; ++n) {
            if (!first)
                out += '\t';
            first = false;
            if (out.size() >= writeBlock)
                flush(out);
        }
        out += "\r\n";
    }
    flush(out);
}

// Reads text tables into the sheet, each from its start cell: a TAB ends a cell and moves one
// shown column right; CR LF, a lone LF and a lone CR each end a cell and the row, the next row
// starting again at the start column. Cells outside the grid are dropped. What the reading needs of
// the sheet (the next shown line from every line, the columns' text arrays) is built once for any
// number of tables. When the host is asked about each cell it may change the sheet while it
// answers, so every cell is then looked up afresh.
class TableReader {
public:
    TableReader(vCellEngine& sheet, bool includeHidden)
        : sheet_(sheet), asking_(sheet.notifyClpPasteCell && sheet.InformedObject),
          nextCol_(NextTakenLines(sheet.colHidden, sheet.colCount, includeHidden)),
          nextRow_(NextTakenLines(sheet.rowHidden, sheet.rowCount, includeHidden))
    {
        if (asking_)
            return;
        texts_.resize(size_t(std::max(sheet.colCount, 0)));
        for (int32_t c = 0; c < sheet.colCount; ++c)
            texts_[size_t(c)] = ItemIn(sheet.cells.rows, c);
    }

    // Cells the host refused.
    int64_t Refused() const { return refused_; }

    void Read(int32_t column, int32_t row, std::string_view table, bool skipEmpty)
    {
        int64_t col = column, line = row;
        // Each cell's text is the run between two separators.
        size_t runStart = 0;
        for (size_t i = 0; i < table.size(); ++i) {
            const char c = table[i];
            if (c != '\t' && c != '\r' && c != '\n')
                continue;
            Commit(col, line, table.substr(runStart, i - runStart), skipEmpty);
            if (c == '\r' && i + 1 < table.size() && table[i + 1] == '\n')
                ++i;
            runStart = i + 1;
            if (c == '\t') {
                col = StepOver(nextCol_, col);
            } else {
                col = column;
                line = StepOver(nextRow_, line);
            }
        }
        if (runStart < table.size())
            Commit(col, line, table.substr(runStart), skipEmpty);
    }

private:
    vCellEngine& sheet_;
    const bool asking_;
    const std::vector<int32_t> nextCol_, nextRow_;
    std::vector<CellObjArray<kl>*> texts_;
    int64_t refused_ = 0;

    bool Inside(int64_t col, int64_t line) const
    {
        return col >= 0 && line >= 0 && col < sheet_.colCount && line < sheet_.rowCount;
    }

    void Commit(int64_t col, int64_t line, std::string_view piece, bool skipEmpty)
    {
        if (skipEmpty && piece.empty())
            return;
        if (!asking_) {
            if (CellObjArray<kl>* texts = Inside(col, line) ? texts_[size_t(col)] : nullptr)
                if (kl* stored = ItemIn(*texts, line))
                    AssignText(*stored, piece);
            return;
        }
        // The host is asked first; it may refuse the text or rewrite it.
        if (vVariableValueSourcer* host = sheet_.InformedObject) {
            host->IntArgs[0] = Saturated(col);
            host->IntArgs[1] = Saturated(line);
            host->ArgText = AnsiString(std::string(piece));
        }
        if (!sheet_.Notify(VCN_APPLYEDITTEXT)) {
            ++refused_;
            return;
        }
        kl value = sheet_.InformedObject ? kl(sheet_.InformedObject->ArgText) : ToKl(piece);
        if (kl* stored = Inside(col, line) ? sheet_.StoredText(int32_t(col), int32_t(line)) : nullptr)
            vElementMover<kl>::Move(value, *stored);
    }
};

} // namespace

void vCellEngine::GetDataAsTextTable(xFile& file, const vRect<int32_t>& cellRange, bool replace,
                                     const kl& replacement, int32_t numbersOnly, bool includeHidden)
{
    std::string out;
    WriteTable(*this, cellRange, replace, replacement, numbersOnly, includeHidden, out,
               [&file](std::string& text) {
                   if (!text.empty())
                       file.Write(text.data(), 1, unsigned(text.size()));
                   text.clear();
               });
}

void vCellEngine::GetAllAsText(xFile& file, bool replace, const kl& replacement, int32_t numbersOnly,
                               bool includeHidden)
{
    GetDataAsTextTable(file, vRect<int32_t>{0, 0, colCount - 1, rowCount - 1}, replace, replacement,
                       numbersOnly, includeHidden);
}

kl vCellEngine::RememberMultiSelectionText(bool replace, const kl& replacement, int32_t numbersOnly,
                                           bool includeHidden)
{
    ownClipboard.DeleteIndexTables();
    ownClipboard.SetSize(0);
    if (selections.count == 0)
        return kl();
    ownClipboard.Reserve(selections.count);
    for (int32_t i = 0; i < selections.count; ++i) {
        const vRect<int32_t> range = selections.ItemAt(i).Normalized();
        ownClipboard.Add(ONEFILECLIPBOARDRECORD());
        ONEFILECLIPBOARDRECORD& record = ownClipboard.data[ownClipboard.count - 1];
        record.column = range.left;
        record.row = range.top;
        GetDataAsTextTable(*record.text, range, replace, replacement, numbersOnly, includeHidden);
    }
    return ToKl(ReadWhole(*ownClipboard.data[ownClipboard.count - 1].text));
}

bool vCellEngine::CopyDataToClipboard(bool cut, bool wholeSheet)
{
    if (!allowKeybClipboard)
        return true;
    // The text is taken first and the cells of a cut are emptied only once the clipboard holds it:
    // a refused clipboard leaves the sheet as it was.
    std::string text;
    if (wholeSheet) {
        WriteTable(*this, {0, 0, colCount - 1, rowCount - 1}, false, kl(), 0, false, text,
                   [](std::string&) {});
    } else {
        text = std::string(CharactersOf(RememberMultiSelectionText(false, kl(), 0, false)));
    }
    if (!platform::PutClipboardText(Driver ? Driver->GetWinHandle() : nullptr, text, clipboardLocale))
        return false;
    if (cut) {
        // Every cell the table took, the hidden ones left alone, gets the empty text.
        if (wholeSheet)
            EmptyShownCells(*this, {0, 0, colCount - 1, rowCount - 1});
        else
            for (int32_t i = 0; i < selections.count; ++i)
                EmptyShownCells(*this, selections.ItemAt(i).Normalized());
    }
    if (!wholeSheet) {
        copyRects.SetSize(0);
        for (int32_t i = 0; i < selections.count; ++i)
            copyRects.Add(selections.ItemAt(i));
    }
    CheckInvalidating(true, false);
    return true;
}

bool vCellEngine::PasteDataFromClipboard()
{
    if (!allowKeybClipboard)
        return true;
    platform::Clipboard& clipboard = platform::ClipboardSeam.Current();
    if (!clipboard.Open(Driver ? Driver->GetWinHandle() : nullptr))
        return false;
    // The text is copied out and the clipboard closed before the host is asked anything.
    std::string text;
    const bool got = clipboard.HasText() && clipboard.GetText(text);
    clipboard.Close();
    bool allowed = true;
    if (InformedObject) {
        InformedObject->IntArgs[0] = CursorPos.x;
        InformedObject->IntArgs[1] = CursorPos.y;
        allowed = Notify(VCN_APPLYCLPTEXT);
    }
    if (!got || !allowed)
        return false;
    // The clipboard's text ends at its first zero.
    PutTextTableToData(CursorPos.x, CursorPos.y, nullptr, text.c_str(), false, false);
    copyRects.SetSize(0);
    CheckInvalidating(true, false);
    if (InformedObject)
        Notify(VCN_CHANGED);
    return true;
}

bool vCellEngine::PutTextTableToData(int32_t column, int32_t row, kl* text, const char* rawText,
                                     bool skipEmpty, bool includeHidden)
{
    if (!text && !rawText)
        return true;
    TableReader reader(*this, includeHidden);
    reader.Read(column, row, text ? CharactersOf(*text) : std::string_view(rawText), skipEmpty);
    return reader.Refused() == 0;
}

void vCellEngine::PasteMultiSelectionText(int32_t column, int32_t row)
{
    if (ownClipboard.count == 0)
        return;
    int64_t leftmost = colCount, topmost = rowCount;
    for (int32_t i = 0; i < ownClipboard.count; ++i) {
        leftmost = std::min<int64_t>(leftmost, ownClipboard.data[i].column);
        topmost = std::min<int64_t>(topmost, ownClipboard.data[i].row);
    }
    // The records are taken out first: a host asked about a cell may copy anew meanwhile.
    struct Piece {
        int64_t column, row;
        std::string table;
    };
    std::vector<Piece> pieces;
    for (int32_t i = 0; i < ownClipboard.count; ++i) {
        ONEFILECLIPBOARDRECORD& record = ownClipboard.data[i];
        pieces.push_back({int64_t(column) + record.column - leftmost, int64_t(row) + record.row - topmost,
                          ReadWhole(*record.text)});
    }
    TableReader reader(*this, false);
    for (const Piece& piece : pieces)
        if (piece.column >= INT32_MIN && piece.column <= INT32_MAX && piece.row >= INT32_MIN &&
            piece.row <= INT32_MAX)
            reader.Read(int32_t(piece.column), int32_t(piece.row), piece.table, false);
}
