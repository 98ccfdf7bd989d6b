/*
 * Checks how dialog templates, each a set of window masks with rules on how many children of a
 * class there are, travel between a vDKCore, their text form and the disk, and how one is filled
 * in from a window. The DetectText tests pair GetDetectText with ReadDetectText. DetectFile
 * follows the template file, its ".bak" copy and the refused file set aside through loads and
 * saves, some of them made to fail on purpose. DetectCapture puts a synthetic window tree behind
 * WindowTreeSeam. A load or save given an empty path works on settings.templatesFile, so that has
 * to be set first.
 */
#include "hooklib/Detect.h"

#include "hooklib/Detectmatch.h"
#include "hooklib/Dkcore.h"
#include "hooklib/Safesave.h"
#include "hooklib/Windowtree.h"

#include "kelmlib/base/Mime6.h"

#include "hooklib/FailingLoad.h"
#include "hooklib/RefusedCopies.h"

#include "QlvnTestProgramDir.h"
#include "support/FailingDisk.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

// The name is taken from the rules already in the list, so it has to be made before Add: the first
// rule becomes odc1, the next odc2, and the tests rely on these names. The list holds the pointer
// from then on; the one returned is for further changes and no caller deletes it.
vOneDetectClass* AddRule(vDialogDetectorSet& detector, const char* className, int32_t minCount,
                         int32_t maxCount)
{
    auto* rule = new vOneDetectClass;
    rule->Name = GetUniqueNameInList("odc%d", detector.rules);
    rule->className = kl(className);
    rule->minCount = minCount;
    rule->maxCount = maxCount;
    detector.rules.Add(rule);
    return rule;
}

// Puts the template at the end, and that order is the order in the text. The name is neither made
// unique nor cleaned here, which lets a test add "next" many times or a name such as "x//y".
vDialogDetectorSet* AddTemplate(vDKCore& settings, const char* name, int32_t type)
{
    auto* detector = new vDialogDetectorSet;
    detector->Name = name;
    detector->type = type;
    DetectTemplates(settings).Add(detector);
    return detector;
}

// Copies the linked list into a vector, so that one comparison covers the number of titles, their
// order and their bytes.
std::vector<std::string> Titles(vDKCore& settings)
{
    std::vector<std::string> titles;
    for (auto* n = settings.addOffStrs.Head; n; n = n->Next)
        titles.push_back(n->Item->ToAnsiString().str());
    return titles;
}

std::string S(const kl& text)
{
    return text.ToAnsiString().str();
}

