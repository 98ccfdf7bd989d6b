// The texts and the layout of the multi-column item list, without the system: a row text split into
// its column texts, the column list that becomes the header's sections, what one column text shows
// (a plain text or a named picture beside a text, either with an optional font colour), and where a
// row's columns, separators and bottom line go. The Windows list (Itemlist_win.h) follows these.
//
// Every reader here is linear in its text. A text with more parts than its limit is refused whole
// with the text splitter's capacity error, thrown as the base library throws its own errors: the
// bare message text "SStrings capacity error".
#pragma once

#include "kelmlib/base/Vformat.h"
#include "kelmlib/components/Itemfields.h" // vItemRect, the components' rectangle

#include "classlib/core/AnsiString.h"

#include <cstdint>
#include <memory>
#include <vector>

// The most columns a row text and the most definitions a column list may hold.
constexpr int32_t ItemListMaxColumns = 512;
// The most parts of a picture column ("{name|text}").
constexpr int32_t ItemListMaxPictureParts = 5;
// The message of the capacity error.
constexpr const char* ItemListCapacityError = "SStrings capacity error";

// A new row item: the name, and the column texts of the row text, which is split at ";" with the
// quote characters " and ' removed and empty texts dropped. Id (the row's line) is 0.
std::unique_ptr<SStrings> MakeItemRow(const AnsiString& name, const AnsiString& text);

// One column definition of a column list, its widths as written (0: the section's own width).
struct vItemColumnDef {
    AnsiString Caption;
    int64_t MinWidth = 0;
    int64_t MaxWidth = 0;
};

// The definitions of a column list, in order: the list is split at "|" (quotes removed, empty
// definitions dropped), each definition at ";" (empty fields dropped) into caption, smallest and
// largest width, the numbers read by atoI (decimal, or hexadecimal after "$" or "0x"). A definition
// of another number of fields is skipped.
std::vector<vItemColumnDef> ParseItemColumns(const AnsiString& list);

// The widths a header section takes from its definition.
struct vItemSectionWidths {
    int32_t Width = 0;
    int32_t MinWidth = 0;
    int32_t MaxWidth = 0;

    friend bool operator==(const vItemSectionWidths&, const vItemSectionWidths&) = default;
};

// Width = caption length × fontSize + 6; a smallest or largest width of 0 becomes the width. Values
// beyond 32 bits are held to the range.
vItemSectionWidths ItemSectionWidths(const vItemColumnDef& def, int32_t fontSize);

// What one column text shows.
struct vItemColumnText {
    // A picture column: the picture named PictureName (empty when the text names none) with the
    // text to its right when HasText.
    bool Picture = false;
    AnsiString PictureName;
    // Always true for a plain column.
    bool HasText = true;
    // The text to write, without its colour definition.
    AnsiString Text;
    // The text held a colour definition "[Color#value]": the font colour from here on.
    bool HasColor = false;
    uint32_t Color = 0;
};

// A column text read as a picture column when pictures is set and the text begins with "{": every
// "{" and "}" removed, the rest split at "|" (quotes removed, empty parts dropped, at most
// ItemListMaxPictureParts); the first part names the picture, the second, when there is one, is its
// text. Otherwise a plain column with the whole text. Either text gives up its colour definition:
// the value of "[Color#value]" (as GetVariableDefValue finds it) read by GetNamedColor (a colour name
// such as clRed, or a number), and the definition removed from what is written.
vItemColumnText ParseItemColumnText(const AnsiString& text, bool pictures);

// A line from (x1, y1) to (x2, y2), the end point not drawn.
struct vItemLine {
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;

    friend bool operator==(const vItemLine&, const vItemLine&) = default;
};

// A header section's left and right edges in the header.
struct vItemSection {
    int32_t Left = 0;
    int32_t Right = 0;
};

// Where one row goes within its line rectangle.
struct vItemRowGeometry {
    // One cell per column that has a section, in column order: from the section's left to its right
    // edge (both moved by the rectangle's left), from the rectangle's top + 1 to its bottom. A
    // picture goes at (cell left, rectangle top); texts into ItemTextRect.
    std::vector<vItemRect> Cells;
    // One separator per section, at its right edge - 3 (moved by the rectangle's left), from the
    // cell's top - 1 to the bottom.
    std::vector<vItemLine> Separators;
    // Across the rectangle at its bottom - 1.
    vItemLine BottomLine;
};

// The layout of a row of the given number of columns over the sections. Columns beyond the last
// section have no cell: they are not drawn. Sums beyond 32 bits are held to the range.
vItemRowGeometry ItemRowGeometry(const vItemRect& rect, const std::vector<vItemSection>& sections,
                                 int32_t columns);

// The rectangle a cell's text is clipped to, and whose top left corner it starts at: from the cell's
// left + indent (a picture's width) to its right - 4.
vItemRect ItemTextRect(const vItemRect& cell, int32_t indent);
