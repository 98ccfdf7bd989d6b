#include "platform/Filelock.h"

#include "platform/Codepage.h"

#include <windows.h>

#include <cwchar>
#include <string>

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

} // namespace

FileLock::FileLock(const std::string& fileName, uint32_t timeoutMs)
{
    HANDLE mutex = CreateMutexW(nullptr, FALSE, LockName(fileName).c_str());
    if (!mutex) {
        acquired_ = true; // no lock to be had: saved as before there was one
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

void TraceLine(const std::string& text)
{
    OutputDebugStringA((text + "\n").c_str());
}

void PauseMs(uint32_t ms)
{
    Sleep(ms);
}

} // namespace platform
