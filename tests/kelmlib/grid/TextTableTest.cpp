// Text tables of a sheet: the writer's rows and cells, the reader's line ends, hidden lines and the
// grid's edge, the host's question per cell, the own clipboard's multiple paste, and copy and paste
// through a fake system clipboard.
#include "kelmlib/grid/Vgrid.h"

#include "platform/Clipboard.h"
#include "support/RecordingDriver.h"
#include "support/RecordingInformer.h"

#include "SheetText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using testsupport::RecordingInformer;

namespace {

using sheettext::SetText;
using sheettext::TextAt;

// Fills the sheet from rows of cells separated by '|', rows by '/'.
void Fill(vCellEngine& sheet, const std::string& cells)
{
    int32_t col = 0, row = 0;
    std::string text;
    for (size_t i = 0; i <= cells.size(); ++i) {
        const char c = i < cells.size() ? cells[i] : '/';
        if (c != '|' && c != '/') {
            text += c;
            continue;
        }
        SetText(sheet, col, row, text);
        text.clear();
        col = c == '|' ? col + 1 : 0;
        row += c == '/' ? 1 : 0;
    }
}

// The shown cells as Fill writes them.
std::string Shown(vCellEngine& sheet)
{
    std::string out;
    for (int32_t r = 0; r < sheet.rowCount; ++r) {
        for (int32_t c = 0; c < sheet.colCount; ++c)
            out += (c ? "|" : "") + TextAt(sheet, c, r);
        if (r + 1 < sheet.rowCount)
            out += '/';
    }
    return out;
}

std::string FileText(mFile& file)
{
    const long size = file.stream ? file.GetSize() : 0;
    std::string bytes(size_t(size > 0 ? size : 0), '\0');
    file.Rewind();
    if (size > 0)
        bytes.resize(file.Read(bytes.data(), 1, unsigned(size)));
    return bytes;
}

void Paste(vCellEngine& sheet, int32_t col, int32_t row, const std::string& table, bool skipEmpty = false,
           bool includeHidden = false)
{
    kl text(table.c_str());
    sheet.PutTextTableToData(col, row, &text, nullptr, skipEmpty, includeHidden);
}

// Holds one text; each step can be refused; records what was asked of it.
class FakeClipboard : public platform::Clipboard {
public:
    bool refuseOpen = false, refuseSet = false, hasText = false, open = false;
    std::string text;
    uint32_t locale = 0;
    int opens = 0;
    void* owner = nullptr;

    bool Open(void* window) override
    {
        ++opens;
        owner = window;
        open = !refuseOpen;
        return open;
    }
    void Close() override
    {
        EXPECT_TRUE(open);
        open = false;
    }
    bool Empty() override { return open; }
    bool SetText(const std::string& t, uint32_t l) override
    {
        if (refuseSet || !open)
            return false;
        hasText = true;
        text = t;
        locale = l;
        return true;
    }
    bool HasText() override { return open && hasText; }
    bool GetText(std::string& t) override
    {
        if (!open || !hasText)
            return false;
        t = text;
        return true;
    }
};

// An informer that notes whether the clipboard was still open when the host was asked.
class ClipboardWatchingInformer : public RecordingInformer {
public:
    FakeClipboard* clipboard = nullptr;
    bool askedWhileOpen = false;

    bool SendCommandArg(int32_t code, void* sender) override
    {
        if (clipboard && clipboard->open)
            askedWhileOpen = true;
        return RecordingInformer::SendCommandArg(code, sender);
    }
};

std::string RandomText(std::mt19937& random)
{
    // Any byte but TAB, CR, LF and the zero; Cyrillic and other high bytes included.
    std::uniform_int_distribution<int> length(0, 6), byte(1, 255);
    std::string text;
    for (int n = length(random); n > 0;) {
        const char c = char(byte(random));
        if (c != '\t' && c != '\r' && c != '\n') {
            text += c;
            --n;
        }
    }
    return text;
}

} // namespace

