// The small readers of the formula unit: dates and times by a mask, a number in a text, a block
// between separators. Cyrillic masks are Windows-1251 bytes, written as escapes with the letters in
// the comments.
#include "kelmlib/formula/Cparser.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct Fields {
    int day = -1, month = -1, year = -1, hour = -1, minute = -1, second = -1;
    bool operator==(const Fields&) const = default;
};

void PrintTo(const Fields& f, std::ostream* out)
{
    *out << f.day << "." << f.month << "." << f.year << " " << f.hour << ":" << f.minute << ":" << f.second;
}

TEST(ReadersTest, ReadAbsTimeLat)
{
    struct Case {
        const char* mask;
        const char* text;
        int32_t result;
        Fields expected;
    } cases[] = {
        {"dd.MM.yyyy hh:mm", "  13.12.2026 20:31", 18, {13, 12, 2026, 20, 31, -1}},
        {"dd.MM.yy", "01.02.03", 8, {1, 2, 3, -1, -1, -1}},
        {"yyyy-MM-dd hh:mm:ss", "2026-12-15 21:05:09", 19, {15, 12, 2026, 21, 5, 9}},
        // All the digits there are read, not only two; a field at the very start does not move the result.
        {"dd", "12345", 0, {12345, -1, -1, -1, -1, -1}},
        // No digit: every field lies beyond the text and stays; the result still counts.
        {"dd.MM", "none", 9, {-1, -1, -1, -1, -1, -1}},
        // Marks absent from the mask leave their fields.
        {"hh", "07", 0, {-1, -1, -1, 7, -1, -1}},
        {"", "13.12.2026", 0, {-1, -1, -1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        Fields f;
        EXPECT_EQ(ReadAbsTimeLat(c.mask, c.text, f.day, f.month, f.year, f.hour, f.minute, f.second),
                  c.result)
            << c.mask;
        EXPECT_EQ(f, c.expected) << c.mask;
    }
}

TEST(ReadersTest, ReadAbsTimeRus)
{
    // дд.ММ.гггг чч:мм:сс
    const std::string dd = "\xE4\xE4", MM = "\xCC\xCC", yyyy = "\xE3\xE3\xE3\xE3", hh = "\xF7\xF7",
                      mm = "\xEC\xEC", ss = "\xF1\xF1";
    Fields f;
    const std::string mask = dd + "." + MM + "." + yyyy + " " + hh + ":" + mm + ":" + ss;
    EXPECT_EQ(ReadAbsTimeRus(mask.c_str(), "01.02.2003 04:05:06", f.day, f.month, f.year, f.hour, f.minute,
                             f.second),
              19);
    EXPECT_EQ(f, (Fields{1, 2, 2003, 4, 5, 6}));
    // гг: a two-letter year; Latin marks mean nothing here.
    Fields g;
    const std::string shortMask = "\xE3\xE3/" + MM + " hh";
    EXPECT_EQ(
        ReadAbsTimeRus(shortMask.c_str(), "26/12 08", g.day, g.month, g.year, g.hour, g.minute, g.second), 5);
    EXPECT_EQ(g.year, 26);
    EXPECT_EQ(g.month, 12);
    EXPECT_EQ(g.hour, -1);
}

TEST(ReadersTest, GetNumberFromStr)
{
    struct Case {
        const char* text;
        bool replaceCommas;
        double value;
        int consumed;
    } cases[] = {
        {"x=-3,5", true, 3.5, 6}, // the sign is not read
        {"x=-3,5", false, 3, 4},         {"abc", true, 0, 3}, {"", false, 0, 0},
        {"12.5.7 rest", false, 12.5, 6}, // "." characters are consumed whatever they make
        {"  42", false, 42, 4},
    };
    for (const Case& c : cases) {
        int consumed = -1;
        EXPECT_DOUBLE_EQ(GetNumberFromStr(c.text, consumed, c.replaceCommas), c.value) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
    }
}

TEST(ReadersTest, SkipBlockOfStr)
{
    struct Case {
        const char* text;
        const char* separators;
        int32_t result;
    } cases[] = {
        {"  ab cd", " ", 4}, {"ab cd", " ", 2}, {"", " ", 0}, {";; ;x;y", "; ", 5}, {"abc", "", 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SkipBlockOfStr(c.text, c.separators), c.result) << c.text;
}

} // namespace
