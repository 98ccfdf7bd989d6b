// Case 21: the cell grid's lines and cell objects. DelSelection of every hundredth row, each its own
// selection, out of 10,000 and 100,000 rows by 3 columns, against erasing the same rows from a
// std::vector of row vectors; then a workbook whose sheet holds 100 and 1,000 cell objects (buttons
// over one cell each) saved into a new memory package, and the copy of that sheet (a save and a load
// through a memory package), against writing the same entries as (name, length, body) records into
// one buffer.
#include "Cases.h"
#include "Harness.h"

#include "kelmlib/grid/Vbook.h"
#include "kelmlib/grid/Vcellkinds.h"
#include "kelmlib/grid/Vgrid.h"
#include "kelmlib/package/Fpacket.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {
namespace {

volatile int64_t sink;

constexpr int32_t columns = 3;
// Every step-th row is deleted, each as a selection of its own.
constexpr int32_t step = 100;

std::string CellText(int32_t col, int32_t row)
{
    return "c" + std::to_string(col) + "r" + std::to_string(row);
}

Result SheetDelete(int32_t rows)
{
    return Measure([rows] {
        vCellEngine sheet;
        sheet.SetGridSize(columns, rows);
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < columns; ++c)
                *sheet.StoredText(c, r) = kl(CellText(c, r).c_str());
        sheet.selections.SetSize(0);
        for (int32_t r = 0; r < rows; r += step)
            sheet.selections.Add(vRect<int32_t>{0, r, columns - 1, r});
        Stopwatch w;
        sheet.DelSelection(true);
        const double seconds = w.Seconds();
        if (sheet.rowCount != rows - rows / step ||
            std::string(sheet.StoredText(0, 0)->data) != CellText(0, 1))
            throw std::runtime_error("the rows were not deleted");
        return seconds;
    });
}

Result VectorDelete(int32_t rows)
{
    return Measure([rows] {
        std::vector<std::vector<std::string>> table(static_cast<size_t>(rows),
                                                    std::vector<std::string>(columns));
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < columns; ++c)
                table[size_t(r)][size_t(c)] = CellText(c, r);
        std::vector<int32_t> selected;
        for (int32_t r = 0; r < rows; r += step)
            selected.push_back(r);
        Stopwatch w;
        std::vector<bool> gone(table.size());
        for (int32_t r : selected)
            gone[size_t(r)] = true;
        size_t kept = 0;
        for (size_t r = 0; r < table.size(); ++r)
            if (!gone[r])
                std::swap(table[kept++], table[r]);
        table.resize(kept);
        const double seconds = w.Seconds();
        sink = int64_t(table.size());
        return seconds;
    });
}

// A workbook of one sheet holding the buttons "b0", "b1", ... over the cells of its first rows.
void FillBook(vBookEngine& book, int32_t objects)
{
    vCellEngine* sheet = book.CreateSheet("S", true, true, false, false);
    sheet->SetGridSize(10, objects / 10 + 1);
    for (int32_t i = 0; i < objects; ++i) {
        auto* button = new vCellButtonObject;
        button->Name = AnsiString(("b" + std::to_string(i)).c_str());
        button->rect = {i % 10, i / 10, i % 10, i / 10};
        button->hintText = kl(("hint " + std::to_string(i)).c_str());
        button->owner = sheet;
        sheet->PlaceObject(button);
    }
}

Result BookSave(int32_t objects)
{
    return Measure([objects] {
        vBookEngine book;
        FillBook(book, objects);
        FPACK pack;
        pack.UseMemoryFile();
        if (!pack.Open("objects", nullptr, 1000000, false))
            throw std::runtime_error("no package");
        Stopwatch w;
        const bool saved = book.SaveTo(pack, true);
        const double seconds = w.Seconds();
        if (!saved ||
            pack.GetNumObjectByName(AnsiString(("S.b" + std::to_string(objects - 1) + ".type").c_str())) < 0)
            throw std::runtime_error("the workbook was not saved");
        return seconds;
    });
}

Result SheetCopy(int32_t objects)
{
    return Measure([objects] {
        vBookEngine book;
        FillBook(book, objects);
        Stopwatch w;
        vCellEngine* copy = book.CreateSheetCopy("T", false, true, false, false);
        const double seconds = w.Seconds();
        if (!copy || copy->objects.Index.count != objects)
            throw std::runtime_error("the sheet was not copied");
        return seconds;
    });
}

// The entries a button stores, as (name, length, body) records appended to one buffer.
Result RecordsWrite(int32_t objects)
{
    return Measure([objects] {
        const char* suffixes[] = {".name",   ".type",   ".oFrmt",   ".exprsn", ".hntTxt", ".vlsLst",
                                  ".vldLst", ".cfgSet", ".srtOrdr", ".kind",   ".imgName"};
        Stopwatch w;
        std::string buffer;
        for (int32_t i = 0; i < objects; ++i) {
            const std::string base = "S.b" + std::to_string(i);
            for (const char* suffix : suffixes) {
                const std::string name = base + suffix;
                const std::string body = "hint " + std::to_string(i);
                buffer += name;
                buffer += '\0';
                buffer += std::to_string(body.size());
                buffer += body;
            }
        }
        const double seconds = w.Seconds();
        sink = int64_t(buffer.size());
        return seconds;
    });
}

} // namespace

void RunGridLinesCases()
{
    if (!CaseSelected(21))
        return;
    PrintHeader("21. Cell grid: DelSelection of every hundredth row against erasing them from a vector of "
                "row vectors (the growth shows it linear); a workbook of cell objects saved into a memory "
                "package and a sheet of them copied (target: 1,000 objects saved in at most 0.5 s) "
                "against writing their entries as records");
    Series deletes;
    for (int64_t rows : {int64_t(10000), int64_t(100000)}) {
        const auto n = int32_t(Scaled(rows));
        deletes.Row("DelSelection " + CountText(n / step) + " of " + CountText(n) + " rows", n,
                    SheetDelete(n), VectorDelete(n));
    }
    Series saves;
    for (int64_t objects : {int64_t(100), int64_t(1000)}) {
        const auto n = int32_t(Scaled(objects));
        saves.Row("workbook save, " + CountText(n) + " cell objects", n, BookSave(n), RecordsWrite(n),
                  Target{0, 0, objects == 1000 ? 0.5 : 0});
    }
    Series copies;
    for (int64_t objects : {int64_t(100), int64_t(1000)}) {
        const auto n = int32_t(Scaled(objects));
        copies.Row("sheet copy, " + CountText(n) + " cell objects", n, SheetCopy(n), RecordsWrite(n));
    }
}

} // namespace bench
