// The project engine: project files, sheets (plain and scrambled), plug-in libraries loaded and
// unloaded, and the runs of sheets.
#include "kelmlib/formula/Cparser.h"

#include "kelmlib/base/Vmsgbox.h"

#include "classlib/core/SysUtils.h"
#include "platform/Diskshell.h"
#include "support/TempFolder.h"
// The build's test plug-ins, where it builds them.
#if __has_include("QlvnFormulaPlugins.h")
#include "QlvnFormulaPlugins.h"
#endif

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Binary mode keeps "\r\n" and scrambled bytes exactly as stored. A file that cannot be opened
// gives an empty string, so a comparison with a non-empty text fails instead of throwing.
std::string ReadBytes(const AnsiString& path)
{
    std::ifstream in(path.str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces any earlier content whole and writes by size, so zero bytes survive. A failed open or
// write is not reported; the folder has to exist beforehand.
void WriteBytes(const AnsiString& path, const std::string& bytes)
{
    std::ofstream out(path.str(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Takes its argument by value because EnCryptSrc works in place; the caller's text stays plain and
// can still serve as the expected value. Direction 1 scrambles, -1 restores.
std::string Scrambled(std::string text)
{
    int length = int(text.size());
    EnCryptSrc(text.data(), length, 1);
    return text;
}

// The test plug-ins: twice_a offers twice (2x) and first (x + 100), twice_b twice (2x + 1) and
// second (x + 200), no_entry exports neither entry point.
std::string PluginFile(const std::string& name)
{
#ifdef QLVN_FORMULA_PLUGIN_DIR
    return std::string(QLVN_FORMULA_PLUGIN_DIR) + "/" + name + QLVN_FORMULA_PLUGIN_SUFFIX;
#else
    // The empty string is the signal that the plug-ins were not built; ProjectTest::SetUp skips
    // the test on it.
    return std::string();
#endif
}

std::string PluginSuffix()
{
#ifdef QLVN_FORMULA_PLUGIN_SUFFIX
    return QLVN_FORMULA_PLUGIN_SUFFIX;
#else
    return std::string();
#endif
}

MathObjectContainer& Library()
{
    return *GlobalFunctionLibrary->objects;
}

// An unknown name makes IndexOf give -1, and the tests rely on At turning that into null. The cast
// is unchecked, and the pointer must not be kept across an unload or a Delete, which can remove
// the function.
SMathFunction* Registered(const char* name)
{
    return static_cast<SMathFunction*>(Library().At(Library().IndexOf(name)));
}

// The value the registered function of that name gives for x; -1 when there is none.
long double CallRegistered(const char* name, long double x)
{
    SMathFunction* f = Registered(name);
    if (!f)
        return -1;
    // The argument is written into the registered object itself, without a look at paramCount, so
    // this helper suits functions that take at least one parameter.
    f->params[0].SetNumber(x);
    VARCONTAINER result;
    // No parser is passed, so a function called this way has to manage without one, as vHostTwice
    // does.
    f->Calc(result, nullptr);
    return result.NumericValue();
}

// Keeps every message box off the screen and records it.
class vCapturedBoxes {
public:
    vCapturedBoxes()
    {
        // The handler holds this object's address, so the object must stay where it is until the
        // destructor puts the old handler back; that is why copying is deleted. Returning idOk
        // lets the calling code go on as if the user had pressed OK.
        previous_ = SetMessageBoxFunc([this](const AnsiString& text, const AnsiString& caption, int) {
            boxes.emplace_back(text, caption);
            return idOk;
        });
    }
    // Hands back the handler that was in force before. Objects that overlap therefore have to end
    // in the reverse order of their making.
    ~vCapturedBoxes() { SetMessageBoxFunc(std::move(previous_)); }
    vCapturedBoxes(const vCapturedBoxes&) = delete;
    vCapturedBoxes& operator=(const vCapturedBoxes&) = delete;

    // Text first, caption second, in the order the boxes were raised.
    std::vector<std::pair<AnsiString, AnsiString>> boxes;

private:
    MessageBoxFunc previous_;
};

// The current folder for as long as the object lives.
class vCurrentFolder {
public:
    // The checks are EXPECT because GoogleTest's ASSERT macros cannot be used in a constructor; a
    // failed change of folder is reported, but the test runs on.
    explicit vCurrentFolder(const fs::path& folder)
    {
        platform::DiskShell& shell = platform::DiskShellSeam.System();
        EXPECT_TRUE(shell.CurrentFolder(previous_));
        EXPECT_TRUE(shell.SetCurrentFolder(folder.string()));
    }
    // The current folder belongs to the whole process. Restoring it in the destructor also covers
    // a test that an ASSERT leaves in the middle of the block.
    ~vCurrentFolder() { platform::DiskShellSeam.System().SetCurrentFolder(previous_); }
    vCurrentFolder(const vCurrentFolder&) = delete;
    vCurrentFolder& operator=(const vCurrentFolder&) = delete;

private:
    std::string previous_;
};

// Plug-in functions go into one library shared by the whole process, so each test has to leave it
// without the three names used here. The test body's own engines are destroyed before TearDown
// runs, and the folder and the box recorder outlive both.
class ProjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stands before the skip because GoogleTest calls TearDown for a skipped test too, and
        // TearDown uses the global library.
        CparserStartup();
        if (PluginFile("twice_a").empty())
            GTEST_SKIP() << "the test plug-ins are not built";
    }
    void TearDown() override
    {
        // Takes out what unloading leaves behind on purpose, such as the host's "twice" in
        // FunctionReplacedByTheHostStays. Names that are already gone are passed to Delete as
        // well.
        for (const char* name : {"twice", "first", "second"})
            Library().Delete(name);
    }

    TempFolder folder;
    vCapturedBoxes captured;
};

// ---- the scramble -------------------------------------------------------------------------------

TEST(ProjectScrambleTest, ScrambleThenRestoreGivesBackAnyBytes)
{
    std::string all;
    // Gives 768 bytes, with each of the 256 values at three positions 256 apart, so the round trip
    // is tried on every value at more than one place.
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b)
            all += char(b);
    const std::string cases[] = {std::string(), std::string(1, '\0'), std::string(40, '\0'), "a=1;", all};
    for (const std::string& original : cases) {
        std::string bytes = original;
        int length = int(bytes.size());
        EnCryptSrc(bytes.data(), length, 1);
        // An empty text cannot differ from its scrambled form, and nothing is demanded of a single
        // byte either; from four bytes on, a visible change is required.
        if (original.size() >= 4) {
            EXPECT_NE(bytes, original) << "scrambled bytes differ";
        }
        EnCryptSrc(bytes.data(), length, -1);
        EXPECT_EQ(bytes, original);
        EXPECT_EQ(length, int(original.size()));
    }
}

TEST(ProjectScrambleTest, OffsetsDependOnThePosition)
{
    std::string same(64, 'x');
    int length = int(same.size());
    EnCryptSrc(same.data(), length, 1);
    // npos would mean that every byte still equals the first, so that one fixed offset had been
    // applied to all 64 positions.
    EXPECT_NE(same.find_first_not_of(same[0]), std::string::npos) << "equal bytes scramble differently";
    // Only the first length bytes are touched.
    std::string text = "abcdef";
    int three = 3;
    EnCryptSrc(text.data(), three, 1);
    EXPECT_EQ(text.substr(3), "def");
}

// ---- sheets -------------------------------------------------------------------------------------

TEST(ProjectSheetTest, PlainAndScrambledSheetsReadBackAndSaveInTheirForm)
{
    TempFolder folder;
    // Holds "\r\n" pairs and letters outside ASCII, so a change of line ends or of encoding on the
    // way would show.
    const std::string text = "a = 1;\r\nb = a + 2; // Проверка\r\n";
    struct Case {
        const char* file;
        bool scrambled;
    };
    // The form follows from the file name: MATH_SRC is recognised in either case and also before a
    // further extension, and such a sheet is plain; calib.sht is scrambled.
    const Case cases[] = {{"Main.MATH_SRC", false}, {"other.Math_Src.txt", false}, {"calib.sht", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const AnsiString path = folder.Name(c.file);
        WriteBytes(path, c.scrambled ? Scrambled(text) : text);
        OneSheet sheet;
        ASSERT_TRUE(sheet.LoadSheet(path));
        EXPECT_EQ(sheet.name, path);
        ASSERT_NE(sheet.GetSrc(), nullptr);
        EXPECT_EQ(std::string(sheet.GetSrc()), text);

        // The prefix leaves the rest of the name alone, so the copy is saved in the same form as
        // the original.
        const AnsiString copy = folder.Name(std::string("copy-") + c.file);
        ASSERT_TRUE(sheet.SaveSheet(copy));
        EXPECT_EQ(std::string(sheet.GetSrc()), text) << "the text in memory stays as it was";
        EXPECT_EQ(sheet.name, path) << "saving does not rename the sheet";
        EXPECT_EQ(ReadBytes(copy), c.scrambled ? Scrambled(text) : text);
        // Saving over an existing file replaces it whole.
        WriteBytes(copy, std::string(500, 'z'));
        // The 500 bytes are longer than the sheet, so a save that merely overwrote the beginning
        // would leave a tail of z's for the next check to find.
        ASSERT_TRUE(sheet.SaveSheet(copy));
        EXPECT_EQ(ReadBytes(copy), c.scrambled ? Scrambled(text) : text);
    }
}

TEST(ProjectSheetTest, MissingSheetFileFailsAndCreatesNothing)
{
    TempFolder folder;
    const AnsiString path = folder.Name("absent.sht");
    OneSheet sheet;
    // The sheet holds a text and a name beforehand to show what a failed load does to them: the
    // old text is dropped, and the name becomes that of the file asked for.
    sheet.Set("old", "x=1;");
    EXPECT_FALSE(sheet.LoadSheet(path));
    EXPECT_EQ(sheet.GetSrc(), nullptr);
    EXPECT_EQ(sheet.name, path);
    EXPECT_FALSE(fs::exists(path.str()));
}

TEST(ProjectSheetTest, FailedSaveKeepsTheOldFileAndTheText)
{
    TempFolder folder;
    OneSheet sheet;
    sheet.Set("s", "a = 1;");

    // Into a folder that does not exist: nothing is made.
    const AnsiString nowhere = folder.Name("missing") + "/calib.sht";
    EXPECT_FALSE(sheet.SaveSheet(nowhere));
    EXPECT_STREQ(sheet.GetSrc(), "a = 1;");
    // The folder is still empty, so the failed save made neither the missing subfolder nor a
    // partial file.
    EXPECT_TRUE(fs::is_empty(folder.Path()));

    // The new file cannot be made beside the old one (a folder stands in its place): the old file
    // stays as it was.
    const AnsiString old = folder.Name("calib.sht");
    WriteBytes(old, "previous");
    // The name has to match the one SaveSheet uses for its new file; with another suffix the save
    // would succeed and the checks below would fail.
    fs::create_directory((old + ".~new").str());
    EXPECT_FALSE(sheet.SaveSheet(old));
    EXPECT_EQ(ReadBytes(old), "previous");
    EXPECT_STREQ(sheet.GetSrc(), "a = 1;");
}

TEST(ProjectSheetTest, FilesBeyondWhatCanBeHeldAreRefusedWhole)
{
    // 4 GB and six bytes: a size taken in 32 bits would read as six. The file is sparse.
    TempFolder folder;
    const AnsiString sheetPath = folder.Name("huge.MATH_SRC");
    const AnsiString projectPath = folder.Name("huge.prj");
    for (const AnsiString& path : {sheetPath, projectPath}) {
        WriteBytes(path, "a = 1;");
        // The size is 4294967302 bytes. Cut to 32 bits it is 6, exactly the length of "a = 1;", so
        // a truncated size would load a believable text and go unnoticed.
        fs::resize_file(path.str(), (uint64_t(1) << 32) + 6);
    }
    OneSheet sheet;
    EXPECT_FALSE(sheet.LoadSheet(sheetPath));
    EXPECT_EQ(sheet.GetSrc(), nullptr);
    // The sheet that failed to load is never saved over its file, until a text is set.
    EXPECT_FALSE(sheet.SaveSheet(sheetPath));
    // The full size is still there, so the refused save did not replace the big file with an empty
    // or short one.
    EXPECT_EQ(fs::file_size(sheetPath.str()), (uint64_t(1) << 32) + 6);
    // Setting a text lifts the block left by the failed load, and the next save goes through.
    sheet.Set("b = 2;");
    const AnsiString other = folder.Name("other.MATH_SRC");
    EXPECT_TRUE(sheet.SaveSheet(other));
    EXPECT_EQ(ReadBytes(other), "b = 2;");
    ResourceManager project;
    EXPECT_FALSE(project.LoadProject(projectPath));
    EXPECT_EQ(project.GetPrjInitials(), nullptr);
}

TEST(ProjectSheetTest, SetCopiesTheTextAndClearReleasesIt)
{
    char text[] = "a=1;";
    OneSheet sheet;
    sheet.Set("first", text);
    // Changing the caller's array after Set shows that the sheet holds its own copy and does not
    // point into the array.
    text[0] = 'b';
    EXPECT_STREQ(sheet.GetSrc(), "a=1;");
    EXPECT_EQ(sheet.name, AnsiString("first"));
    // A null text empties the sheet. With one argument Set leaves the name alone, which is why
    // "first" is still there at the end, after two such calls and a Clear.
    sheet.Set(nullptr);
    EXPECT_EQ(sheet.GetSrc(), nullptr);
    sheet.Set("x");
    sheet.Clear();
    EXPECT_EQ(sheet.GetSrc(), nullptr);
    EXPECT_EQ(sheet.name, AnsiString("first"));
}

TEST(ProjectSheetTest, SheetSlotsAndLookups)
{
    TempFolder folder;
    const AnsiString path = folder.Name("one.MATH_SRC");
    WriteBytes(path, "a=1;");
    ResourceManager project;
    ASSERT_TRUE(project.LoadSheet(path));
    EXPECT_EQ(project.sheetCount, 1);
    EXPECT_STREQ(project.GetSheetByNum(0), "a=1;");
    EXPECT_STREQ(project.GetSheetByName(path), "a=1;");
    EXPECT_EQ(project.GetSheetByName("one.MATH_SRC"), nullptr) << "names compare whole";
    // The sheet is stored under its full path, so the bare file name does not find it.
    EXPECT_EQ(project.GetSheetByNum(100), nullptr);
    EXPECT_EQ(project.GetSheetByNum(-1), nullptr);
    // Slot 1 exists but holds no text, while 100 and -1 lie outside the table; all three give
    // null.
    EXPECT_EQ(project.GetSheetByNum(1), nullptr);
    // A failed load does not use up a slot: the count stays at 1.
    EXPECT_FALSE(project.LoadSheet(folder.Name("absent.sht")));
    EXPECT_EQ(project.sheetCount, 1);

    project.UnloadSheets();
    EXPECT_EQ(project.sheetCount, 0);
    EXPECT_EQ(project.GetSheetByNum(0), nullptr);
    EXPECT_EQ(project.sheets[0].name, path) << "unloading keeps the names";

    // Sets the count by hand to reach the limit without loading a hundred files. It goes back to 0
    // before the engine is destroyed, since no loaded sheets stand behind it.
    project.sheetCount = maxProjectSheets;
    EXPECT_FALSE(project.LoadSheet(path)) << "a hundred sheets at most";
    project.sheetCount = 0;
}

// ---- running sheets -----------------------------------------------------------------------------

TEST(ProjectRunTest, CalcSheetStartsFromEmptyTables)
{
    ResourceManager project;
    // The slots are filled directly and sheetCount stays 0; CalcSheet still finds both sheets by
    // name, so its lookup does not depend on the count.
    project.sheets[0].Set("first", "a = 1; f(x) = {f = x*2;};");
    project.sheets[1].Set("second", "b = 2;");

    project.CalcSheet("first");
    AnsiString value;
    // A result of 0 or more means the variable was found; -1 means it was not, and then the output
    // string is left untouched, as checked further down.
    EXPECT_GE(project.GetTextValueByName("a", value), 0);
    EXPECT_EQ(value, AnsiString("1"));
    EXPECT_GE(project.ownFunctions.objects->IndexOf("f"), 0);

    // A name that was never loaded: nothing runs and nothing is cleared.
    project.CalcSheet("third");
    EXPECT_GE(project.GetTextValueByName("a", value), 0);

    // A sheet that is found starts with empty tables, so both the variable a and the function f of
    // the first run are gone.
    project.CalcSheet("second");
    AnsiString left = "untouched";
    EXPECT_EQ(project.GetTextValueByName("a", left), -1);
    EXPECT_EQ(left, AnsiString("untouched"));
    EXPECT_EQ(project.ownFunctions.objects->IndexOf("f"), -1);
    EXPECT_GE(project.GetTextValueByName("b", value), 0);
    EXPECT_EQ(value, AnsiString("2"));
}

TEST(ProjectRunTest, ConstructionSetsTheDecimalPoint)
{
    // The separator is global to the process. It is set to a comma first so that the change to a
    // point can be seen, and it is put back for the tests that follow.
    const char before = DecimalSeparator;
    DecimalSeparator = ',';
    {
        ResourceManager project;
        EXPECT_EQ(char(DecimalSeparator), '.');
        EXPECT_EQ(project.dllCount, 0);
        EXPECT_EQ(project.sheetCount, 0);
        EXPECT_EQ(project.GetPrjInitials(), nullptr);
    }
    DecimalSeparator = before;
}

// ---- plug-in libraries --------------------------------------------------------------------------

TEST_F(ProjectTest, LaterLibraryWinsAndUnloadingInEitherOrderLeavesTheRightFunctions)
{
    for (bool laterFirst : {false, true}) {
        SCOPED_TRACE(laterFirst ? "the later library unloaded first" : "the earlier library unloaded first");
        // Held by pointer so that each engine can be destroyed at a chosen moment; destroying one
        // unloads its libraries just as UnloadDlls does.
        auto a = std::make_unique<ResourceManager>();
        auto b = std::make_unique<ResourceManager>();
        ASSERT_TRUE(a->LoadDllLibrary(PluginFile("twice_a")));
        EXPECT_EQ(a->dllCount, 1);
        EXPECT_EQ(CallRegistered("twice", 5), 10);
        ASSERT_TRUE(b->LoadDllLibrary(PluginFile("twice_b")));
        // For x = 5 the first plug-in gives 2 * 5 = 10 and the second 2 * 5 + 1 = 11, so the value
        // tells which of them is registered.
        EXPECT_EQ(CallRegistered("twice", 5), 11) << "the later library's function replaces the earlier one";
        EXPECT_EQ(CallRegistered("first", 5), 105);
        EXPECT_EQ(CallRegistered("second", 5), 205);

        if (laterFirst) {
            b.reset();
            // The earlier "twice" does not come back: it was replaced when the second library
            // registered its own, and unloading restores nothing. The first library's other
            // function still works, 1 + 100 = 101.
            EXPECT_EQ(Registered("twice"), nullptr);
            EXPECT_EQ(Registered("second"), nullptr);
            EXPECT_EQ(CallRegistered("first", 1), 101);
            a->UnloadDlls();
            EXPECT_EQ(a->dllCount, 0);
        } else {
            a->UnloadDlls();
            EXPECT_EQ(a->dllCount, 0);
            EXPECT_EQ(Registered("first"), nullptr);
            // Unloading the earlier library must leave "twice" alone, because the name now belongs
            // to the later one: 2 * 1 + 1 = 3.
            EXPECT_EQ(CallRegistered("twice", 1), 3);
            EXPECT_EQ(CallRegistered("second", 1), 201);
            b.reset();
        }
        // Either order ends with all three names gone, which the second pass of the loop also
        // needs for a fresh start.
        EXPECT_EQ(Registered("twice"), nullptr);
        EXPECT_EQ(Registered("first"), nullptr);
        EXPECT_EQ(Registered("second"), nullptr);
    }
}

TEST_F(ProjectTest, OneEngineUnloadsEveryLibraryOnce)
{
    ResourceManager project;
    ASSERT_TRUE(project.LoadDllLibrary(PluginFile("twice_a")));
    ASSERT_TRUE(project.LoadDllLibrary(PluginFile("twice_b")));
    // The same file loaded again counts as a library of its own, hence 3, and its "twice" takes
    // the name back: 2 * 2 = 4, where twice_b would give 5.
    ASSERT_TRUE(project.LoadDllLibrary(PluginFile("twice_a")));
    EXPECT_EQ(project.dllCount, 3);
    EXPECT_EQ(CallRegistered("twice", 2), 4);
    project.UnloadDlls();
    EXPECT_EQ(project.dllCount, 0);
    for (const char* name : {"twice", "first", "second"})
        EXPECT_EQ(Registered(name), nullptr) << name;
    // A second unload finds a count of 0 and has to be harmless.
    project.UnloadDlls();
}

// A host function that took a plug-in function's name stays when the plug-in goes.
class vHostTwice : public SMathFunction {
public:
    vHostTwice()
    {
        SetName("twice");
        paramCount = 1;
    }
    bool Calc(VARCONTAINER& result, SFastMathParser*) override
    {
        // -7 matches neither plug-in for x = 1 (2 and 3), nor the -1 by which CallRegistered
        // reports a missing function.
        result.SetNumber(-7);
        return true;
    }
};

TEST_F(ProjectTest, FunctionReplacedByTheHostStays)
{
    ResourceManager project;
    ASSERT_TRUE(project.LoadDllLibrary(PluginFile("twice_a")));
    ASSERT_GE(Library().Register(new vHostTwice), 0);
    // Unloading has to tell the plug-in's own functions from a later one under the same name:
    // "first" goes, the host's "twice" stays.
    project.UnloadDlls();
    EXPECT_EQ(CallRegistered("twice", 1), -7);
    EXPECT_EQ(Registered("first"), nullptr);
}

TEST_F(ProjectTest, LibraryWithoutEntryPointsIsRefused)
{
    ResourceManager project;
    // This file exists but lacks the entry points, while the next one does not exist at all. Both
    // are refused, and neither leaves a count or a handle in slot 0.
    EXPECT_FALSE(project.LoadDllLibrary(PluginFile("no_entry")));
    EXPECT_FALSE(project.LoadDllLibrary(AnsiString(folder.Name("absent" + PluginSuffix()))));
    EXPECT_EQ(project.dllCount, 0);
    EXPECT_EQ(project.dllHandles[0], nullptr);
}

TEST_F(ProjectTest, AtAHundredLibrariesNothingMoreLoads)
{
    ResourceManager project;
    // Sets the count at its limit without a hundred real loads, and back to 0 at the end because
    // no handles stand behind it.
    project.dllCount = maxProjectLibraries;
    EXPECT_FALSE(project.LoadDllLibrary(PluginFile("twice_a")));
    EXPECT_EQ(Registered("twice"), nullptr);
    project.dllCount = 0;
}

TEST_F(ProjectTest, HostRelativeNameLoadsFromTheCurrentFolder)
{
    const std::string leaf = "calc" + PluginSuffix();
    fs::copy_file(PluginFile("twice_b"), folder.Path() / leaf);
    ResourceManager project;
    {
        vCurrentFolder inside(folder.Path());
        // A bare file name passed by the host is looked up in the current folder. The call after
        // the block shows that the library goes on working once the folder has changed back.
        ASSERT_TRUE(project.LoadDllLibrary(AnsiString(leaf)));
    }
    EXPECT_EQ(CallRegistered("second", 0), 200);
}

// ---- projects -----------------------------------------------------------------------------------

TEST_F(ProjectTest, ProjectTextsLibrariesAndSheets)
{
    const AnsiString sheetPlain = folder.Name("Main.MATH_SRC");
    const AnsiString sheetScrambled = folder.Name("calib.sht");
    WriteBytes(sheetPlain, "x = 2;");
    WriteBytes(sheetScrambled, Scrambled("y = twice(4);"));
    const AnsiString path = folder.Name("test.prj");
    // The numbers have gaps and math_lib_7 is written before math_lib_2, so the checks can show
    // that gaps are allowed and that the number, not the place in the text, sets the order.
    const std::string text = "name = 'Tests'; author = 'Lab'; ver = 3; remark = 'r'; face = 'big';\r\n"
                             "dll_lib_3 = '" +
                             PluginFile("twice_a") + "';\r\nmath_lib_7 = '" + sheetScrambled.str() +
                             "';\r\nmath_lib_2 = '" + sheetPlain.str() + "';\r\n";
    WriteBytes(path, text);

    ResourceManager project;
    ASSERT_TRUE(project.LoadProject(path));
    EXPECT_TRUE(captured.boxes.empty());
    // The name, author and remark keep the quotes of the script's text form, while face is stored
    // without them.
    EXPECT_EQ(project.name, AnsiString("'Tests'"));
    EXPECT_EQ(project.author, AnsiString("'Lab'"));
    EXPECT_EQ(project.ver, AnsiString("3"));
    EXPECT_EQ(project.remark, AnsiString("'r'"));
    EXPECT_EQ(project.face, AnsiString("big"));
    EXPECT_EQ(project.projectPath, path);
    EXPECT_EQ(std::string(project.GetPrjInitials()), text);
    EXPECT_EQ(project.dllCount, 1) << "dll_lib_3 alone loads one library";
    EXPECT_EQ(CallRegistered("twice", 3), 6);
    ASSERT_EQ(project.sheetCount, 2);
    EXPECT_STREQ(project.GetSheetByNum(0), "x = 2;") << "sheets load in the order of their numbers";
    EXPECT_STREQ(project.GetSheetByName(sheetScrambled), "y = twice(4);");
    AnsiString left = "untouched";
    EXPECT_EQ(project.GetTextValueByName("name", left), -1) << "the project script's variables do not stay";

    // The sheet calls a function that the project's own library registered: twice(4) = 8.
    project.CalcSheet(sheetScrambled);
    AnsiString y;
    EXPECT_GE(project.GetTextValueByName("y", y), 0);
    EXPECT_EQ(y, AnsiString("8"));

    // Unloading takes back everything the load set: texts, path, sheets and the plug-in's
    // functions.
    project.UnloadProject();
    EXPECT_EQ(project.dllCount, 0);
    EXPECT_EQ(project.sheetCount, 0);
    EXPECT_EQ(project.GetPrjInitials(), nullptr);
    EXPECT_TRUE(project.name.IsEmpty());
    EXPECT_TRUE(project.face.IsEmpty());
    EXPECT_TRUE(project.projectPath.IsEmpty());
    EXPECT_EQ(Registered("twice"), nullptr);
}

TEST_F(ProjectTest, ProjectLibrariesComeFromTheProjectFolderNeverTheCurrentOne)
{
    const fs::path projectFolder = folder.Path() / "project";
    const fs::path elsewhere = folder.Path() / "elsewhere";
    fs::create_directory(projectFolder);
    fs::create_directory(elsewhere);
    const std::string leaf = "calc" + PluginSuffix();
    // Two different plug-ins get the same file name, so the functions found afterwards show which
    // folder was searched.
    fs::copy_file(PluginFile("twice_a"), projectFolder / leaf);
    fs::copy_file(PluginFile("twice_b"), elsewhere / leaf);
    const AnsiString path = folder.Name("project/test.prj");
    WriteBytes(path, "dll_lib_0 = '" + leaf + "'; dll_lib_1 = 'missing" + PluginSuffix() +
                         "'; math_lib_0 = 'nowhere.sht';");

    ResourceManager project;
    {
        vCurrentFolder inside(elsewhere);
        // The load succeeds although one library and one sheet are missing: each gives a message
        // box and the rest is still loaded.
        ASSERT_TRUE(project.LoadProject(path));
    }
    EXPECT_EQ(project.dllCount, 1);
    EXPECT_EQ(CallRegistered("first", 0), 100) << "the project folder's library";
    EXPECT_EQ(Registered("second"), nullptr) << "not the current folder's";

    // The library's box comes before the sheet's, and both use the same wording, with the name as
    // written in the project and then the project's path.
    ASSERT_EQ(captured.boxes.size(), 2u);
    EXPECT_EQ(captured.boxes[0].first,
              "Ошибка загрузки библиотеки : missing" + PluginSuffix() + " для модуля " + path.str());
    EXPECT_EQ(captured.boxes[0].second, AnsiString("Стоп"));
    EXPECT_EQ(captured.boxes[1].first, "Ошибка загрузки библиотеки : nowhere.sht для модуля " + path.str());
}

TEST_F(ProjectTest, MissingOrEmptyProjectFails)
{
    const AnsiString missing = folder.Name("absent.prj");
    ResourceManager project;
    // A name set beforehand shows that the old project is cleared even when the new one cannot be
    // read.
    project.name = "kept?";
    EXPECT_FALSE(project.LoadProject(missing));
    EXPECT_FALSE(fs::exists(missing.str())) << "no file is made";
    EXPECT_EQ(project.GetPrjInitials(), nullptr);
    EXPECT_TRUE(project.name.IsEmpty()) << "the old project is unloaded first";

    const AnsiString empty = folder.Name("empty.prj");
    WriteBytes(empty, "");
    // An empty file fails like a missing one, and neither raises a message box; the false result
    // is the caller's sign.
    EXPECT_FALSE(project.LoadProject(empty));
    EXPECT_EQ(project.GetPrjInitials(), nullptr);
    EXPECT_TRUE(captured.boxes.empty());
}

} // namespace
