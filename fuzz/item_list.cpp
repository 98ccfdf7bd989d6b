// The item list's readers on raw bytes: the text is read as a row, as a column list and, column by
// column, as column texts with and without pictures; the first byte, when there is one, shapes the
// header sections and the row rectangle a row is laid out over. Only the capacity error may be
// thrown, and only for a text with too many parts; what comes out keeps the readers' promises.
#include "kelmlib/components/Itemlist.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The text's non-empty pieces between separators once the quote characters are gone.
int64_t PartCount(const std::string& text, char separator)
{
    int64_t count = 0;
    bool piece = false;
    for (char c : text) {
        if (c == separator) {
            count += piece;
            piece = false;
        } else if (c != '"' && c != '\'') {
            piece = true;
        }
    }
    return count + piece;
}

bool HasAny(const AnsiString& text, const char* characters)
{
    return text.str().find_first_of(characters) != std::string::npos;
}

// Runs the reader; a capacity error must come exactly when there are more parts than the limit.
template <class Reader>
bool Reads(Reader&& reader, int64_t parts, int64_t limit)
{
    try {
        reader();
    } catch (const char* message) {
        Check(std::strcmp(message, ItemListCapacityError) == 0 && parts > limit);
        return false;
    }
    Check(parts <= limit);
    return true;
}

void CheckColumnText(const AnsiString& text, bool pictures)
{
    vItemColumnText column;
    std::string bare;
    for (char c : text.str())
        if (c != '{' && c != '}')
            bare += c;
    const bool picture = pictures && !text.IsEmpty() && text.c_str()[0] == '{';
    const int64_t parts = picture ? PartCount(bare, '|') : 0;
    if (!Reads([&] { column = ParseItemColumnText(text, pictures); }, parts, ItemListMaxPictureParts))
        return;
    Check(column.Picture == picture);
    if (picture) {
        Check(!HasAny(column.PictureName, "{}|\"'"));
        Check(column.HasText == (parts > 1));
        Check(column.PictureName.IsEmpty() == (parts == 0));
    } else {
        Check(column.HasText);
        Check(column.HasColor || column.Text == text);
    }
    Check(column.Text.Length() <= text.Length());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16384)
        return 0;
    const uint8_t shape = size > 0 ? data[0] : 0;
    const AnsiString text(std::string(reinterpret_cast<const char*>(data), size));

    std::unique_ptr<SStrings> row;
    if (Reads([&] { row = MakeItemRow("row", text); }, PartCount(text.str(), ';'), ItemListMaxColumns)) {
        for (int32_t i = 0; i < row->Count; ++i) {
            const AnsiString& column = row->Pieces[i];
            Check(!column.IsEmpty() && !HasAny(column, ";\"'"));
            CheckColumnText(column, true);
            CheckColumnText(column, false);
        }
        std::vector<vItemSection> sections;
        for (int32_t j = 0, left = 0; j < shape % 9; ++j, left += 40)
            sections.push_back({left, left + (shape & 0x80 ? -7 : 40)});
        const vItemRect rect{shape & 0x10 ? INT32_MAX - 3 : 2, shape, 300, shape + 16};
        const vItemRowGeometry geometry = ItemRowGeometry(rect, sections, row->Count);
        Check(geometry.Separators.size() == sections.size());
        Check(geometry.Cells.size() == std::min(sections.size(), size_t(row->Count)));
    }

    std::vector<vItemColumnDef> columns;
    if (Reads([&] { columns = ParseItemColumns(text); }, PartCount(text.str(), '|'), ItemListMaxColumns)) {
        for (const vItemColumnDef& def : columns) {
            Check(!def.Caption.IsEmpty() && !HasAny(def.Caption, "|;\"'"));
            const vItemSectionWidths widths = ItemSectionWidths(def, shape);
            Check(def.MinWidth != 0 || widths.MinWidth == widths.Width);
            Check(def.MaxWidth != 0 || widths.MaxWidth == widths.Width);
        }
    }
    // Any text can be a column text.
    CheckColumnText(text, true);
    return 0;
}
