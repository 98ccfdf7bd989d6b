/*
 * Checks column letters on both sides of a carry, and the empty text for zero and negative
 * numbers.
 */
#include "kelmlib/components/Voffice.h"

#include <gtest/gtest.h>

TEST(VofficeColumnTest, NumbersBecomeTheSpreadsheetsColumnLetters)
{
    // No letter stands for zero: 702 is 26 * 26 + 26, hence ZZ, and 703 needs a third letter.
    const struct {
        int n;
        const char* letters;
    } cases[] = {{1, "A"},    {26, "Z"},    {27, "AA"},   {51, "AY"},     {52, "AZ"}, {53, "BA"},
                 {702, "ZZ"}, {703, "AAA"}, {728, "AAZ"}, {16384, "XFD"}, {0, ""},    {-5, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(ConverToNamedExcelColumn(c.n), c.letters) << c.n;
}
