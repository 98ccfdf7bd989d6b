// A sheet loaded from a package built of fuzzed objects. The input is a list of records, each an
// object written into a memory package with the package's own writer; then a sheet named "S" that
// already has texts and an object loads from it. Either the load is refused and the sheet is as it
// was, or it is taken and every array has the grid's length and the current cell and every object
// lie inside the grid. Either way the sheet then saves into a new package.
//
// Input: byte 0 holds the load's options (bit 0 with cells, bit 1 the objects only). Then records:
//   name   one byte: an index into the table of names below; 0xFF: a length byte and the name itself
//   type   one byte: bits 0-3 an index into the table of types, bit 7 packed with "zlib_best"
//   length two bytes, little-endian (cut to what is left), then the body
// Settings with numbers of more than two digits and stored counts from 4097 up to the cap are skipped,
// so that runs are not spent on the largest grids the loader takes (their caps are tested elsewhere);
// counts beyond the cap and negative ones are run.
#include "kelmlib/base/Vtypes.h"
#include "kelmlib/grid/Vcellkinds.h"
#include "kelmlib/grid/Vcellobject.h"
#include "kelmlib/grid/Vgrid.h"
#include "kelmlib/package/Fpacket.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

const char* const names[] = {
    "S.rowH.szf", "S.rowH.cnt", "S.rowH", "S.rowH.cv", "S.colW.szf", "S.colW.cnt", "S.colW", "S.colW.cv",
    "S.rIsHd.szf", "S.rIsHd.cnt", "S.rIsHd", "S.rIsHd.cv", "S.cIsHd.szf", "S.cIsHd.cnt", "S.cIsHd",
    "S.cIsHd.cv", "S.setData", "S.clipData", "S.ObjLst",
    // the objects' own entries
    "S.a.type", "S.a.name", "S.a.cfgSet", "S.a.oFrmt", "S.a.exprsn", "S.a.kind", "S.a.srtOrdr", "S.a.imgName",
    "S.a.frmGBgn", "S.a.isVrtcl", "S.a.nmbShft", "S.a.stp", "S.a.aParams", "S.a.color", "S.a.path", "a",
    "S.b.type", "S.b.cfgSet", "S.b.oFrmt", "S.b.aParams", "b", "S.own.type", "S.own.cfgSet"};
constexpr size_t nameCount = sizeof names / sizeof names[0];

const int16_t types[] = {KL::INT32,   KL::STRING, KL::DEFAULTTYPE, KL::INT16, KL::DOUBLE,
                         KL::LDOUBLE, KL::UINT32, KL::INT8,        KL::FLOAT, KL::UINT16};
constexpr size_t typeCount = sizeof types / sizeof types[0];

// A number of more than two digits in a settings text.
bool LargeNumbers(std::string_view body)
{
    int run = 0;
    for (char c : body) {
        run = c >= '0' && c <= '9' ? run + 1 : 0;
        if (run > 2)
            return true;
    }
    return false;
}

// What must hold of a sheet whatever it loaded.
void Check(vCellEngine& sheet)
{
    const int32_t rows = sheet.rowCount, cols = sheet.colCount;
    if (sheet.rowHeights.count != rows || sheet.rowHidden.count != rows || sheet.rowNames.count != rows ||
        sheet.colWidths.count != cols || sheet.colHidden.count != cols || sheet.cells.rows.count != cols)
        std::abort();
    if (sheet.CursorPos.x < 0 || sheet.CursorPos.y < 0 || (cols > 0 && sheet.CursorPos.x >= cols) ||
        (rows > 0 && sheet.CursorPos.y >= rows)) {
        fprintf(stderr, "cursor %d,%d grid %d x %d\n", sheet.CursorPos.x, sheet.CursorPos.y, cols, rows);
        std::abort();
    }
    for (int32_t i = 0; i < sheet.objects.Index.count; ++i) {
        const vCellObject* object = sheet.objects.Index.data[i];
        if (!object || object->owner != &sheet)
            std::abort();
        const vRect<int32_t>& r = object->rect;
        if (r.left < 0 || r.top < 0 || r.left > r.right || r.top > r.bottom || r.right >= std::max(cols, 1) ||
            r.bottom >= std::max(rows, 1))
            std::abort();
        for (int32_t c = r.left; c <= r.right && c < cols; ++c)
            sheet.GetValue(c, r.top < rows ? r.top : 0, nullptr);
    }
}

// A cheap picture of the sheet: its size, texts and objects.
std::string Signature(vCellEngine& sheet)
{
    std::string out = std::to_string(sheet.rowCount) + "x" + std::to_string(sheet.colCount) + ":" +
                      std::to_string(sheet.objects.Index.count) + ":" + std::to_string(sheet.fixXCount) + ":";
    for (int32_t c = 0; c < sheet.colCount; ++c)
        for (int32_t r = 0; r < sheet.rowCount; ++r)
            if (const kl* text = sheet.StoredText(c, r); text && text->count > 1)
                out += text->data, out += '|';
    for (int32_t r = 0; r < sheet.rowHeights.count; ++r)
        out += std::to_string(sheet.rowHeights.data[r]) + ",";
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    const uint8_t options = data[0];
    FPACK pack;
    pack.UseMemoryFile();
    if (!pack.Open("fuzz", nullptr, 10000, false))
        std::abort();
    size_t at = 1;
    while (at + 4 <= size) {
        std::string name;
        if (data[at] == 0xFF) {
            const size_t length = data[at + 1];
            at += 2;
            if (at + length + 3 > size)
                break;
            name.assign(reinterpret_cast<const char*>(data + at), length);
            at += length;
        } else {
            name = names[data[at] % nameCount];
            ++at;
        }
        const uint8_t type = data[at];
        size_t length = size_t(data[at + 1]) | size_t(data[at + 2]) << 8;
        at += 3;
        length = std::min(length, size - at);
        const std::string_view body(reinterpret_cast<const char*>(data + at), length);
        at += length;
        if (name == "S.setData" && LargeNumbers(body))
            return 0;
        pack.UpdateObject(AnsiString(name), body.data(), int32_t(body.size()), types[(type & 15) % typeCount],
                          (type & 0x80) ? "zlib_best" : "");
    }

    // Stored counts the loader takes, but whose arrays only cost time here, are skipped too.
    for (const char* count : {"S.rowH.cnt", "S.colW.cnt", "S.rIsHd.cnt", "S.cIsHd.cnt"}) {
        const long double n = pack.GetFloatValue(count);
        if (n > 4096 && n <= 1000000)
            return 0;
    }

    vCellEngine sheet;
    sheet.Name = "S";
    sheet.SetGridSize(4, 3);
    if (kl* text = sheet.StoredText(1, 1))
        *text = kl("kept");
    auto* own = new vCellButtonObject;
    own->Name = "own";
    own->rect = {0, 0, 1, 0};
    own->owner = &sheet;
    sheet.PlaceObject(own);
    const std::string before = Signature(sheet);

    const bool loaded =
        (options & 2) ? sheet.LoadObjectsFrom(pack) : sheet.LoadFrom(pack, (options & 1) != 0);
    if (!loaded && Signature(sheet) != before)
        std::abort();
    Check(sheet);
    // Whatever a sheet took from a package, a save can carry: its names were checked when placed
    // or loaded.
    FPACK again;
    again.UseMemoryFile();
    if (!again.Open("again", nullptr, 100000, false) || !sheet.SaveTo(again, (options & 1) != 0))
        std::abort();
    return 0;
}
