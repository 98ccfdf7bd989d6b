#include "platform/Filelock.h"

#include "platform/Codepage.h"

#include <windows.h>

#include <sddl.h>

#include <cwchar>
#include <string>
#include <vector>

namespace platform {

namespace {

// "Local\QuillvaneSave-" + the FNV-1a hash of the upper-cased full path: a mutex name holds no
// backslash and is bounded in length. Two paths of one hash only share a lock.
std::wstring LockName(const std::string& fileName)
{
    const std::u16string given = AnsiToWide(fileName);
    std::wstring path(given.begin(), given.end());
    wchar_t full[4096];
    const DWORD length = GetFullPathNameW(path.c_str(), DWORD(std::size(full)), full, nullptr);
    if (length > 0 && length < std::size(full))
        path.assign(full, length);
    if (!path.empty())
        CharUpperBuffW(path.data(), DWORD(path.size()));
    uint64_t hash = 14695981039346656037ull;
    for (wchar_t c : path) {
        hash ^= uint16_t(c);
        hash *= 1099511628211ull;
    }
    wchar_t name[64];
    std::swprintf(name, std::size(name), L"Local\\QuillvaneSave-%016llx",
                  static_cast<unsigned long long>(hash));
    return name;
}

// The rights the lock is made with: full access for the user the process runs as (elevated or not,
// the same user), SYSTEM and the administrators, and a low integrity label, so that a program of
// normal integrity may open the lock an elevated one made. With the default rights an elevated
// program's lock admits no other program of the user. Empty when the user cannot be learned: the
// lock is then made with the default rights.
const std::wstring& LockRights()
{
    static const std::wstring rights = [] {
        std::wstring made;
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
            return made;
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::vector<BYTE> buffer(size);
        wchar_t* sid = nullptr;
        if (size && GetTokenInformation(token, TokenUser, buffer.data(), size, &size) &&
            ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) {
            made = L"D:P(A;;GA;;;" + std::wstring(sid) + L")(A;;GA;;;SY)(A;;GA;;;BA)S:(ML;;NW;;;LW)";
            LocalFree(sid);
        }
        CloseHandle(token);
        return made;
    }();
    return rights;
}

std::string ErrorText(DWORD error)
{
    return "system error " + std::to_string(error);
}

} // namespace

std::string FileLockName(const std::string& fileName)
{
    const std::wstring name = LockName(fileName);
    return std::string(name.begin(), name.end()); // ASCII only
}

FileLock::FileLock(const std::string& fileName, uint32_t timeoutMs)
{
    const std::wstring name = LockName(fileName);
    PSECURITY_DESCRIPTOR rights = nullptr;
    if (!LockRights().empty())
        ConvertStringSecurityDescriptorToSecurityDescriptorW(LockRights().c_str(), SDDL_REVISION_1, &rights,
                                                             nullptr);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, rights, FALSE};
    HANDLE mutex = CreateMutexW(rights ? &attributes : nullptr, FALSE, name.c_str());
    const DWORD createError = mutex ? 0 : GetLastError();
    if (rights)
        LocalFree(rights);
    // A lock another program made with rights of its own may still admit waiting on it.
    if (!mutex)
        mutex = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name.c_str());
    if (!mutex) {
        // Going on unlocked would let this save land between another program's read and write; that
        // program holds the lock, as far as anyone here can tell.
        const DWORD openError = GetLastError();
        TraceLine("qlvn save lock \"" + FileLockName(fileName) + "\" of \"" + fileName +
                  "\" cannot be opened (made: " + ErrorText(createError) +
                  ", opened: " + ErrorText(openError) + "): counted as held by another program");
        return;
    }
    // An abandoned lock (its holder died mid-save) is ours now; the save reads the file afresh.
    const DWORD waited = WaitForSingleObject(mutex, timeoutMs);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
        acquired_ = true;
        handle_ = mutex;
        return;
    }
    CloseHandle(mutex);
}

FileLock::~FileLock()
{
    if (!handle_)
        return;
    ReleaseMutex(handle_);
    CloseHandle(handle_);
}

uint32_t CurrentProcessId()
{
    return GetCurrentProcessId();
}

namespace {

uint64_t CreationStamp(HANDLE process)
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user))
        return 0;
    return uint64_t(created.dwHighDateTime) << 32 | created.dwLowDateTime;
}

} // namespace

uint64_t CurrentProcessStamp()
{
    return CreationStamp(GetCurrentProcess());
}

ProcessSeen SeeProcess(uint32_t pid, uint64_t& stamp)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return GetLastError() == ERROR_INVALID_PARAMETER ? ProcessSeen::none : ProcessSeen::unknown;
    // A process that ended may still be opened: while a handle to it is open, and under Wine for a
    // while after.
    DWORD code = 0;
    const bool ended = GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
    const uint64_t started = ended ? 0 : CreationStamp(process);
    CloseHandle(process);
    if (ended)
        return ProcessSeen::none;
    if (started == 0)
        return ProcessSeen::unknown;
    stamp = started;
    return ProcessSeen::stamped;
}

void TraceLine(const std::string& text)
{
    OutputDebugStringA((text + "\n").c_str());
}

void PauseMs(uint32_t ms)
{
    Sleep(ms);
}

} // namespace platform
