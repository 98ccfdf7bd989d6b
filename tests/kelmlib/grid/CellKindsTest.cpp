// The cell-object kinds: their defaults, the numerator's text, what button clicks send and sort, and
// how buttons, sheet selectors, menu items and image drawers draw on the recording driver.
#include "kelmlib/base/Objequ.h"
#include "kelmlib/grid/Vcellkinds.h"
#include "kelmlib/grid/Vcellobject.h"
#include "kelmlib/grid/Vgrid.h"

#include "support/RecordingDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::DrawCall;
using testsupport::RecordingDriver;

// A kl with a null data pointer reads as an empty string here, since building a std::string from a
// null pointer is undefined behaviour.
std::string Text(const kl& text)
{
    return text.data ? std::string(text.data) : std::string();
}

// What a fresh object's flags and numbers read, as its configuration text gives them.
std::string ConfigurationOf(vCellObject& object)
{
    // Nothing is put into the holder beforehand, so each pair in the returned text, such as
    // sortStyle=0; was added while ConfigureFrom ran. recordMissing therefore has to be set before
    // the call.
    OBJEQU_HOLDER collected;
    collected.recordMissing = true;
    object.ConfigureFrom(collected, false);
    return collected.GetAllAsText("=", ";").c_str();
}

TEST(CellKinds, EachKindStartsWithItsOwnDefaults)
{
    struct Case {
        std::function<vCellObject*()> make;
        const char* typeName;
        // Each character stands for the key at the same position in keys. "000110100100" means
        // that preDraw, postDraw, allowDblClick and skipPopupMenu are true and the other eight are
        // false.
        const char* flags; // likeButton .. minimizeH in the configuration's order, 1 for true
    };
    const Case cases[] = {
        {[] { return new vCellObject; }, "vCellObject", "000110100100"},
        {[] { return new vCellNumeratorObject; }, "vCellNumeratorObject", "001110100100"},
        {[] { return new vCellButtonObject; }, "vCellButtonObject", "010011000100"},
        {[] { return new vCellSheetSelectObject; }, "vCellSheetSelectObject", "010011111000"},
        {[] { return new vCellImgDrawerObject; }, "vCellImgDrawerObject", "010110111100"},
        {[] { return new vCellMenuItemObject; }, "vCellMenuItemObject", "010011111000"},
    };
    // The order matters because the whole configuration text is compared as one string. A new flag
    // needs an entry here at its place in that text, one more character in each flags string and a
    // higher loop bound than 12.
    const char* keys[] = {"likeButton",   "ownerDraw",     "ownerCalc",     "preDraw",
                          "postDraw",     "mouseActive",   "allowDblClick", "allowInplaceEdit",
                          "autoGrowSize", "skipPopupMenu", "minimizeW",     "minimizeH"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeName);
        std::unique_ptr<vCellObject> object(c.make());
        std::string expected = "sortStyle=0;rect.left=0;rect.top=0;rect.right=0;rect.bottom=0;";
        for (int i = 0; i < 12; ++i)
            expected += std::string(keys[i]) + (c.flags[i] == '1' ? "=true;" : "=false;");
        expected += "formatStyle=0;";
        EXPECT_EQ(ConfigurationOf(*object), expected);
        EXPECT_EQ(Text(object->typeName), c.typeName);
        EXPECT_EQ(object->parentIndex, -1);
        EXPECT_EQ(object->owner, nullptr);
    }
    // The exact match above leaves no room in the configuration text for members such as
    // fromBegin, step or imgName, so their defaults are read from the objects directly.
    vCellNumeratorObject numerator;
    EXPECT_FALSE(numerator.fromBegin);
    EXPECT_TRUE(numerator.isVertical);
    EXPECT_EQ(numerator.numberShift, 0);
    EXPECT_EQ(numerator.step, 1);
    vCellButtonObject button;
    EXPECT_EQ(button.sortOrder, vsoNone);
    EXPECT_EQ(button.kind, cbkNone);
    EXPECT_TRUE(button.imgName.IsEmpty());
    EXPECT_EQ(int(vCellSheetSelectObject().kind), 1);
}