// A file that can't be opened gives nullopt, while an empty one gives an empty string, so a
// comparison tells a missing file from one without content. Binary mode keeps the line ends as
// they are on the disk.
std::optional<std::string> FileBytes(const AnsiString& name)
{
    std::ifstream in(name.c_str(), std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole content, and the stream closes on return, so a load right after it sees all
// the bytes. Binary mode matters for texts with "\r\n" and for files cut in the middle.
void PutFile(const AnsiString& name, const std::string& bytes)
{
    std::ofstream out(name.c_str(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

} // namespace

// The layout of the file, byte for byte: the class entry without a line end (so the executable mask
// follows on its line), the empty comment after the file-name box classes, the indented rule blocks
// and the extra titles in double quotes at the very end without a line end.
TEST(DetectText, IsWrittenInTheFileLayout)
{
    vDKCore settings;
    vDialogDetectorSet* detector = AddTemplate(settings, "_Open", dtBrowseFolder);
    AddRule(*detector, "Button", 2, 3);
    detector->titleMask = kl("Open*");
    detector->className = kl("#32770");
    detector->appMask = kl("app.exe");
    detector->editBoxClassName = kl("Static,Edit,Static");
    settings.addOffStrs.Add(kl("Save"));
    settings.addOffStrs.Add(kl("Add"));

    // The encoded masks come from EncodeMIMEStr itself: the test fixes where they stand and the
    // readable comment behind them, not the encoding. The rule block comes before the template's
    // own keys, and dtBrowseFolder is written as type 1.
    const std::string expected = "DDS {\n"
                                 "   ODC {\nclassName='Button';\nminCount='2';\nmaxCount='3';\n;} odc1;\n\n"
                                 "type='1';\n"
                                 "titleMask='" +
                                 EncodeMIMEStr("Open*").str() +
                                 "';//Open*\n"
                                 "className='#32770';appMask='" +
                                 EncodeMIMEStr("app.exe").str() +
                                 "';//app.exe\n"
                                 "editBoxClassName='Static,Edit,Static';//\n"
                                 ";} _Open;\n"
                                 "\n"
                                 "addOffStrs=\"Save;Add\";";
    EXPECT_EQ(GetDetectText(settings).str(), expected);
}

// Two templates with awkward contents go out and come back: Cyrillic letters, wildcards, both
// kinds of quotes, a backslash, and semicolons inside a value. Reading goes into a second vDKCore,
// so nothing can pass just because it was still there from before.
TEST(DetectText, ReadsBackWhatItWrote)
{
    vDKCore settings;
    vDialogDetectorSet* first = AddTemplate(settings, "_Files", dtFileDialog);
    first->titleMask = kl("Сохранить*как?");
    first->className = kl("#32770");
    first->appMask = kl("notepad*.exe");
    // Semicolons and commas inside a quoted value must not end the entry, since this field is
    // itself a list of specs.
    first->editBoxClassName = kl("ComboBox,Edit,Static;*,Edit,*");
    AddRule(*first, "SHELLDLL_DefView", 1, 1);
    AddRule(*first, "ComboBox", 2, 8);
    vDialogDetectorSet* second = AddTemplate(settings, "mine", dtNonStandard);
    // A class registered under a name with quotes must not spoil the file for what follows it.
    second->className = kl("Odd'Class\"x\\x41");
    AddRule(*second, "It's", 0, 5);
    settings.addOffStrs.Add(kl("Speichern"));
    settings.addOffStrs.Add(kl("Вставка"));
    settings.addOffStrs.Add(kl("It's \"new\""));

    const AnsiString text = GetDetectText(settings);
    vDKCore copy;
    ReadDetectText(copy, text);

    ASSERT_EQ(DetectTemplates(copy).Count, 2);
    vDialogDetectorSet* a = DetectTemplates(copy).GetAt(0);
    EXPECT_EQ(a->Name, "_Files");
    EXPECT_EQ(a->type, dtFileDialog);
    EXPECT_EQ(S(a->titleMask), "Сохранить*как?");
    EXPECT_EQ(S(a->className), "#32770");
    EXPECT_EQ(S(a->appMask), "notepad*.exe");
    EXPECT_EQ(S(a->editBoxClassName), "ComboBox,Edit,Static;*,Edit,*");
    ASSERT_EQ(a->rules.Count, 2);
    // The rule's name stands behind its closing brace in the text, so this also shows that the end
    // of the block was found and the rules kept their order.
    EXPECT_EQ(a->rules.GetAt(1)->Name, "odc2");
    EXPECT_EQ(S(a->rules.GetAt(1)->className), "ComboBox");
    EXPECT_EQ(a->rules.GetAt(1)->minCount, 2);
    EXPECT_EQ(a->rules.GetAt(1)->maxCount, 8);
    vDialogDetectorSet* b = DetectTemplates(copy).GetAt(1);
    EXPECT_EQ(b->Name, "mine");
    EXPECT_EQ(b->type, dtNonStandard);
    EXPECT_EQ(S(b->className), "Odd'Class\"x\\x41");
    ASSERT_EQ(b->rules.Count, 1);
    EXPECT_EQ(S(b->rules.GetAt(0)->className), "It's");
    EXPECT_EQ(b->rules.GetAt(0)->maxCount, 5);
    EXPECT_EQ(Titles(copy), (std::vector<std::string>{"Speichern", "Вставка", "It's \"new\""}));
    // Writing the copy again has to give the same text, which covers the fields that have no check
    // of their own above, such as the counts of the first rule.
    EXPECT_EQ(GetDetectText(copy).str(), text.str());
}

// The titles share one entry, split at semicolons. "Save;Add;" gives three titles, the last one
// empty, while an entry that is empty altogether gives none rather than one empty title.
TEST(DetectText, ExtraOfficeTitlesSplitAtSemicolons)
{
    struct Case {
        const char* entry;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        {"addOffStrs=\"Save;Add\";", {"Save", "Add"}},
        {"addOffStrs=\"Save;Add;\";", {"Save", "Add", ""}},
        {"addOffStrs=\"Insert\";", {"Insert"}},
        {"addOffStrs=\"\";", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        vDKCore settings;
        // A title held beforehand makes the last two cases count: with an empty entry or none at
        // all, the list must come out empty and not keep "old".
        settings.addOffStrs.Add(kl("old"));
        ReadDetectText(settings, c.entry);
        EXPECT_EQ(Titles(settings), c.titles) << c.entry;
    }
}

TEST(DetectText, AbsentKeysReadAsEmptyAndZero)
{
    vDKCore settings;
    // Four blocks stand at the top level, but the XYZ block and the ODC outside a template are
    // skipped, so two templates remain. Inside "second" the unknown OTHER block is skipped as well
    // and adds no rule.
    ReadDetectText(settings, "DDS{ ODC{ className='Button'; ;} r1; titleMask='';//\n ;} bare;\n"
                             "XYZ{ type='2'; ;} other;\n"
                             "ODC{ className='Edit'; ;} stray;\n"
                             "DDS{ type='1'; OTHER{ className='x'; ;} o; ;} second;");
    ASSERT_EQ(DetectTemplates(settings).Count, 2);
    vDialogDetectorSet* bare = DetectTemplates(settings).GetAt(0);
    EXPECT_EQ(bare->Name, "bare");
    EXPECT_EQ(bare->type, dtFileDialog); // no type: an Open/Save template
    EXPECT_TRUE(bare->className.ToAnsiString().IsEmpty());
    EXPECT_TRUE(bare->editBoxClassName.ToAnsiString().IsEmpty());
    ASSERT_EQ(bare->rules.Count, 1);
    EXPECT_EQ(bare->rules.GetAt(0)->Name, "r1");
    // A rule without counts asks for no window of its class at all.
    EXPECT_EQ(bare->rules.GetAt(0)->minCount, 0);
    EXPECT_EQ(bare->rules.GetAt(0)->maxCount, 0);
    vDialogDetectorSet* second = DetectTemplates(settings).GetAt(1);
    // The type read here also shows that the skipped blocks before this template were passed over
    // up to their real ends.
    EXPECT_EQ(second->type, dtBrowseFolder);
    EXPECT_EQ(second->rules.Count, 0);
}

// The new text has no entry for the titles, and still the old title must go: a read replaces
// everything held and doesn't merge.
TEST(DetectText, ReadingReplacesTemplatesAndTitles)
{
    vDKCore settings;
    AddTemplate(settings, "old", dtFileDialog);
    settings.addOffStrs.Add(kl("old title"));
    ReadDetectText(settings, "DDS{ type='2'; ;} new;");
    ASSERT_EQ(DetectTemplates(settings).Count, 1);
    EXPECT_EQ(DetectTemplates(settings).GetAt(0)->Name, "new");
    EXPECT_TRUE(Titles(settings).empty());
}

// The template file is outside input: whatever it holds reads without a failure.
TEST(DetectText, DamagedTextsReadWithoutFailing)
{
    // Blocks left open, closing marks too many, a number too large for 32 bits, a negative count
    // and one that is no number, a quote inside quotes, broken escapes and stray bytes. No result
    // is compared, as the point is that reading and writing come to an end without an exception.
    const char* texts[] = {
        "DDS {",
        "DDS { ODC { className='Button';",
        ";} ;} ;} }}}{{{",
        "DDS{ type='99999999999999999999'; ODC{ minCount='-5'; maxCount='x'; ;} a; ;} t;",
        "addOffStrs=\"a;'b;c\";",
        "DDS{ titleMask='@@@@###'; appMask='\\x'; className='\\x4'; ;} t;",
        "\xFF\xFE\x01\x02 DDS{{{{ ;} ;}",
    };
    for (const char* text : texts) {
        vDKCore settings;
        ReadDetectText(settings, text);
        GetDetectText(settings); // what was read can be written again
    }
    // Five hundred blocks opened inside each other and none closed: a reader that calls itself for
    // each level goes that deep here, and must come back.
    std::string deep;
    for (int i = 0; i < 500; ++i)
        deep += "DDS{ ";
    vDKCore settings;
    ReadDetectText(settings, deep.c_str());
}

// Gives each test its own folder and settings. Members are set up in the order they are declared,
// so folder has to stay above fileName, whose initializer uses it.
class DetectFile : public ::testing::Test {
protected:
    TempFolder folder;
    AnsiString fileName = folder.Name("detect.set");
    vDKCore settings;

    // Stops nothing until a test calls FailAt, so the saves of the other tests go through to the
    // real folder.
    FailingDisk disk;

    // Makes the empty path in LoadDetectFile and SaveDetectFile mean the test's own file. A second
    // vDKCore made inside a test doesn't get this and has to set templatesFile itself.
    void SetUp() override { settings.templatesFile = fileName; }
};

TEST_F(DetectFile, SavesAndLoadsTheTemplateFile)
{
    AddRule(*AddTemplate(settings, "_One", dtBrowseFolder), "SysTreeView32", 1, 1);
    settings.addOffStrs.Add(kl("Save"));
    ASSERT_TRUE(SaveDetectFile(settings, ""));
    // What lies on the disk is more than the text: WithCheckLines adds the lines by which a load
    // can tell whether the file is whole.
    EXPECT_EQ(FileBytes(fileName), WithCheckLines(GetDetectText(settings).str()));

    vDKCore loaded;
    loaded.templatesFile = fileName;
    ASSERT_TRUE(LoadDetectFile(loaded, ""));
    EXPECT_EQ(GetDetectText(loaded).str(), GetDetectText(settings).str());
}

// The first load finds no file in the new folder, the second one a file of no bytes. Both report
// false and leave the templates and titles alone, unlike a text that is read and replaces them.
TEST_F(DetectFile, MissingOrEmptyFileKeepsWhatIsHeld)
{
    AddTemplate(settings, "kept", dtFileDialog);
    settings.addOffStrs.Add(kl("title"));
    EXPECT_FALSE(LoadDetectFile(settings, ""));
    PutFile(fileName, "");
    EXPECT_FALSE(LoadDetectFile(settings, ""));
    ASSERT_EQ(DetectTemplates(settings).Count, 1);
    EXPECT_EQ(DetectTemplates(settings).GetAt(0)->Name, "kept");
    EXPECT_EQ(Titles(settings), std::vector<std::string>{"title"});
}

// No file exists under templatesFile here, so a load that succeeds can have come from the other
// path alone. The text has no check lines and is still accepted.
TEST_F(DetectFile, AnExplicitPathIsReadInsteadOfTheTemplatesFile)
{
    AnsiString other = folder.Name("other.set");
    PutFile(other, "DDS{ type='1'; ;} fromOther;\naddOffStrs=\"x\";");
    ASSERT_TRUE(LoadDetectFile(settings, other));
    ASSERT_EQ(DetectTemplates(settings).Count, 1);
    EXPECT_EQ(DetectTemplates(settings).GetAt(0)->Name, "fromOther");
}

TEST_F(DetectFile, AFailedSaveIsReportedAndKeepsThePreviousFile)
{
    AddTemplate(settings, "first", dtFileDialog);
    ASSERT_TRUE(SaveDetectFile(settings, ""));
    const std::optional<std::string> before = FileBytes(fileName);

    AddTemplate(settings, "second", dtFileDialog);
    // From here the write step of a save fails. The file must then hold the bytes of the save
    // before, not an empty or half-written text.
    disk.FailAt(SafeSaveStep::write);
    EXPECT_FALSE(SaveDetectFile(settings, ""));
    EXPECT_EQ(FileBytes(fileName), before);

    // After the failure the same settings save normally: the second template is still held, and
    // nothing left by the failed attempt stands in the way.
    disk.Heal();
    ASSERT_TRUE(SaveDetectFile(settings, ""));
    EXPECT_EQ(FileBytes(fileName), WithCheckLines(GetDetectText(settings).str()));
}

// A name with characters that would end the block's names early, open a comment or a quoted part is
// written cleaned as record names are; the templates after it are read as they were.
TEST_F(DetectFile, TemplateNamesAreWrittenCleanedAndSwallowNothing)
{
    const struct {
        const char* name;
        const char* stored;
    } cases[] = {
        {"x//y", "xy"},
        {"a;b", "ab"},
        {"two words", "twowords"},
        {"{braced}", "braced"},
        {"'quoted\"", "quoted"},
        {"a,b", "ab"},
        {"/*", "*"},
        {"// ;", "dds"},
        {"_Plain_Name1", "_Plain_Name1"},
    };
    // Each odd name is followed by a plain template, so case i lands at 2 * i and its neighbour at
    // 2 * i + 1. If a name opened a comment or a quoted part, the neighbour would be lost or
    // damaged.
    for (const auto& c : cases) {
        vDialogDetectorSet* odd = AddTemplate(settings, c.name, dtNonStandard);
        odd->titleMask = kl("Odd*");
        AddRule(*odd, "Button", 1, 2);
        vDialogDetectorSet* next = AddTemplate(settings, "next", dtBrowseFolder);
        next->className = kl("#32770");
    }
    settings.addOffStrs.Add(kl("title"));
    ASSERT_TRUE(SaveDetectFile(settings, ""));

    vDKCore loaded;
    loaded.templatesFile = fileName;
    ASSERT_TRUE(LoadDetectFile(loaded, ""));
    // Nine cases make 18 templates. The count is checked first, because the loop takes each
    // template by its index.
    ASSERT_EQ(DetectTemplates(loaded).Count, 2 * int32_t(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        vDialogDetectorSet* odd = DetectTemplates(loaded).GetAt(int32_t(2 * i));
        EXPECT_EQ(odd->Name.str(), cases[i].stored);
        EXPECT_EQ(odd->type, dtNonStandard);
        EXPECT_EQ(S(odd->titleMask), "Odd*");
        ASSERT_EQ(odd->rules.Count, 1);
        EXPECT_EQ(odd->rules.GetAt(0)->maxCount, 2);
        vDialogDetectorSet* next = DetectTemplates(loaded).GetAt(int32_t(2 * i + 1));
        EXPECT_EQ(next->Name.str(), "next");
        EXPECT_EQ(next->type, dtBrowseFolder);
        EXPECT_EQ(S(next->className), "#32770");
    }
    // The titles stand at the end of the file, behind all the odd names, so they come through only
    // if none of these swallowed the rest.
    EXPECT_EQ(Titles(loaded), std::vector<std::string>{"title"});
}

// The program's own template file, cut at every byte: it reads whole or is refused, the templates
// held keep no part of it, and the next save keeps it aside.
TEST_F(DetectFile, EveryCutOfTheShippedFileLoadsWholeOrIsRefusedAndKept)
{
    const std::optional<std::string> shipped = FileBytes(QLVN_TEST_PROGRAM_DIR "/detect.set");
    ASSERT_TRUE(shipped);
    const std::string& whole = *shipped;
    PutFile(fileName, whole);
    vDKCore reference;
    ASSERT_TRUE(LoadDetectFile(reference, fileName));
    const std::string full = GetDetectText(reference).str();

    std::vector<size_t> taken;
    // The last round takes the whole length, so the uncut file goes through the same steps as the
    // cut ones.
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        const std::string part = whole.substr(0, cut);
        // The file set aside in an earlier round has to go, or the comparison below could meet the
        // bytes of another cut.
        std::remove(SafeSaveBadName(fileName).c_str());
        PutFile(fileName, part);
        vDKCore loaded;
        loaded.templatesFile = fileName;
        // This template tells the outcomes apart: after a refusal it must be the only one there,
        // so neither a partial read nor a cleared list goes unnoticed.
        AddTemplate(loaded, "held", dtFileDialog);
        if (LoadDetectFile(loaded, "")) {
            taken.push_back(cut);
            ASSERT_EQ(GetDetectText(loaded).str(), full) << "cut at " << cut;
            continue;
        }
        ASSERT_EQ(DetectTemplates(loaded).Count, 1) << "cut at " << cut;
        ASSERT_EQ(DetectTemplates(loaded).GetAt(0)->Name, "held");
        // Kept aside by the save: checked at cuts spread over the file and around its check lines.
        if (cut > 0 && (cut % 53 == 1 || cut < 48 || cut + 48 > whole.size())) {
            // The cuts taken are 1 to 47, every 53rd from there (54, 107 and so on) and the last
            // 47 before the end. The empty file at cut 0 is left out.
            ASSERT_TRUE(SaveDetectFile(loaded, ""));
            ASSERT_EQ(FileBytes(SafeSaveBadName(fileName)), part) << "cut at " << cut;
        }
    }
    // Only the uncut file may load. Even the cut that lacks just the last byte has to be refused.
    EXPECT_EQ(taken, std::vector<size_t>{whole.size()});
}

// An exception in a load refuses the file like a damaged one and never leaves the load: no part of
// it stays, and the copy is tried the same way.
TEST_F(DetectFile, AnExceptionInALoadRefusesTheFileAndLeavesNoPart)
{
    AddTemplate(settings, "saved", dtFileDialog);
    ASSERT_TRUE(SaveDetectFile(settings, ""));
    const std::optional<std::string> user = FileBytes(fileName);
    FailingLoad load;
    for (SafeLoadStep step :
         {SafeLoadStep::read, SafeLoadStep::check, SafeLoadStep::model, SafeLoadStep::finish}) {
        SCOPED_TRACE(int(step));
        // The next load throws once, at this step. There is no copy beside the file yet, so the
        // load has nothing to turn to and must report false.
        load.FailAt(step, 1);
        vDKCore loaded;
        AddTemplate(loaded, "held", dtFileDialog);
        loaded.addOffStrs.Add(kl("held"));
        EXPECT_FALSE(LoadDetectFile(loaded, fileName));
        load.Heal();
        // A read that failed half-way leaves nothing; one that never began leaves what was held.
        const int32_t held = step == SafeLoadStep::model ? 0 : 1;
        // For the finish step the test makes no claim about what is held; it checks the refusal
        // and that the file is unchanged.
        if (step != SafeLoadStep::finish) {
            EXPECT_EQ(DetectTemplates(loaded).Count, held);
            EXPECT_EQ(int32_t(Titles(loaded).size()), held);
        }
        EXPECT_EQ(FileBytes(fileName), user);
    }
    // With a copy beside it, the copy is read instead.
    PutFile(SafeSaveBackupName(fileName), WithCheckLines("DDS{ type='1'; ;} fromCopy;\naddOffStrs=\"\";"));
    // The single failure is used up on the file itself, so the copy passes the same step and is
    // read.
    load.FailAt(SafeLoadStep::model, 1);
    vDKCore loaded;
    ASSERT_TRUE(LoadDetectFile(loaded, fileName));
    ASSERT_EQ(DetectTemplates(loaded).Count, 1);
    EXPECT_EQ(DetectTemplates(loaded).GetAt(0)->Name, "fromCopy");
    // Four steps in the loop and one more for the copy make five, so each failure that was planned
    // did happen.
    EXPECT_EQ(load.Thrown(), 5);
}

TEST_F(DetectFile, AFileAboveTheSizeBoundIsRefusedAndKept)
{
    PutFile(fileName, "DDS{ type='1'; ;} big;\naddOffStrs=\"x\";");
    // Growing the file fills it up with zero bytes to one byte above the bound. The cast comes
    // before the addition, so the sum is made in the wide type.
    std::filesystem::resize_file(fileName.c_str(), uintmax_t(maxReadFileSize) + 1);
    PutFile(SafeSaveBackupName(fileName), WithCheckLines("DDS{ type='2'; ;} fromCopy;\naddOffStrs=\"\";"));
    ASSERT_TRUE(LoadDetectFile(settings, ""));
    ASSERT_EQ(DetectTemplates(settings).Count, 1);
    EXPECT_EQ(DetectTemplates(settings).GetAt(0)->Name, "fromCopy");
    // The refused file is set aside at its full size, although a load doesn't read it.
    ASSERT_TRUE(SaveDetectFile(settings, ""));
    EXPECT_EQ(std::filesystem::file_size(SafeSaveBadName(fileName).c_str()), uintmax_t(maxReadFileSize) + 1);
}

// A text that is no template file, or one without check lines that lost its end, is refused whole: the
// ".bak" copy is taken, and the save that follows keeps the refused file aside and leaves the copy.
// Files without check lines that are whole still load.
TEST_F(DetectFile, AFileThatIsNoTemplateFileIsRefusedAndItsBakTaken)
{
    AddRule(*AddTemplate(settings, "_Mine", dtFileDialog), "Edit", 1, 2);
    settings.addOffStrs.Add(kl("Office"));
    const std::string older = GetDetectText(settings).str(); // as saved before the check lines
    const std::string copy = WithCheckLines(older);
    // What marks a whole text without check lines is the addOffStrs entry at its end. Cut off
    // before it, the older text is refused, and so is a lone template without it; with an empty
    // entry the file loads.
    const struct {
        std::string file;
        SafeLoadSource source;
    } cases[] = {
        {"A", SafeLoadSource::backup},
        {" \r\n ", SafeLoadSource::backup},
        {older.substr(0, older.find("addOffStrs")), SafeLoadSource::backup},
        {"DDS{ type='1'; ;} stray;", SafeLoadSource::backup},
        {older, SafeLoadSource::file},
        {"DDS{ type='1'; ;} other;\naddOffStrs=\"\";", SafeLoadSource::file},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Files left by the case before would blur this one: an old copy could be read, or an old
        // file set aside could be compared.
        for (const char* name : {".bak", ".bad"})
            std::remove((fileName + name).c_str());
        PutFile(fileName, c.file);
        PutFile(SafeSaveBackupName(fileName), copy);
        vDKCore loaded;
        loaded.templatesFile = fileName;
        ASSERT_EQ(LoadDetectFileSource(loaded, ""), c.source);
        if (c.source == SafeLoadSource::file)
            continue;
        EXPECT_EQ(GetDetectText(loaded).str(), older);
        // A change before the save makes the new text differ from the copy, so a copy overwritten
        // by this save would show up below.
        AddTemplate(loaded, "added", dtNonStandard);
        ASSERT_TRUE(SaveDetectFile(loaded, ""));
        EXPECT_EQ(FileBytes(SafeSaveBadName(fileName)), c.file);
        EXPECT_EQ(FileBytes(SafeSaveBackupName(fileName)), copy);
    }
}

// Both the file and its ".bak" copy refused: after the saves of the template editor every byte of both
// is still on the disk.
TEST_F(DetectFile, ARefusedFileAndARefusedBakOutliveTheSaves)
{
    AddRule(*AddTemplate(settings, "_Mine", dtFileDialog), "Edit", 1, 2);
    settings.addOffStrs.Add(kl("Office"));
    vDKCore loaded;
    // The helper runs through its cases with these two callbacks. The first names the file in the
    // case's folder and loads it, and the second saves to that name, so the load has to come
    // first. Both share one vDKCore, which therefore stands outside them.
    ExpectRefusedCopiesSurvive(
        RefusedCopiesCases(WithCheckLines(GetDetectText(settings).str())), "detect.set",
        [&loaded](const AnsiString& dir) {
            loaded.templatesFile = dir + "/detect.set";
            EXPECT_EQ(LoadDetectFileSource(loaded, ""), SafeLoadSource::none);
        },
        [&loaded](const AnsiString&, int save) {
            // The number of the save goes into the title mask, so each save writes a text of its
            // own.
            AddTemplate(loaded, "added", dtNonStandard)->titleMask = kl(std::to_string(save).c_str());
            return SaveDetectFile(loaded, "");
        });
}

// --- Capture ---

class DetectCapture : public ::testing::Test {
protected:
    // The tree has to stay above scope: members go away in reverse order, so the override that
    // refers to the tree ends while the tree still exists.
    vSyntheticWindowTree tree;
    platform::SeamOverride<WindowTree> scope{WindowTreeSeam, tree};
};

TEST_F(DetectCapture, OneRulePerVisibleDescendantClass)
{
    uintptr_t dialog = tree.AddDialog("#32770", "Open File", 600, 400);
    tree.SetExeName(dialog, WideString(u"editor.exe"));
    for (int i = 0; i < 3; ++i)
        tree.Add(dialog, "Button");
    uintptr_t hidden = tree.Add(dialog, "Button");
    tree.Hide(hidden);
    uintptr_t box = tree.Add(dialog, "ComboBoxEx32");
    uintptr_t inner = tree.Add(box, "ComboBox");
    tree.Add(inner, "Edit");
    // The panel is hidden and the Edit inside it is not, yet neither may count. That leaves one
    // Edit, the one in the combo box, and no rule for Static.
    uintptr_t hiddenPanel = tree.Add(dialog, "Static");
    tree.Hide(hiddenPanel);
    tree.Add(hiddenPanel, "Edit"); // visible itself, but inside a hidden window

    // The name and type are set beforehand and must stay, while the old rule must make way for the
    // captured ones.
    vDialogDetectorSet detector;
    detector.Name = "FileOpenDialog1";
    detector.type = dtNonStandard;
    AddRule(detector, "old rule", 1, 1);
    FillDetectorSetFromWindow(detector, dialog);

    EXPECT_EQ(detector.Name, "FileOpenDialog1");
    EXPECT_EQ(detector.type, dtNonStandard);
    // The title becomes a mask with a star at its end, so a window whose title goes on after these
    // words still fits.
    EXPECT_EQ(S(detector.titleMask), "Open File*");
    EXPECT_EQ(S(detector.className), "#32770");
    EXPECT_EQ(S(detector.appMask), "editor.exe");
    struct Expected {
        const char* name;
        const char* className;
        int32_t count;
    };
    // "ComboBox" counts the ComboBoxEx32 window as well, as the matcher does.
    const Expected expected[] = {
        {"odc1", "Button", 3}, {"odc2", "ComboBoxEx32", 1}, {"odc3", "ComboBox", 2}, {"odc4", "Edit", 1}};
    ASSERT_EQ(detector.rules.Count, 4);
    for (int i = 0; i < 4; ++i) {
        vOneDetectClass* rule = detector.rules.GetAt(i);
        EXPECT_EQ(rule->Name, expected[i].name);
        EXPECT_EQ(S(rule->className), expected[i].className);
        EXPECT_EQ(rule->minCount, expected[i].count);
        EXPECT_EQ(rule->maxCount, expected[i].count);
    }
    // The captured template has to fit the window it was taken from, which fails if capture and
    // matcher count the classes in different ways.
    kl report;
    EXPECT_TRUE(MatchDetectorSet(detector, dialog, WideString(u"editor.exe"), report)) << S(report);
}

TEST_F(DetectCapture, CountsOneRulePerClass)
{
    uintptr_t dialog = tree.AddDialog("#32770", "d", 400, 300);
    for (int i = 0; i < 3; ++i)
        tree.Add(dialog, "Button");
    tree.Add(dialog, "Static");
    vDialogDetectorSet detector;
    FillDetectorSetFromWindow(detector, dialog);
    // Rules come in the order in which the classes are first met, and both bounds are set to the
    // number found: three Buttons give 3 to 3.
    ASSERT_EQ(detector.rules.Count, 2);
    EXPECT_EQ(detector.rules.GetAt(0)->minCount, 3);
    EXPECT_EQ(detector.rules.GetAt(0)->maxCount, 3);
    EXPECT_EQ(detector.rules.GetAt(1)->minCount, 1);
    EXPECT_EQ(detector.rules.GetAt(1)->maxCount, 1);
}

// With no window there is nothing to capture, so title, class and rules are emptied. The
// executable mask is the one field that keeps its old value.
TEST_F(DetectCapture, NoWindowEmptiesTitleAndClassButKeepsTheExecutable)
{
    vDialogDetectorSet detector;
    detector.titleMask = kl("t*");
    detector.className = kl("#32770");
    detector.appMask = kl("app.exe");
    AddRule(detector, "Button", 1, 1);
    FillDetectorSetFromWindow(detector, 0);
    EXPECT_TRUE(detector.titleMask.ToAnsiString().IsEmpty());
    EXPECT_TRUE(detector.className.ToAnsiString().IsEmpty());
    EXPECT_EQ(S(detector.appMask), "app.exe");
    EXPECT_EQ(detector.rules.Count, 0);
}

// The search starts at the window itself and goes up through the parents. From the edit it stops
// at the inner panel and doesn't go on to the outer dialog; with no "#32770" on the way the answer
// is 0.
TEST_F(DetectCapture, DialogAncestorIsTheNearestDialogClass)
{
    uintptr_t top = tree.AddDialog("#32770", "outer", 500, 400);
    uintptr_t panel = tree.Add(top, "#32770");
    uintptr_t box = tree.Add(panel, "ComboBox");
    uintptr_t edit = tree.Add(box, "Edit");
    uintptr_t plain = tree.AddDialog("Notepad", "n", 300, 300);
    uintptr_t plainEdit = tree.Add(plain, "Edit");

    EXPECT_EQ(FindDialogAncestor(edit), panel);
    EXPECT_EQ(FindDialogAncestor(panel), panel);
    EXPECT_EQ(FindDialogAncestor(top), top);
    EXPECT_EQ(FindDialogAncestor(plainEdit), 0u);
    EXPECT_EQ(FindDialogAncestor(0), 0u);
}
