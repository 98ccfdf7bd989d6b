#include "platform/Filelock.h"

#include <gtest/gtest.h>

#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifndef _WIN32
// A file name of this process's own: the lock is named after it, the file need not exist.
std::string LockedFile(const std::string& leaf)
{
    return "qlvn-lock-test-" + std::to_string(platform::CurrentProcessId()) + "-" + leaf;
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
