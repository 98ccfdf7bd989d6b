#include "kelmlib/grid/Vbook.h"
#include "kelmlib/grid/Vgrid.h"

#include "support/RecordingInformer.h"

#include <gtest/gtest.h>

// A sheet and a workbook can be made and destroyed, and a sheet without a host notifies nobody.
TEST(SheetSmoke, MadeAndDestroyed)
{
    vCellEngine sheet;
    vBookEngine book;
    EXPECT_EQ(sheet.editConfigurator, sheet.ownConfigurator);
    EXPECT_TRUE(sheet.Notify(VCN_CHANGED));
    testsupport::RecordingInformer informer;
    informer.answers[VCN_PAGECHANGING] = false;
    sheet.SetInformedObject(&informer);
    EXPECT_FALSE(sheet.Notify(VCN_PAGECHANGING));
    EXPECT_EQ(informer.Codes(), std::vector<int32_t>{VCN_PAGECHANGING});
}