TEST(CellKinds, TheNumeratorNumbersTheLinesWithACheckedFormat)
{
    struct Case {
        bool vertical;
        bool fromBegin;
        // Added to the line number. At row 7 a shift of 2147483647 would pass the int maximum, and
        // at row 0 with fromBegin the lowest int would drop by one more; both results stay at the
        // limit instead of wrapping. The lowest value is spelled -2147483647 - 1 because
        // 2147483648 does not fit a 32-bit int.
        int32_t shift;
        int32_t col, row;
        // An object format that is refused gives the plain number and does not fall back to the
        // sheet's: "%f" with the sheet's "%d." yields "7", not "7.". The sheet's format counts
        // when this one is empty. An escaped percent sign is not a conversion, so "100%% %d"
        // passes.
        const char* outFormat;
        const char* parserText;
        const char* expected;
    };
    // With step left at 1, the number is the row, or the column when not vertical, plus the shift;
    // fromBegin first takes off the fixed lines. Row 10 with shift 1 gives 11, and with fromBegin
    // 10 - 1 + 1 = 10. In the "%x" case 7 - 8 = -1 prints as ffffffff.
    const Case cases[] = {
        // One fixed row and one fixed column.
        {true, false, 1, 3, 1, "", "", "2"},
        {true, false, 1, 3, 10, "", "", "11"},
        {true, true, 1, 3, 1, "", "", "1"},
        {true, true, 1, 3, 10, "", "", "10"},
        {false, true, 5, 1, 4, "", "", "5"},
        {false, false, 0, 7, 4, "", "", "7"},
        // The format: the object's, else the sheet's; either only with one integer conversion.
        {true, false, 0, 0, 7, "%d.", "", "7."},
        {true, false, 0, 0, 7, "", "#%03d", "#007"},
        {true, false, 0, 0, 7, "[%5i]", "#%03d", "[    7]"},
        {true, false, 0, 0, 7, "%s%n", "", "7"},
        {true, false, 0, 0, 7, "%*d", "", "7"},
        {true, false, 0, 0, 7, "%d %d", "", "7"},
        {true, false, 0, 0, 7, "no number", "", "7"},
        {true, false, 0, 0, 7, "%ld", "", "7"},
        {true, false, 0, 0, 7, "%f", "%d.", "7"},
        {true, false, 0, 0, 7, "100%% %d", "", "100% 7"},
        {true, false, -8, 0, 7, "%x", "", "ffffffff"},
        // The sum is held in the int range.
        {true, false, 2147483647, 0, 7, "", "", "2147483647"},
        {true, true, -2147483647 - 1, 0, 0, "", "", "-2147483648"},
    };
    // One sheet serves all the cases, so each pass sets parserText again, even to an empty text;
    // otherwise a format from an earlier case would carry over.
    vCellEngine sheet;
    sheet.colCount = 20;
    sheet.rowCount = 30;
    sheet.fixXCount = 1;
    sheet.fixYCount = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.outFormat) + " / " + c.parserText + " at " + std::to_string(c.col) + "," +
                     std::to_string(c.row));
        vCellNumeratorObject numerator;
        numerator.owner = &sheet;
        numerator.isVertical = c.vertical;
        numerator.fromBegin = c.fromBegin;
        numerator.numberShift = c.shift;
        numerator.outFormat = kl(c.outFormat);
        sheet.parserText = kl(c.parserText);
        EXPECT_EQ(Text(numerator.CalcValue(c.col, c.row)), c.expected);
        // It lies along the first column or the first row, taken from the sheet at every call.
        const vRect<int32_t> r = numerator.rect;
        // In the order left, top, right, bottom, the vertical strip is column 0 from the first
        // unfixed row, 1, to 30. The far end is rowCount itself, one past the last row index, 29;
        // the horizontal strip ends at colCount, 20, in the same way.
        const std::vector<int32_t> placed =
            c.vertical ? std::vector<int32_t>{0, 1, 0, 30} : std::vector<int32_t>{1, 0, 20, 0};
        EXPECT_EQ(std::vector<int32_t>({r.left, r.top, r.right, r.bottom}), placed);
    }
}

// A sheet that records the keys it is given, with the redraw flag at that moment.
class KeySheet : public vCellEngine {
public:
    std::vector<std::string> keys;

