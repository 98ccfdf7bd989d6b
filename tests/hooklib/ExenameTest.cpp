/*
 * Checks how a program path is reduced to its lower-cased file name and how such a name is looked
 * up in a list, on plain strings with no window or process involved. Fill builds the list for the
 * lookup tests, which pass bare file names because the entries are bare names too. Cyrillic,
 * Japanese and Chinese names run through both halves, so a detour through the system code page
 * would show up as a wrong match.
 */
#include "hooklib/Exename.h"

#include "hooklib/Foldvalues.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

// A black or white list as the settings file gives it: the names as written there.
void Fill(vRecentCollection& list, std::initializer_list<const char16_t*> names)
{
    for (const char16_t* name : names)
        list.items.Add(new vOneDir(WideString(name)));
}

} // namespace

TEST(ExeBaseNameLowerW, FileNameOfAPathLowerCased)
{
    // A colon ends the folder part just as a backslash does: "C:Tool.EXE" gives "tool.exe". With
    // nothing after the last separator, as in "C:" or "C:\folder\", the result is empty.
    struct Case {
        std::u16string exe;
        std::u16string expected;
    } cases[] = {
        {u"C:\\Program Files\\Editor\\NOTEPAD.EXE", u"notepad.exe"},
        {u"Notepad.Exe", u"notepad.exe"}, // the NT 4 lookup gives base names
        {u"C:Tool.EXE", u"tool.exe"},
        {u"D:Редактор.EXE", u"редактор.exe"},
        {u"C:", u""},
        {u"\\\\server\\share\\App.exe", u"app.exe"},
        {u"C:\\Программы\\Редактор.EXE", u"редактор.exe"},
        {u"C:\\Программы\\日本.EXE", u"日本.exe"},
        {u"C:\\Программы\\中文ПРОГ.EXE", u"中文прог.exe"},
        {u"C:\\folder\\", u""},
        {u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExeBaseNameLowerW(WideString(c.exe)).str(), c.expected)
            << AnsiString(WideString(c.exe)).str();
}

TEST(ExeBaseNameLowerW, PathAndBaseNameOfOneProgramMeet)
{
    EXPECT_EQ(ExeBaseNameLowerW(WideString(u"C:\\WINDOWS\\system32\\Calc.exe")),
              ExeBaseNameLowerW(WideString(u"CALC.EXE")));
    // Names the system code page has no letters for stay apart (both "??.exe" in code page 1251).
    const WideString japanese(u"C:\\日本.exe");
    const WideString chinese(u"C:\\中文.exe");
    EXPECT_NE(ExeBaseNameLowerW(japanese), ExeBaseNameLowerW(chinese));
}

TEST(ExeListHas, NamesOutsideTheCodePageAreToldApart)
{
    vRecentCollection list;
    Fill(list, {u"notepad.exe", u"日本.exe"});
    const WideString japanese(u"日本.exe");
    const WideString chinese(u"中文.exe");
    EXPECT_TRUE(ExeListHas(list, japanese));
    EXPECT_FALSE(ExeListHas(list, chinese));
    // In code page 1251 the listed Japanese name would turn into exactly this text, so a match
    // here would mean the comparison had left UTF-16. It also shows that question marks are not
    // wildcards.
    EXPECT_FALSE(ExeListHas(list, WideString(u"??.exe")));
    EXPECT_TRUE(ExeListHas(list, WideString(u"notepad.exe")));
}

TEST(ExeListHas, LetterCaseIsIgnoredAndNamesCompareWhole)
{
    vRecentCollection list;
    // The entries are in mixed case themselves, so lower-casing only the name asked for would not
    // be enough: "notepad.exe" must still meet "Notepad.EXE".
    Fill(list, {u"Notepad.EXE", u"РЕДАКТОР.exe", u"日本.EXE"});
    struct Case {
        const char16_t* exe;
        bool listed;
    } cases[] = {
        {u"notepad.exe", true},   {u"NOTEPAD.exe", true}, {u"редактор.exe", true},
        {u"日本.exe", true},      {u"notepad.ex", false}, {u"notepad", false},
        {u"xnotepad.exe", false}, {u"редактор", false},   {u"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExeListHas(list, WideString(c.exe)), c.listed) << AnsiString(WideString(c.exe)).str();
}

TEST(ExeListHas, EmptyListHoldsNothing)
{
    vRecentCollection list;
    EXPECT_FALSE(ExeListHas(list, WideString(u"notepad.exe")));
    EXPECT_FALSE(ExeListHas(list, WideString()));
}
