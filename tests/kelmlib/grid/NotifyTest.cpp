#include "kelmlib/grid/Vbook.h"
#include "kelmlib/grid/Vgrid.h"

#include "support/RecordingInformer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::RecordingInformer;

// Without a host nothing is sent and every question counts as allowed; with one, the answer is the
// host's and the cell and mouse values are written first (the mouse less the sheet's offset).
TEST(SheetNotify, CodedNotificationsCarryTheirValuesAndTheHostsAnswer)
{
    vCellEngine sheet;
    EXPECT_TRUE(sheet.Notify(VCN_PAGECHANGING));
    EXPECT_TRUE(sheet.NotifyCell(VCN_ALLOWCHANGECELL, 1, 2, 3, 4));

    RecordingInformer informer;
    informer.answers[VCN_ALLOWCHANGECELL] = false;
    sheet.SetInformedObject(&informer);
    sheet.XOffset = 10;
    sheet.YOffset = 20;
    EXPECT_FALSE(sheet.NotifyCell(VCN_ALLOWCHANGECELL, 3, 5, 110, 220));
    EXPECT_TRUE(sheet.Notify(VCN_CHANGED));
    ASSERT_EQ(informer.Codes(), (std::vector<int32_t>{VCN_ALLOWCHANGECELL, VCN_CHANGED}));
    const RecordingInformer::Event& e = informer.events[0];
    EXPECT_EQ(e.sender, &sheet);
    EXPECT_EQ(std::vector<int32_t>(e.args, e.args + 4), (std::vector<int32_t>{3, 5, 100, 200}));
}

// The text notification names the workbook and the sheet as its path and carries the current row's
// name; outside a workbook the path is the sheet's name alone, and a row without a name gives none.
TEST(SheetNotify, InformEventSendsThePathAndTheCurrentRowsName)
{
    vBookEngine book;
    book.Name = "B";
    vCellEngine* sheet = book.CreateSheet("S", true, false, false, false);
    ASSERT_NE(sheet, nullptr);
    RecordingInformer informer;
    sheet->SetInformedObject(&informer);
    sheet->rowNames.ItemAt(3) = "r";
    sheet->CursorPos = {1, 3};
    sheet->InformEvent(kl("saved"));

    vCellEngine alone;
    alone.Name = "T";
    alone.SetInformedObject(&informer);
    alone.CursorPos = {1, 4};
    alone.InformEvent(kl("opened"));
    alone.CursorPos = {1, 400}; // outside the named rows
    alone.InformEvent(kl("moved"));

    ASSERT_EQ(informer.textEvents.size(), 3u);
    EXPECT_EQ(informer.textEvents[0].command, "saved");
    EXPECT_EQ(informer.textEvents[0].path, "B::S");
    EXPECT_EQ(informer.textEvents[0].rowName, "r");
    EXPECT_EQ(informer.textEvents[1].path, "T");
    EXPECT_EQ(informer.textEvents[1].rowName, "");
    EXPECT_EQ(informer.textEvents[2].rowName, "");

    vCellEngine silent;
    silent.InformEvent(kl("nobody hears"));
    EXPECT_EQ(informer.textEvents.size(), 3u);
}

// The window question is asked with the answer slot cleared, so a value left by an earlier
// notification never becomes the window; 0 or a handle that is no window opens no bracket.
TEST(SheetNotify, TheWindowIsWhatTheHostAnswersNow)
{
    vCellEngine sheet;
    EXPECT_EQ(sheet.AskWindow(), nullptr);
    RecordingInformer informer;
    sheet.SetInformedObject(&informer);
    informer.IntArgs[0] = 1234;
    EXPECT_EQ(sheet.AskWindow(), nullptr);
    informer.window = 77;
    EXPECT_EQ(sheet.AskWindow(), reinterpret_cast<void*>(intptr_t(77)));

    CANVASCOMMONSET set;
    vDisplayDriver<TCanvas> driver;
    driver.Common = &set;
    sheet.Driver = &driver;
    {
        vGridPaintBracket bracket(sheet); // 77 is no window
        EXPECT_FALSE(bracket.opened());
        EXPECT_EQ(set.PaintCount, 0);
    }
    sheet.Driver = nullptr;
}

} // namespace
