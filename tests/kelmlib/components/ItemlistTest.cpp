/*
 * Checks the text formats and the geometry behind an item list without any window. Row texts are
 * split into columns, column definitions into captions and width limits, and a single column's
 * text into picture name, shown text and colour. The geometry tests then turn sections and a
 * line's rectangle into cells, separators and text areas. Errors arrive as thrown C strings, which
 * Thrown turns into comparable text.
 */
#include "kelmlib/components/Itemlist.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

void PrintTo(const vItemLine& l, std::ostream* os)
{
    *os << "(" << l.x1 << ", " << l.y1 << ") - (" << l.x2 << ", " << l.y2 << ")";
}

void PrintTo(const vItemSectionWidths& w, std::ostream* os)
{
    *os << "width " << w.Width << " min " << w.MinWidth << " max " << w.MaxWidth;
}

namespace {

using Texts = std::vector<std::string>;

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

Texts TextsOf(const SStrings& pieces)
{
    Texts texts;
    for (int32_t i = 0; i < pieces.Count; ++i)
        texts.push_back(pieces.Pieces[i].str());
    return texts;
}

// The message of what the action threw, as the base library throws its errors.
std::string Thrown(auto&& action)
{
    // Only a const char* is caught; an exception of another type passes through and fails the test
    // by itself.
    try {
        action();
    } catch (const char* text) {
        return text;
    }
    // The parentheses keep this apart from the messages expected below, so a missing throw shows
    // up as a mismatch.
    return "(nothing thrown)";
}

std::string Repeated(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Semicolons separate the columns. Both kinds of quote are removed wherever they stand, even in
// "it's", and a text left empty afterwards takes no column, so later ones move up.
TEST(ItemRow, ColumnTextsWithoutQuotesOrEmptyTexts)
{
    struct Case {
        const char* text;
        Texts columns;
    } cases[] = {
        {"a;;b", {"a", "b"}},
        {"a;b;", {"a", "b"}},
        {";;", {}},
        {"", {}},
        {"'x y';\"z\"", {"x y", "z"}},
        {"\"\";''';c", {"c"}}, // a text of quotes only is empty
        {"it's;[Color#clRed]ok", {"its", "[Color#clRed]ok"}},
        {"{pic|text};2", {"{pic|text}", "2"}},
    };
    for (const Case& c : cases) {
        const auto row = MakeItemRow("name", c.text);
        EXPECT_EQ(TextsOf(*row), c.columns) << c.text;
        EXPECT_EQ(row->Name.str(), "name");
        // A new row has no line yet; its Id starts at 0.
        EXPECT_EQ(row->Id, 0);
    }
}

TEST(ItemRow, AtMost512ColumnsElseTheCapacityError)
{
    // The text ends in a separator, and the empty piece after it must not count as a 513th column.
    EXPECT_EQ(MakeItemRow("r", Repeated("x;", 512).c_str())->Count, 512);
    // Empty texts do not count.
    EXPECT_EQ(MakeItemRow("r", (Repeated("x;;;", 512) + ";;;").c_str())->Count, 512);
    EXPECT_EQ(Thrown([] { MakeItemRow("r", Repeated("x;", 513).c_str()); }), "SStrings capacity error");
}

// Bars separate definitions and semicolons their fields. Empty fields are dropped before counting,
// so "cap;;0" has two fields and is skipped. Numbers may be hexadecimal, as $10 or 0x20, and one
// that cannot be read becomes 0.
TEST(ItemColumns, DefinitionsOfThreeFieldsOnly)
{
    // A plain copy of a definition with std::string and a default comparison, so that whole
    // vectors can be compared.
    struct Column {
        std::string caption;
        int64_t minWidth, maxWidth;
        bool operator==(const Column&) const = default;
    };
    struct Case {
        const char* list;
        std::vector<Column> columns;
    } cases[] = {
        {"Name;10;100|Size;0;0", {{"Name", 10, 100}, {"Size", 0, 0}}},
        {"cap;0", {}},                   // two fields
        {"a;1;2;3", {}},                 // four fields
        {"cap;;0|x;1;2", {{"x", 1, 2}}}, // an empty field is no field
        {"'Q';$10;0x20||\"R\";-5;x", {{"Q", 16, 32}, {"R", -5, 0}}},
        {"a|b;1;2|", {{"b", 1, 2}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<Column> columns;
        for (const vItemColumnDef& def : ParseItemColumns(c.list))
            columns.push_back({def.Caption.str(), def.MinWidth, def.MaxWidth});
        EXPECT_EQ(columns, c.columns) << c.list;
    }
    EXPECT_EQ(ParseItemColumns(Repeated("c;1;2|", 512).c_str()).size(), 512u);
    // Skipped definitions count too: the list is refused before any is read.
    EXPECT_EQ(Thrown([] { ParseItemColumns(Repeated("c|", 513).c_str()); }), "SStrings capacity error");
}

// The width is caption length * font size + 6: "cap" at 8 gives 3 * 8 + 6 = 30. A limit of 0
// stands for that width, while other limits are kept, even a negative minimum. Values too large
// for 32 bits are held at kMax.
TEST(ItemColumns, SectionWidthsFromTheCaptionAndTheFont)
{
    struct Case {
        vItemColumnDef def;
        int32_t fontSize;
        vItemSectionWidths expected;
    } cases[] = {
        {{"cap", 0, 0}, 8, {30, 30, 30}},
        {{"cap", 10, 100}, 8, {30, 10, 100}},
        {{"", 0, 7}, 8, {6, 6, 7}},
        {{"cap", -5, int64_t(1) << 40}, 10, {36, -5, kMax}},
        {{"abcd", 0, 0}, kMax, {kMax, kMax, kMax}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ItemSectionWidths(c.def, c.fontSize), c.expected) << c.def.Caption.str();
}

// Colours are stored with red in the lowest byte, so clRed is 0x0000FF and clBlue 0xFF0000. The
// picture form needs a picture source, a brace as the very first character and one as the last.
// Inside it, braces and quotes are removed and empty parts dropped:
// "{{p}i}c||[Color#clBlue]t|more}" gives the name "pic" and the blue text "t", and the third part
// is ignored.
TEST(ItemColumnText, PlainAndPictureFormsWithTheirColours)
{
    struct Case {
        const char* text;
        bool pictures;
        bool picture;
        const char* name;
        bool hasText;
        const char* shown;
        bool hasColor;
        uint32_t color;
    } cases[] = {
        {"ok", true, false, "", true, "ok", false, 0},
        {"[Color#clRed]ok", true, false, "", true, "ok", true, 0x0000FF},
        {"a[Color#255]b", false, false, "", true, "ab", true, 255},
        {"[Color#$FF00]x", false, false, "", true, "x", true, 0xFF00},
        {"[Color#]x", false, false, "", true, "[Color#]x", false, 0}, // no value, no definition
        {"[Colour#clRed]x", false, false, "", true, "[Colour#clRed]x", false, 0},
        {"{pic|text}", true, true, "pic", true, "text", false, 0},
        {"{pic|text}", false, false, "", true, "{pic|text}", false, 0}, // no picture source
        {" {pic}", true, false, "", true, " {pic}", false, 0},
        {"{pic}", true, true, "pic", false, "", false, 0},
        {"{{p}i}c||[Color#clBlue]t|more}", true, true, "pic", true, "t", true, 0xFF0000},
        {"{'p';x|\"t\"}", true, true, "p;x", true, "t", false, 0},
        {"{[Color#clRed]p}", true, true, "[Color#clRed]p", false, "", false, 0}, // a name keeps it
        {"{}", true, true, "", false, "", false, 0},
        {"{a|b|c|d|e}", true, true, "a", true, "b", false, 0},
    };
    for (const Case& c : cases) {
        const vItemColumnText column = ParseItemColumnText(c.text, c.pictures);
        EXPECT_EQ(column.Picture, c.picture) << c.text;
        EXPECT_EQ(column.PictureName.str(), c.name) << c.text;
        EXPECT_EQ(column.HasText, c.hasText) << c.text;
        EXPECT_EQ(column.Text.str(), c.shown) << c.text;
        EXPECT_EQ(column.HasColor, c.hasColor) << c.text;
        // Color is expected to be 0 when no definition was found, so HasColor is what tells this
        // from a real black.
        EXPECT_EQ(column.Color, c.color) << c.text;
    }
    // Five parts are the limit, as the last row of the table shows; a sixth throws.
    EXPECT_EQ(Thrown([] { ParseItemColumnText("{a|b|c|d|e|f}", true); }), "SStrings capacity error");
    // Without a picture source the same text is a plain one.
    EXPECT_EQ(ParseItemColumnText("{a|b|c|d|e|f}", false).Text.str(), "{a|b|c|d|e|f}");
}

// Section positions count from the line's left edge, 10 here. A cell begins one pixel below the
// line's top, and its separator stands three pixels inside its right edge: 10 + 50 - 3 = 57.
// Separators do not depend on the column count, and a negative count gives no cells.
TEST(ItemRowGeometry, CellsForColumnsWithSectionsSeparatorsForAll)
{
    const std::vector<vItemSection> sections{{0, 50}, {50, 120}, {120, 180}};
    const vItemRect rect{10, 20, 200, 36};
    const std::vector<vItemLine> separators{{57, 20, 57, 36}, {127, 20, 127, 36}, {187, 20, 187, 36}};
    const vItemLine bottom{10, 35, 200, 35};
    struct Case {
        int32_t columns;
        std::vector<vItemRect> cells;
    } cases[] = {
        {0, {}},
        {2, {{10, 21, 60, 36}, {60, 21, 130, 36}}},
        {3, {{10, 21, 60, 36}, {60, 21, 130, 36}, {130, 21, 190, 36}}},
        {7, {{10, 21, 60, 36}, {60, 21, 130, 36}, {130, 21, 190, 36}}}, // the rest is not drawn
        {-1, {}},
    };
    for (const Case& c : cases) {
        const vItemRowGeometry row = ItemRowGeometry(rect, sections, c.columns);
        EXPECT_EQ(row.Cells, c.cells) << c.columns;
        EXPECT_EQ(row.Separators, separators) << c.columns;
        EXPECT_EQ(row.BottomLine, bottom) << c.columns;
    }

    // Without sections there is nothing to place a column in, yet the bottom line remains.
    const vItemRowGeometry bare = ItemRowGeometry(rect, {}, 3);
    EXPECT_TRUE(bare.Cells.empty());
    EXPECT_TRUE(bare.Separators.empty());
    EXPECT_EQ(bare.BottomLine, bottom);

    // Sums are held at kMax before anything is subtracted. The cell's top, kMax + 1, becomes kMax,
    // and the separator starts one above that, at kMax - 1.
    const vItemRowGeometry far = ItemRowGeometry({10, kMax, 20, kMax}, {{kMax - 5, kMax}}, 1);
    EXPECT_EQ(far.Cells, (std::vector<vItemRect>{{kMax, kMax, kMax, kMax}}));
    EXPECT_EQ(far.Separators, (std::vector<vItemLine>{{kMax - 3, kMax - 1, kMax - 3, kMax}}));
}

// The text's right edge is the cell's less 4, so 60 gives 56, just left of the separator at 57.
// The picture's width is added on the left and held at kMax; a cell too narrow gives a right edge
// below the left one, not a corrected rectangle.
TEST(ItemRowGeometry, TextRectStartsRightOfThePictureAndStopsShortOfTheSeparator)
{
    EXPECT_EQ(ItemTextRect({10, 21, 60, 36}, 0), (vItemRect{10, 21, 56, 36}));
    EXPECT_EQ(ItemTextRect({10, 21, 60, 36}, 16), (vItemRect{26, 21, 56, 36}));
    EXPECT_EQ(ItemTextRect({kMax - 2, 0, 0, 1}, 16), (vItemRect{kMax, 0, -4, 1}));
}

} // namespace
