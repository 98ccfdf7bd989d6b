#include "kelmlib/base/Gridtext_win.h"

#include "kelmlib/base/Vformat.h"

#include "platform/Codepage.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

const char cellEnd = '\r';
const char rowEnd = '\n';

// The clipboard, open for as long as the object lives.
class ClipboardLock {
public:
    ClipboardLock() : open_(OpenClipboard(nullptr) != FALSE) {}
    ClipboardLock(const ClipboardLock&) = delete;
    ClipboardLock& operator=(const ClipboardLock&) = delete;
    ~ClipboardLock()
    {
        if (open_)
            CloseClipboard();
    }
    bool Open() const { return open_; }

private:
    bool open_;
};

// A locked global block and the number of bytes it really holds.
class GlobalLockGuard {
public:
    explicit GlobalLockGuard(HANDLE block)
        : block_(block), data_(block ? GlobalLock(block) : nullptr), size_(data_ ? GlobalSize(block) : 0)
    {
    }
    GlobalLockGuard(const GlobalLockGuard&) = delete;
    GlobalLockGuard& operator=(const GlobalLockGuard&) = delete;
    ~GlobalLockGuard()
    {
        if (data_)
            GlobalUnlock(block_);
    }
    const void* Data() const { return data_; }
    size_t Size() const { return size_; }

private:
    HANDLE block_;
    void* data_;
    size_t size_;
};

} // namespace

void CreateTextualFromGrid(TStringGrid* grid, AnsiString& output, bool withFirstRow)
{
    output = AnsiString();
    int cols = grid->ColCount;
    int rows = grid->RowCount;
    for (int row = withFirstRow ? 0 : 1; row < rows; ++row) {
        AnsiString line;
        for (int col = 0; col < cols; ++col)
            line += grid->GetCell(col, row) + AnsiString(&cellEnd, 1);
        if (line == "\r\r\r")
            continue;
        output += line + AnsiString(&rowEnd, 1);
    }
}

bool FillGridFromTextual(TStringGrid* grid, AnsiString& text, bool withFirstRow, int32_t extraRows)
{
    TStringList lines;
    BreakList(text, &lines, rowEnd, false, true);
    // Every line is split first, so that the grid's final size is known before it is touched.
    std::vector<std::unique_ptr<TStringList>> rows;
    int64_t columns = grid->ColCount;
    for (int i = 0; i < lines.Count; ++i) {
        rows.push_back(std::make_unique<TStringList>());
        BreakList(lines.Get(i), rows.back().get(), cellEnd, true, true);
        columns = std::max<int64_t>(columns, rows.back()->Count);
    }
    int offset = withFirstRow ? 0 : 1;
    int64_t rowCount = std::max<int64_t>(grid->RowCount, int64_t(lines.Count) + offset) + extraRows;
    // In 64 bits: a few bytes of text can ask for more cells than there is memory. A grid already
    // larger than the cap may still take a text that does not make it grow.
    int64_t cells = rowCount * columns;
    if (rowCount > INT32_MAX ||
        (cells > gridTextMaxCells && cells > int64_t(grid->RowCount) * grid->ColCount))
        return false;
    if (int64_t(lines.Count) + offset > grid->RowCount)
        grid->RowCount = int(lines.Count + offset);
    for (int i = 0; i < lines.Count; ++i) {
        const TStringList& pieces = *rows[size_t(i)];
        if (pieces.Count > grid->ColCount)
            grid->ColCount = pieces.Count;
        for (int j = 0; j < pieces.Count; ++j)
            grid->SetCell(j, i + offset, pieces.Get(j));
    }
    grid->RowCount = int(int64_t(grid->RowCount) + extraRows);
    return true;
}

void InitGrid(TStringGrid* grid, const AnsiString& headers, int32_t rowCount, char separator)
{
    for (int col = 0; col < grid->ColCount; ++col)
        grid->Cols[col]->Clear();
    SStrings pieces(headers, separator, 16);
    grid->ColCount = pieces.Count;
    grid->RowCount = rowCount;
    if (grid->RowCount == 0)
        return; // no row to put the headers in
    for (int i = 0; i < pieces.Count; ++i)
        grid->SetCell(i, 0, pieces.Pieces[i]);
}

