// Safe saves against writers that Windows ends mid-save.
#include "hooklib/Safesave.h"

#include "hooklib/SaveTemps.h"

#include "support/OwnTestProcess_win.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr char killedFileVariable[] = "QLVN_KILLED_WRITER_FILE";
constexpr UINT killedCode = 71;

// Ends the process the moment its save would move the new content into place: both of its temporary
// files (the new content, the previous one) are then on the disk.
bool EndAtTheMove(SafeSaveStep step)
{
    if (step == SafeSaveStep::move)
        TerminateProcess(GetCurrentProcess(), killedCode);
    return false;
}

std::string Bytes(const AnsiString& name)
{
    std::ifstream in(name.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// A writer of the test below: saves the file in its environment and is ended mid-save.
TEST(SafeSaveWriters, DISABLED_EndedMidSave)
{
    const char* file = std::getenv(killedFileVariable);
    ASSERT_NE(file, nullptr);
    SetSafeSaveFaultHook(&EndAtTheMove);
    SaveFileSafely(AnsiString(file), "the content of a writer that was ended");
    ADD_FAILURE() << "the save was not ended";
}

// 100 writers, several at a time, are ended mid-save, each leaving its two temporary files beside the
// file (the writers after it remove them). One clean save then leaves no temporary file of theirs, and
// the file holds what it saved.
TEST(SafeSaveWriters, TheTemporaryFilesOfWritersEndedMidSaveAreRemovedByTheNextSave)
{
    constexpr int writers = 100;
    constexpr int atOnce = 8;
    TempFolder folder;
    const AnsiString file = folder.Name("Category0.txt");
    ASSERT_TRUE(SaveFileSafely(file, "first"));
    ASSERT_TRUE(SetEnvironmentVariableA(killedFileVariable, file.c_str()));
    int ended = 0;
    for (int first = 0; first < writers; first += atOnce) {
        std::vector<PROCESS_INFORMATION> running;
        for (int i = first; i < std::min(first + atOnce, writers); ++i) {
            PROCESS_INFORMATION writer{};
            if (testsupport::StartOwnTest("SafeSaveWriters.DISABLED_EndedMidSave", writer))
                running.push_back(writer);
        }
        for (const PROCESS_INFORMATION& writer : running) {
            DWORD code = 0;
            if (WaitForSingleObject(writer.hProcess, 60000) != WAIT_OBJECT_0)
                TerminateProcess(writer.hProcess, 1);
            else if (GetExitCodeProcess(writer.hProcess, &code) && code == killedCode)
                ++ended;
            CloseHandle(writer.hThread);
            CloseHandle(writer.hProcess);
        }
    }
    SetEnvironmentVariableA(killedFileVariable, nullptr);
    ASSERT_EQ(ended, writers) << "writers not ended mid-save";
    ASSERT_TRUE(TempLeftBeside(file)) << "the last writer left nothing behind";

    ASSERT_TRUE(SaveFileSafely(file, "the clean save"));
    EXPECT_FALSE(TempLeftBeside(file));
    EXPECT_EQ(Bytes(file), WithCheckLines("the clean save"));
}
