#include "platform/Filelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

namespace platform {

namespace {

// The locks this thread holds, by key, with how often it took each: flock would refuse a second
// descriptor of the same thread.
thread_local std::map<std::string, int> held;

std::string LockKey(const std::string& fileName)
{
    std::string path = fileName;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (!path.empty() && path[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd))
            path = std::string(cwd) + "/" + path;
    }
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : path) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char name[64];
    std::snprintf(name, sizeof name, "/tmp/qlvn-save-%016llx.lock", static_cast<unsigned long long>(hash));
    return name;
}

} // namespace

std::string FileLockName(const std::string& fileName)
{
    return LockKey(fileName);
}

FileLock::FileLock(const std::string& fileName, uint32_t timeoutMs) : key_(LockKey(fileName))
{
    auto it = held.find(key_);
    if (it != held.end()) {
        ++it->second;
        acquired_ = true;
        return;
    }
    // A lock file that cannot be opened may be another program's lock all the same: held.
    const int fd = open(key_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            acquired_ = true;
            handle_ = reinterpret_cast<void*>(intptr_t(fd) + 1);
            held[key_] = 1;
            return;
        }
        if (std::chrono::steady_clock::now() >= end)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    close(fd);
}

FileLock::~FileLock()
{
    if (!acquired_)
        return;
    auto it = held.find(key_);
    if (it == held.end() || --it->second > 0)
        return;
    held.erase(it);
    if (handle_) {
        const int fd = int(reinterpret_cast<intptr_t>(handle_) - 1);
        flock(fd, LOCK_UN);
        close(fd);
    }
}

uint32_t CurrentProcessId()
{
    return uint32_t(getpid());
}

void TraceLine(const std::string&) {}

void PauseMs(uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace platform
