// A sheet's text tables through the system's clipboard, and its sort order against the system's own
// comparison.
#include "kelmlib/grid/Vgrid.h"

#include "support/ClipboardBytes_win.h"
#include "support/RecordingDriver.h"
#include "support/RecordingInformer.h"

#include "SheetText.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using sheettext::SetText;
using sheettext::TextAt;

// The clipboard holds exactly these bytes as plain text, no zero added; false when it did not
// take them.
bool PutClipboardBytes(const std::string& bytes)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!block)
        return false;
    std::copy(bytes.begin(), bytes.end(), static_cast<char*>(GlobalLock(block)));
    GlobalUnlock(block);
    const bool opened = OpenClipboard(nullptr);
    const bool taken = opened && EmptyClipboard() && SetClipboardData(CF_TEXT, block);
    if (opened)
        CloseClipboard();
    if (!taken)
        GlobalFree(block);
    return taken;
}

// The locale the clipboard's text is tagged with; 0 without a tag.
DWORD ClipboardLocale()
{
    const std::string bytes = ClipboardBytes(CF_LOCALE);
    DWORD lcid = 0;
    if (bytes.size() >= sizeof lcid)
        std::memcpy(&lcid, bytes.data(), sizeof lcid);
    return lcid;
}

std::string LayoutName()
{
    char name[KL_NAMELENGTH] = {};
    return GetKeyboardLayoutNameA(name) ? name : "";
}

HWND MessageWindow(const char* name)
{
    return CreateWindowExA(0, "STATIC", name, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

// A sheet of 3 by 3 cells whose driver belongs to a window of its own.
class SheetClipboardWin : public testing::Test {
public:
    HWND window = MessageWindow("sheet");
    CANVASCOMMONSET set;
    testsupport::RecordingDriver driver;
    vCellEngine sheet;

    SheetClipboardWin()
    {
        set.Window = window;
        driver.Common = &set;
        sheet.Driver = &driver;
        sheet.SetGridSize(3, 3);
    }
    ~SheetClipboardWin() override
    {
        sheet.Driver = nullptr;
        DestroyWindow(window);
    }
};

} // namespace

TEST_F(SheetClipboardWin, CopyThenPasteThroughTheClipboardKeepsTheLayout)
{
    ASSERT_NE(window, nullptr);
    const HKL layout = GetKeyboardLayout(0);
    const std::string layoutName = LayoutName();
    ASSERT_FALSE(layoutName.empty());

    SetText(sheet, 0, 0, "Съешь");
    SetText(sheet, 1, 0, "ещё");
    SetText(sheet, 0, 1, "abc");
    sheet.selections.Add(vRect<int32_t>{0, 0, 1, 1});
    ASSERT_TRUE(sheet.CopyDataToClipboard(false, false));
    EXPECT_EQ(ClipboardBytes(CF_TEXT).c_str(), std::string("Съешь\tещё\r\nabc\t\r\n"));
    const std::string wide = ClipboardBytes(CF_UNICODETEXT);
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(wide.c_str())), L"Съешь\tещё\r\nabc\t\r\n");
    EXPECT_EQ(ClipboardLocale(), 0x0419u);
    EXPECT_EQ(GetKeyboardLayout(0), layout);
    EXPECT_EQ(LayoutName(), layoutName);

    sheet.CursorPos = {1, 1};
    ASSERT_TRUE(sheet.PasteDataFromClipboard());
    EXPECT_EQ(TextAt(sheet, 1, 1), "Съешь");
    EXPECT_EQ(TextAt(sheet, 2, 1), "ещё");
    EXPECT_EQ(TextAt(sheet, 1, 2), "abc");
    EXPECT_EQ(TextAt(sheet, 2, 2), "");
    EXPECT_EQ(GetKeyboardLayout(0), layout);
}

