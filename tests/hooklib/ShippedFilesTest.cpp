// The files the program folder ships with, as the build placed them there.
#include "hooklib/Detect.h"
#include "hooklib/Dkcore.h"
#include "hooklib/Langtexts.h"
#include "hooklib/Panelmenuplan.h"
#include "hooklib/Safesave.h"
#include "hooklib/Setup.h"
#include "hooklib/Shareddata.h"

#include "QlvnTestProgramDir.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string programFolder = QLVN_TEST_PROGRAM_DIR;

// The file's bytes; fails the test when it cannot be read.
std::string ReadFile(const std::string& leaf)
{
    std::ifstream in(programFolder + "/" + leaf, std::ios::binary);
    EXPECT_TRUE(in.good()) << leaf << " is not in the program folder";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// CR LF lines; an incomplete last line is kept as it is.
std::vector<std::string> CrLfLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

} // namespace

TEST(ShippedFiles, SelectorNamesTheLanguageFileWithoutALineBreak)
{
    std::string name = ReadFile("activelang.txt");
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(name.find_first_of("\r\n"), std::string::npos);
    EXPECT_FALSE(ReadFile(name).empty());
}

TEST(ShippedFiles, LanguageFileFillsEverySlotWhole)
{
    std::string text = ReadFile(ReadFile("activelang.txt"));
    // Every line an entry, CR LF ended: an editor that turned the ends into bare LF would make empty
    // lines vanish and shift the numbering.
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    std::vector<std::string> lines = CrLfLines(text);
    ASSERT_EQ(int(lines.size()), interfaceTextCount);
    for (int entry = 0; entry < interfaceTextCount; ++entry) {
        const std::string& line = lines[size_t(entry)];
        EXPECT_EQ(line.find_first_of("\n^#"), std::string::npos) << "entry " << entry << ": " << line;
    }

    auto block = std::make_unique<SharedBlock>();
    SetBlockText(block->programFolder, AnsiString(programFolder));
    LoadLanguageTexts(block.get());
    for (int entry = 0; entry < interfaceTextCount; ++entry) {
        const std::string& line = lines[size_t(entry)];
        EXPECT_FALSE(line.empty()) << "entry " << entry;
        EXPECT_LT(int(line.size()), InterfaceTextSlot(entry).size) << "entry " << entry << ": " << line;
        // Equal to its line: nothing trimmed, nothing cut at the slot's end.
        EXPECT_EQ(GetInterfaceText(block.get(), entry).str(), line) << "entry " << entry;
    }
}

// The tutorial and the help page that the panel's and the launcher's "Help" opens, where the code
// looks for it.
TEST(ShippedFiles, HelpPagesArePlainHtmlOfTheirOwn)
{
    std::string helpPage = HelpFilePath(AnsiString()).str().substr(1);
    std::replace(helpPage.begin(), helpPage.end(), '\\', '/');
    for (const std::string& leaf : {std::string("help/tutorial.htm"), helpPage}) {
        std::string page = ReadFile(leaf);
        std::string lower(page);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
        EXPECT_NE(lower.find("<html"), std::string::npos) << leaf;
        EXPECT_NE(lower.find("</html>"), std::string::npos) << leaf;
        // Opened from the disk by whatever browser the user has: no scripts, nothing fetched.
        for (const char* banned : {"<script", "javascript:", "://", "src=", "<link", "@import", "url(",
                                   "<iframe", "<object", "<embed"})
            EXPECT_EQ(lower.find(banned), std::string::npos) << leaf << ": " << banned;
    }
}

// The template file carries its check lines, so that a user's copy cut short or changed is refused;
// between them stands the writer's own layout.
TEST(ShippedFiles, TemplateFileCarriesValidCheckLines)
{
    const std::string bytes = ReadFile("detect.set");
    std::string content;
    ASSERT_EQ(TakeCheckLines(bytes, content), CheckLines::valid);
    EXPECT_EQ(WithCheckLines(content), bytes);

    vDKCore settings;
    ReadDetectText(settings, AnsiString(content));
    EXPECT_GE(DetectTemplates(settings).Count, 4);
    EXPECT_EQ(GetDetectText(settings).str(), content);
}

// A user without a template file gets the shipped one byte for byte, check lines included, and it
// loads.
TEST(ShippedFiles, TheUsersCopyOfTheTemplateFileIsWholeAndLoads)
{
    TempFolder data;
    const AnsiString user = data.Name("detect.set");
    ASSERT_TRUE(SupplyShippedTemplates(user, AnsiString(programFolder)));
    std::ifstream in(user.c_str(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), ReadFile("detect.set"));
    vDKCore settings;
    ASSERT_TRUE(LoadDetectFile(settings, user));
    EXPECT_GE(DetectTemplates(settings).Count, 4);
}

// A shipped template file whose check lines are broken is not handed to the user.
TEST(ShippedFiles, ABrokenShippedTemplateFileIsNotCopied)
{
    TempFolder program, data;
    const std::string bytes = ReadFile("detect.set");
    std::ofstream(program.Name("detect.set").c_str(), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    const AnsiString user = data.Name("detect.set");
    EXPECT_FALSE(SupplyShippedTemplates(user, AnsiString(program.Path().string())));
    EXPECT_FALSE(std::ifstream(user.c_str()).good());
}
