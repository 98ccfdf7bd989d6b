/*
 * Exercises the logic behind a dialog template editor without opening a window: reading counts,
 * turning rules into table cells and back, naming presets, changing the library and loading the
 * detect file. Small builders make rules and presets, and flatteners turn the linked lists into
 * vectors of strings, so one comparison checks content and order together. Questions to the user
 * go through the TemplateMessages interface, where a recorder gives a fixed answer and logs the
 * text. Tests that run a table of cases against a list refill it or make a new one for each case,
 * so no case depends on the one before.
 */
#include "hooklib/Templateedit.h"

#include "hooklib/Detect.h"
#include "hooklib/Dkcore.h"
#include "hooklib/Safesave.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

// The two ends where ReadSignedDecimal stops: a number beyond one of them reads as that end.
constexpr int32_t int32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t int32Min = std::numeric_limits<int32_t>::min();

// The new rule is handed to the detector's list, and the returned pointer only refers to it.
vOneDetectClass* AddRule(vDialogDetectorSet& detector, const char* className, int32_t minCount,
                         int32_t maxCount)
{
    auto* rule = new vOneDetectClass;
    // The name is picked before the rule joins the list, so the search for a free one sees only
    // the rules already there.
    rule->Name = GetUniqueNameInList("odc%d", detector.rules);
    rule->className = kl(className);
    rule->minCount = minCount;
    rule->maxCount = maxCount;
    detector.rules.Add(rule);
    return rule;
}

// Gives back an owner: a test that fills a list directly passes the preset on with release(),
// while AddPresetToLibrary takes the owner itself.
std::unique_ptr<vDialogDetectorSet> Preset(const char* name, const char* titleMask = "")
{
    auto preset = std::make_unique<vDialogDetectorSet>();
    preset->Name = name;
    preset->titleMask = kl(titleMask);
    return preset;
}

// The library's names and title masks in list order, "name:mask".
std::vector<std::string> Library(FOBJLIST<vDialogDetectorSet>& library)
{
    std::vector<std::string> entries;
    // An empty mask leaves the colon at the end, so a preset "Kept" without a mask reads "Kept:".
    for (auto* n = library.Head; n; n = n->Next)
        entries.push_back(n->Item->Name.str() + ":" + n->Item->titleMask.ToAnsiString().str());
    return entries;
}

// Keeps empty items as empty strings, so a list of two empty titles differs from a list without
// titles.
std::vector<std::string> Texts(FOBJLIST<kl>& list)
{
    std::vector<std::string> texts;
    for (auto* n = list.Head; n; n = n->Next)
        texts.push_back(n->Item->ToAnsiString().str());
    return texts;
}

// Answers every question with `yes` and keeps what was asked and warned, in order.
class RecordedMessages : public TemplateMessages {
public:
    explicit RecordedMessages(bool yes) : yes_(yes) {}
    bool AskYesNo(const AnsiString& text, const AnsiString& caption) override
    {
        // The bar is written even before an empty caption, which is why the expected entries end
        // in "|".
        log.push_back("ask:" + text.str() + "|" + caption.str());
        return yes_;
    }
    void Warn(const AnsiString& text, const AnsiString& caption) override
    {
        log.push_back("warn:" + text.str() + "|" + caption.str());
    }
    // One log for both methods; when it stays empty, the user was neither asked nor warned.
    std::vector<std::string> log;

private:
    // Fixed for the recorder's life, so each case that needs its own answer makes a new recorder.
    bool yes_;
};

