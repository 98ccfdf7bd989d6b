#include "classlib/core/Printfformat.h"

#include <gtest/gtest.h>

namespace {

TEST(PrintfFormat, OnlyTheExpectedConversionsWithBoundedFields)
{
    const char* ints = "diouxX";
    const char* doubles = "eEfFgGaA";
    struct Case {
        const char* format;
        const char* conversions;
        int most;
        bool safe;
    } cases[] = {
        {"%2.2d.%2.2d.%4.4d %2.2d:%2.2d:%2.2d", ints, 6, true},
        {"plain text, 100%% sure", ints, 0, true},
        {"", doubles, 1, true},
        {"%-+ #0512.512f", doubles, 1, true},
        {"%s %s %s", ints, 6, false},    // texts where ints are passed
        {"%d %d %d %d", ints, 3, false}, // more conversions than values
        {"%n", ints, 1, false},          // writes through an argument
        {"%*d", ints, 2, false},         // width from the arguments
        {"%.*f", doubles, 1, false},
        {"%513f", doubles, 1, false}, // fields above 512
        {"%.513f", doubles, 1, false},
        {"%999999999f", doubles, 1, false}, // no wrap either
        {"%ld", ints, 1, false},            // length modifiers
        {"%Lf", doubles, 1, false},
        {"%", ints, 1, false}, // cut off
        {"%5", ints, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSafePrintfFormat(c.format, c.conversions, c.most), c.safe) << c.format;
    EXPECT_FALSE(IsSafePrintfFormat(nullptr, ints, 1));
}

} // namespace
