// The sheet's 35 settings: defaults, recording, applying a stored text, and values out of range.
#include "kelmlib/base/Objequ.h"
#include "kelmlib/grid/Vgrid.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The keys in the order the sheet handles and records them, with the value of a new sheet.
const std::vector<std::pair<std::string, std::string>>& NewSheetKeys()
{
    static const std::vector<std::pair<std::string, std::string>> keys = {
        {"fixXCount", "0"},
        {"fixYCount", "0"},
        {"firstCellX", "0"},
        {"firstCellY", "0"},
        {"leftNumerate", "false"},
        {"topNumerate", "false"},
        {"needHGrid", "true"},
        {"needVGrid", "true"},
        {"allowVertMoving", "false"},
        {"allowHorzMoving", "false"},
        {"allowFixedSelect", "true"},
        {"allowFixedLProect", "true"},
        {"allowFixedTProect", "true"},
        {"allowFixedCLProect", "true"},
        {"allowFixedCTProect", "true"},
        {"allowColSizing", "true"},
        {"allowRowSizing", "true"},
        {"allowVSort", "false"},
        {"allowParser", "true"},
        {"allowSelect", "true"},
        {"autoResizeLastColumn", "false"},
        {"allowMultiSelect", "true"},
        {"allowMoveSelectionWithMouseDown", "true"},
        {"notifyClpPasteCell", "true"},
        {"allowTabGoing", "true"},
        {"allowEdit", "true"},
        {"allowF2Edit", "true"},
        {"allowKeybClipboard", "true"},
        {"lineSelect", "false"},
        {"rowCount", "10"},
        {"colCount", "10"},
        {"defaultCellH", "16"},
        {"defaultCellW", "20"},
        {"xPos", "1"},
        {"yPos", "1"},
    };
    return keys;
}

std::string Text(const std::vector<std::pair<std::string, std::string>>& keys)
{
    std::string text;
    for (const auto& [name, value] : keys)
        text += name + "=" + value + ";";
    return text;
}

// What the sheet records into an empty holder.
std::string Recorded(vCellEngine& sheet)
{
    OBJEQU_HOLDER holder;
    holder.recordMissing = true;
    sheet.ConfigureFrom(holder, false);
    return holder.GetAllAsText("=", ";").c_str();
}

void Apply(vCellEngine& sheet, const std::string& text)
{
    OBJEQU_HOLDER holder;
    holder.AddBreaked(AnsiString(text.c_str()));
    sheet.ConfigureFrom(holder, false);
}

// Every key at a value other than a new sheet's.
std::vector<std::pair<std::string, std::string>> OtherValues()
{
    auto keys = NewSheetKeys();
    for (auto& [name, value] : keys) {
        if (value == "true")
            value = "false";
        else if (value == "false")
            value = "true";
    }
    auto set = [&keys](const std::string& name, const std::string& value) {
        for (auto& key : keys)
            if (key.first == name)
                key.second = value;
    };
    set("fixXCount", "2");
    set("fixYCount", "1");
    set("firstCellX", "3");
    set("firstCellY", "4");
    set("rowCount", "30");
    set("colCount", "12");
    set("defaultCellH", "18");
    set("defaultCellW", "33");
    set("xPos", "5");
    set("yPos", "7");
    return keys;
}

} // namespace

// An empty holder with the defaults gives every setting its default: a 10 by 10 grid of 20 by 16 cells,
// the current cell (1, 1), a parser.
TEST(SheetConfig, DefaultsGiveTheTable)
{
    vCellEngine sheet;
    sheet.fixXCount = 3;
    sheet.allowVSort = true;
    sheet.needHGrid = false;
    sheet.SetGridSize(4, 4);
    sheet.SetDefaultCellSize(7, 9);
    OBJEQU_HOLDER empty;
    sheet.ConfigureFrom(empty, true);
    EXPECT_EQ(empty.Count, 0);
    EXPECT_EQ(Recorded(sheet), Text(NewSheetKeys()));
    EXPECT_EQ(sheet.rowCount, 10);
    EXPECT_EQ(sheet.colCount, 10);
    EXPECT_EQ(sheet.colWidths.count, 10);
    EXPECT_EQ(*sheet.colWidths.GetClearingValue(), 20);
    EXPECT_EQ(*sheet.rowHeights.GetClearingValue(), 16);
    EXPECT_EQ(sheet.CursorPos.x, 1);
    EXPECT_EQ(sheet.CursorPos.y, 1);
    EXPECT_NE(sheet.parser, nullptr);
}

