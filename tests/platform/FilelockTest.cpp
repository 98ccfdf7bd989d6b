#include "platform/Filelock.h"

#include <gtest/gtest.h>

#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

TEST(Process, TheCallingProcessIsSeenRunningWithItsOwnStamp)
{
    const uint64_t own = platform::CurrentProcessStamp();
    EXPECT_NE(own, 0u);
    uint64_t stamp = 0;
    EXPECT_EQ(platform::SeeProcess(platform::CurrentProcessId(), stamp), platform::ProcessSeen::stamped);
    EXPECT_EQ(stamp, own);
}

#ifndef _WIN32
// A file name of this process's own: the lock is named after it, the file need not exist.
std::string LockedFile(const std::string& leaf)
{
    return "qlvn-lock-test-" + std::to_string(platform::CurrentProcessId()) + "-" + leaf;
}

// A process that ended is gone, whether or not its parent has waited for it yet.
TEST(Process, AnEndedChildIsSeenGone)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(0);
    siginfo_t ended{};
    ASSERT_EQ(waitid(P_PID, id_t(child), &ended, WEXITED | WNOWAIT), 0);
    uint64_t stamp = 0;
    EXPECT_EQ(platform::SeeProcess(uint32_t(child), stamp), platform::ProcessSeen::none) << "not waited for";
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    EXPECT_EQ(platform::SeeProcess(uint32_t(child), stamp), platform::ProcessSeen::none) << "waited for";
}

// A lock file that cannot be opened (here a folder stands at its name) counts as held.
TEST(FileLock, ALockFileThatCannotBeOpenedIsNotAcquired)
{
    const std::string file = LockedFile("unopenable");
    const std::string lockFile = platform::FileLockName(file);
    ASSERT_EQ(mkdir(lockFile.c_str(), 0700), 0) << lockFile;
    {
        platform::FileLock lock(file, 0);
        EXPECT_FALSE(lock.Acquired());
    }
    rmdir(lockFile.c_str());
    {
        platform::FileLock lock(file, 0);
        EXPECT_TRUE(lock.Acquired());
    }
    unlink(lockFile.c_str());
}
#endif

} // namespace