TEST_F(SheetClipboardWin, AClipboardHeldOpenByAnotherWindowGivesFalse)
{
    ASSERT_NE(window, nullptr);
    SetText(sheet, 0, 0, "keep");
    sheet.selections.Add(vRect<int32_t>{0, 0, 0, 0});
    ASSERT_TRUE(PutClipboardBytes(std::string("x\ty", 4)));
    HWND other = MessageWindow("holder");
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(OpenClipboard(other));
    EXPECT_FALSE(sheet.CopyDataToClipboard(true, false));
    EXPECT_FALSE(sheet.PasteDataFromClipboard());
    CloseClipboard();
    DestroyWindow(other);
    // Nothing was cut or pasted; once free, the cut goes through.
    EXPECT_EQ(TextAt(sheet, 0, 0), "keep");
    EXPECT_EQ(TextAt(sheet, 1, 0), "");
    EXPECT_TRUE(sheet.CopyDataToClipboard(true, false));
    EXPECT_EQ(TextAt(sheet, 0, 0), "");
    EXPECT_EQ(ClipboardBytes(CF_TEXT).c_str(), std::string("keep\r\n"));
}

TEST_F(SheetClipboardWin, ATableWithoutTerminatingZeroIsReadWithinItsBlock)
{
    ASSERT_TRUE(PutClipboardBytes("a\tb\r\nc\tdd"));
    // The block handed out is its nine bytes; Wine puts a zero into its last byte, Windows leaves it.
    const std::string block = ClipboardBytes(CF_TEXT);
    ASSERT_EQ(block.size(), 9u);
    const std::string last = block[8] == 0 ? "d" : "dd";
    sheet.CursorPos = {0, 0};
    ASSERT_TRUE(sheet.PasteDataFromClipboard());
    EXPECT_EQ(TextAt(sheet, 0, 0), "a");
    EXPECT_EQ(TextAt(sheet, 1, 0), "b");
    EXPECT_EQ(TextAt(sheet, 0, 1), "c");
    EXPECT_EQ(TextAt(sheet, 1, 1), last);
    EXPECT_EQ(TextAt(sheet, 2, 1), "");
}

// The rows sorted through the row tables come in the order of CompareStringA under the user's
// locale, equal words in their former order; VCN_SORTED carries the column and the order.
TEST(SheetSortWin, OrderIsTheSystemComparisons)
{
    const std::vector<std::string> words = {
        "ёлка", "Ель", "ель", "apple", "Apple", "яблоко", "Zebra", "zebra", "жук", "Жук",    "10",
        "9",    "",    "a-b", "ab",    "Яма",   "ящик",   "b",     "Б",     "б",   "банан2", "банан10",
    };
    for (VSORTORDER order : {vsoAscending, vsoDescending}) {
        vCellEngine sheet;
        sheet.SetGridSize(2, int32_t(words.size()));
        sheet.allowHorzMoving = true;
        sheet.InitHorzMovingSystem(true);
        for (size_t i = 0; i < words.size(); ++i) {
            SetText(sheet, 1, int32_t(i), words[i]);
            SetText(sheet, 0, int32_t(i), std::to_string(i));
        }
        testsupport::RecordingInformer informer;
        sheet.SetInformedObject(&informer);
        sheet.VSort(1, order);

        std::vector<size_t> expected(words.size());
        for (size_t i = 0; i < expected.size(); ++i)
            expected[i] = i;
        std::stable_sort(expected.begin(), expected.end(), [&](size_t a, size_t b) {
            const int c = CompareStringA(LOCALE_USER_DEFAULT, 0, words[a].data(), int(words[a].size()),
                                         words[b].data(), int(words[b].size()));
            return order == vsoAscending ? c == CSTR_LESS_THAN : c == CSTR_GREATER_THAN;
        });
        for (size_t i = 0; i < words.size(); ++i) {
            EXPECT_EQ(TextAt(sheet, 1, int32_t(i)), words[expected[i]]) << int(order) << " row " << i;
            EXPECT_EQ(TextAt(sheet, 0, int32_t(i)), std::to_string(expected[i]))
                << int(order) << " row " << i;
        }
        ASSERT_EQ(informer.Codes(), (std::vector<int32_t>{VCN_SORTED, VCN_CHANGED}));
        EXPECT_EQ(informer.events[0].args[0], 1);
        EXPECT_EQ(informer.events[0].args[1], int32_t(order));
        sheet.SetInformedObject(nullptr);
    }
}