// A new sheet records the 35 keys in order, each with its value, in the stored text's form.
TEST(SheetConfig, RecordingHolderGetsTheKeysInOrder)
{
    vCellEngine sheet;
    OBJEQU_HOLDER holder;
    holder.recordMissing = true;
    sheet.ConfigureFrom(holder, false);
    EXPECT_EQ(holder.Count, 35);
    EXPECT_EQ(std::string(holder.GetAllAsText("=", ";").c_str()), Text(NewSheetKeys()));
    // Recording changed nothing: a second holder gets the same.
    EXPECT_EQ(Recorded(sheet), Text(NewSheetKeys()));
}

// A text with every key at another value is applied whole and recorded back byte for byte; an empty
// holder afterwards keeps every value.
TEST(SheetConfig, StoredTextAppliesEveryKey)
{
    vCellEngine sheet;
    const std::string text = Text(OtherValues());
    Apply(sheet, text);
    EXPECT_EQ(Recorded(sheet), text);
    EXPECT_EQ(sheet.rowCount, 30);
    EXPECT_EQ(sheet.colCount, 12);
    EXPECT_EQ(sheet.rowHeights.count, 30);
    EXPECT_TRUE(sheet.allowVertMoving);
    EXPECT_NE(sheet.colWidths.CurrentTable(), nullptr);
    EXPECT_NE(sheet.cells.rows.data[0].CurrentTable(), nullptr);

    OBJEQU_HOLDER empty;
    sheet.ConfigureFrom(empty, false);
    EXPECT_EQ(empty.Count, 0);
    EXPECT_EQ(Recorded(sheet), text);
}

// A holder with one key changes that setting only.
TEST(SheetConfig, PartialHolderChangesOnlyItsKeys)
{
    struct Case {
        const char* text;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"colCount=25;", "colCount", "25"},         {"rowCount=3;", "rowCount", "3"},
        {"needHGrid=1;", "needHGrid", "false"}, // only "true" and "True" are true
        {"allowEdit=True;", "allowEdit", "true"},   {"lineSelect=true;", "lineSelect", "true"},
        {"defaultCellW=44;", "defaultCellW", "44"}, {"yPos=6;", "yPos", "6"},
    };
    for (const Case& c : cases) {
        vCellEngine sheet;
        sheet.allowEdit = false;
        sheet.DeleteParser();
        auto expected = NewSheetKeys();
        for (auto& key : expected) {
            if (key.first == "allowEdit" || key.first == "allowParser")
                key.second = "false";
            if (key.first == c.key)
                key.second = c.value;
        }
        Apply(sheet, c.text);
        EXPECT_EQ(Recorded(sheet), Text(expected)) << c.text;
    }
    vCellEngine sheet;
    Apply(sheet, "colCount=25;");
    EXPECT_EQ(sheet.colCount, 25);
    EXPECT_EQ(sheet.rowCount, 10);
    EXPECT_EQ(sheet.cells.rows.count, 25);
    EXPECT_EQ(sheet.cells.rows.data[24].count, 10);
    EXPECT_EQ(sheet.colWidths.ItemAt(24), 20);
}

