/*
 * Checks ConvertFromDfm, which turns the text of a form into a brace notation: an object header
 * gives its type and an opening brace, and the matching end gives the closing brace and the
 * object's name. The name is read first but written last, so the names of open objects have to be
 * kept until their end arrives. The tests build their input with CR LF line ends and check the
 * text that comes back, either as one run or, with the second argument true, as broken and
 * indented lines.
 */
#include "kelmlib/base/Formtext.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// Form text lines joined with CR LF, as the form files hold them.
AnsiString Form(std::initializer_list<const char*> lines)
{
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + "\r\n";
    return AnsiString(text);
}
} // namespace

TEST(Formtext, ConvertsNestedObjects)
{
    AnsiString form = Form({"object Form1: TForm1", "  Left = 10", "  Caption = 'Hello'",
                            "  object Button1: TButton", "    Caption = 'OK'", "  end", "end"});
    EXPECT_STREQ(ConvertFromDfm(form, false).c_str(),
                 "TForm1{Left=10;Caption='Hello';TButton{Caption='OK';}Button1;}Form1;");
    EXPECT_STREQ(ConvertFromDfm(form, true).c_str(), "TForm1{\r\n"
                                                     "  Left=10;\r\n"
                                                     "  Caption='Hello';\r\n"
                                                     "TButton{\r\n"
                                                     "    Caption='OK';\r\n"
                                                     "}Button1;\r\n"
                                                     "}Form1;\r\n");
}

TEST(Formtext, ValueTable)
{
    // A double quote and the apostrophe code #39 both come out as a backtick: 'It'#39's' closes
    // the string, adds character 39 and opens it again, and the result is the single string
    // 'It`s'. Parts joined with + become one string too.
    struct Case {
        const char* what;
        std::initializer_list<const char*> lines;
        const char* result;
    } cases[] = {
        {"every 'end' is rewritten", {"object A: T", "Caption = 'Send'", "end"}, "T{Caption='S}';}A;"},
        {"apostrophe code and double quote",
         {"object A: T", "Caption = 'It'#39's'", "Hint = 'a\"b'", "end"},
         "T{Caption='It`s';Hint='a`b';}A;"},
        {"continued string",
         {"object A: T", "Caption = 'Hello ' +", "  'big ' +", "  'world'", "end"},
         "T{Caption='Hello big world';}A;"},
        {"value on the next line", {"object A: T", "Caption =", "  'x'", "end"}, "T{Caption='x';}A;"},
        {"end without object", {"end", "object A: T", "end", "end"}, "T{}A;"},
        {"blanks inside quotes stay", {"object A: T", "Caption = 'a b'", "end"}, "T{Caption='a b';}A;"},
        {"header without type", {"object A", "end"}, "{}A;"},
    };
    for (auto& c : cases)
        EXPECT_STREQ(ConvertFromDfm(Form(c.lines), false).c_str(), c.result) << c.what;
}

TEST(Formtext, LongFormsAndDeepNestingNeitherThrowNorOverrun)
{
    std::string text = "object A: T\r\n";
    for (int i = 0; i < 2500; ++i)
        text += "P" + std::to_string(i) + " = " + std::to_string(i) + "\r\n";
    text += "end\r\n";
    std::string result = ConvertFromDfm(AnsiString(text), false).str();
    EXPECT_NE(result.find("P2499=2499;}A;"), std::string::npos);

    std::string deep;
    for (int i = 0; i < 600; ++i)
        deep += "object O" + std::to_string(i) + ": T\r\n";
    for (int i = 0; i < 600; ++i)
        deep += "end\r\n";
    result = ConvertFromDfm(AnsiString(deep), false).str();
    // The outermost object closes last, so its name ends the text. O511 is the 512th level down,
    // and its name has to survive the nesting as well.
    EXPECT_EQ(result.substr(result.size() - 4), "}O0;");
    EXPECT_NE(result.find("}O511;"), std::string::npos);
}
