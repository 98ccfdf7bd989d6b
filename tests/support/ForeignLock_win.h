// A save lock made by another process with rights of its own, and held there while the test runs: one
// whose rights grant nobody anything (what an elevated program's lock with the default rights is to a
// program that is not), or one that lets the user wait on it and release it but not make it. The test
// program runs itself again as that process (OwnTestProcess_win.h): its disabled test calls
// HoldForeignLock.
#pragma once

#include "support/OwnTestProcess_win.h"

#include <windows.h>

#include <sddl.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace testsupport {

constexpr char foreignLockNameVariable[] = "QLVN_FOREIGN_LOCK_NAME";
constexpr char foreignLockRightsVariable[] = "QLVN_FOREIGN_LOCK_RIGHTS";
constexpr char foreignLockParentVariable[] = "QLVN_FOREIGN_LOCK_PARENT";

// Rights that grant nobody anything.
constexpr char nobodysRights[] = "D:P";

inline std::wstring WideName(const std::string& name)
{
    return std::wstring(name.begin(), name.end()); // the lock names and rights are ASCII
}

// Rights that let the user this process runs as wait on the lock and release it, and deny the user
// the rights to delete it and to change its owner, which making a lock of the name asks for (Wine
// gives those to a maker whose rights the list leaves out); empty when the user cannot be learned.
inline std::string WaitOnlyRights()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return std::string();
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user(size);
    char* sid = nullptr;
    std::string rights;
    if (size && GetTokenInformation(token, TokenUser, user.data(), size, &size) &&
        ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &sid)) {
        char access[16];
        wsprintfA(access, "0x%lx", static_cast<unsigned long>(SYNCHRONIZE | MUTEX_MODIFY_STATE));
        rights = std::string("D:P(D;;0x90000;;;") + sid + ")(A;;" + access + ";;;" + sid + ")";
        LocalFree(sid);
    }
    CloseHandle(token);
    return rights;
}

// The other process's part: makes the mutex named in its environment with the rights given there and
// holds it, not owned, until the process that started it ends (two minutes at most). False when the
// mutex could not be made.
inline bool HoldForeignLock()
{
    const char* name = std::getenv(foreignLockNameVariable);
    const char* rights = std::getenv(foreignLockRightsVariable);
    const char* parent = std::getenv(foreignLockParentVariable);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!name || !rights || !parent ||
        !ConvertStringSecurityDescriptorToSecurityDescriptorA(rights, SDDL_REVISION_1, &descriptor, nullptr))
        return false;
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    HANDLE lock = CreateMutexW(&attributes, FALSE, WideName(name).c_str());
    const bool madeHere = lock && GetLastError() != ERROR_ALREADY_EXISTS;
    LocalFree(descriptor);
    if (!madeHere)
        return false;
    HANDLE starter = OpenProcess(SYNCHRONIZE, FALSE, DWORD(std::strtoul(parent, nullptr, 10)));
    WaitForSingleObject(starter ? starter : GetCurrentProcess(), 120000);
    return true;
}

// The test's part: starts the other process (the disabled test named) for the lock name and the
// rights, and waits until the mutex exists, about 30 s at most; ends that process when it goes.
class ForeignLock {
public:
    ForeignLock(const std::string& holderTest, const std::string& lockName, const std::string& rights)
    {
        SetEnvironmentVariableA(foreignLockNameVariable, lockName.c_str());
        SetEnvironmentVariableA(foreignLockRightsVariable, rights.c_str());
        SetEnvironmentVariableA(foreignLockParentVariable, std::to_string(GetCurrentProcessId()).c_str());
        started_ = StartOwnTest(holderTest, holder_);
        SetEnvironmentVariableA(foreignLockNameVariable, nullptr);
        SetEnvironmentVariableA(foreignLockRightsVariable, nullptr);
        SetEnvironmentVariableA(foreignLockParentVariable, nullptr);
        // Until it is made, opening the name finds nothing. Its owner, the same user, may always read
        // its rights.
        for (int wait = 0; started_ && wait < 3000 && !made_; ++wait) {
            HANDLE opened = OpenMutexW(READ_CONTROL, FALSE, WideName(lockName).c_str());
            made_ = opened != nullptr;
            if (opened)
                CloseHandle(opened);
            else if (WaitForSingleObject(holder_.hProcess, 10) == WAIT_OBJECT_0)
                break;
        }
    }
    ForeignLock(const ForeignLock&) = delete;
    ForeignLock& operator=(const ForeignLock&) = delete;
    ~ForeignLock()
    {
        if (!started_)
            return;
        TerminateProcess(holder_.hProcess, 0);
        WaitForSingleObject(holder_.hProcess, 10000);
        CloseHandle(holder_.hThread);
        CloseHandle(holder_.hProcess);
    }

    // The mutex exists, made and held by the other process.
    bool Made() const { return made_; }

private:
    PROCESS_INFORMATION holder_{};
    bool started_ = false;
    bool made_ = false;
};

} // namespace testsupport
