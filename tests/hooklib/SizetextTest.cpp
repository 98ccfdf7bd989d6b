#include "hooklib/Sizetext.h"

#include "classlib/core/SysUtils.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The user's decimal separator for the scope of a test.
class DecimalSeparatorScope {
public:
    explicit DecimalSeparatorScope(char separator) : saved_(DecimalSeparator)
    {
        DecimalSeparator = separator;
    }
    ~DecimalSeparatorScope() { DecimalSeparator = saved_; }

private:
    char saved_;
};

TEST(SizeText, EachUnitFromItsThreshold)
{
    DecimalSeparatorScope point('.');
    struct Case {
        int64_t size;
        const char* text;
    } cases[] = {
        {0, "0 b"},
        {-5, "-5 b"}, // a negative number is bytes too
        {std::numeric_limits<int64_t>::min(), "-9223372036854775808 b"},
        {1023, "1023 b"},
        {1024, "1.00 KB"},
        {1536, "1.50 KB"},
        {1048575, "1024.00 KB"}, // the last kilobyte count rounds up, still in KB
        {1048576, "1.00 MB"},
        {1572864, "1.50 MB"},
        {1073741823, "1024.00 MB"},
        {1073741824, "1.00 GB"},
        {int64_t(2147483648), "2.00 GB"}, // 2 GiB: past 32 bits, never negative
        {int64_t(5) << 40, "5120.00 GB"},
        {std::numeric_limits<int64_t>::max(), "8589934592.00 GB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatSizeText(c.size), AnsiString(c.text)) << c.size;
}

TEST(SizeText, DecimalsUseTheUsersSeparator)
{
    DecimalSeparatorScope comma(',');
    EXPECT_EQ(FormatSizeText(1572864), AnsiString("1,50 MB"));
    EXPECT_EQ(FormatSizeText(999), AnsiString("999 b"));
}

} // namespace
