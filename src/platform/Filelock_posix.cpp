#include "platform/Filelock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>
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

namespace {

// From /proc/<pid>/stat: whether the process has ended (a zombie, not yet waited for) and when it
// started (the 22nd field, clock ticks since the system's start); false when there is no such entry.
bool ReadStat(uint32_t pid, bool& ended, uint64_t& stamp)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat{std::istreambuf_iterator<char>(in), {}};
    // The command name, the second field, may hold blanks and parentheses: the fields go on after
    // its last ")".
    const size_t nameEnd = stat.rfind(')');
    if (stat.empty() || nameEnd == std::string::npos)
        return false;
    char state = 0;
    unsigned long long start = 0;
    // The state (field 3), fields 4 to 21 passed by, the start (22).
    constexpr char fields[] =
        " %c %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %llu";
    if (std::sscanf(stat.c_str() + nameEnd + 1, fields, &state, &start) != 2)
        return false;
    ended = state == 'Z' || state == 'X';
    stamp = start;
    return true;
}

} // namespace

uint64_t CurrentProcessStamp()
{
    bool ended = false;
    uint64_t stamp = 0;
    return ReadStat(uint32_t(getpid()), ended, stamp) ? stamp : 0;
}

ProcessSeen SeeProcess(uint32_t pid, uint64_t& stamp)
{
    // 0 and the ids past int would name process groups or nothing to kill().
    if (pid == 0 || pid > uint32_t(INT_MAX))
        return ProcessSeen::none;
    bool ended = false;
    uint64_t started = 0;
    if (ReadStat(pid, ended, started)) {
        if (ended)
            return ProcessSeen::none;
        stamp = started;
        return ProcessSeen::stamped;
    }
    if (kill(pid_t(pid), 0) == 0 || errno != ESRCH)
        return ProcessSeen::unknown;
    return ProcessSeen::none;
}

void TraceLine(const std::string&) {}

void PauseMs(uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace platform
