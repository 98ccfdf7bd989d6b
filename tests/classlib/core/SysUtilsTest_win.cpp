#include "classlib/core/SysUtils.h"

#include <gtest/gtest.h>

// Tests under Wine run in the library's home locale (Russian): its settings, not the neutral ones.
TEST(SysUtilsStart, SettingsComeFromTheSystem)
{
    EXPECT_EQ(DecimalSeparator, ',');
    EXPECT_EQ(DateSeparator, '.');
    EXPECT_EQ(ShortDateFormat.Value().str(), "dd/MM/yyyy");
    EXPECT_EQ(FormatDateTime("ddddd", EncodeDate(2009, 3, 7)).str(), "07.03.2009");
}
