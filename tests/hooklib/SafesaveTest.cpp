#include "hooklib/Safesave.h"

#include "support/FailingDisk.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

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
};

TEST_F(SafeSave, NewFileHoldsExactlyTheBytesAndNothingIsLeftBeside)
{
    const std::string bytes("good\0with a zero\r\nand more", 26);
    ASSERT_TRUE(SaveFileSafely(target, AnsiString(bytes)));
    EXPECT_EQ(Get(target), bytes);
    EXPECT_FALSE(Get(SafeSaveTempName(target)));
    EXPECT_FALSE(Get(SafeSaveBackupName(target)));
}

TEST_F(SafeSave, ReplacingKeepsThePreviousContentAsBackup)
{
    Put(target, "good old, and longer than the new one");
    ASSERT_TRUE(SaveFileSafely(target, "good new"));
    EXPECT_EQ(Get(target), "good new");
    EXPECT_EQ(Get(SafeSaveBackupName(target)), "good old, and longer than the new one");
    EXPECT_FALSE(Get(SafeSaveTempName(target)));
}

TEST_F(SafeSave, EmptyContentWritesAnEmptyFile)
{
    Put(target, "good old");
    ASSERT_TRUE(SaveFileSafely(target, ""));
    EXPECT_EQ(Get(target), "");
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
        EXPECT_FALSE(Get(SafeSaveTempName(target)));
        AnsiString loaded;
        EXPECT_EQ(LoadFileSafely(target, loaded, Accept), SafeLoadSource::file);
        EXPECT_EQ(loaded, "good old");
        // The next try succeeds.
        EXPECT_TRUE(SaveFileSafely(target, "good new"));
        EXPECT_EQ(Get(target), "good new");
    }
}

TEST_F(SafeSave, AFailedWriteOfANewFileLeavesNoFile)
{
    disk.FailAt(SafeSaveStep::write);
    EXPECT_FALSE(SaveFileSafely(target, "good new"));
    EXPECT_FALSE(Get(target));
    EXPECT_FALSE(Get(SafeSaveTempName(target)));
}

TEST_F(SafeSave, AFailedBackupDoesNotStopTheSave)
{
    Put(target, "good old");
    disk.FailAt(SafeSaveStep::backup);
    EXPECT_TRUE(SaveFileSafely(target, "good new"));
    EXPECT_EQ(Get(target), "good new");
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
        {std::nullopt, std::nullopt, SafeLoadSource::none, ""},
        {"broken", std::nullopt, SafeLoadSource::none, ""},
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
    EXPECT_EQ(Get(target), "good new");
    // The refused file never becomes the backup: the last good copy stays there.
    EXPECT_EQ(Get(SafeSaveBackupName(target)), "good backup");

    // Only once: the next save backs up the content it replaces as usual.
    ASSERT_TRUE(SaveFileSafely(target, "good newer"));
    EXPECT_EQ(Get(SafeSaveBackupName(target)), "good new");
    EXPECT_EQ(Get(SafeSaveBadName(target)), "broken but precious");
}

TEST_F(SafeSave, ARefusedFileWithoutBackupIsNotSavedOver)
{
    Put(target, "broken but precious");
    AnsiString content;
    ASSERT_EQ(LoadFileSafely(target, content, Accept), SafeLoadSource::none);
    ASSERT_TRUE(SaveFileSafely(target, "good defaults"));
    EXPECT_EQ(Get(SafeSaveBadName(target)), "broken but precious");
    EXPECT_EQ(Get(target), "good defaults");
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
    EXPECT_FALSE(Get(SafeSaveTempName(target)));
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
    EXPECT_FALSE(Get(SafeSaveTempName(target)));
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
}

} // namespace