// Random grids, with random hidden lines, written and read back into a grid of the same shape: the
// shown cells come back, with each of the three line ends; hidden cells stay empty.
TEST(TextTable, RandomGridsRoundTrip)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        const int32_t cols = pick(1, 7), rows = pick(1, 7);
        const bool withHidden = seed % 2 == 0;
        vCellEngine source, target;
        // Stored texts, a leading "=" included, as storage writes them.
        source.formulaTextMode = true;
        source.SetGridSize(cols, rows);
        target.SetGridSize(cols, rows);
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < cols; ++c)
                SetText(source, c, r, RandomText(random));
        for (int32_t c = 0; withHidden && c < cols; ++c)
            source.colHidden.ItemAt(c) = target.colHidden.ItemAt(c) = pick(0, 2) == 0;
        for (int32_t r = 0; withHidden && r < rows; ++r)
            source.rowHidden.ItemAt(r) = target.rowHidden.ItemAt(r) = pick(0, 2) == 0;
        mFile file(nullptr);
        source.GetAllAsText(file, false, kl(), 0, false);
        std::string table = FileText(file);
        const int lineEnd = pick(0, 2);
        std::string converted;
        for (size_t i = 0; i < table.size(); ++i) {
            if (table[i] == '\r' && lineEnd > 0)
                continue;
            converted += table[i] == '\n' && lineEnd == 2 ? '\r' : table[i];
        }
        // The table lands on the first shown cell.
        int32_t startCol = 0, startRow = 0;
        while (startCol < cols && target.colHidden.ItemAt(startCol))
            ++startCol;
        while (startRow < rows && target.rowHidden.ItemAt(startRow))
            ++startRow;
        Paste(target, startCol, startRow, converted);
        for (int32_t r = 0; r < rows; ++r) {
            for (int32_t c = 0; c < cols; ++c) {
                const bool hidden = target.colHidden.ItemAt(c) || target.rowHidden.ItemAt(r);
                EXPECT_EQ(TextAt(target, c, r), hidden ? std::string() : TextAt(source, c, r))
                    << "seed " << seed << " cell " << c << "," << r << " line end " << lineEnd;
            }
        }
    }
}

TEST(TextTable, WriterCases)
{
    struct Case {
        const char* name;
        vRect<int32_t> range;
        int32_t hiddenCol, hiddenRow;
        int32_t numbersOnly;
        bool includeHidden;
        std::string table;
    };
    const Case cases[] = {
        {"two by two", {0, 0, 1, 1}, -1, -1, 0, false, "a\tb\r\nc\td\r\n"},
        {"reversed", {1, 1, 0, 0}, -1, -1, 0, false, "a\tb\r\nc\td\r\n"},
        {"hidden middle column", {0, 0, 2, 0}, 1, -1, 0, false, "a\t12.5x\r\n"},
        {"hidden last column", {0, 0, 1, 0}, 1, -1, 0, false, "a\r\n"},
        {"hidden included", {0, 0, 1, 0}, 1, -1, 0, true, "a\tb\r\n"},
        {"hidden row writes nothing", {0, 0, 0, 2}, -1, 1, 0, false, "a\r\ne\r\n"},
        {"negative corner raised to 0", {-5, -5, 0, 0}, -1, -1, 0, false, "a\r\n"},
        {"negative right", {-2, 0, -1, 1}, -1, -1, 0, false, ""},
        {"numbers only", {2, 0, 2, 2}, -1, -1, 1, false, "12.5\r\n\r\n-3,4\r\n"},
        {"past the grid", {2, 2, 3, 2}, -1, -1, 0, false, "-3,4\t\r\n"},
    };
    for (const Case& c : cases) {
        vCellEngine sheet;
        sheet.SetGridSize(3, 3);
        Fill(sheet, "a|b|12.5x/c|d|/e|f|-3,4");
        if (c.hiddenCol >= 0)
            sheet.colHidden.ItemAt(c.hiddenCol) = true;
        if (c.hiddenRow >= 0)
            sheet.rowHidden.ItemAt(c.hiddenRow) = true;
        mFile file(nullptr);
        sheet.GetDataAsTextTable(file, c.range, false, kl(), c.numbersOnly, c.includeHidden);
        EXPECT_EQ(FileText(file), c.table) << c.name;
    }
}

// Replacing (a cut) stores the replacement in every written cell inside the grid, hidden ones left
// alone.
TEST(TextTable, ReplaceTouchesWrittenCellsOnly)
{
    vCellEngine sheet;
    sheet.SetGridSize(3, 3);
    Fill(sheet, "a|b|c/d|e|f/g|h|i");
    sheet.colHidden.ItemAt(1) = true;
    mFile file(nullptr);
    sheet.GetDataAsTextTable(file, {0, 1, 5, 2}, true, kl("-"), 0, false);
    EXPECT_EQ(FileText(file), "d\tf\t\t\t\r\ng\ti\t\t\t\r\n");
    EXPECT_EQ(Shown(sheet), "a|b|c/-|e|-/-|h|-");
    EXPECT_EQ(sheet.colCount, 3);
}

