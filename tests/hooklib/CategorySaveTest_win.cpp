// Category saves against what Windows does to an open file and to two programs saving one file.
#include "hooklib/Bookmarks.h"
#include "hooklib/Dkcore.h"
#include "hooklib/Safesave.h"

#include "platform/Filelock.h"

#include "support/ForeignLock_win.h"
#include "support/OwnTestProcess_win.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

void AddGroup(vFoldPlace& root, const std::string& caption)
{
    auto* place = new vFoldPlace(&root);
    place->caption = AnsiString(caption);
    place->name = MakeUniqueChildName("m%d", root.subPlaces);
    root.subPlaces.Add(place);
}

std::set<std::string> Captions(vFoldPlace& root)
{
    std::set<std::string> captions;
    for (auto* n = root.subPlaces.Head; n; n = n->Next)
        captions.insert(n->Item->caption.str());
    return captions;
}

std::set<std::string> CaptionsOnDisk(const AnsiString& folder)
{
    vDKCore core;
    LoadCategory(core, folder, "Category0");
    return Captions(core.rootPlace);
}

HANDLE OpenToRead(const AnsiString& path)
{
    // As a viewer, a backup tool or another program's panel opens it: sharing everything.
    return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

// Windows refuses to replace a file another handle holds open, whatever its sharing: the change
// waits, still shown, and the next save writes it once the reader lets go. Nobody is told.
TEST(CategorySave, AReaderHoldingTheFileDelaysTheChangeAndNeverDropsIt)
{
    TempFolder folder;
    const AnsiString dir(folder.Path().string());
    const AnsiString path = CategoryFilePath(dir, "Category0");
    vDKCore core;
    LoadCategory(core, dir, "Category0");
    ASSERT_TRUE(ChangeBookmarks(core, [](vFoldPlace& root) { AddGroup(root, "first"); }));
    ASSERT_EQ(SaveCategoryChanges(core, dir, "Category0"), "");

    HANDLE reader = OpenToRead(path);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(ChangeBookmarks(core, [](vFoldPlace& root) { AddGroup(root, "second"); }));
    EXPECT_EQ(SaveCategoryChanges(core, dir, "Category0"), "") << "the user was warned of a moment's sharing";
    EXPECT_EQ(Captions(core.rootPlace), (std::set<std::string>{"first", "second"}))
        << "the change was undone";
    CloseHandle(reader);

    // The next save (another change, or the dialog's close) writes what waited.
    EXPECT_EQ(SaveCategoryChanges(core, dir, "Category0"), "");
    EXPECT_EQ(CaptionsOnDisk(dir), (std::set<std::string>{"first", "second"}));
    EXPECT_TRUE(core.bookmarkChanges.empty());
}

namespace {

constexpr int changesPerWriter = 100;
constexpr char folderVariable[] = "QLVN_TWO_WRITERS_FOLDER";

// One program's panel making changesPerWriter changes, each saved at once, then saving until nothing
// waits. Its report, one line per change: "saved <caption>" or "dropped <caption>" (the user was told
// it was not made).
std::string WriteChanges(const AnsiString& dir, const std::string& writer)
{
    vDKCore core;
    LoadCategory(core, dir, "Category0");
    std::vector<std::string> waiting;
    std::ostringstream report;
    auto settle = [&](const AnsiString& message) {
        if (!message.IsEmpty()) {
            for (const std::string& caption : waiting)
                report << "dropped " << caption << "\n";
            waiting.clear();
        } else if (core.bookmarkChanges.empty()) {
            for (const std::string& caption : waiting)
                report << "saved " << caption << "\n";
            waiting.clear();
        }
    };
    for (int i = 0; i < changesPerWriter; ++i) {
        const std::string caption = writer + "-" + std::to_string(i);
        if (!ChangeBookmarks(core, [caption](vFoldPlace& root) { AddGroup(root, caption); }))
            report << "dropped " << caption << "\n";
        else
            waiting.push_back(caption);
        settle(SaveCategoryChanges(core, dir, "Category0"));
    }
    for (int attempt = 0; attempt < 20 && !waiting.empty(); ++attempt)
        settle(SaveCategoryChanges(core, dir, "Category0"));
    for (const std::string& caption : waiting)
        report << "waiting " << caption << "\n";
    return report.str();
}

std::string ReportName(const AnsiString& dir, const std::string& writer)
{
    return dir.str() + "\\" + writer + ".report";
}

// Both programs' reports: the second writer's, started at once, and this one's.
std::string TwoWritersReports(const AnsiString& dir)
{
    SetEnvironmentVariableA(folderVariable, dir.c_str());
    PROCESS_INFORMATION child{};
    const bool started = testsupport::StartOwnTest("CategorySave.DISABLED_SecondWriter", child);
    SetEnvironmentVariableA(folderVariable, nullptr);
    if (!started) {
        ADD_FAILURE() << "the second writer did not start";
        return std::string();
    }
    const std::string mine = WriteChanges(dir, "a");
    const bool ended = WaitForSingleObject(child.hProcess, 180000) == WAIT_OBJECT_0;
    if (!ended)
        TerminateProcess(child.hProcess, 1);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    if (!ended) {
        ADD_FAILURE() << "the second writer did not end";
        return mine;
    }
    std::ifstream in(ReportName(dir, "b"), std::ios::binary);
    return mine + std::string(std::istreambuf_iterator<char>(in), {});
}

struct Verdicts {
    int saved = 0;
    std::vector<std::string> others; // "<verdict> <caption>": dropped, or waiting
};

// Holds the reports against the file: every change reported saved is in it, every other one is not.
Verdicts CheckedVerdicts(const std::string& reports, const std::set<std::string>& onDisk)
{
    Verdicts verdicts;
    std::istringstream lines(reports);
    for (std::string verdict, caption; lines >> verdict >> caption;) {
        if (verdict == "saved") {
            ++verdicts.saved;
            EXPECT_EQ(onDisk.count(caption), 1u) << caption << " was reported saved and is not in the file";
        } else {
            verdicts.others.push_back(verdict + " " + caption);
            EXPECT_EQ(onDisk.count(caption), 0u) << caption << " was reported not made and is in the file";
        }
    }
    return verdicts;
}

} // namespace

// The other program of the tests below: started by them with the folder in its environment.
TEST(CategorySave, DISABLED_SecondWriter)
{
    const char* dir = std::getenv(folderVariable);
    ASSERT_NE(dir, nullptr);
    const std::string report = WriteChanges(AnsiString(dir), "b");
    std::ofstream(ReportName(AnsiString(dir), "b"), std::ios::binary) << report;
}

// Two programs save 100 changes each to one category file at once: every change reported saved is in
// the file, and none the user was told is not made.
TEST(CategorySave, TwoProgramsSavingOneFileLoseNothing)
{
    TempFolder folder;
    const AnsiString dir(folder.Path().string());
    const std::string reports = TwoWritersReports(dir);
    const Verdicts verdicts = CheckedVerdicts(reports, CaptionsOnDisk(dir));
    for (const std::string& other : verdicts.others)
        ADD_FAILURE() << other;
    EXPECT_EQ(verdicts.saved, 2 * changesPerWriter);
    EXPECT_EQ(CaptionsOnDisk(dir).size(), size_t(2 * changesPerWriter));
}

// The program that holds the lock of the test below.
TEST(CategorySave, DISABLED_HoldsAForeignLock)
{
    ASSERT_TRUE(testsupport::HoldForeignLock());
}

// The same while a lock of the file's name exists that neither program may open (an elevated
// program's, made with the default rights): neither saves without the lock. Every change reported
// saved is in the file; what could not be written is kept, waiting, or the user was told it is not
// made.
TEST(CategorySave, TwoProgramsSavingOneFileBesideALockNobodyOpensLoseNothing)
{
    TempFolder folder;
    const AnsiString dir(folder.Path().string());
    testsupport::ForeignLock foreign("CategorySave.DISABLED_HoldsAForeignLock",
                                     platform::FileLockName(CategoryFilePath(dir, "Category0").str()),
                                     testsupport::nobodysRights);
    ASSERT_TRUE(foreign.Made());
    const std::string reports = TwoWritersReports(dir);
    const Verdicts verdicts = CheckedVerdicts(reports, CaptionsOnDisk(dir));
    EXPECT_EQ(verdicts.saved + int(verdicts.others.size()), 2 * changesPerWriter)
        << "changes without a verdict";
}