// Counts, sizes and positions from a text end inside what the sheet can hold, whatever they say.
TEST(SheetConfig, HostileValuesEndBounded)
{
    struct Case {
        const char* text;
        int32_t rows, cols, fixX, fixY, firstX, firstY, x, y, width, height;
    };
    const Case cases[] = {
        {"rowCount=-5;colCount=-1;", 0, 0, 0, 0, 0, 0, 0, 0, 20, 16},
        {"rowCount=2147483647;", 200000, 10, 0, 0, 0, 0, 1, 1, 20, 16},
        {"colCount=2147483647;", 10, 100000, 0, 0, 0, 0, 1, 1, 20, 16},
        {"rowCount=2147483647;colCount=2147483647;", 20, 100000, 0, 0, 0, 0, 1, 1, 20, 16},
        {"rowCount=-2147483648;colCount=3;", 0, 3, 0, 0, 0, 0, 1, 0, 20, 16},
        {"defaultCellW=40000;defaultCellH=-5;", 10, 10, 0, 0, 0, 0, 1, 1, 32767, 0},
        {"defaultCellW=-40000;defaultCellH=2147483647;", 10, 10, 0, 0, 0, 0, 1, 1, 0, 32767},
        {"xPos=99999;yPos=-7;", 10, 10, 0, 0, 0, 0, 9, 0, 20, 16},
        {"xPos=2147483647;yPos=2147483647;rowCount=4;colCount=6;", 4, 6, 0, 0, 0, 0, 5, 3, 20, 16},
        // Without data columns the current cell goes to the scroll origin.
        {"fixXCount=70000;fixYCount=-1;firstCellX=-3;firstCellY=500;", 10, 10, 10, 0, 0, 9, 0, 1, 20, 16},
        {"fixXCount=2147483647;fixYCount=2147483647;rowCount=3;colCount=4;", 3, 4, 4, 3, 0, 0, 0, 0, 20, 16},
        {"rowCount=1e300;colCount=abc;", 0, 0, 0, 0, 0, 0, 0, 0, 20, 16},
    };
    for (const Case& c : cases) {
        vCellEngine sheet;
        Apply(sheet, c.text);
        EXPECT_EQ(sheet.rowCount, c.rows) << c.text;
        EXPECT_EQ(sheet.colCount, c.cols) << c.text;
        EXPECT_EQ(sheet.rowHeights.count, c.rows) << c.text;
        EXPECT_EQ(sheet.cells.rows.count, c.cols) << c.text;
        EXPECT_EQ(sheet.fixXCount, c.fixX) << c.text;
        EXPECT_EQ(sheet.fixYCount, c.fixY) << c.text;
        EXPECT_EQ(sheet.firstCellX, c.firstX) << c.text;
        EXPECT_EQ(sheet.firstCellY, c.firstY) << c.text;
        EXPECT_EQ(sheet.CursorPos.x, c.x) << c.text;
        EXPECT_EQ(sheet.CursorPos.y, c.y) << c.text;
        EXPECT_EQ(*sheet.colWidths.GetClearingValue(), c.width) << c.text;
        EXPECT_EQ(*sheet.rowHeights.GetClearingValue(), c.height) << c.text;
        // A line added afterwards takes the default size, never a negative one.
        sheet.AddCols(vArrayEnd, 1, kl());
        sheet.AddRows(vArrayEnd, 1, kl());
        EXPECT_EQ(sheet.colWidths.ItemAt(sheet.colCount - 1), c.width) << c.text;
        EXPECT_EQ(sheet.rowHeights.ItemAt(sheet.rowCount - 1), c.height) << c.text;
    }
}

// Loading a text again sets the moving systems up again: an order made by moving is dropped.
TEST(SheetConfig, MovingSystemsFollowTheirKeys)
{
    vCellEngine sheet;
    Apply(sheet, "allowVertMoving=true;");
    ASSERT_NE(sheet.cells.rows.CurrentTable(), nullptr);
    ASSERT_NE(sheet.colWidths.CurrentTable(), nullptr);
    ASSERT_NE(sheet.colHidden.CurrentTable(), nullptr);
    EXPECT_EQ(sheet.rowHeights.CurrentTable(), nullptr);

    Apply(sheet, "allowHorzMoving=true;");
    ASSERT_NE(sheet.rowHeights.CurrentTable(), nullptr);
    std::swap(sheet.rowHeights.CurrentTable()->data[0], sheet.rowHeights.CurrentTable()->data[1]);
    OBJEQU_HOLDER empty;
    sheet.ConfigureFrom(empty, false);
    EXPECT_EQ(sheet.rowHeights.CurrentTable()->data[0], 0u);
    EXPECT_EQ(sheet.rowHeights.CurrentTable()->data[1], 1u);

    Apply(sheet, "allowVertMoving=false;allowHorzMoving=false;");
    EXPECT_EQ(sheet.cells.rows.CurrentTable(), nullptr);
    EXPECT_EQ(sheet.colWidths.CurrentTable(), nullptr);
    EXPECT_EQ(sheet.rowHeights.CurrentTable(), nullptr);
    EXPECT_EQ(sheet.rowNames.CurrentTable(), nullptr);
    for (int32_t c = 0; c < sheet.cells.rows.count; ++c)
        EXPECT_EQ(sheet.cells.rows.data[c].CurrentTable(), nullptr) << c;
}

// "false" deletes the parser; "true" makes a new one, also over an existing one.
TEST(SheetConfig, ParserFollowsItsKey)
{
    vCellEngine sheet;
    ASSERT_NE(sheet.parser, nullptr);
    Apply(sheet, "allowParser=false;");
    EXPECT_EQ(sheet.parser, nullptr);
    EXPECT_NE(Recorded(sheet).find("allowParser=false;"), std::string::npos);
    Apply(sheet, "allowParser=true;");
    EXPECT_NE(sheet.parser, nullptr);
    Apply(sheet, "allowParser=true;");
    EXPECT_NE(sheet.parser, nullptr);
}
