#include "hooklib/Exename.h"

#include <gtest/gtest.h>

TEST(ExeBaseNameLower, FileNameOfAPathLowerCased)
{
    struct Case {
        const char* exe;
        const char* expected;
    } cases[] = {
        {"C:\\Program Files\\Editor\\NOTEPAD.EXE", "notepad.exe"},
        {"Notepad.Exe", "notepad.exe"}, // the NT 4 lookup gives base names
        {"C:Tool.EXE", "tool.exe"},
        {"\\\\server\\share\\App.exe", "app.exe"},
        {"C:\\Программы\\Редактор.EXE", "редактор.exe"},
        {"C:\\folder\\", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExeBaseNameLower(c.exe), AnsiString(c.expected)) << c.exe;
}

TEST(ExeBaseNameLower, PathAndBaseNameOfOneProgramMeet)
{
    EXPECT_EQ(ExeBaseNameLower("C:\\WINDOWS\\system32\\Calc.exe"), ExeBaseNameLower("CALC.EXE"));
}
