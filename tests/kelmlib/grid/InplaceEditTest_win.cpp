// In-place editing on a real window through the GDI driver: the editor's text reaches the window
// through the editor's own copy of the driver, and opening and ending editors holds no GDI object.
#include "kelmlib/display/Vcldriver_win.h"
#include "kelmlib/edit/Veditengine.h"
#include "kelmlib/grid/Vgrid.h"

#include "kelmlib/display/DibSurface_win.h"
#include "support/GdiObjects_win.h"
#include "support/RecordingInformer.h"
#include "support/ShownForm_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <vector>

namespace {

// A hosted sheet of 6 columns of 60 pixels and 10 rows of 18, one fixed column and one fixed row,
// on a shown form; the cell (2, 3) holds "abc".
class InplaceEditWinTest : public testing::Test {
public:
    ShownForm form{140, 140, 420, 260};
    HWND window = nullptr;
    CANVASCOMMONSET set;
    VCLDisplayDriver driver;
    testsupport::RecordingInformer informer;
    vCellEngine sheet;

    InplaceEditWinTest()
    {
        window = form.Handle;
        RECT client{};
        GetClientRect(window, &client);
        driver.Common = &set;
        sheet.Driver = &driver;
        informer.window = int32_t(intptr_t(window));
        sheet.SetInformedObject(&informer);
        sheet.SetGridSize(6, 10);
        sheet.fixXCount = sheet.fixYCount = 1;
        for (int32_t c = 0; c < 6; ++c)
            sheet.colWidths.ItemAt(c) = 60;
        for (int32_t r = 0; r < 10; ++r)
            sheet.rowHeights.ItemAt(r) = 18;
        *sheet.StoredText(2, 3) = kl("abc");
        sheet.VisualWidth = client.right;
        sheet.VisualHeight = client.bottom;
        sheet.CursorPos = {2, 3};
        vGridPaintBracket bracket(sheet);
        sheet.PaintCells(false, false, false);
        sheet.AfterPaintCells();
    }
    ~InplaceEditWinTest() override
    {
        sheet.DeleteInplaceEdit();
        sheet.SetInformedObject(nullptr);
        sheet.Driver = nullptr;
    }

    // Opens the editor on (2, 3) over its cell, emptied or with the text kept.
    void Open(bool emptyText)
    {
        sheet.Cell2Rect(2, 3, sheet.detect.hitRect);
        sheet.TryCreateEdit(0, 0, 2, 3, nullptr, emptyText, !emptyText);
    }
    void Type(const char* characters)
    {
        vGridPaintBracket bracket(sheet);
        for (const char* p = characters; *p; ++p) {
            uint16_t character = uint8_t(*p);
            vShiftState none;
            sheet.inplaceEdit->DoChar(character, none);
        }
    }
    // The pixels of the editor's area on the window.
    std::vector<uint32_t> EditorPixels()
    {
        const vInteractiveEngine& e = *sheet.inplaceEdit;
        DibSurface surface(e.VisualWidth, e.VisualHeight);
        HDC dc = GetDC(window);
        BitBlt(surface.Dc(), 0, 0, e.VisualWidth, e.VisualHeight, dc, e.XOffset, e.YOffset, SRCCOPY);
        ReleaseDC(window, dc);
        return surface.Pixels();
    }
};

} // namespace

TEST_F(InplaceEditWinTest, TheEditorsTextReachesTheWindowThroughItsOwnDriver)
{
    Open(true);
    ASSERT_NE(sheet.inplaceEdit, nullptr);
    ASSERT_NE(sheet.inplaceEdit->Driver, &driver);
    ASSERT_TRUE(sheet.inplaceEdit->OwnsDriver);
    const std::vector<uint32_t> empty = EditorPixels();

    Type("WWW");

    EXPECT_NE(EditorPixels(), empty);
    sheet.EndEdit(false, true);
    EXPECT_EQ(sheet.inplaceEdit, nullptr);
    const kl* stored = sheet.StoredText(2, 3);
    ASSERT_NE(stored, nullptr);
    EXPECT_STREQ(stored->data, "WWW");
}

// The editor's driver copy with its presets, and the editor's font and brush, go with the editor:
// the count after 1,000 edits is the count after the first six (one of each kind: emptied or kept,
// stored or cancelled).
TEST_F(InplaceEditWinTest, GdiObjectsStayStableOverManyEdits)
{
    auto edit = [&](int i) {
        Open(i % 2 == 0);
        ASSERT_NE(sheet.inplaceEdit, nullptr);
        Type("x");
        sheet.EndEdit(i % 3 == 0, true);
    };
    for (int i = 0; i < 6; ++i)
        edit(i);
    const int before = LiveGdiObjects();
    for (int i = 6; i < 1006; ++i)
        edit(i);
    EXPECT_EQ(LiveGdiObjects(), before);
}
