/*
 * Turns the list's strings into rows, column definitions and cell contents, and places a row's
 * parts under the header's sections. Row texts, column lists and picture columns are split by one
 * helper that enforces the limit, while plain and picture texts share one colour reader. Widths
 * and coordinates are computed in 64 bits and then clamped to 32.
 */
#include "kelmlib/components/Itemlist.h"

#include "kelmlib/base/Vardefs.h"
#include "kelmlib/base/Vformat.h"
#include "kelmlib/base/Vuseful.h"

#include <algorithm>
#include <limits>
#include <string>

namespace {

int32_t Held(int64_t value)
{
    return int32_t(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The pieces of text split at separator (quotes removed, empty pieces dropped), refused whole when
// there are more than limit. The split itself is one pass; the limit is checked on its result.
std::unique_ptr<SStrings> Pieces(const AnsiString& text, char separator, int32_t limit)
{
    auto pieces = std::make_unique<SStrings>(text, separator, 0);
    // This throws a const char pointer, so a handler for std::exception does not catch it.
    if (pieces->Count > limit)
        throw ItemListCapacityError;
    return pieces;
}

// Takes the colour definition out of the text into the column.
void TakeColor(const AnsiString& text, vItemColumnText& column)
{
    static const AnsiString name("Color");
    static const AnsiString separator("#");
    const AnsiString value = GetVariableDefValue(text, name, separator);
    // The lookup reports a missing definition by this text; HasColor then stays false and the text
    // is kept whole.
    if (value == AnsiString("_NotFound")) {
        column.Text = text;
        return;
    }
    column.HasColor = true;
    column.Color = GetNamedColor(value);
    column.Text = RemoveVariableDef(text, name, separator);
}

} // namespace

std::unique_ptr<SStrings> MakeItemRow(const AnsiString& name, const AnsiString& text)
{
    std::unique_ptr<SStrings> row = Pieces(text, ';', ItemListMaxColumns);
    row->Name = name;
    return row;
}

std::vector<vItemColumnDef> ParseItemColumns(const AnsiString& list)
{
    const std::unique_ptr<SStrings> definitions = Pieces(list, '|', ItemListMaxColumns);
    std::vector<vItemColumnDef> columns;
    for (int32_t i = 0; i < definitions->Count; ++i) {
        const SStrings fields(definitions->Pieces[i], ';', 3);
        // Empty fields are dropped before the count, so a default width must be written as 0:
        // "Size;0;200" is taken, but "Size;;200" has two fields and is skipped.
        if (fields.Count != 3)
            continue;
        columns.push_back({fields.Pieces[0], atoI(fields.Pieces[1]), atoI(fields.Pieces[2])});
    }
    return columns;
}

vItemSectionWidths ItemSectionWidths(const vItemColumnDef& def, int32_t fontSize)
{
    vItemSectionWidths widths;
    // Four characters at font size 8 give 4 * 8 + 6 = 38, which also replaces a smallest or
    // largest width of 0.
    widths.Width = Held(int64_t(def.Caption.Length()) * fontSize + 6);
    widths.MinWidth = def.MinWidth == 0 ? widths.Width : Held(def.MinWidth);
    widths.MaxWidth = def.MaxWidth == 0 ? widths.Width : Held(def.MaxWidth);
    return widths;
}

vItemColumnText ParseItemColumnText(const AnsiString& text, bool pictures)
{
    vItemColumnText column;
    if (!pictures || text.IsEmpty() || text.c_str()[0] != '{') {
        TakeColor(text, column);
        return column;
    }
    column.Picture = true;
    std::string bare;
    bare.reserve(size_t(text.Length()));
    for (char c : text.str())
        if (c != '{' && c != '}')
            bare += c;
    const std::unique_ptr<SStrings> parts = Pieces(AnsiString(bare), '|', ItemListMaxPictureParts);
    if (parts->Count > 0)
        column.PictureName = parts->Pieces[0];
    // HasText starts out true for plain columns, so a picture without a second part must clear it:
    // "{disk}" shows only the picture, "{disk|Free}" also the text Free.
    column.HasText = parts->Count > 1;
    if (column.HasText)
        TakeColor(parts->Pieces[1], column);
    return column;
}

vItemRowGeometry ItemRowGeometry(const vItemRect& rect, const std::vector<vItemSection>& sections,
                                 int32_t columns)
{
    vItemRowGeometry row;
    const int32_t top = Held(int64_t(rect.top) + 1);
    // A negative column count is raised to 0 before the cast, which would otherwise make it a huge
    // size and give every section a cell.
    const size_t drawn = std::min(sections.size(), size_t(std::max(columns, 0)));
    row.Cells.reserve(drawn);
    row.Separators.reserve(sections.size());
    for (size_t j = 0; j < sections.size(); ++j) {
        // With rect (10, 20, 210, 40), a section from 0 to 100 gives the cell (10, 21, 110, 40)
        // and a separator at x = 107 from y = 20 to 40.
        const int32_t left = Held(int64_t(sections[j].Left) + rect.left);
        const int32_t right = Held(int64_t(sections[j].Right) + rect.left);
        if (j < drawn)
            row.Cells.push_back({left, top, right, rect.bottom});
        const int32_t x = Held(int64_t(right) - 3);
        row.Separators.push_back({x, Held(int64_t(top) - 1), x, rect.bottom});
    }
    const int32_t y = Held(int64_t(rect.bottom) - 1);
    row.BottomLine = {rect.left, y, rect.right, y};
    return row;
}

vItemRect ItemTextRect(const vItemRect& cell, int32_t indent)
{
    // Ending at right - 4 keeps the text clear of the separator at right - 3: a cell ending at 110
    // clips its text at 106, with the line at 107.
    return {Held(int64_t(cell.left) + indent), cell.top, Held(int64_t(cell.right) - 4), cell.bottom};
}