void AddSGRow(TStringGrid* grid, const AnsiString& text, char separator)
{
    SStrings pieces("", separator, 512);
    BreakList(text, &pieces, separator, true, true);
    int row = grid->RowCount - 1;
    if (row >= 0) {
        // Pieces beyond the last column have no cell to go to.
        int n = std::min<int>(pieces.Count, grid->ColCount);
        for (int i = 0; i < n; ++i)
            grid->SetCell(i, row, pieces.Pieces[i]);
    }
    grid->RowCount = grid->RowCount + 1;
}

void RemoveLastEmptyRows(TStringGrid* grid, int32_t column)
{
    while (grid->RowCount >= 2 && grid->GetCell(column, grid->RowCount - 1).IsEmpty())
        grid->RowCount = grid->RowCount - 1;
}

void SetTransferTextToGrid(const char* text, TStringGrid* grid)
{
    SetTransferTextToGrid(text, text ? std::char_traits<char>::length(text) : 0, grid);
}

void SetTransferTextToGrid(const char* text, size_t length, TStringGrid* grid)
{
    if (!text)
        return;
    TGridRect start = SortGridRect(grid->Selection);
    int col = start.Left;
    int row = start.Top;
    std::string pending;
    // The piece read so far goes into the cell it was read for; empty pieces and cells outside the
    // grid leave the grid as it is.
    auto flush = [&] {
        if (!pending.empty() && col >= 0 && row >= 0 && col < grid->ColCount && row < grid->RowCount)
            grid->SetCell(col, row, AnsiString(pending));
        pending.clear();
    };
    for (size_t i = 0; i < length && text[i] != 0; ++i) {
        char c = text[i];
        if (c == '\t') {
            flush();
            ++col;
        } else if (c == '\r' || c == '\n') {
            // CR LF, a lone CR and a lone LF (as other programs put it) all end one line.
            flush();
            col = start.Left;
            ++row;
            if (c == '\r' && i + 1 < length && text[i + 1] == '\n')
                ++i;
        } else {
            pending += c;
        }
    }
    flush();
}

bool PasteClipboardToGrid(TStringGrid* grid)
{
    ClipboardLock clipboard;
    if (!clipboard.Open())
        return false;
    // Wide text converted here, so that the system code page decides, as everywhere else; plain
    // text only from programs that put no wide text. Either is read no further than its block.
    if (IsClipboardFormatAvailable(CF_UNICODETEXT)) {
        GlobalLockGuard block(GetClipboardData(CF_UNICODETEXT));
        if (!block.Data())
            return false;
        auto wide = static_cast<const char16_t*>(block.Data());
        size_t units = block.Size() / sizeof(char16_t);
        size_t length = size_t(std::find(wide, wide + units, 0) - wide);
        std::string text = platform::WideToAnsi(std::u16string_view(wide, length));
        SetTransferTextToGrid(text.data(), text.size(), grid);
        return true;
    }
    if (IsClipboardFormatAvailable(CF_TEXT)) {
        GlobalLockGuard block(GetClipboardData(CF_TEXT));
        if (!block.Data())
            return false;
        SetTransferTextToGrid(static_cast<const char*>(block.Data()), block.Size(), grid);
        return true;
    }
    return false;
}

TRect SortRect(int a, int b, int c, int d)
{
    return TRect(std::min(a, c), std::min(b, d), std::max(a, c), std::max(b, d));
}

TGridRect SortGridRect(int left, int top, int right, int bottom)
{
    TGridRect r;
    r.Left = std::min(left, right);
    r.Top = std::min(top, bottom);
    r.Right = std::max(left, right);
    r.Bottom = std::max(top, bottom);
    return r;
}

TGridRect SortGridRect(const TGridRect& rect)
{
    return SortGridRect(rect.Left, rect.Top, rect.Right, rect.Bottom);
}

bool isEqual(const TGridRect& a, const TGridRect& b)
{
    return SortGridRect(a) == SortGridRect(b);
}

void AddVal(TListView* listView, const char* caption, const char* subItem)
{
    TListItem* item = listView->Items->Add();
    item->Caption = AnsiString(caption);
    item->SubItems->Add(AnsiString(subItem));
}
