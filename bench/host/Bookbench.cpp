// Case 18: a workbook in a file package. A workbook of 10 sheets of 10,000 cells each is saved into a
// new package file and loaded back, against the same cells written as TSV through zlib's gz
// functions at level 9 and read back into row vectors; a second save into the existing package is
// shown beside it, and the load at a tenth of the size shows how the loader grows.
#include "Cases.h"
#include "Harness.h"

#include "kelmlib/grid/Vbook.h"
#include "kelmlib/grid/Vgrid.h"
#include "kelmlib/package/Fpacket.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {
namespace {

volatile int64_t sink;

constexpr int32_t sheetCount = 10;
constexpr int32_t columns = 10;

// The cells of one sheet by row: numbers, words and now and then a formula, the same every run.
using Rows = std::vector<std::vector<std::string>>;

std::vector<Rows> MakeSheets(int64_t cellsPerSheet)
{
    std::mt19937 random(18);
    std::uniform_int_distribution<int> number(0, 99999), kind(0, 9), length(3, 9), letter(0, 25);
    const int32_t rows = int32_t(cellsPerSheet / columns);
    std::vector<Rows> sheets(sheetCount, Rows(size_t(rows), std::vector<std::string>(columns)));
    for (Rows& sheet : sheets)
        for (auto& row : sheet)
            for (auto& cell : row) {
                const int k = kind(random);
                if (k < 5) {
                    cell = std::to_string(number(random));
                } else if (k < 9) {
                    for (int n = length(random); n > 0; --n)
                        cell += char('a' + letter(random));
                } else {
                    cell = "=x1y1*" + std::to_string(number(random) % 100);
                }
            }
    return sheets;
}

void FillBook(vBookEngine& book, const std::vector<Rows>& sheets)
{
    for (size_t s = 0; s < sheets.size(); ++s) {
        vCellEngine* sheet =
            book.CreateSheet(("Sheet" + std::to_string(s)).c_str(), s == 0, true, false, false);
        sheet->SetGridSize(columns, int32_t(sheets[s].size()));
        for (int32_t r = 0; r < sheet->rowCount; ++r)
            for (int32_t c = 0; c < columns; ++c)
                *sheet->StoredText(c, r) = kl(sheets[s][size_t(r)][size_t(c)].c_str());
    }
}

// Saves the workbook into the package file (new or existing); the seconds of the save.
double SaveBook(vBookEngine& book, const std::string& path)
{
    FPACK pack;
    pack.UseDiskFile();
    const Stopwatch watch;
    if (!pack.Open(AnsiString(path), nullptr, 10000, false) || !book.SaveTo(pack, true))
        throw std::runtime_error("workbook not saved");
    pack.Free();
    return watch.Seconds();
}

double LoadBook(const std::string& path)
{
    vBookEngine book;
    FPACK pack;
    pack.UseDiskFile();
    const Stopwatch watch;
    if (!pack.Open(AnsiString(path), nullptr, 10000, false) || !book.LoadFrom(pack, true))
        throw std::runtime_error("workbook not loaded");
    pack.Free();
    const double seconds = watch.Seconds();
    sink = book.sheets.Count;
    return seconds;
}

void SaveTsv(const std::vector<Rows>& sheets, const std::string& path)
{
    gzFile file = gzopen(path.c_str(), "wb9");
    if (!file)
        throw std::runtime_error("no gz file");
    std::string text;
    for (const Rows& sheet : sheets) {
        text.clear();
        for (const auto& row : sheet) {
            for (size_t c = 0; c < row.size(); ++c) {
                if (c > 0)
                    text += '\t';
                text += row[c];
            }
            text += "\r\n";
        }
        gzwrite(file, text.data(), unsigned(text.size()));
    }
    gzclose(file);
}

void LoadTsv(const std::string& path)
{
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file)
        throw std::runtime_error("no gz file");
    std::string text;
    char buffer[65536];
    for (int n; (n = gzread(file, buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    gzclose(file);
    Rows rows(1, std::vector<std::string>(1));
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\t') {
            rows.back().emplace_back();
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            rows.emplace_back(1);
        } else {
            rows.back().back() += c;
        }
    }
    sink = int64_t(rows.size());
}

struct Paths {
    std::string package, tsv;
};

Paths PathsIn(const TempDir& dir, int64_t cells)
{
    const std::string base = dir.Path() + "/book" + std::to_string(cells);
    return {base + ".pak", base + ".tsv.gz"};
}

// A save of a freshly filled workbook into a new package file (again: a second save into it).
Repetition OursSave(const TempDir& dir, int64_t cells, bool again)
{
    return [&dir, cells, again] {
        const Paths paths = PathsIn(dir, cells);
        std::remove(paths.package.c_str());
        vBookEngine book;
        FillBook(book, MakeSheets(cells));
        if (!again)
            return SaveBook(book, paths.package);
        SaveBook(book, paths.package);
        return SaveBook(book, paths.package);
    };
}

// The load of the package, written beforehand; empty when it could not be written.
Repetition OursLoad(const TempDir& dir, int64_t cells)
{
    const Paths paths = PathsIn(dir, cells);
    if (!RunInChild(
            [&] {
                std::remove(paths.package.c_str());
                vBookEngine book;
                FillBook(book, MakeSheets(cells));
                SaveBook(book, paths.package);
            },
            2))
        return {};
    return [paths] { return LoadBook(paths.package); };
}

// A save into a new file, as ours.
Repetition AnchorSave(const TempDir& dir, int64_t cells)
{
    return [&dir, cells] {
        const std::string path = PathsIn(dir, cells).tsv;
        std::remove(path.c_str());
        const std::vector<Rows> sheets = MakeSheets(cells);
        const Stopwatch watch;
        SaveTsv(sheets, path);
        return watch.Seconds();
    };
}

Repetition AnchorLoad(const TempDir& dir, int64_t cells)
{
    const Paths paths = PathsIn(dir, cells);
    if (!RunInChild([&] { SaveTsv(MakeSheets(cells), paths.tsv); }, 2))
        return {};
    return [paths] {
        const Stopwatch watch;
        LoadTsv(paths.tsv);
        return watch.Seconds();
    };
}

// Ours and the anchor in turn, each side timed for tens of milliseconds at a time: both write or read
// files, and a slow spell of the disk or the machine weighs on both. Both failed when either could
// not be set up.
std::pair<Result, Result> InTurn(const Repetition& ours, const Repetition& anchor)
{
    if (!ours || !anchor)
        return {Result{Result::failed}, Result{Result::failed}};
    return MeasureInTurn(EachTimeAnew(ours), EachTimeAnew(anchor));
}

} // namespace