// Leading blanks and tabs are skipped, then one sign and the digits right after it count, up to
// the first other character. "  -12abc" gives -12, while "- 5" and "--5" give 0 because no digit
// follows the first sign.
TEST(ReadSignedDecimal, ReadsTheNumberAtTheStartOfTheCell)
{
    const struct {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"  -12abc", -12},
        {"x", 0},
        {"", 0},
        {"7", 7},
        {"+7", 7},
        {"\t 0042 ", 42},
        {"12 3", 12},
        {"- 5", 0},
        {"--5", 0},
        {"3.9", 3},
        {"2147483647", int32Max},
        {"2147483648", int32Max},
        {"-2147483648", int32Min},
        {"-2147483649", int32Min},
        {"99999999999999999999999", int32Max},
        {"-99999999999999999999999", int32Min},
    };
    // Out of range text sticks to the nearer end: 2147483648 is one too many and reads as
    // 2147483647. The quotes in the message make blanks in a failing text visible.
    for (const auto& c : cases)
        EXPECT_EQ(ReadSignedDecimal(AnsiString(c.text)), c.expected) << '"' << c.text << '"';
    // A cell of a hundred thousand digits is one more number out of range, not a wrap.
    EXPECT_EQ(ReadSignedDecimal(AnsiString(std::string(100000, '9'))), int32Max);
}

// Comparing whole tables also fixes the row order: the header first, then the rules as they stand
// in the list. A negative count keeps its sign.
TEST(RulesToCells, AHeaderAndOneRowPerRuleWithTheCountsInDecimal)
{
    vDialogDetectorSet detector;
    AddRule(detector, "Button", 2, 12);
    AddRule(detector, "Edit", -1, 0);
    const vRuleCells expected = {
        {"Name", "Min count", "Max count"}, {"Button", "2", "12"}, {"Edit", "-1", "0"}};
    EXPECT_EQ(RulesToCells(detector), expected);
}

// The empty row does no harm on the way back: its class is empty, so CellsToRules drops it and the
// template still has no rules.
TEST(RulesToCells, ATemplateWithoutRulesGetsOneEmptyRow)
{
    vDialogDetectorSet detector;
    const vRuleCells expected = {{"Name", "Min count", "Max count"}, {"", "", ""}};
    EXPECT_EQ(RulesToCells(detector), expected);
}

// Counts are read leniently, as ReadSignedDecimal reads them: " 3x" becomes 3, an empty cell 0,
// and -2 stays negative.
TEST(CellsToRules, RowsWithAnEmptyClassAreDroppedAndTheOthersReplaceTheRules)
{
    vDialogDetectorSet detector;
    // Has to be gone afterwards, or the count below would be 3 instead of 2.
    AddRule(detector, "Old", 1, 1);
    const vRuleCells cells = {
        {"Name", "Min count", "Max count"}, // the header is never a rule
        {"Button", " 3x", "4"},
        {"", "9", "9"},
        {"ComboBox", "", "-2"},
    };
    CellsToRules(cells, detector);
    // Stops the test here on a wrong count, since both rules are dereferenced below.
    ASSERT_EQ(detector.rules.Count, 2);
    const vOneDetectClass* first = detector.rules.GetAt(0);
    const vOneDetectClass* second = detector.rules.GetAt(1);
    EXPECT_EQ(first->className.ToAnsiString(), AnsiString("Button"));
    EXPECT_EQ(first->minCount, 3);
    // The running count starts at the minimum read from the row, not at zero.
    EXPECT_EQ(first->currentCount, 3);
    EXPECT_EQ(first->maxCount, 4);
    // Numbering starts over with the replaced rules, although the detector held a rule before.
    EXPECT_EQ(first->Name, AnsiString("odc1"));
    EXPECT_EQ(second->className.ToAnsiString(), AnsiString("ComboBox"));
    EXPECT_EQ(second->minCount, 0);
    EXPECT_EQ(second->maxCount, -2);
    // The dropped row uses up no number: ComboBox stands in the third row below the header but is
    // the second rule.
    EXPECT_EQ(second->Name, AnsiString("odc2"));
}

// The old rules are cleared even when no row comes to replace them.
TEST(CellsToRules, OnlyAHeaderLeavesNoRules)
{
    vDialogDetectorSet detector;
    AddRule(detector, "Old", 1, 1);
    CellsToRules({{"Name", "Min count", "Max count"}}, detector);
    EXPECT_EQ(detector.rules.Count, 0);
}

