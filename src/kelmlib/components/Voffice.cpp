/*
 * Turns a column number into letters, last letter first: 28 gives B, then 1 gives A: AB.
 */
#include "kelmlib/components/Voffice.h"

#include <string>

AnsiString ConverToNamedExcelColumn(int n)
{
    if (n < 1)
        return AnsiString();
    std::string letters;
    for (int64_t rest = n; rest > 0; rest = (rest - 1) / 26)
        letters.insert(letters.begin(), char('A' + (rest - 1) % 26));
    return AnsiString(letters.c_str());
}
