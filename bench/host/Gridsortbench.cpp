// Case 17: sorting and text tables of the cell grid's sheet. VSort of 100,000 rows by 5 columns of
// Latin and Cyrillic words with the row tables on, against std::stable_sort of the same records with
// the same comparison (the locale comparison of the sheet); then a copy of the whole sheet of 100,000
// cells to a clipboard held in memory and its paste back, against a plain TSV writer and reader on a
// vector of row vectors.
#include "Cases.h"
#include "Harness.h"

#include "kelmlib/grid/Vgrid.h"

#include "platform/Clipboard.h"
#include "platform/Collate.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {
namespace {

volatile int64_t sink;

constexpr int32_t columns = 5;
constexpr int32_t sortedRows = 100000;
constexpr int32_t tableRows = 20000; // by 5 columns: 100,000 cells
constexpr int32_t sortColumn = 2;

using Records = std::vector<std::vector<std::string>>;

// Words of 3 to 8 letters, Latin and Cyrillic (Windows-1251) in both cases, the same every run.
Records MakeRecords(int32_t rows)
{
    std::mt19937 random(17);
    const std::string letters = "abcdefghijXYZ\xE0\xE1\xE2\xE3\xE4\xC0\xC1\xC2\xC3\xFF";
    std::uniform_int_distribution<size_t> letter(0, letters.size() - 1);
    std::uniform_int_distribution<int> length(3, 8);
    Records records(static_cast<size_t>(rows));
    for (auto& record : records) {
        record.resize(columns);
        for (auto& word : record)
            for (int n = length(random); n > 0; --n)
                word += letters[letter(random)];
    }
    return records;
}

void FillSheet(vCellEngine& sheet, const Records& records)
{
    sheet.SetGridSize(columns, int32_t(records.size()));
    for (int32_t r = 0; r < sheet.rowCount; ++r)
        for (int32_t c = 0; c < columns; ++c)
            *sheet.StoredText(c, r) = kl(records[size_t(r)][size_t(c)].c_str());
}

int Collate(const std::string& a, const std::string& b)
{
    return platform::CollateCompare(a.data(), int32_t(a.size()), b.data(), int32_t(b.size()));
}

// A sort of a freshly filled sheet.
Repetition SheetSort(const Records& records)
{
    return [&records] {
        vCellEngine sheet;
        FillSheet(sheet, records);
        sheet.allowHorzMoving = true;
        sheet.InitHorzMovingSystem(true);
        Stopwatch w;
        sheet.VSort(sortColumn, vsoAscending);
        const double seconds = w.Seconds();
        for (int32_t r = 1; r < sheet.rowCount; ++r)
            if (Collate(sheet.StoredText(sortColumn, r - 1)->data, sheet.StoredText(sortColumn, r)->data) > 0)
                throw std::runtime_error("the sheet is not sorted");
        return seconds;
    };
}

Repetition VectorSort(const Records& records)
{
    return [&records] {
        Records copy = records;
        Stopwatch w;
        std::stable_sort(copy.begin(), copy.end(), [](const auto& a, const auto& b) {
            return Collate(a[sortColumn], b[sortColumn]) < 0;
        });
        const double seconds = w.Seconds();
        sink = int64_t(copy.front().size());
        return seconds;
    };
}

// A clipboard that keeps its text in memory.
class MemoryClipboard : public platform::Clipboard {
public:
    std::string text;
    bool Open(void*) override { return true; }
    void Close() override {}
    bool Empty() override
    {
        text.clear();
        return true;
    }
    bool SetText(const std::string& t, uint32_t) override
    {
        text = t;
        return true;
    }
    bool HasText() override { return true; }
    bool GetText(std::string& t) override
    {
        t = text;
        return true;
    }
};

// The whole sheet copied to the clipboard and pasted back, as many times as asked.
RepeatedWork SheetCopyPaste(const Records& records)
{
    return [&records](int64_t times) {
        MemoryClipboard clipboard;
        platform::SeamOverride<platform::Clipboard> seam(platform::ClipboardSeam, clipboard);
        vCellEngine sheet;
        FillSheet(sheet, records);
        Stopwatch w;
        for (int64_t k = 0; k < times; ++k) {
            if (!sheet.CopyDataToClipboard(false, true))
                throw std::runtime_error("the copy failed");
            sheet.CursorPos = {0, 0};
            if (!sheet.PasteDataFromClipboard())
                throw std::runtime_error("the paste failed");
        }
        const double seconds = w.Seconds();
        if (std::string(sheet.StoredText(columns - 1, tableRows - 1)->data) != records.back().back())
            throw std::runtime_error("the table did not come back");
        return seconds;
    };
}

RepeatedWork VectorCopyPaste(const Records& records)
{
    return [&records](int64_t times) {
        Records cells = records;
        Stopwatch w;
        for (int64_t k = 0; k < times; ++k) {
            std::string text;
            for (const auto& record : cells) {
                for (size_t c = 0; c < record.size(); ++c) {
                    if (c)
                        text += '\t';
                    text += record[c];
                }
                text += "\r\n";
            }
            std::string pasted = text; // what a clipboard hands back
            size_t row = 0, col = 0, start = 0;
            for (size_t i = 0; i < pasted.size(); ++i) {
                const char ch = pasted[i];
                if (ch != '\t' && ch != '\r' && ch != '\n')
                    continue;
                if (row < cells.size() && col < cells[row].size())
                    cells[row][col].assign(pasted, start, i - start);
                if (ch == '\r' && i + 1 < pasted.size() && pasted[i + 1] == '\n')
                    ++i;
                start = i + 1;
                if (ch == '\t') {
                    ++col;
                } else {
                    ++row;
                    col = 0;
                }
            }
        }
        const double seconds = w.Seconds();
        sink = int64_t(cells.back().back().size());
        return seconds;
    };
}

} // namespace

void RunGridSortCases()
{
    if (!CaseSelected(17))
        return;
    PrintHeader(
        "17. Cell grid: VSort of 100,000 rows x 5 columns with row tables against std::stable_sort of "
        "the records (target: at most 2x); copy and paste of 100,000 cells against a plain TSV "
        "writer and reader (target: at most 2x)");
    // Each pair in turn, each side timed for tens of milliseconds at a time.
    const Records sorted = MakeRecords(sortedRows);
    const auto [sheetSort, vectorSort] =
        MeasureInTurn(EachTimeAnew(SheetSort(sorted)), EachTimeAnew(VectorSort(sorted)));
    PrintRow("VSort of " + CountText(sortedRows) + " x 5", sheetSort, vectorSort, Target{2});
    const Records table = MakeRecords(tableRows);
    const auto [sheetTable, vectorTable] = MeasureInTurn(SheetCopyPaste(table), VectorCopyPaste(table));
    PrintRow("copy and paste of " + CountText(int64_t(tableRows) * columns) + " cells", sheetTable,
             vectorTable, Target{2});
}

} // namespace bench