// The last argument of ExchangeTemplate gives the direction: true fills the editor's text from the
// template, false reads the text into the template.
TEST(ExchangeTemplate, ATemplateShownAndReadBackIsTheSameTemplate)
{
    vDialogDetectorSet original;
    original.Name = "MyDialog";
    original.type = dtNonStandard;
    original.titleMask = kl("Save*");
    original.className = kl("#32770");
    original.appMask = kl("notepad.exe");
    original.editBoxClassName = kl("Static,Edit,Button;*,Edit,*");
    AddRule(original, "Button", 2, 3);
    AddRule(original, "Edit", 1, 1);

    vTemplateEditorText text;
    ExchangeTemplate(original, text, true);
    EXPECT_EQ(text.name, AnsiString("MyDialog"));
    EXPECT_EQ(text.titleMask, AnsiString("Save*"));
    EXPECT_EQ(text.appMask, AnsiString("notepad.exe"));
    EXPECT_EQ(text.fileNameBoxes, AnsiString("Static,Edit,Button;*,Edit,*"));
    EXPECT_EQ(text.type, dtNonStandard);
    // The header and one row for each of the two rules.
    EXPECT_EQ(text.rules.size(), 3u);

    // Read into a template that has a class mask of its own: the editor has no field for it.
    vDialogDetectorSet copy;
    copy.className = kl("#32770");
    ExchangeTemplate(copy, text, false);
    // Comparing the templates' full text checks the fields and the rules in one go.
    EXPECT_EQ(GetDetectorSetText(copy), GetDetectorSetText(original));
}

TEST(ExchangeTemplate, ReadingLeavesTheClassMaskAndTakesAnUnknownTypeAsOpenSave)
{
    vDialogDetectorSet detector;
    detector.className = kl("#32770");
    // Begins with a type other than the expected one, so the first read has to change it.
    detector.type = dtBrowseFolder;
    vTemplateEditorText text;
    text.name = "X";
    for (int32_t type : {-1, 3, int32Max}) {
        text.type = type;
        ExchangeTemplate(detector, text, false);
        EXPECT_EQ(detector.type, dtFileDialog) << type;
    }
    EXPECT_EQ(detector.className.ToAnsiString(), AnsiString("#32770"));
}