TEST(TextTable, ReaderCases)
{
    struct Case {
        const char* name;
        int32_t col, row;
        std::string text;
        bool skipEmpty;
        int32_t hiddenCol;
        std::string shown; // 3 by 3, before: all "."
    };
    const Case cases[] = {
        {"two cells without a line end", 0, 0, "x\ty", false, -1, "x|y|./.|.|./.|.|."},
        {"three by three at the last column", 2, 0, "1\t2\t3\r\n4\t5\t6\r\n7\t8\t9\r\n", false, -1,
         ".|.|1/.|.|4/.|.|7"},
        {"below the last row", 0, 2, "1\r\n2\r\n3", false, -1, ".|.|./.|.|./1|.|."},
        {"hidden column skipped", 0, 0, "x\ty", false, 1, "x|.|y/.|.|./.|.|."},
        {"empty line stores the empty text", 1, 1, "\r\n", false, -1, ".|.|./.||./.|.|."},
        {"skip empty", 0, 0, "\tb\r\n", true, -1, ".|b|./.|.|./.|.|."},
        {"LF only", 0, 0, "a\tb\nc\td\n", false, -1, "a|b|./c|d|./.|.|."},
        {"CR only", 0, 0, "a\tb\rc\td\r", false, -1, "a|b|./c|d|./.|.|."},
        {"mixed line ends", 0, 0, "a\r\nb\rc\nd", false, -1, "a|.|./b|.|./c|.|."},
        {"a row ends at the start column", 1, 0, "a\tb\tc\r\nd", false, -1, ".|a|b/.|d|./.|.|."},
        {"negative start", -1, -1, "a\tb\r\nc\td", false, -1, "d|.|./.|.|./.|.|."},
    };
    for (const Case& c : cases) {
        vCellEngine sheet;
        sheet.SetGridSize(3, 3);
        Fill(sheet, ".|.|./.|.|./.|.|.");
        if (c.hiddenCol >= 0)
            sheet.colHidden.ItemAt(c.hiddenCol) = true;
        Paste(sheet, c.col, c.row, c.text, c.skipEmpty);
        EXPECT_EQ(Shown(sheet), c.shown) << c.name;
        EXPECT_EQ(sheet.colCount, 3) << c.name;
        EXPECT_EQ(sheet.rowCount, 3) << c.name;
        EXPECT_EQ(sheet.cells.rows.count, 3) << c.name;
        EXPECT_EQ(sheet.cells.rows.data[2].count, 3) << c.name;
    }
    // From a C string, and with neither text.
    vCellEngine sheet;
    sheet.SetGridSize(2, 1);
    sheet.PutTextTableToData(0, 0, nullptr, "p\tq", false, false);
    sheet.PutTextTableToData(0, 0, nullptr, nullptr, false, false);
    EXPECT_EQ(Shown(sheet), "p|q");
}

// With notifyClpPasteCell the host is asked once for every cell, may refuse or rewrite the text.
TEST(TextTable, HostIsAskedOncePerCell)
{
    vCellEngine sheet;
    sheet.SetGridSize(3, 2);
    RecordingInformer informer;
    informer.replaceText = true;
    informer.replacement = "R";
    sheet.SetInformedObject(&informer);
    Paste(sheet, 1, 0, "x\ty\r\nz\r\n");
    ASSERT_EQ(informer.Codes(),
              (std::vector<int32_t>{VCN_APPLYEDITTEXT, VCN_APPLYEDITTEXT, VCN_APPLYEDITTEXT}));
    const int32_t cells[][2] = {{1, 0}, {2, 0}, {1, 1}};
    const char* texts[] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(informer.events[size_t(i)].args[0], cells[i][0]);
        EXPECT_EQ(informer.events[size_t(i)].args[1], cells[i][1]);
        EXPECT_EQ(informer.events[size_t(i)].text, texts[i]);
    }
    EXPECT_EQ(Shown(sheet), "|R|R/|R|");

    // Refused cells keep their texts; without the setting nobody is asked.
    informer.events.clear();
    informer.replaceText = false;
    informer.answers[VCN_APPLYEDITTEXT] = false;
    Paste(sheet, 0, 0, "a\tb");
    EXPECT_EQ(informer.Codes().size(), 2u);
    EXPECT_EQ(Shown(sheet), "|R|R/|R|");
    informer.events.clear();
    sheet.notifyClpPasteCell = false;
    Paste(sheet, 0, 0, "a\tb");
    EXPECT_TRUE(informer.Codes().empty());
    EXPECT_EQ(Shown(sheet), "a|b|R/|R|");
}