    void KeyDown(uint16_t& key, vShiftState& shift, vBorders* dirs) override
    {
        Note("down", key, shift, dirs);
    }
    void KeyUp(uint16_t& key, vShiftState& shift, vBorders* dirs) override { Note("up", key, shift, dirs); }
    // An entry reads like "down 37 pending ctrl". The " dirs?" ending appears when dirs is null or
    // not empty, so the expected entries, which lack it, also require the button to pass an empty
    // set.
    void Note(const char* what, uint16_t& key, vShiftState& shift, vBorders* dirs)
    {
        keys.push_back(std::string(what) + " " + std::to_string(key) + (invalidatePending ? " pending" : "") +
                       (shift.Contains(vssCtrl) ? " ctrl" : "") + (dirs && dirs->IsEmpty() ? "" : " dirs?"));
        // The key goes on to the release as the press left it.
        key = uint16_t(key + 1000);
    }
};

TEST(CellKinds, ButtonClicksSendTheirArrowKeyToTheSheet)
{
    struct Case {
        // A plain byte rather than the enumeration, so that the table can also hold values such as
        // 255 and cast them when the button is set up.
        uint8_t kind;
        std::vector<std::string> keys;
    };
    // 37 to 40 are the Windows virtual key codes for left, up, right and down. KeySheet adds 1000
    // to the key on the press, so "up 1037" after "down 37" shows that the release gets the same
    // variable and not a fresh copy of the code.
    const Case cases[] = {
        {cbkNone, {}},
        {cbkLeft, {"down 37 pending ctrl", "up 1037 pending ctrl"}},
        {cbkRight, {"down 39 pending ctrl", "up 1039 pending ctrl"}},
        {cbkUp, {"down 38 pending ctrl", "up 1038 pending ctrl"}},
        {cbkDown, {"down 40 pending ctrl", "up 1040 pending ctrl"}},
        {6, {}},
        {255, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        KeySheet sheet;
        vCellButtonObject button;
        button.owner = &sheet;
        button.kind = CELLBUTTONKIND(c.kind);
        vShiftState shift;
        shift.Include(vssCtrl);
        EXPECT_TRUE(button.MouseClick(5, 6, 1, 2, shift));
        EXPECT_EQ(sheet.keys, c.keys);
        // The entries show the flag raised during both key calls; here it must be down again once
        // the click returns.
        EXPECT_FALSE(sheet.invalidatePending);
        EXPECT_EQ(button.sortOrder, vsoNone);
    }
    // A fresh button has a null owner, so an arrow click must cope without a sheet to send its key
    // to and still return true.
    vCellButtonObject alone;
    alone.kind = cbkLeft;
    vShiftState shift;
    EXPECT_TRUE(alone.MouseClick(0, 0, 0, 0, shift));
}

std::vector<std::string> Column(vCellEngine& sheet, int32_t col)
{
    std::vector<std::string> texts;
    // Starting at fixYCount leaves out the fixed header row, so the result can be compared
    // directly with the sorted texts.
    for (int32_t row = sheet.fixYCount; row < sheet.rowCount; ++row)
        texts.push_back(Text(*sheet.StoredText(col, row)));
    return texts;
}

TEST(CellKinds, ASortButtonSortsItsColumnAscendingDescendingAscending)
{
    vCellEngine sheet;
    sheet.SetGridSize(3, 5);
    sheet.fixYCount = 1;
    // Column 2 and the row names belong with column 1's texts and must follow them.
    const char* texts[] = {"pear", "apple", "plum", "fig"};
    // Row 0 is the fixed header, hence texts[row - 1]. Row 1 gets "pear" in column 1, "pears" in
    // column 2 and "pear" as its row name, so a row that is torn apart by the sort can be
    // recognised.
    for (int32_t row = 1; row < 5; ++row) {
        *sheet.StoredText(1, row) = kl(texts[row - 1]);
        *sheet.StoredText(2, row) = kl((std::string(texts[row - 1]) + "s").c_str());
        sheet.rowNames.ItemAt(row) = texts[row - 1];
    }
    vCellButtonObject button;
    button.owner = &sheet;
    button.kind = cbkSort;
    button.rect = {1, 0, 1, 0};

    const std::vector<std::string> ascending = {"apple", "fig", "pear", "plum"};
    const std::vector<std::string> descending = {"plum", "pear", "fig", "apple"};
    // The third click goes back to ascending, so the cycle does not pass through vsoNone again.
    const VSORTORDER orders[] = {vsoAscending, vsoDescending, vsoAscending};
    for (int click = 0; click < 3; ++click) {
        SCOPED_TRACE(click);
        vShiftState shift;
        EXPECT_TRUE(button.MouseClick(40, 8, 1, 0, shift));
        EXPECT_EQ(button.sortOrder, orders[click]);
        const std::vector<std::string> expected = orders[click] == vsoAscending ? ascending : descending;
        EXPECT_EQ(Column(sheet, 1), expected);
        // After an ascending click row 1 must hold "apple", "apples" and the name "apple"
        // together; sorting column 1 alone would fail here.
        for (int32_t row = 1; row < 5; ++row) {
            EXPECT_EQ(Text(*sheet.StoredText(2, row)), expected[size_t(row - 1)] + "s");
            EXPECT_EQ(sheet.rowNames.ItemAt(row).c_str(), expected[size_t(row - 1)]);
        }
        // An assertion rather than an expectation, so the test stops before it indexes data when
        // there are fewer than two marks. The mark then has to name the clicked header cell,
        // column 1 and row 0.
        ASSERT_GT(sheet.markCells.count, 1);
        EXPECT_EQ(sheet.markCells.data[vCellEngine::miSortedHeader].x, 1);
        EXPECT_EQ(sheet.markCells.data[vCellEngine::miSortedHeader].y, 0);
        EXPECT_FALSE(sheet.invalidatePending);
    }
}

TEST(CellKinds, AMenuItemHidesAndShowsTheRowsNamedAsItsChildren)
{
    vCellEngine sheet;
    sheet.SetGridSize(2, 5);
    const char* names[] = {"head", "a", "b", "c", "a2"};
    for (int32_t row = 0; row < 5; ++row)
        sheet.rowNames.ItemAt(row) = names[row];
    vCellMenuItemObject item;
    item.owner = &sheet;
    item.childNames.Add(kl("a"));
    item.childNames.Add(kl("c"));
    vShiftState shift;
    // Unlike a button's click, this one returns false.
    EXPECT_FALSE(item.MouseClick(0, 0, 0, 0, shift));

    // Gives one character per row from row 0 down, 1 for hidden, so a whole state can be compared
    // at once.
    auto hidden = [&] {
        std::string flags;
        for (int32_t row = 0; row < 5; ++row)
            flags += sheet.rowHidden.ItemAt(row) ? '1' : '0';
        return flags;
    };
    item.HideChilds(true);
    // Rows 1 and 3 are named "a" and "c". Row 4, "a2", stays visible, which shows that a child is
    // matched by its whole name and not by its beginning.
    EXPECT_EQ(hidden(), "01010");
    item.HideChilds(false);
    EXPECT_EQ(hidden(), "00000");
}

// An image source that knows one image, "arrow", 16 pixels wide, and records what it is asked.
class FakeImages : public vCustomNamedImageSource<TCanvas> {
public:
    std::vector<std::string> asked;

    void DrawHDC(void* dc, int32_t x, int32_t y, const AnsiString& name, bool measureOnly) override
    {
        asked.push_back(std::string(name.c_str()) + " at " + std::to_string(x) + "," + std::to_string(y) +
                        (measureOnly ? " measure" : "") + (dc ? "" : " without a context"));
        const bool known = name == AnsiString("arrow");
        // Both sizes are written on every call, so an unknown name gives 0 and does not keep the
        // size of the image before it. The captions' left edge in the button cases depends on this
        // width.
        LastWidth = known ? 16 : 0;
        LastHeight = known ? 12 : 0;
    }
};

// The cell every case draws in.
constexpr vRect<int32_t> kCell{10, 20, 109, 39};

// A sheet drawing on a live recording driver whose brushes have distinct colours.
class CellKindsDraw : public testing::Test {
public:
    // Declared before the driver, whose Common points to it: members are destroyed in reverse
    // order, so the set outlives the driver.
    CANVASCOMMONSET set;
    RecordingDriver driver;
    FakeImages images;
    vCellEngine sheet;

    CellKindsDraw()
    {
        Live(driver, set);
        driver.ImageSource = &images;
        sheet.Driver = &driver;
    }
    // The body runs before the members are destroyed, so the sheet no longer points to the driver
    // when its own destructor runs. The driver belongs to the fixture, not to the sheet.
    ~CellKindsDraw() override { sheet.Driver = nullptr; }

    static void Live(RecordingDriver& d, CANVASCOMMONSET& s)
    {
        d.Common = &s;
        // The value 1 merely makes the context non-null; FakeImages adds " without a context" to
        // its entry when it gets a null one.
        d.SetCanvas(reinterpret_cast<void*>(1));
        // The brush number shows in the colour's top digit: brush 8 is 0x800033 and brush 14 is
        // 0xE00033. A paper colour therefore tells which brush was active.
        for (int32_t n = 0; n < 15; ++n)
            d.BrushAt(n)->Color = 0x100000u * uint32_t(n) + 0x33u;
    }
    // The lines and fills of a frame of the style on kCell, drawn alone with the face brush.
    static std::vector<std::string> Frame(vFrameStyle style, bool fill)
    {
        // A second driver, set up the same way, records what DrawRect itself produces. The
        // expected lines follow the driver's frame code instead of being fixed coordinates in the
        // tests.
        CANVASCOMMONSET s;
        RecordingDriver reference;
        Live(reference, s);
        reference.ActivateBrush(8);
        reference.DrawRect(kCell, style, fill);
        return Shapes(reference);
    }
    static std::vector<std::string> Shapes(const RecordingDriver& d)
    {
        std::vector<std::string> shapes;
        // Text and font calls are left out, so a caption does not disturb the comparison with a
        // bare frame.
        for (const DrawCall& c : d.calls)
            if (c.name == "LineTo" || c.name == "FillRect")
                shapes.push_back(c.Describe());
        return shapes;
    }
    std::vector<DrawCall> Only(const std::string& name) const { return driver.Named(name); }
    void Draw(vCellObject& object, vCellState state, bool measure, const char* caption = "Caption")
    {
        object.owner = &sheet;
        // Both records are emptied first, so that what a test reads afterwards comes from this one
        // draw, even when it draws several times in a loop.
        driver.calls.clear();
        images.asked.clear();
        kl text(caption);
        object.OwnerDraw(2, 3, kCell, text, state, measure);
    }
};

TEST_F(CellKindsDraw, AButtonDrawsItsFaceImageAndCaptionPressedOrRaised)
{
    struct Case {
        const char* name;
        uint8_t objState;
        bool stateElement7;
        const char* image;
        vFrameStyle frame;
        std::vector<std::string> asked;
        // Inside the frame, the cell from 10,20 to 109,39 leaves 11,21 to 108,38. An image 16 wide
        // moves the left edge to 11 + 16 = 27, while an unknown one is 0 wide and leaves it at 11.
        // Pressing moves the image to 12,22 and the text start to 28,22, but the clip stays at 27.
        std::vector<int32_t> textRect; // the clip rectangle, then where the text starts
    };
    const Case cases[] = {
        {"pressed", 1, false, "arrow", vfsPressedButton, {"arrow at 12,22"}, {27, 21, 108, 38, 28, 22, 0}},
        {"pressed by the state",
         0,
         true,
         "arrow",
         vfsPressedButton,
         {"arrow at 12,22"},
         {27, 21, 108, 38, 28, 22, 0}},
        {"raised", 0, false, "arrow", vfsButton, {"arrow at 11,21"}, {27, 21, 108, 38, 27, 21, 0}},
        {"hot", 2, false, "arrow", vfsButton, {"arrow at 11,21"}, {27, 21, 108, 38, 27, 21, 0}},
        {"unknown image", 0, false, "nothing", vfsButton, {"nothing at 11,21"}, {11, 21, 108, 38, 11, 21, 0}},
        {"no image", 1, false, "", vfsPressedButton, {}, {11, 21, 108, 38, 12, 22, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vCellButtonObject button;
        button.objState = c.objState;
        button.imgName = c.image;
        vCellState state;
        if (c.stateElement7)
            state.Include(gsUnused7);
        Draw(button, state, false);

        EXPECT_EQ(Shapes(driver), Frame(c.frame, true));
        EXPECT_EQ(images.asked, c.asked);
        const std::vector<DrawCall> text = Only("TextRect");
        ASSERT_EQ(text.size(), 1u) << driver.Log();
        EXPECT_EQ(text[0].args, c.textRect);
        EXPECT_EQ(text[0].text, "Caption");
        EXPECT_EQ(text[0].paper, driver.BrushAt(8)->Color);
        EXPECT_EQ(text[0].ink, 0u);
        // Bit 2 of objState marks the hot state. It shares the raised button's frame and positions
        // and differs by one underline call.
        EXPECT_EQ(Only("ChangeFontUnderline").size(), (c.objState & 2) ? 1u : 0u);
    }
}

TEST_F(CellKindsDraw, AButtonMeasuresItsCaptionAndImageWithoutDrawing)
{
    vCellButtonObject button;
    button.imgName = "arrow";
    Draw(button, vCellState(), true, "abc");
    // Three characters at 6 each plus the image's 16 make 34. The height stays at 14, as the image
    // is 12 high.
    EXPECT_EQ(button.measuredW, 3 * 6 + 16);
    EXPECT_EQ(button.measuredH, 14);
    EXPECT_EQ(images.asked, std::vector<std::string>{"arrow at 11,21 measure"});
    EXPECT_TRUE(driver.Drawn().empty()) << driver.Log();
}

TEST_F(CellKindsDraw, SheetSelectorsAndMenuItemsDrawATabSunkWhenFocusedOrPressed)
{
    struct Case {
        const char* name;
        uint8_t objState;
        bool focused;
        vFrameStyle frame;
        std::vector<int32_t> textRect;
    };
    // Sunk, by focus or by press, moves the text start one pixel right and down and lets the clip
    // reach 109,39 instead of 108,38. The frame is compared without a fill, unlike the button's.
    const Case cases[] = {
        {"raised", 0, false, vfsButton, {11, 21, 108, 38, 11, 21, 0}},
        {"focused", 0, true, vfsPressedButton, {11, 21, 109, 39, 12, 22, 0}},
        {"pressed", 1, false, vfsPressedButton, {11, 21, 109, 39, 12, 22, 0}},
    };
    vCellSheetSelectObject selector;
    vCellMenuItemObject item;
    // The casts give both pointers the same type, which the braced list needs for its element type
    // to be deduced.
    for (vCellObject* object : {static_cast<vCellObject*>(&selector), static_cast<vCellObject*>(&item)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(Text(object->typeName) + " " + c.name);
            object->objState = c.objState;
            vCellState state;
            if (c.focused)
                state.Include(gsFocused);
            Draw(*object, state, false);
            EXPECT_EQ(Shapes(driver), Frame(c.frame, false));
            const std::vector<DrawCall> text = Only("TextRect");
            ASSERT_EQ(text.size(), 1u) << driver.Log();
            EXPECT_EQ(text[0].args, c.textRect);
            EXPECT_EQ(text[0].paper, driver.BrushAt(8)->Color);
        }
        // The last case leaves objState at 1, so it is put back before measuring. The width is
        // then 3 * 6 + 10 = 28, with a fixed 10 where the button adds its image.
        object->objState = 0;
        Draw(*object, vCellState(), true, "abc");
        EXPECT_EQ(object->measuredW, 3 * 6 + 10);
        EXPECT_EQ(object->measuredH, 14);
        EXPECT_TRUE(driver.Drawn().empty()) << driver.Log();
    }

    vRect<int32_t> cell = kCell;
    vCellState focused;
    focused.Include(gsFocused);
    // Focus moves just the top edge, from 21 to 20; the other three sides equal the unfocused
    // rectangle.
    const vRect<int32_t> inFocus = selector.GetTextRect(cell, focused);
    vCellState none;
    const vRect<int32_t> plain = selector.GetTextRect(cell, none);
    EXPECT_EQ(std::vector<int32_t>({inFocus.left, inFocus.top, inFocus.right, inFocus.bottom}),
              std::vector<int32_t>({11, 20, 108, 38}));
    EXPECT_EQ(std::vector<int32_t>({plain.left, plain.top, plain.right, plain.bottom}),
              std::vector<int32_t>({11, 21, 108, 38}));
}

TEST_F(CellKindsDraw, AnImageDrawerDrawsItsMarkupClippedToTheCellAfterResettingThePresets)
{
    vCellImgDrawerObject drawer;
    // The context holds another font than the one the driver believes active: only a reset of the
    // active presets makes the sheet's font be selected again.
    driver.ApplyFont(4);
    driver.ActiveFont = 1;
    driver.ActivePen = 2;
    Draw(drawer, vCellState(), false, "abc");
    ASSERT_GE(driver.calls.size(), 3u) << driver.Log();
    // ApplyFont(4) was recorded before Draw emptied the calls, so this SelectFont comes from the
    // draw itself.
    EXPECT_EQ(driver.calls.front().name, "SelectFont") << driver.Log();
    const std::vector<DrawCall> clip = Only("SetClipRect");
    ASSERT_EQ(clip.size(), 1u);
    EXPECT_EQ(clip[0].args, (std::vector<int32_t>{10, 20, 109, 39}));
    // The clipping has to be lifted last, or it would still limit whatever is drawn next on the
    // same context.
    EXPECT_EQ(driver.calls.back().name, "RemoveClippings") << driver.Log();
    bool textDrawn = false;
    for (const DrawCall& c : driver.Drawn())
        textDrawn = textDrawn || c.text.find("abc") != std::string::npos;
    EXPECT_TRUE(textDrawn) << driver.Log();

    CANVASCOMMONSET s;
    RecordingDriver reference;
    Live(reference, s);
    reference.ApplyFont(1);
    int32_t width = 0, height = 0;
    // The expected size comes from DrawExtended on an equally prepared driver using font 1, so the
    // drawer must report the size of its markup unchanged. The check that width is above 0 keeps
    // two zero sizes from passing as equal.
    reference.DrawExtended(kCell, kl("abc"), width, height, true, true);
    Draw(drawer, vCellState(), true, "abc");
    EXPECT_GT(width, 0);
    EXPECT_EQ(drawer.measuredW, width);
    EXPECT_EQ(drawer.measuredH, height);
}

// On a sheet the kinds take over the cells they cover: the numerator's numbers are the cells' values
// and their drawn text, and a button's face replaces the cell's look.
TEST_F(CellKindsDraw, ASheetShowsTheNumbersAndButtonsOfItsObjects)
{
    sheet.SetGridSize(4, 6);
    sheet.fixYCount = 1;
    sheet.fixXCount = 1;
    auto* numerator = new vCellNumeratorObject;
    numerator->owner = &sheet;
    numerator->rect = {0, 1, 0, 5};
    numerator->outFormat = kl("%d.");
    sheet.objects.Add(numerator);
    auto* button = new vCellButtonObject;
    button->owner = &sheet;
    button->rect = {2, 0, 2, 0};
    button->objState = 1;
    sheet.objects.Add(button);
    *sheet.StoredText(2, 0) = kl("Sort");

    // Starts at -1 so that a call that leaves it alone shows up. The expected 0 is the numerator's
    // index in objects, where it was added first.
    int32_t covering = -1;
    EXPECT_EQ(Text(sheet.GetValue(0, 4, &covering)), "4.");
    EXPECT_EQ(covering, 0);

    vRect<int32_t> cell = kCell;
    driver.calls.clear();
    // The cell has no stored text of its own in this test; "3." is row 3 with no shift, put
    // through the object's "%d." format.
    sheet.DrawCellOwn(0, 3, cell, -2, nullptr, false);
    std::vector<DrawCall> text = Only("TextRect");
    ASSERT_EQ(text.size(), 1u) << driver.Log();
    EXPECT_EQ(text[0].text, "3.");

    driver.calls.clear();
    sheet.DrawCellOwn(2, 0, cell, -2, nullptr, false);
    text = Only("TextRect");
    ASSERT_FALSE(text.empty()) << driver.Log();
    EXPECT_EQ(text[0].text, "Sort");
    // The same numbers as the pressed button without an image: the caption is the cell's stored
    // text, clipped inside the frame and started one pixel in.
    EXPECT_EQ(text[0].args, (std::vector<int32_t>{11, 21, 108, 38, 12, 22, 0}));
}

} // namespace
