#include "hooklib/Safesave.h"

#include "hooklib/FailingLoad.h"
#include "hooklib/RefusedCopies.h"
#include "hooklib/SaveTemps.h"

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

// Every test starts and ends with a disk that does not fail.
class SafeSave : public ::testing::Test {
protected:
    TempFolder folder;
    AnsiString target = folder.Name("ql.set");
    FailingDisk disk;

    static void Put(const AnsiString& name, const std::string& bytes)
    {
        std::ofstream out(name.c_str(), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    static std::optional<std::string> Get(const AnsiString& name)
    {
        std::ifstream in(name.c_str(), std::ios::binary);
        if (!in)
            return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static bool Accept(const AnsiString& content) { return content.str().rfind("good", 0) == 0; }
    // What a save writes for the content.
    static std::string Saved(const std::string& content) { return WithCheckLines(content); }
};

TEST_F(SafeSave, NewFileHoldsExactlyTheBytesAndNothingIsLeftBeside)
{
    const std::string bytes("good\0with a zero\r\nand more", 26);
    ASSERT_TRUE(SaveFileSafely(target, AnsiString(bytes)));
    EXPECT_EQ(Get(target), Saved(bytes));
    AnsiString loaded;
    ASSERT_EQ(LoadFileSafely(target, loaded, Accept), SafeLoadSource::file);
    EXPECT_EQ(loaded.str(), bytes);
    EXPECT_FALSE(TempLeftBeside(target));
    EXPECT_FALSE(Get(SafeSaveBackupName(target)));
}

TEST_F(SafeSave, ReplacingKeepsThePreviousContentAsBackup)
{
    Put(target, "good old, and longer than the new one");
    ASSERT_TRUE(SaveFileSafely(target, "good new"));
    EXPECT_EQ(Get(target), Saved("good new"));
    EXPECT_EQ(Get(SafeSaveBackupName(target)), "good old, and longer than the new one");
    EXPECT_FALSE(TempLeftBeside(target));
}

TEST_F(SafeSave, EmptyContentWritesAnEmptyFile)
{
    Put(target, "good old");
    ASSERT_TRUE(SaveFileSafely(target, ""));
    EXPECT_EQ(Get(target), Saved(""));
    AnsiString loaded = "stale";
    EXPECT_EQ(LoadFileSafely(target, loaded, nullptr), SafeLoadSource::file);
    EXPECT_EQ(loaded, "");
}

TEST_F(SafeSave, CheckedFileSizeIsTheSizeOfTheFramedContent)
{
    // Around the sizes at which the end line's length field takes another digit, and the largest.
    for (int64_t size : {int64_t(0), int64_t(58), int64_t(59), int64_t(958), int64_t(959), maxReadFileSize})
        EXPECT_EQ(CheckedFileSize(size), int64_t(WithCheckLines(std::string(size_t(size), 'x')).size()))
            << size;
}

TEST_F(SafeSave, ALoadSaysWhetherWhatItTookHadCheckLines)
{
    const struct {
        std::string file;
        std::string backup;
        SafeLoadSource source;
        CheckLines lines;
    } cases[] = {
        {Saved("good"), "", SafeLoadSource::file, CheckLines::valid},
        {"good old", "", SafeLoadSource::file, CheckLines::none},
        {Saved("good") + "x", "good old", SafeLoadSource::backup, CheckLines::none},
        {"bad", Saved("good"), SafeLoadSource::backup, CheckLines::valid},
        {"bad", "", SafeLoadSource::none, CheckLines::none},
    };
    for (const auto& c : cases) {
        Put(target, c.file);
        if (c.backup.empty())
            std::remove(SafeSaveBackupName(target).c_str());
        else
            Put(SafeSaveBackupName(target), c.backup);
        AnsiString content;
        CheckLines lines = CheckLines::broken;
        EXPECT_EQ(LoadFileSafely(target, content, Accept, &lines), c.source) << c.file;
        EXPECT_EQ(lines, c.lines) << c.file;
    }
}

// A fault at any step before the move leaves the target as it was, the temporary file gone, the
// failure reported, and the last good copy loadable.
TEST_F(SafeSave, AFailedStepLeavesTheTargetAsItWas)
{
    for (SafeSaveStep step : {SafeSaveStep::write, SafeSaveStep::readBack, SafeSaveStep::move}) {
        SCOPED_TRACE(int(step));
        Put(target, "good old");
        std::remove(SafeSaveBackupName(target).c_str());
        disk.FailAt(step);
        EXPECT_FALSE(SaveFileSafely(target, "good new"));
        disk.Heal();
        EXPECT_EQ(Get(target), "good old");
        EXPECT_FALSE(TempLeftBeside(target));
        AnsiString loaded;
        EXPECT_EQ(LoadFileSafely(target, loaded, Accept), SafeLoadSource::file);
        EXPECT_EQ(loaded, "good old");
        // The next try succeeds.
        EXPECT_TRUE(SaveFileSafely(target, "good new"));
        EXPECT_EQ(Get(target), Saved("good new"));
    }
}

TEST_F(SafeSave, AFailedWriteOfANewFileLeavesNoFile)
{
    disk.FailAt(SafeSaveStep::write);
    EXPECT_FALSE(SaveFileSafely(target, "good new"));
    EXPECT_FALSE(Get(target));
    EXPECT_FALSE(TempLeftBeside(target));
}

TEST_F(SafeSave, AFailedBackupDoesNotStopTheSave)
{
    Put(target, "good old");
    disk.FailAt(SafeSaveStep::backup);
    EXPECT_TRUE(SaveFileSafely(target, "good new"));
    EXPECT_EQ(Get(target), Saved("good new"));
    // No half-written copy is left to be mistaken for the previous content.
    EXPECT_FALSE(Get(SafeSaveBackupName(target)));
}

TEST_F(SafeSave, LoadFallsBackToTheBackupWhenTheFileIsMissingOrRefused)
{
    struct Case {
        std::optional<std::string> file;
        std::optional<std::string> backup;
        SafeLoadSource source;
        std::string content;
    };
    const Case cases[] = {
        {"good file", "good backup", SafeLoadSource::file, "good file"},
        {std::nullopt, "good backup", SafeLoadSource::backup, "good backup"},
        {"broken", "good backup", SafeLoadSource::backup, "good backup"},
        {"broken", "broken too", SafeLoadSource::none, ""},
        {"broken", std::nullopt, SafeLoadSource::none, ""},
        {std::nullopt, "broken", SafeLoadSource::none, ""},
        {std::nullopt, std::nullopt, SafeLoadSource::missing, ""},
        {Saved("good file"), "good backup", SafeLoadSource::file, "good file"},
        {Saved("good file").substr(0, 30), "good backup", SafeLoadSource::backup, "good backup"},
        {std::nullopt, Saved("good backup"), SafeLoadSource::backup, "good backup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.value_or("(no file)") + " / " + c.backup.value_or("(no backup)"));
        std::remove(target.c_str());
        std::remove(SafeSaveBackupName(target).c_str());
        if (c.file)
            Put(target, *c.file);
        if (c.backup)
            Put(SafeSaveBackupName(target), *c.backup);
        AnsiString content = "stale";
        EXPECT_EQ(LoadFileSafely(target, content, Accept), c.source);
        EXPECT_EQ(content, c.content);
    }
}

TEST_F(SafeSave, ARefusedFileIsKeptAsideBeforeTheFirstSave)
{
    Put(target, "broken but precious");
    Put(SafeSaveBackupName(target), "good backup");
    AnsiString content;
    ASSERT_EQ(LoadFileSafely(target, content, Accept), SafeLoadSource::backup);

    ASSERT_TRUE(SaveFileSafely(target, "good new"));
    EXPECT_EQ(Get(SafeSaveBadName(target)), "broken but precious");
    EXPECT_EQ(Get(target), Saved("good new"));
    // The refused file never becomes the backup: the last good copy stays there.
    EXPECT_EQ(Get(SafeSaveBackupName(target)), "good backup");

    // Only once: the next save backs up the content it replaces as usual.
    ASSERT_TRUE(SaveFileSafely(target, "good newer"));
    EXPECT_EQ(Get(SafeSaveBackupName(target)), Saved("good new"));
    EXPECT_EQ(Get(SafeSaveBadName(target)), "broken but precious");
}

TEST_F(SafeSave, ARefusedFileWithoutBackupIsNotSavedOver)
{
    Put(target, "broken but precious");
    AnsiString content;
    ASSERT_EQ(LoadFileSafely(target, content, Accept), SafeLoadSource::none);
    ASSERT_TRUE(SaveFileSafely(target, "good defaults"));
    EXPECT_EQ(Get(SafeSaveBadName(target)), "broken but precious");
    EXPECT_EQ(Get(target), Saved("good defaults"));
}

TEST_F(SafeSave, WhenKeepingAsideFailsNothingIsWritten)
{
    Put(target, "broken but precious");
    AnsiString content;
    LoadFileSafely(target, content, Accept);
    disk.FailAt(SafeSaveStep::keepAside);
    EXPECT_FALSE(SaveFileSafely(target, "good new"));
    EXPECT_EQ(Get(target), "broken but precious");
    EXPECT_FALSE(Get(SafeSaveBadName(target)));
    EXPECT_FALSE(TempLeftBeside(target));
    // Still remembered: the retry keeps it aside.
    disk.Heal();
    ASSERT_TRUE(SaveFileSafely(target, "good new"));
    EXPECT_EQ(Get(SafeSaveBadName(target)), "broken but precious");
}

TEST_F(SafeSave, AFailedMoveAfterKeepingAsideLeavesTheBackupToLoad)
{
    Put(target, "broken");
    Put(SafeSaveBackupName(target), "good backup");
    AnsiString content;
    LoadFileSafely(target, content, Accept);
    disk.FailAt(SafeSaveStep::move);
    EXPECT_FALSE(SaveFileSafely(target, "good new"));
    EXPECT_EQ(Get(SafeSaveBadName(target)), "broken");
    EXPECT_FALSE(TempLeftBeside(target));
    disk.Heal();
    EXPECT_EQ(LoadFileSafely(target, content, Accept), SafeLoadSource::backup);
    EXPECT_EQ(content, "good backup");
}

TEST_F(SafeSave, AFileAcceptedAgainIsNoLongerKeptAside)
{
    Put(target, "broken");
    AnsiString content;
    LoadFileSafely(target, content, Accept);
    Put(target, "good, mended by hand");
    ASSERT_EQ(LoadFileSafely(target, content, Accept), SafeLoadSource::file);
    ASSERT_TRUE(SaveFileSafely(target, "good new"));
    EXPECT_FALSE(Get(SafeSaveBadName(target)));
    EXPECT_EQ(Get(SafeSaveBackupName(target)), "good, mended by hand");
}

TEST_F(SafeSave, AnEmptyRefusedFileIsNotKeptAside)
{
    Put(target, "");
    AnsiString content;
    EXPECT_EQ(LoadFileSafely(target, content, Accept), SafeLoadSource::none);
    ASSERT_TRUE(SaveFileSafely(target, "good new"));
    EXPECT_FALSE(Get(SafeSaveBadName(target)));

    // Nor does it ever become the ".bak" copy: the good copy the load took stays.
    Put(target, "");
    Put(SafeSaveBackupName(target), "good backup");
    ASSERT_EQ(LoadFileSafely(target, content, Accept), SafeLoadSource::backup);
    ASSERT_TRUE(SaveFileSafely(target, "good new"));
    EXPECT_EQ(Get(SafeSaveBackupName(target)), "good backup");
    EXPECT_EQ(Get(target), Saved("good new"));
}

// The ".bak" copy is read when the file is refused: refused too, it goes aside before a save could
// write the file's content over it, and the file (empty or not) never becomes the copy.
TEST_F(SafeSave, ARefusedBakCopyIsKeptAsideAndTheFileNeverReplacesIt)
{
    ExpectRefusedCopiesSurvive(
        RefusedCopiesCases(Saved("good user data, long enough to be damaged in two places")), "ql.set",
        [](const AnsiString& dir) {
            AnsiString content;
            EXPECT_EQ(LoadFileSafely(dir + "/ql.set", content, Accept), SafeLoadSource::none);
        },
        [](const AnsiString& dir, int save) {
            return SaveFileSafely(dir + "/ql.set", AnsiString("good save " + std::to_string(save)));
        });

    // Where the two copies go: the file as ".bad", the copy as ".bak.bad".
    Put(target, "broken file");
    Put(SafeSaveBackupName(target), "broken copy");
    AnsiString content;
    ASSERT_EQ(LoadFileSafely(target, content, Accept), SafeLoadSource::none);
    ASSERT_TRUE(SaveFileSafely(target, "good new"));
    EXPECT_EQ(Get(SafeSaveBadName(target)), "broken file");
    EXPECT_EQ(Get(SafeSaveBadName(SafeSaveBackupName(target))), "broken copy");
    EXPECT_FALSE(Get(SafeSaveBackupName(target)));
}

// A copy kept aside by an earlier save is never written over by another one of other bytes; one of
// the same bytes is not kept twice.
TEST_F(SafeSave, AnEarlierKeptCopyIsNeverWrittenOver)
{
    Put(SafeSaveBadName(target), "kept earlier");
    for (const char* broken : {"broken once", "broken twice", "broken once"}) {
        Put(target, broken);
        AnsiString content;
        ASSERT_EQ(LoadFileSafely(target, content, Accept), SafeLoadSource::none);
        ASSERT_TRUE(SaveFileSafely(target, "good new")) << broken;
    }
    EXPECT_EQ(Get(SafeSaveBadName(target)), "kept earlier");
    EXPECT_EQ(Get(SafeSaveBadName(target) + "2"), "broken once");
    EXPECT_EQ(Get(SafeSaveBadName(target) + "3"), "broken twice");
    EXPECT_FALSE(Get(SafeSaveBadName(target) + "4"));
}

// Past ".bad100" the refused file is kept under the next number, the user is told once (naming the
// file and what to do) and saving goes on; no kept copy is written over, and a name taken by a folder
// is passed by.
TEST_F(SafeSave, PastTheHundredthKeptCopyTheUserIsToldOnceAndSavingGoesOn)
{
    std::filesystem::create_directory(SafeSaveBadName(target).str());
    for (int n = 2; n <= 100; ++n)
        Put(SafeSaveKeptName(target, n), "kept " + std::to_string(n));
    std::string firstNotice;
    for (const int n : {101, 102}) {
        Put(target, "broken " + std::to_string(n));
        AnsiString content;
        LoadFileSafely(target, content, Accept);
        const SafeSaveResult result = SaveFileReporting(target, "good new");
        ASSERT_TRUE(result.Saved()) << n << ": " << result.cause.str();
        EXPECT_EQ(Get(target), Saved("good new"));
        EXPECT_EQ(Get(SafeSaveKeptName(target, n)), "broken " + std::to_string(n));
        if (n == 101)
            firstNotice = result.notice.str();
        else
            EXPECT_EQ(result.notice, "") << "told twice";
    }
    EXPECT_NE(firstNotice.find(target.str()), std::string::npos) << firstNotice;
    EXPECT_NE(firstNotice.find("ql.set.bad101"), std::string::npos) << firstNotice;
    EXPECT_NE(firstNotice.find("delete"), std::string::npos) << firstNotice;
    for (int n = 2; n <= 100; ++n)
        EXPECT_EQ(Get(SafeSaveKeptName(target, n)), "kept " + std::to_string(n));
    EXPECT_TRUE(std::filesystem::is_directory(SafeSaveBadName(target).str()));
}

// A save whose final move fails leaves the ".bak" copy as it was: it still holds the content before.
TEST_F(SafeSave, AFailedMoveLeavesTheBakCopyAsItWas)
{
    Put(target, Saved("good 1"));
    ASSERT_TRUE(SaveFileSafely(target, "good 2"));
    ASSERT_EQ(Get(SafeSaveBackupName(target)), Saved("good 1"));
    disk.FailAt(SafeSaveStep::move);
    EXPECT_FALSE(SaveFileSafely(target, "good 3"));
    EXPECT_EQ(Get(target), Saved("good 2"));
    EXPECT_EQ(Get(SafeSaveBackupName(target)), Saved("good 1"));
    EXPECT_FALSE(TempLeftBeside(target));
}

// A reader holding the file for a moment delays the move; one holding it past the bounded wait
// makes the save busy, with nothing written and the cause named.
TEST_F(SafeSave, ASharingRefusalIsWaitedOutForABoundedTime)
{
    Put(target, Saved("good 1"));
    disk.FailAt(SafeSaveStep::share);
    const SafeSaveResult busy = SaveFileReporting(target, "good 2");
    EXPECT_EQ(busy.outcome, SafeSaveOutcome::busy);
    EXPECT_NE(busy.cause.str().find("holds"), std::string::npos) << busy.cause.str();
    EXPECT_GT(disk.Reached(SafeSaveStep::share), 2) << "not tried again";
    EXPECT_EQ(Get(target), Saved("good 1"));
    EXPECT_FALSE(TempLeftBeside(target));
    disk.Heal();
    EXPECT_TRUE(SaveFileSafely(target, "good 2"));
    EXPECT_EQ(Get(target), Saved("good 2"));
}

// Under a thread's wait bound the whole save waits no longer: a bound spent tries the move once, and
// an inner bound never lends more time than the outer one has left.
TEST_F(SafeSave, AThreadsWaitBoundHoldsForEveryWaitOfItsSaves)
{
    EXPECT_EQ(SafeSaveWaitLeft(4000), 4000u) << "no bound set";
    {
        SafeSaveWaitBound spent(0);
        EXPECT_EQ(SafeSaveWaitLeft(4000), 0u);
        {
            SafeSaveWaitBound longer(5000);
            EXPECT_EQ(SafeSaveWaitLeft(4000), 0u) << "an inner bound lent more than the outer had left";
        }
        Put(target, Saved("good 1"));
        disk.FailAt(SafeSaveStep::share);
        const SafeSaveResult busy = SaveFileReporting(target, "good 2");
        EXPECT_EQ(busy.outcome, SafeSaveOutcome::busy);
        EXPECT_EQ(disk.Reached(SafeSaveStep::share), 1) << "a spent bound still waited";
        EXPECT_EQ(Get(target), Saved("good 1"));
        EXPECT_FALSE(TempLeftBeside(target));
    }
    EXPECT_EQ(SafeSaveWaitLeft(4000), 4000u) << "the bound outlived its scope";
    SafeSaveWaitBound bounded(3000);
    const uint32_t left = SafeSaveWaitLeft(4000);
    EXPECT_LE(left, 3000u);
    EXPECT_GT(left, 0u);
}

// --- Temporary files of writers that no longer run ---

// The processes of a made-up system: 100 runs, started at 5000; 200 runs, and its start cannot be
// learned; no other id has a process.
platform::ProcessSeen SeeMadeUpProcess(uint32_t pid, uint64_t& stamp)
{
    if (pid == 200)
        return platform::ProcessSeen::unknown;
    if (pid != 100)
        return platform::ProcessSeen::none;
    stamp = 5000;
    return platform::ProcessSeen::stamped;
}

TEST(SafeSaveTemps, OnlyTheTemporaryNamesOfWritersThatNoLongerRunAreDead)
{
    const AnsiString file = AnsiString("C:\\data\\ql.set");
    const struct {
        const char* found;
        bool dead;
    } cases[] = {
        // The writer runs; its id was given to another process since; no process has its id; the same
        // as Windows finds it, in other case; a process of its id runs and cannot be asked.
        {"ql.set.tmp.100.5000.1", false},
        {"ql.set.tmp.100.4999.7", true},
        {"ql.set.tmp.300.5000.2", true},
        {"QL.SET.TMP.300.5000.2", true},
        {"ql.set.tmp.200.1.1", false},
        // The earlier form, without the start: dead only when no process has its id.
        {"ql.set.tmp.100.3", false},
        {"ql.set.tmp.200.3", false},
        {"ql.set.tmp.300.3", true},
        // The file, its copies, other files, and names whose fields are not all numbers that fit.
        {"ql.set", false},
        {"ql.set.bak", false},
        {"ql.set.bad", false},
        {"ql.set.bad2", false},
        {"ql.set2.tmp.300.2", false},
        {"other.tmp.300.2", false},
        {"ql.set.tmp", false},
        {"ql.set.tmp.", false},
        {"ql.set.tmp.300", false},
        {"ql.set.tmp.300.", false},
        {"ql.set.tmp.300..2", false},
        {"ql.set.tmp..5000.2", false},
        {"ql.set.tmp.300.5000.2.3", false},
        {"ql.set.tmp.300.5000.2.bak", false},
        {"ql.set.tmp.300.50x0.2", false},
        {"ql.set.tmp.-300.2", false},
        {"ql.set.tmp.300.2 ", false},
        {"ql.set.tmp.4294967296.2", false},
        {"ql.set.tmp.300.18446744073709551616.2", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsDeadWritersTemp(file, c.found, &SeeMadeUpProcess), c.dead) << c.found;
}

// A save removes what writers that no longer run left beside the file (here an earlier run of this
// process's id), and nothing else: not a live writer's temporary file (this process's own), not a name
// of the earlier form whose id runs, not a kept copy or another name, not a folder.
TEST_F(SafeSave, ASaveRemovesTheTemporaryFilesOfWritersThatNoLongerRun)
{
    const std::string self = std::to_string(platform::CurrentProcessId());
    const uint64_t started = platform::CurrentProcessStamp();
    ASSERT_NE(started, 0u);
    const std::string tmp = SafeSaveTempName(target).str() + ".";
    const std::string dead = tmp + self + "." + std::to_string(started + 1) + ".1";
    const std::string deadFolder = tmp + self + "." + std::to_string(started + 1) + ".2";
    const std::vector<std::string> kept = {tmp + self + "." + std::to_string(started) + ".999999",
                                           tmp + self + ".999999", SafeSaveBadName(target).str(), tmp + "x"};
    Put(target, Saved("good 1"));
    Put(AnsiString(dead), "half-done");
    std::filesystem::create_directory(deadFolder);
    for (const std::string& name : kept)
        Put(AnsiString(name), "other");

    ASSERT_TRUE(SaveFileSafely(target, "good 2"));
    EXPECT_EQ(Get(target), Saved("good 2"));
    EXPECT_FALSE(Get(AnsiString(dead)));
    EXPECT_TRUE(std::filesystem::is_directory(deadFolder));
    for (const std::string& name : kept)
        EXPECT_EQ(Get(AnsiString(name)), "other") << name;
}

// --- Check lines ---

TEST(CheckLines, Crc32IsTheCommonOne)
{
    EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32("", 0), 0u);
}

TEST(CheckLines, AFramedContentReadsBackExactly)
{
    // The layout is the file format: the end line names the bytes before it and their CRC-32.
    const std::string before = std::string(checkHeadLine) + "a=1;\n";
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08x", unsigned(Crc32(before.data(), before.size())));
    EXPECT_EQ(WithCheckLines("a=1;"),
              before + "// qlvn end " + std::to_string(before.size()) + " " + crc + "\n");
    const std::string contents[] = {"",
                                    "a=1;",
                                    "ends with a line end\n",
                                    std::string("zero\0byte", 9),
                                    "a\r\nb\r\n",
                                    "// a comment first\nk=v;"};
    for (const std::string& content : contents) {
        SCOPED_TRACE(content);
        std::string back = "stale";
        EXPECT_EQ(TakeCheckLines(WithCheckLines(content), back), CheckLines::valid);
        EXPECT_EQ(back, content);
    }
}

// A file cut anywhere, or with any byte changed, is told from the whole one.
TEST(CheckLines, EveryCutAndEveryChangedByteIsBroken)
{
    const std::string framed = WithCheckLines("APP {\nkey='1';\n} app1;\nglobal='v';");
    std::string content;
    EXPECT_EQ(TakeCheckLines("", content), CheckLines::none);
    for (size_t cut = 1; cut < framed.size(); ++cut)
        ASSERT_EQ(TakeCheckLines(framed.substr(0, cut), content), CheckLines::broken) << "cut at " << cut;
    for (size_t at = 0; at < framed.size(); ++at)
        for (char flip : {char(0x01), char(0x20)}) {
            std::string changed = framed;
            changed[at] = char(changed[at] ^ flip);
            ASSERT_EQ(TakeCheckLines(changed, content), CheckLines::broken) << "byte " << at;
        }
}

TEST(CheckLines, ATextWithoutCheckLinesIsTakenAsItIs)
{
    for (const std::string text :
         {"good", "a=1;", "// a comment\na=1;", "x=1; // qlvn end 4 00000000\n", "/x"}) {
        std::string content;
        EXPECT_EQ(TakeCheckLines(text, content), CheckLines::none) << text;
        EXPECT_EQ(content, text);
    }
}

TEST(CheckLines, CheckLinesOutOfTheirPlacesAreBroken)
{
    const std::string framed = WithCheckLines("a=1;");
    const std::string withoutHead = framed.substr(std::string(checkHeadLine).size());
    const std::string cases[] = {
        framed + "b=2;\n",                   // something after the end line
        framed + framed,                     // two files in one
        "b=2;\n" + framed,                   // the head line not first
        withoutHead,                         // the end line without the head line
        std::string(checkHeadLine) + "a=1;", // the head line without the end line
    };
    for (const std::string& text : cases) {
        std::string content = "stale";
        EXPECT_EQ(TakeCheckLines(text, content), CheckLines::broken) << text;
        EXPECT_EQ(content, "");
    }
}

// A content holding a line that would read as a check line is not written: the file would be refused.
TEST_F(SafeSave, AContentThatWouldNotReadBackIsNotWritten)
{
    Put(target, "good old");
    EXPECT_FALSE(SaveFileSafely(target, "good\n// qlvn end 1 00000000"));
    EXPECT_EQ(Get(target), "good old");
    EXPECT_FALSE(TempLeftBeside(target));
}

// --- The size bound ---

TEST_F(SafeSave, AFileIsReadUpToTheBoundAndNoFurther)
{
    std::string bytes = "stale";
    EXPECT_EQ(ReadFileWithinLimit(target, bytes), FileRead::missing);
    Put(target, "");
    std::filesystem::resize_file(target.c_str(), uintmax_t(maxReadFileSize));
    ASSERT_EQ(ReadFileWithinLimit(target, bytes), FileRead::read);
    EXPECT_EQ(int64_t(bytes.size()), maxReadFileSize);
    std::filesystem::resize_file(target.c_str(), uintmax_t(maxReadFileSize) + 1);
    EXPECT_EQ(ReadFileWithinLimit(target, bytes), FileRead::refused);
    EXPECT_TRUE(bytes.empty());
}

// A file far above the bound (sparse: nothing of it is on the disk) is refused without being read,
// its copy is taken, and it is kept aside whole at the next save.
TEST_F(SafeSave, AFileAboveTheBoundIsRefusedAndKeptAside)
{
    const uintmax_t huge = uintmax_t(10) << 20;
    Put(target, "good but far too large");
    std::filesystem::resize_file(target.c_str(), huge);
    Put(SafeSaveBackupName(target), Saved("good backup"));
    AnsiString content;
    ASSERT_EQ(LoadFileSafely(target, content, nullptr), SafeLoadSource::backup);
    EXPECT_EQ(content, "good backup");

    ASSERT_TRUE(SaveFileSafely(target, "good new"));
    EXPECT_EQ(std::filesystem::file_size(SafeSaveBadName(target).c_str()), huge);
    EXPECT_EQ(Get(target), Saved("good new"));
    EXPECT_EQ(Get(SafeSaveBackupName(target)), Saved("good backup"));
    // What the next start could not read is not written either.
    EXPECT_FALSE(SaveFileSafely(target, AnsiString(std::string(size_t(maxReadFileSize), 'g'))));
    EXPECT_EQ(Get(target), Saved("good new"));
}

// --- Exceptions in a load ---

// An exception while a file is read or checked, or from accept, refuses that file like a damaged one:
// the copy is read instead, and the file is kept aside at the next save.
TEST_F(SafeSave, AnExceptionInALoadRefusesTheFile)
{
    FailingLoad load;
    for (SafeLoadStep step : {SafeLoadStep::read, SafeLoadStep::check}) {
        SCOPED_TRACE(int(step));
        Put(target, Saved("good file"));
        Put(SafeSaveBackupName(target), Saved("good backup"));
        std::remove(SafeSaveBadName(target).c_str());
        load.FailAt(step, 1);
        AnsiString content;
        ASSERT_EQ(LoadFileSafely(target, content, Accept), SafeLoadSource::backup);
        EXPECT_EQ(content, "good backup");
        ASSERT_TRUE(SaveFileSafely(target, "good new"));
        EXPECT_EQ(Get(SafeSaveBadName(target)), Saved("good file"));
    }
    EXPECT_EQ(load.Thrown(), 2);

    Put(target, Saved("good file"));
    std::remove(SafeSaveBackupName(target).c_str());
    AnsiString content = "stale";
    auto throwing = [](const AnsiString&) -> bool { throw std::runtime_error("accept"); };
    EXPECT_EQ(LoadFileSafely(target, content, throwing), SafeLoadSource::none);
    EXPECT_EQ(content, "");
    ASSERT_TRUE(SaveFileSafely(target, "good new"));
    EXPECT_EQ(Get(SafeSaveBadName(target)), Saved("good file"));
}

} // namespace