// A multiple selection is kept as one table per rectangle and pasted back with the rectangles'
// relative positions, their common upper-left corner on the given cell.
TEST(TextTable, MultiplePasteKeepsTheOffsets)
{
    vCellEngine sheet;
    sheet.SetGridSize(16, 16);
    SetText(sheet, 2, 3, "p");
    SetText(sheet, 3, 3, "q");
    SetText(sheet, 5, 1, "s");
    sheet.selections.Add(vRect<int32_t>{3, 3, 2, 3});
    sheet.selections.Add(vRect<int32_t>{5, 1, 5, 2});
    const kl last = sheet.RememberMultiSelectionText(false, kl(), 0, false);
    EXPECT_STREQ(last.data, "s\r\n\r\n");
    ASSERT_EQ(sheet.ownClipboard.count, 2);
    EXPECT_EQ(sheet.ownClipboard.data[0].column, 2);
    EXPECT_EQ(sheet.ownClipboard.data[0].row, 3);
    sheet.PasteMultiSelectionText(10, 10);
    EXPECT_EQ(TextAt(sheet, 10, 12), "p");
    EXPECT_EQ(TextAt(sheet, 11, 12), "q");
    EXPECT_EQ(TextAt(sheet, 13, 10), "s");
    // Near the edge the parts beyond the grid are dropped.
    sheet.PasteMultiSelectionText(14, 13);
    EXPECT_EQ(TextAt(sheet, 14, 15), "p");
    EXPECT_EQ(TextAt(sheet, 15, 15), "q");
    EXPECT_EQ(sheet.colCount, 16);
    EXPECT_EQ(sheet.rowCount, 16);

    // No rectangle: an empty text and an empty own clipboard.
    sheet.selections.SetSize(0);
    EXPECT_EQ(sheet.RememberMultiSelectionText(false, kl(), 0, false).count, 0);
    EXPECT_EQ(sheet.ownClipboard.count, 0);
}

TEST(TextTable, CopyAndPasteThroughTheClipboard)
{
    FakeClipboard clipboard;
    platform::SeamOverride<platform::Clipboard> seam{platform::ClipboardSeam, clipboard};
    CANVASCOMMONSET set;
    set.Window = reinterpret_cast<void*>(0x4321);
    testsupport::RecordingDriver driver;
    driver.Common = &set;
    vCellEngine sheet;
    sheet.Driver = &driver;
    sheet.SetGridSize(4, 4);
    Fill(sheet, "a|b|x|./c|d|y|./.|.|.|./.|.|.|.");
    sheet.selections.Add(vRect<int32_t>{0, 0, 1, 1});

    ASSERT_TRUE(sheet.CopyDataToClipboard(false, false));
    EXPECT_EQ(clipboard.text, "a\tb\r\nc\td\r\n");
    EXPECT_EQ(clipboard.locale, 0x0419u);
    EXPECT_EQ(clipboard.owner, set.Window);
    ASSERT_EQ(sheet.copyRects.count, 1);
    EXPECT_EQ(sheet.copyRects.data[0].right, 1);

    // Paste at the current cell: the host is asked with the cell after the clipboard was closed.
    ClipboardWatchingInformer informer;
    informer.clipboard = &clipboard;
    sheet.SetInformedObject(&informer);
    sheet.CursorPos = {2, 2};
    ASSERT_TRUE(sheet.PasteDataFromClipboard());
    EXPECT_FALSE(informer.askedWhileOpen);
    EXPECT_EQ(Shown(sheet), "a|b|x|./c|d|y|./.|.|a|b/.|.|c|d");
    ASSERT_GE(informer.events.size(), 2u);
    EXPECT_EQ(informer.events.front().code, VCN_APPLYCLPTEXT);
    EXPECT_EQ(informer.events.front().args[0], 2);
    EXPECT_EQ(informer.events.front().args[1], 2);
    EXPECT_EQ(informer.events.back().code, VCN_CHANGED);
    EXPECT_EQ(sheet.copyRects.count, 0);
    EXPECT_FALSE(clipboard.open);

    // The host refuses: nothing stored, false.
    informer.events.clear();
    informer.answers[VCN_APPLYCLPTEXT] = false;
    clipboard.text = "zz";
    EXPECT_FALSE(sheet.PasteDataFromClipboard());
    EXPECT_EQ(TextAt(sheet, 2, 2), "a");
    EXPECT_EQ(informer.Codes(), (std::vector<int32_t>{VCN_APPLYCLPTEXT}));
    informer.answers.clear();

    // No text on the clipboard: false, nothing stored.
    clipboard.hasText = false;
    EXPECT_FALSE(sheet.PasteDataFromClipboard());
    EXPECT_EQ(TextAt(sheet, 2, 2), "a");
}