// Outer blanks are trimmed first, then each unsuitable character inside becomes one underscore,
// without merging neighbours: "  two  blanks " gives "two__blanks". A name of blanks alone is
// empty after trimming and gets the fallback.
TEST(PresetNameOf, CorrectsTheTypedNameAndFallsBackToDialogPreset)
{
    const struct {
        const char* typed;
        const char* expected;
    } cases[] = {
        {"", "DialogPreset"},       {"   ", "DialogPreset"},
        {"my preset", "my_preset"}, {"  two  blanks ", "two__blanks"},
        {"a/b'c", "a_b_c"},         {"_System", "_System"},
        {"Plain_1", "Plain_1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PresetNameOf(AnsiString(c.typed)), AnsiString(c.expected)) << '"' << c.typed << '"';
}

TEST(CapturedTemplateName, TheFirstFileOpenDialogNumberTheLibraryDoesNotUse)
{
    FOBJLIST<vDialogDetectorSet> library;
    EXPECT_EQ(CapturedTemplateName(library), AnsiString("FileOpenDialog1"));
    library.Add(Preset("FileOpenDialog1").release());
    EXPECT_EQ(CapturedTemplateName(library), AnsiString("FileOpenDialog2"));
    // Leaves a gap: with 1 and 3 taken the answer is still 2, so neither the highest number nor
    // the length of the list decides.
    library.Add(Preset("FileOpenDialog3").release());
    EXPECT_EQ(CapturedTemplateName(library), AnsiString("FileOpenDialog2"));
}

// A library of a system preset and two of the user's.
void FillLibrary(FOBJLIST<vDialogDetectorSet>& library)
{
    // The tests reuse one library for all their cases, so what the last case left must go first.
    // Each preset gets the mask "old", which makes an added "new" one stand out.
    library.Clear();
    library.Add(Preset("_System", "old").release());
    library.Add(Preset("Mine", "old").release());
    library.Add(Preset("Other", "old").release());
}

// A free name is appended without a question, and a taken one only after a yes. The system preset
// is refused with a warning even when the answer would be yes.
TEST(TemplateLibrary, AddingAsksOnlyForATakenNameAndAnOverwriteMovesTheTemplateToTheEnd)
{
    const struct {
        const char* name;
        bool yes;
        // The expected return value: whether the library was changed, not whether the user was
        // asked.
        bool changed;
        std::vector<std::string> after;
        std::vector<std::string> log;
    } cases[] = {
        {"New", false, true, {"_System:old", "Mine:old", "Other:old", "New:new"}, {}},
        {"Mine",
         true,
         true,
         {"_System:old", "Other:old", "Mine:new"},
         {"ask:Template with name 'Mine' already exists, overwrite ?|"}},
        {"Mine",
         false,
         false,
         {"_System:old", "Mine:old", "Other:old"},
         {"ask:Template with name 'Mine' already exists, overwrite ?|"}},
        {"_System",
         true,
         false,
         {"_System:old", "Mine:old", "Other:old"},
         {"warn:Can`t modify system preset.|"}},
    };
    FOBJLIST<vDialogDetectorSet> library;
    for (const auto& c : cases) {
        FillLibrary(library);
        RecordedMessages messages(c.yes);
        EXPECT_EQ(AddPresetToLibrary(library, Preset(c.name, "new"), messages), c.changed) << c.name;
        EXPECT_EQ(Library(library), c.after) << c.name << (c.yes ? " yes" : " no");
        EXPECT_EQ(messages.log, c.log) << c.name;
    }
}

// A system preset is refused before any question, and an empty name ends without a word. A name
// the library lacks is still asked about, but a yes then changes nothing and returns false.
TEST(TemplateLibrary, DeletingAsksAndRefusesSystemPresets)
{
    const struct {
        const char* name;
        bool yes;
        bool changed;
        std::vector<std::string> after;
        std::vector<std::string> log;
    } cases[] = {
        {"Mine", true, true, {"_System:old", "Other:old"}, {"ask:Delete preset 'Mine' ?|"}},
        {"Mine", false, false, {"_System:old", "Mine:old", "Other:old"}, {"ask:Delete preset 'Mine' ?|"}},
        {"_System",
         true,
         false,
         {"_System:old", "Mine:old", "Other:old"},
         {"warn:Can`t delete system preset.|"}},
        {"", true, false, {"_System:old", "Mine:old", "Other:old"}, {}},
        {"Gone", true, false, {"_System:old", "Mine:old", "Other:old"}, {"ask:Delete preset 'Gone' ?|"}},
    };
    FOBJLIST<vDialogDetectorSet> library;
    for (const auto& c : cases) {
        FillLibrary(library);
        RecordedMessages messages(c.yes);
        EXPECT_EQ(DeletePresetFromLibrary(library, AnsiString(c.name), messages), c.changed) << c.name;
        EXPECT_EQ(Library(library), c.after) << c.name;
        EXPECT_EQ(messages.log, c.log) << c.name;
    }
}

// A semicolon separates two pieces, so "Save;Add;" has three titles, the last one empty, and ";"
// has two. Empty text gives no title at all. Inside single quotes a semicolon does not split, and
// the quotes stay in the title.
TEST(ApplyOfficeTitles, SplitsAtSemicolonsKeepingEmptyPiecesAndQuotedOnes)
{
    const struct {
        const char* typed;
        std::vector<std::string> titles;
    } cases[] = {
        {"Save;Add;", {"Save", "Add", ""}}, {"Save", {"Save"}},          {"", {}}, {";", {"", ""}},
        {"a;;b", {"a", "", "b"}},           {"'x;y';z", {"'x;y'", "z"}},
    };
    for (const auto& c : cases) {
        FOBJLIST<kl> titles;
        // The typed titles replace the list, so this one must vanish, for empty text too.
        titles.Add(kl("left over"));
        ApplyOfficeTitles(titles, AnsiString(c.typed));
        EXPECT_EQ(Texts(titles), c.titles) << '"' << c.typed << '"';
    }
}

TEST(ApplyOfficeTitles, TheTitlesShownAreTheTitlesTheFileGivesBack)
{
    vDKCore settings;
    ApplyOfficeTitles(settings.addOffStrs, AnsiString("Save;Add;"));
    EXPECT_EQ(OfficeTitlesText(settings.addOffStrs), AnsiString("Save;Add;"));
    vDKCore loaded;
    // The round trip runs through the detect text in memory; the empty last title has to survive
    // it.
    ReadDetectText(loaded, GetDetectText(settings));
    EXPECT_EQ(Texts(loaded.addOffStrs), (std::vector<std::string>{"Save", "Add", ""}));
}

// Specs are joined with a semicolon, and the first one gets none in front. The check for a repeat
// compares the whole text, not the single specs in it.
TEST(AppendClassSpec, EachDropAddsOneSpecUnlessItIsAllThereIs)
{
    const struct {
        const char* specs;
        const char* spec;
        const char* expected;
    } cases[] = {
        {"", "Static,Edit,Button", "Static,Edit,Button"},
        {"Static,Edit,Button", "Static,Edit,Button", "Static,Edit,Button"},
        {"Static,Edit,Button", ",Edit,", "Static,Edit,Button;,Edit,"},
        // Only a text that is exactly the spec stays: a list holding it gets it once more.
        {"A,B,C;Static,Edit,Button", "Static,Edit,Button", "A,B,C;Static,Edit,Button;Static,Edit,Button"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppendClassSpec(AnsiString(c.specs), AnsiString(c.spec)), AnsiString(c.expected))
            << c.specs << " + " << c.spec;
}

// The steps build on each other: no file yet, then a saved one that loads, then the same file
// damaged.
TEST(LoadDetectFileSource, TellsAMissingFileFromARefusedOne)
{
    TempFolder folder;
    const std::string path = (folder.Path() / "detect.set").string();
    vDKCore settings;
    settings.templatesFile = AnsiString(path);
    EXPECT_EQ(LoadDetectFileSource(settings, AnsiString()), SafeLoadSource::missing);

    settings.templates.Add(Preset("Kept").release());
    // The file must exist for the load below to mean anything, so a failed save ends the test.
    ASSERT_TRUE(SaveDetectFile(settings, AnsiString()));
    vDKCore loaded;
    loaded.templatesFile = settings.templatesFile;
    EXPECT_EQ(LoadDetectFileSource(loaded, AnsiString()), SafeLoadSource::file);
    EXPECT_EQ(Library(loaded.templates), (std::vector<std::string>{"Kept:"}));

    // Cut short after its head line, with its ".bak" copy gone: nothing can be taken.
    std::remove(SafeSaveBackupName(AnsiString(path)).c_str());
    // The head line stays intact, so the refusal comes from the unfinished body. The temporary
    // stream closes at the end of this statement, which puts the text in the file before the load
    // reads it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << checkHeadLine << "DDS {\n";
    EXPECT_EQ(LoadDetectFileSource(loaded, AnsiString()), SafeLoadSource::none);
    // The plain load reports the same damaged file simply as a failure.
    EXPECT_FALSE(LoadDetectFile(loaded, AnsiString()));
}

} // namespace
