#include "hooklib/Mirrorowed.h"

#include "platform/Codepage.h"
#include "platform/Entryguard.h"
#include "platform/Fileio.h"
#include "platform/Filelock.h"
#include "platform/Fsys.h"
#include "platform/Fsys2.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>

namespace {

constexpr char markExtension[] = ".owed";

} // namespace

AnsiString MirrorOwedFolder(const AnsiString& dataFolder)
{
    return dataFolder + "\\mirror";
}

bool RecordMirrorOwed(const AnsiString& dataFolder)
{
    if (dataFolder.IsEmpty())
        return false;
    static std::atomic<uint32_t> serial{0};
    const std::string folder = MirrorOwedFolder(dataFolder).str();
    platform::MakeFolder(platform::AnsiToWide(folder));
    const std::string name = folder + "\\" + std::to_string(platform::CurrentProcessId()) + "." +
                             std::to_string(platform::CurrentProcessStamp()) + "." +
                             std::to_string(++serial) + markExtension;
    std::FILE* mark = platform::OpenFile(name, "wb");
    if (!mark)
        return false;
    return std::fclose(mark) == 0;
}

std::vector<AnsiString> OwedMirrorMarks(const AnsiString& dataFolder)
{
    std::vector<AnsiString> marks;
    std::vector<platform::FindEntry> entries;
    if (dataFolder.IsEmpty() ||
        !platform::FindEntries(MirrorOwedFolder(dataFolder).str() + "\\*" + markExtension, entries))
        return marks;
    for (const platform::FindEntry& entry : entries)
        if (!(entry.attributes & platform::attrDirectory))
            marks.push_back(AnsiString(entry.name));
    return marks;
}

void ClearOwedMirrorMarks(const AnsiString& dataFolder, const std::vector<AnsiString>& marks)
{
    const AnsiString folder = MirrorOwedFolder(dataFolder);
    for (const AnsiString& mark : marks)
        platform::RemoveFile((folder + "\\" + mark).str());
}

vMirrorWorker::vMirrorWorker(const AnsiString& dataFolder, Rebuild rebuild, std::function<void()> ended,
                             uint32_t firstRetryMs, uint32_t lastRetryMs)
    : dataFolder_(dataFolder), rebuild_(std::move(rebuild)), ended_(std::move(ended)),
      firstRetryMs_(std::max<uint32_t>(firstRetryMs, 1)), lastRetryMs_(std::max(lastRetryMs, firstRetryMs))
{
    thread_ = std::thread([this] { platform::GuardEntry("vMirrorWorker", [this] { Run(); }); });
}

vMirrorWorker::~vMirrorWorker()
{
    Stop();
    thread_.join();
}

void vMirrorWorker::Wake()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        woken_ = true;
    }
    wake_.notify_all();
}

void vMirrorWorker::Stop()
{
    stopping_ = true;
    {
        std::lock_guard<std::mutex> guard(lock_);
        ending_ = true;
    }
    wake_.notify_all();
}

bool vMirrorWorker::Ended() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return finished_;
}

uint64_t vMirrorWorker::Completed() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return completed_;
}

void vMirrorWorker::Run()
{
    const std::function<bool()> stopped = [this] { return stopping_.load(); };
    std::unique_lock<std::mutex> guard(lock_);
    bool look = true; // at the start: marks a stopped launcher left
    uint32_t retryMs = 0;
    for (;;) {
        if (!look) {
            const auto asked = [this] { return ending_ || woken_; };
            if (retryMs)
                wake_.wait_for(guard, std::chrono::milliseconds(retryMs), asked);
            else
                wake_.wait(guard, asked);
        }
        if (ending_)
            break;
        look = false;
        woken_ = false;
        guard.unlock();
        const std::vector<AnsiString> marks = OwedMirrorMarks(dataFolder_);
        bool done = true;
        if (!marks.empty()) {
            done = false;
            try {
                done = rebuild_(stopped);
            } catch (...) {
                // As a rebuild that did not finish: the marks stay for the retry.
            }
            if (done)
                ClearOwedMirrorMarks(dataFolder_, marks);
        }
        guard.lock();
        if (done) {
            if (!marks.empty())
                ++completed_;
            retryMs = 0;
        } else {
            retryMs =
                retryMs ? uint32_t(std::min<uint64_t>(lastRetryMs_, uint64_t(retryMs) * 2)) : firstRetryMs_;
        }
    }
    finished_ = true;
    guard.unlock();
    if (ended_)
        ended_();
}