TEST(TextTable, CutWholeSheetAndRefusals)
{
    FakeClipboard clipboard;
    platform::SeamOverride<platform::Clipboard> seam{platform::ClipboardSeam, clipboard};
    vCellEngine sheet;
    sheet.SetGridSize(3, 2);
    Fill(sheet, "a|b|c/d|e|f");
    sheet.colHidden.ItemAt(1) = true;

    // A refused clipboard: false, and a cut leaves the cells alone.
    clipboard.refuseOpen = true;
    EXPECT_FALSE(sheet.CopyDataToClipboard(true, true));
    clipboard.refuseOpen = false;
    clipboard.refuseSet = true;
    EXPECT_FALSE(sheet.CopyDataToClipboard(true, true));
    EXPECT_FALSE(clipboard.open);
    EXPECT_EQ(Shown(sheet), "a|b|c/d|e|f");
    clipboard.refuseSet = false;

    // The whole sheet, hidden cells neither copied nor cleared.
    EXPECT_TRUE(sheet.CopyDataToClipboard(true, true));
    EXPECT_EQ(clipboard.text, "a\tc\r\nd\tf\r\n");
    EXPECT_EQ(Shown(sheet), "|b|/|e|");
    EXPECT_EQ(sheet.copyRects.count, 0);

    // Without a selection the text is empty.
    EXPECT_TRUE(sheet.CopyDataToClipboard(false, false));
    EXPECT_EQ(clipboard.text, "");

    // With the keyboard clipboard off nothing happens and both report true.
    sheet.allowKeybClipboard = false;
    const int opens = clipboard.opens;
    EXPECT_TRUE(sheet.CopyDataToClipboard(true, true));
    EXPECT_TRUE(sheet.PasteDataFromClipboard());
    EXPECT_EQ(clipboard.opens, opens);
    EXPECT_EQ(Shown(sheet), "|b|/|e|");
}

// A host that shrinks the grid and copies anew while it is asked about a cell: the paste goes on
// into the grid as it is now, from the records as they were.
TEST(TextTable, AHostChangingTheSheetWhileAskedIsSafe)
{
    class ShrinkingInformer : public RecordingInformer {
    public:
        vCellEngine* sheet = nullptr;
        bool SendCommandArg(int32_t code, void* sender) override
        {
            if (code == VCN_APPLYEDITTEXT && events.empty()) {
                sheet->SetGridSize(2, 2);
                sheet->selections.SetSize(0);
                sheet->RememberMultiSelectionText(false, kl(), 0, false);
            }
            return RecordingInformer::SendCommandArg(code, sender);
        }
    };
    vCellEngine sheet;
    sheet.SetGridSize(6, 6);
    Fill(sheet, "a|b|c/d|e|f/g|h|i");
    sheet.selections.Add(vRect<int32_t>{0, 0, 2, 2});
    sheet.selections.Add(vRect<int32_t>{0, 3, 0, 3});
    sheet.RememberMultiSelectionText(false, kl(), 0, false);
    ShrinkingInformer informer;
    informer.sheet = &sheet;
    sheet.SetInformedObject(&informer);
    sheet.PasteMultiSelectionText(1, 0);
    EXPECT_EQ(sheet.colCount, 2);
    EXPECT_EQ(sheet.rowCount, 2);
    EXPECT_EQ(Shown(sheet), "a|a/d|d");
    EXPECT_EQ(informer.Codes().size(), 10u);
}