void RunBookCases(const TempDir& dir)
{
    if (!CaseSelected(18))
        return;
    PrintHeader(
        "18. Workbook storage: 10 sheets x 10,000 cells saved into a new package (\"zlib_best\" texts) "
        "and loaded, against the same cells as TSV through zlib's gz functions at level 9 (target: "
        "at most 2x each way); a second save into the existing package; the load at 10x the size");
    const int64_t cells = Scaled(10000), fewer = Scaled(1000);
    const std::string what = std::to_string(sheetCount) + " x " + CountText(cells) + " cells";
    const auto [save, anchorSave] = InTurn(OursSave(dir, cells, false), AnchorSave(dir, cells));
    PrintRow("save into a new package, " + what, save, anchorSave, Target{2});
    const auto [saveAgain, anchorAgain] = InTurn(OursSave(dir, cells, true), AnchorSave(dir, cells));
    PrintRow("second save into the same package, " + what, saveAgain, anchorAgain);
    Series load;
    const auto [fewerLoad, fewerAnchor] = InTurn(OursLoad(dir, fewer), AnchorLoad(dir, fewer));
    load.Row("load, " + std::to_string(sheetCount) + " x " + CountText(fewer) + " cells", fewer, fewerLoad,
             fewerAnchor);
    const auto [cellsLoad, cellsAnchor] = InTurn(OursLoad(dir, cells), AnchorLoad(dir, cells));
    load.Row("load, " + what, cells, cellsLoad, cellsAnchor, Target{2});
}

} // namespace bench
