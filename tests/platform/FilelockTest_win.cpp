// The save lock and the look at other processes against what Windows (and Wine) does across
// processes.
#include "platform/Filelock.h"

#include "support/ForeignLock_win.h"
#include "support/OwnTestProcess_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <aclapi.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace {

constexpr char lockedFileVariable[] = "QLVN_LOCKED_FILE";

// A file name of this process's own: the lock is named after it, the file need not exist.
std::string LockedFile(const std::string& leaf)
{
    return "C:\\qlvn-lock-test-" + std::to_string(GetCurrentProcessId()) + "-" + leaf;
}

} // namespace

// The process whose end the test below looks at.
TEST(Process, DISABLED_EndsAtOnce) {}

// A process that ended is gone, though a handle to it still keeps its record.
TEST(Process, AnEndedProcessIsSeenGoneWhileAHandleToItIsOpen)
{
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(testsupport::StartOwnTest("Process.DISABLED_EndsAtOnce", child));
    const bool ended = WaitForSingleObject(child.hProcess, 60000) == WAIT_OBJECT_0;
    uint64_t stamp = 0;
    const platform::ProcessSeen seen = platform::SeeProcess(child.dwProcessId, stamp);
    TerminateProcess(child.hProcess, 1);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    ASSERT_TRUE(ended);
    EXPECT_EQ(seen, platform::ProcessSeen::none);
}

// The other program of the tests below: holds a lock of the name and the rights in its environment.
TEST(FileLock, DISABLED_HoldsAForeignLock)
{
    ASSERT_TRUE(testsupport::HoldForeignLock());
}

// Another program's lock of the file that this one may not open is held, as far as this one can tell:
// the lock is not acquired, and the save it guards does not go on without it.
TEST(FileLock, ALockOfTheNameThatThisProgramMayNotOpenIsNotAcquired)
{
    const std::string file = LockedFile("closed");
    const std::string name = platform::FileLockName(file);
    testsupport::ForeignLock foreign("FileLock.DISABLED_HoldsAForeignLock", name, testsupport::nobodysRights);
    ASSERT_TRUE(foreign.Made());
    // What the lock meets: the system refuses this process the object (Wine keeps its rights too).
    ASSERT_EQ(CreateMutexW(nullptr, FALSE, testsupport::WideName(name).c_str()), nullptr);
    ASSERT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));

    platform::FileLock lock(file, 1000);
    EXPECT_FALSE(lock.Acquired());
}

// Another program's lock that lets this one wait on it and release it, and no more, is taken and held:
// another thread finds it taken.
TEST(FileLock, ALockThatAdmitsThisProgramOnlyToWaitOnItIsTakenAndHeld)
{
    const std::string file = LockedFile("wait only");
    const std::string name = platform::FileLockName(file);
    const std::string rights = testsupport::WaitOnlyRights();
    ASSERT_FALSE(rights.empty());
    testsupport::ForeignLock foreign("FileLock.DISABLED_HoldsAForeignLock", name, rights);
    ASSERT_TRUE(foreign.Made());
    ASSERT_EQ(CreateMutexW(nullptr, FALSE, testsupport::WideName(name).c_str()), nullptr);
    ASSERT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));

    platform::FileLock lock(file, 1000);
    ASSERT_TRUE(lock.Acquired());
    DWORD waited = WAIT_FAILED;
    std::thread other([&] {
        HANDLE opened =
            OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, testsupport::WideName(name).c_str());
        if (!opened)
            return;
        waited = WaitForSingleObject(opened, 0);
        if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED)
            ReleaseMutex(opened);
        CloseHandle(opened);
    });
    other.join();
    EXPECT_EQ(waited, DWORD(WAIT_TIMEOUT));
}

// The other program of the test below: opens the lock of the file in its environment, which the test
// holds, as a program of the user with other rights would.
TEST(FileLock, DISABLED_OpensTheHeldLock)
{
    const char* file = std::getenv(lockedFileVariable);
    ASSERT_NE(file, nullptr);
    HANDLE opened = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE,
                               testsupport::WideName(platform::FileLockName(file)).c_str());
    ASSERT_NE(opened, nullptr) << "system error " << GetLastError();
    EXPECT_EQ(WaitForSingleObject(opened, 0), DWORD(WAIT_TIMEOUT)) << "the test's hold was not seen";
    CloseHandle(opened);
    platform::FileLock lock(file, 0);
    EXPECT_FALSE(lock.Acquired());
}

// The lock is made with rights of its own (not the default ones, which leave out every other program
// when an elevated one made it), and another program of the user opens it and finds it held.
TEST(FileLock, AnotherProgramOfTheUserOpensTheLockThisOneMade)
{
    const std::string file = LockedFile("shared");
    platform::FileLock lock(file, 0);
    ASSERT_TRUE(lock.Acquired());

    HANDLE object =
        OpenMutexW(READ_CONTROL, FALSE, testsupport::WideName(platform::FileLockName(file)).c_str());
    ASSERT_NE(object, nullptr);
    PSECURITY_DESCRIPTOR rights = nullptr;
    PACL list = nullptr;
    ASSERT_EQ(GetSecurityInfo(object, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list,
                              nullptr, &rights),
              DWORD(ERROR_SUCCESS));
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(rights, &control, &revision);
    EXPECT_NE(list, nullptr) << "no list of rights: anyone may open it";
    EXPECT_NE(control & SE_DACL_PROTECTED, 0) << "the default rights";
    LocalFree(rights);
    CloseHandle(object);

    SetEnvironmentVariableA(lockedFileVariable, file.c_str());
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(testsupport::StartOwnTest("FileLock.DISABLED_OpensTheHeldLock", child));
    SetEnvironmentVariableA(lockedFileVariable, nullptr);
    const bool ended = WaitForSingleObject(child.hProcess, 60000) == WAIT_OBJECT_0;
    DWORD code = 1;
    GetExitCodeProcess(child.hProcess, &code);
    TerminateProcess(child.hProcess, 1);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    ASSERT_TRUE(ended);
    EXPECT_EQ(code, 0u) << "the other program could not open the lock, or found it free";
}
