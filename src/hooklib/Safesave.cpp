#include "hooklib/Safesave.h"

#include "kelmlib/base/Dfile.h"

#include "platform/Fileio.h"
#include "platform/Filelock.h"
#include "platform/Filemove.h"
#include "platform/Fsys.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::atomic<SafeSaveFaultHook> faultHook{nullptr};
std::atomic<SafeLoadFaultHook> loadFaultHook{nullptr};

// What every check line begins with; the end line goes on with " end ".
constexpr std::string_view checkPrefix = "// qlvn ";
constexpr std::string_view endPrefix = "// qlvn end ";

constexpr std::array<uint32_t, 256> MakeCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> crcTable = MakeCrcTable();

// The end line for the bytes that precede it.
std::string EndLine(std::string_view before)
{
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08x", unsigned(Crc32(before.data(), before.size())));
    return std::string(endPrefix) + std::to_string(before.size()) + " " + crc + "\n";
}

// The calling thread's wait bound: its deadline in steady-clock milliseconds, when one is set.
thread_local bool waitBounded = false;
thread_local int64_t waitDeadline = 0;

int64_t SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool Fails(SafeSaveStep step)
{
    SafeSaveFaultHook hook = faultHook.load();
    return hook && hook(step);
}

// Names whose file the last load refused: they go aside before anything is written over them. Made
// on first use, so that loading the library runs nothing.
struct RefusedNames {
    std::mutex lock;
    std::set<std::string> names;
};

RefusedNames& Refused()
{
    static RefusedNames refused;
    return refused;
}

bool IsRefused(const AnsiString& fileName)
{
    RefusedNames& refused = Refused();
    std::lock_guard<std::mutex> guard(refused.lock);
    return refused.names.count(fileName.str()) != 0;
}

void MarkRefused(const AnsiString& fileName, bool mark)
{
    RefusedNames& refused = Refused();
    std::lock_guard<std::mutex> guard(refused.lock);
    if (mark)
        refused.names.insert(fileName.str());
    else
        refused.names.erase(fileName.str());
}

// The size the folder entry gives (64 bits on every system); -1 when it cannot be found.
int64_t MeasuredSize(const std::string& fileName)
{
    const size_t cut = fileName.find_last_of("\\/");
    const std::string leaf = cut == std::string::npos ? fileName : fileName.substr(cut + 1);
    std::vector<platform::FindEntry> entries;
    if (leaf.empty() || !platform::FindEntries(fileName, entries))
        return -1;
    // The search matches without regard to case: the entry of this very name, or the only one.
    for (const platform::FindEntry& entry : entries)
        if (entry.name == leaf)
            return entry.size;
    return entries.size() == 1 ? entries[0].size : -1;
}

// The whole file, every byte; false when there is no such file or it cannot be read to its end.
bool ReadWhole(const AnsiString& fileName, std::string& bytes)
{
    return ReadFileWithinLimit(fileName, bytes) == FileRead::read;
}

// Creates (or empties) the file and writes the bytes to the disk; false when any of it failed.
bool WriteWhole(const AnsiString& fileName, const std::string& bytes, SafeSaveStep step)
{
    dFile file;
    if (file.Create(fileName, -1) != 0)
        return false;
    bool written = true;
    if (Fails(step)) {
        // A disk that fills up half-way: part of the content is on it, and the write reports it.
        if (bytes.size() > 1)
            file.Write(bytes.data(), unsigned(bytes.size() / 2), 1);
        written = false;
    } else if (!bytes.empty()) {
        written = file.Write(bytes.data(), unsigned(bytes.size()), 1) == 1;
    }
    written = file.Flush() == 0 && written;
    written = file.Close() == 0 && written;
    return written;
}

// What went wrong, kept for the words the user is told.
struct Failure {
    SafeSaveOutcome outcome = SafeSaveOutcome::failed;
    std::string cause;
};

std::string ErrorText(uint32_t error)
{
    return error ? " (system error " + std::to_string(error) + ")" : std::string();
}

std::string Leaf(const std::string& name)
{
    const size_t cut = name.find_last_of("\\/");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

// Moves the file, replacing the target. A refusal while another handle holds either file open is
// tried again, at growing intervals, for at most safeSaveShareWaitMs: a reader (another program's
// panel loading the file, a backup or sync tool) holds it for moments only.
bool Move(const AnsiString& from, const AnsiString& to, SafeSaveStep step, Failure& failure)
{
    const uint32_t limit = SafeSaveWaitLeft(safeSaveShareWaitMs);
    uint32_t waited = 0;
    for (uint32_t pause = 5;; pause = pause * 2 > 100 ? 100 : pause * 2) {
        uint32_t error = 0;
        platform::MoveOutcome outcome = platform::MoveOutcome::failed;
        if (Fails(SafeSaveStep::share))
            outcome = platform::MoveOutcome::shared;
        else if (!Fails(step))
            outcome = platform::MoveReplacingOutcome(from.str(), to.str(), &error);
        if (outcome == platform::MoveOutcome::moved)
            return true;
        if (outcome == platform::MoveOutcome::failed) {
            failure = {SafeSaveOutcome::failed, "\"" + Leaf(from.str()) + "\" could not be moved to \"" +
                                                    Leaf(to.str()) + "\"" + ErrorText(error)};
            return false;
        }
        platform::TraceLine("qlvn save: moving \"" + from.str() + "\" over \"" + to.str() +
                            "\" refused while another handle holds it open" + ErrorText(error) + ", after " +
                            std::to_string(waited) + " ms");
        if (waited >= limit) {
            failure = {SafeSaveOutcome::busy,
                       "another program holds \"" + Leaf(to.str()) + "\" open" + ErrorText(error)};
            return false;
        }
        const uint32_t nap = pause < limit - waited ? pause : limit - waited;
        platform::PauseMs(nap);
        waited += nap;
    }
}

// Whether anything stands at the name: a file, or a folder, which a move could not replace either.
bool Taken(const AnsiString& name)
{
    return platform::FileExists(name.str()) || platform::DirectoryExists(name.str());
}

// Whether the user is yet to be told that the name's kept copies went past the usual number: true
// once per name and process. Made on first use, so that loading the library runs nothing.
bool FirstTellingOfKeptCopies(const std::string& name)
{
    static std::mutex toldLock;
    static std::set<std::string> told;
    std::lock_guard<std::mutex> guard(toldLock);
    return told.insert(name).second;
}

enum class KeptAside {
    kept,    // moved to a kept-aside name, or already held by one
    nothing, // empty: it holds nothing to keep, and stays where it is
    failed,  // still where it was, and no copy holds its bytes
};

// Moves a refused file to the first kept-aside name that is free, or takes it as kept when an earlier
// kept copy holds the same bytes: an earlier kept copy of other bytes is never written over, nor is
// a name taken by a folder. Past the usual number the numbers go on; the first copy past it sets the
// notice (once per name and process).
KeptAside KeepAside(const AnsiString& fileName, Failure& failure, std::string& notice)
{
    if (MeasuredSize(fileName.str()) == 0)
        return KeptAside::nothing;
    // One above the read bound, or unreadable, is compared with nothing: it gets a free name.
    std::string bytes;
    const bool readable = ReadWhole(fileName, bytes);
    for (int64_t number = 1;; ++number) {
        const AnsiString kept = SafeSaveKeptName(fileName, number);
        if (Taken(kept)) {
            std::string keptBytes;
            // The same bytes kept already: the file may go, whether or not that copy is held open.
            if (readable && platform::FileExists(kept.str()) && ReadWhole(kept, keptBytes) &&
                keptBytes == bytes)
                return KeptAside::kept;
            continue;
        }
        if (!Move(fileName, kept, SafeSaveStep::keepAside, failure))
            return KeptAside::failed;
        if (number > usualKeptCopies) {
            if (FirstTellingOfKeptCopies(fileName.str()))
                notice = "Damaged versions of \"" + fileName.str() + "\" have been kept aside more than " +
                         std::to_string(usualKeptCopies) + " times, now as \"" + Leaf(kept.str()) +
                         "\". Saving goes on. Something keeps damaging the file: delete the kept copies (\"" +
                         Leaf(SafeSaveBadName(fileName).str()) + "*\") you no longer need.";
        }
        return KeptAside::kept;
    }
}

// The writer's own temporary names beside the file: its id, when it started, a number of its own.
AnsiString OwnTempName(const AnsiString& fileName)
{
    static std::atomic<uint32_t> serial{0};
    return SafeSaveTempName(fileName) +
           AnsiString("." + std::to_string(platform::CurrentProcessId()) + "." +
                      std::to_string(platform::CurrentProcessStamp()) + "." + std::to_string(++serial));
}

// The field's digits as a number of at most max; false for an empty field, one with anything but
// digits, or a larger number.
bool ReadNumber(std::string_view field, uint64_t max, uint64_t& value)
{
    value = 0;
    if (field.empty())
        return false;
    for (char c : field) {
        if (c < '0' || c > '9')
            return false;
        const uint64_t digit = uint64_t(c - '0');
        if (value > (max - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    return true;
}

// Whether the texts are equal, ASCII letters of either case alike: Windows finds names that way.
bool SameLetters(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

// Removes the temporary files that writers which no longer run left beside the file (killed
// mid-save): one listing of the temporary names, one look at each name's process. Run under the save
// lock, which a live writer holds for as long as its temporary files exist.
void RemoveDeadWritersTemps(const AnsiString& fileName)
{
    const std::string& path = fileName.str();
    std::vector<platform::FindEntry> entries;
    if (!platform::FindEntries(SafeSaveTempName(fileName).str() + ".*", entries))
        return;
    const std::string folder = path.substr(0, path.size() - Leaf(path).size());
    for (const platform::FindEntry& entry : entries) {
        if ((entry.attributes & platform::attrDirectory) || !IsDeadWritersTemp(fileName, entry.name))
            continue;
        const bool removed = platform::RemoveFile(folder + entry.name);
        platform::TraceLine("qlvn save of \"" + path + "\": \"" + entry.name +
                            "\", left by a writer that no longer runs, " +
                            (removed ? "removed" : "could not be removed"));
    }
}

} // namespace

AnsiString SafeSaveTempName(const AnsiString& fileName)
{
    return fileName + ".tmp";
}

AnsiString SafeSaveBackupName(const AnsiString& fileName)
{
    return fileName + ".bak";
}

AnsiString SafeSaveBadName(const AnsiString& fileName)
{
    return fileName + ".bad";
}

bool IsDeadWritersTemp(const AnsiString& fileName, const std::string& found, SafeSaveProcessLook look)
{
    const std::string prefix = Leaf(SafeSaveTempName(fileName).str()) + ".";
    if (found.size() <= prefix.size() ||
        !SameLetters(std::string_view(found).substr(0, prefix.size()), prefix))
        return false;
    // The id, the start when the name has one, the number: two or three fields of digits.
    std::string_view fields[3];
    size_t count = 0;
    for (size_t start = prefix.size();;) {
        if (count == std::size(fields))
            return false;
        const size_t dot = found.find('.', start);
        fields[count++] = std::string_view(found).substr(start, dot == std::string::npos ? dot : dot - start);
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    uint64_t pid = 0, stamp = 0, number = 0;
    const bool stamped = count == 3;
    if (count < 2 || !ReadNumber(fields[0], UINT32_MAX, pid) ||
        !ReadNumber(fields[count - 1], UINT64_MAX, number) ||
        (stamped && !ReadNumber(fields[1], UINT64_MAX, stamp)))
        return false;
    uint64_t started = 0;
    switch (look(uint32_t(pid), started)) {
    case platform::ProcessSeen::none:
        return true;
    case platform::ProcessSeen::stamped:
        // The id given again to another process: the writer of the name is gone.
        return stamped && started != stamp;
    case platform::ProcessSeen::unknown:
        break;
    }
    return false;
}

AnsiString SafeSaveKeptName(const AnsiString& fileName, int64_t number)
{
    const AnsiString first = SafeSaveBadName(fileName);
    return number == 1 ? first : first + AnsiString(std::to_string(number));
}

struct SafeSaveLock::Held {
    platform::FileLock lock;
    explicit Held(const AnsiString& fileName) : lock(fileName.str(), SafeSaveWaitLeft(safeSaveLockWaitMs)) {}
};

SafeSaveWaitBound::SafeSaveWaitBound(uint32_t totalMs) : hadOuter_(waitBounded), outerDeadline_(waitDeadline)
{
    const int64_t deadline = SteadyMs() + int64_t(totalMs);
    if (!waitBounded || deadline < waitDeadline)
        waitDeadline = deadline;
    waitBounded = true;
}

SafeSaveWaitBound::~SafeSaveWaitBound()
{
    waitBounded = hadOuter_;
    waitDeadline = outerDeadline_;
}

uint32_t SafeSaveWaitLeft(uint32_t wanted)
{
    if (!waitBounded)
        return wanted;
    const int64_t left = waitDeadline - SteadyMs();
    if (left <= 0)
        return 0;
    return left < int64_t(wanted) ? uint32_t(left) : wanted;
}

SafeSaveLock::SafeSaveLock(const AnsiString& fileName) : held_(new Held(fileName)) {}

SafeSaveLock::~SafeSaveLock()
{
    delete held_;
}

bool SafeSaveLock::Acquired() const
{
    return held_->lock.Acquired();
}

void SetSafeSaveFaultHook(SafeSaveFaultHook hook)
{
    faultHook.store(hook);
}

void SetSafeLoadFaultHook(SafeLoadFaultHook hook)
{
    loadFaultHook.store(hook);
}

void SafeLoadFaultPoint(SafeLoadStep step)
{
    SafeLoadFaultHook hook = loadFaultHook.load();
    if (hook && hook(step))
        throw std::runtime_error("load fault");
}

uint32_t Crc32(const char* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        crc = crcTable[(crc ^ uint8_t(data[i])) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

int64_t CheckedFileSize(int64_t contentSize)
{
    // The head line, the content and its line end, then the end line, whose length field counts all of
    // that.
    const int64_t before = int64_t(sizeof checkHeadLine - 1) + contentSize + 1;
    return before + int64_t(endPrefix.size()) + int64_t(std::to_string(before).size()) + 1 + 8 + 1;
}

std::string WithCheckLines(const std::string& content)
{
    std::string framed;
    framed.reserve(content.size() + 96);
    framed += checkHeadLine;
    framed += content;
    framed += '\n';
    framed += EndLine(framed);
    return framed;
}

CheckLines TakeCheckLines(const std::string& bytes, std::string& content)
{
    content.clear();
    const std::string_view text(bytes);
    const std::string_view head(checkHeadLine);
    if (!text.empty() && text.size() < head.size() && head.substr(0, text.size()) == text)
        return CheckLines::broken;
    // The starts of the lines that read as check lines, in one pass over the line ends.
    std::vector<size_t> checkLines;
    for (size_t start = 0; start < text.size();) {
        if (text.compare(start, checkPrefix.size(), checkPrefix) == 0)
            checkLines.push_back(start);
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    if (checkLines.empty()) {
        content = bytes;
        return CheckLines::none;
    }
    // The head line first, the end line last, nothing of the kind between.
    if (checkLines.size() != 2 || checkLines[0] != 0 || text.substr(0, head.size()) != head)
        return CheckLines::broken;
    const size_t endAt = checkLines[1];
    if (endAt < head.size() + 1 || text.substr(endAt) != EndLine(text.substr(0, endAt)))
        return CheckLines::broken;
    content = bytes.substr(head.size(), endAt - 1 - head.size());
    return CheckLines::valid;
}

FileRead ReadFileWithinLimit(const AnsiString& fileName, std::string& bytes)
{
    bytes.clear();
    // dFile::Assign would create a missing file.
    if (!platform::FileExists(fileName.str()))
        return FileRead::missing;
    const int64_t measured = MeasuredSize(fileName.str());
    if (measured < 0 || measured > maxReadFileSize)
        return FileRead::refused;
    dFile file;
    if (file.Assign(fileName) != 0)
        return FileRead::refused;
    // Measured again on the open file: it may have grown since.
    const int64_t size = file.GetSize();
    bool whole = size >= 0 && size <= maxReadFileSize;
    if (whole) {
        bytes.resize(size_t(size));
        whole = size == 0 || file.LongRead(bytes.data(), static_cast<unsigned long>(size)) == 1;
    }
    file.Close();
    if (!whole)
        bytes.clear();
    return whole ? FileRead::read : FileRead::refused;
}

bool SaveFileSafely(const AnsiString& fileName, const AnsiString& content)
{
    return SaveFileReporting(fileName, content).Saved();
}

SafeSaveResult SaveFileReporting(const AnsiString& fileName, const AnsiString& content)
{
    std::string framed = WithCheckLines(content.str());
    // What is written must read back as this content, or the next load would refuse the file.
    std::string back;
    if (TakeCheckLines(framed, back) != CheckLines::valid)
        return {SafeSaveOutcome::refused, "its text holds a line that reads as a check line", AnsiString()};
    return SaveBytesReporting(fileName, framed);
}

bool SaveBytesSafely(const AnsiString& fileName, const std::string& bytes)
{
    return SaveBytesReporting(fileName, bytes).Saved();
}

SafeSaveResult SaveBytesReporting(const AnsiString& fileName, const std::string& bytes)
{
    SafeSaveResult result;
    // A file the next start would refuse unread is not written.
    if (fileName.IsEmpty() || int64_t(bytes.size()) > maxReadFileSize) {
        result.outcome = SafeSaveOutcome::refused;
        result.cause = "it would be larger than " + std::to_string(maxReadFileSize >> 20) + " MB";
        return result;
    }
    // Every program saving this file takes the same lock: the reads, checks and moves below never
    // interleave with another's.
    SafeSaveLock lock(fileName);
    if (!lock.Acquired()) {
        result.outcome = SafeSaveOutcome::busy;
        result.cause = "another program was saving it";
        platform::TraceLine("qlvn save of \"" + fileName.str() + "\": the save lock was held past the wait");
        return result;
    }
    RemoveDeadWritersTemps(fileName);
    const AnsiString temp = OwnTempName(fileName);
    AnsiString previousTemp;
    Failure failure;
    std::string notice;
    auto giveUp = [&]() {
        platform::TraceLine("qlvn save of \"" + fileName.str() + "\" failed: " + failure.cause);
        platform::RemoveFile(temp.str());
        if (!previousTemp.IsEmpty())
            platform::RemoveFile(previousTemp.str());
        result.outcome = failure.outcome;
        result.cause = AnsiString(failure.cause);
        result.notice = AnsiString(notice);
        return result;
    };

    failure.cause = "its new content could not be written beside it (\"" + Leaf(temp.str()) + "\")";
    if (!WriteWhole(temp, bytes, SafeSaveStep::write))
        return giveUp();

    // What the disk holds now, not what the stream's buffer held.
    std::string readBack;
    failure.cause = "its new content did not read back as written";
    if (!ReadWhole(temp, readBack))
        return giveUp();
    if (Fails(SafeSaveStep::readBack)) {
        if (readBack.empty())
            readBack.push_back('\0');
        else
            readBack[0] = char(readBack[0] ^ 0x20);
    }
    if (readBack != bytes)
        return giveUp();

    // A copy the load refused, the file or its ".bak" copy, may be all that is left of the user's data:
    // it goes aside before anything could be written over it.
    const AnsiString backup = SafeSaveBackupName(fileName);
    if (IsRefused(backup) && platform::FileExists(backup.str())) {
        if (KeepAside(backup, failure, notice) == KeptAside::failed)
            return giveUp();
        MarkRefused(backup, false);
    }
    bool exists = platform::FileExists(fileName.str());
    if (exists && IsRefused(fileName)) {
        if (KeepAside(fileName, failure, notice) == KeptAside::failed)
            return giveUp();
        // Moved aside, or empty: either way it never becomes the ".bak" copy. An empty one stays
        // marked until the move below has replaced it.
        exists = false;
    }

    if (exists) {
        // The previous content goes to a temporary copy of this writer's own; it becomes the ".bak" copy
        // only once the new content is in place, so a save that fails leaves the ".bak" copy as it was.
        // Without it the save still goes on, since the target is replaced in one move and is never
        // missing.
        std::string previous;
        previousTemp = OwnTempName(fileName);
        if (!ReadWhole(fileName, previous) || !WriteWhole(previousTemp, previous, SafeSaveStep::backup)) {
            platform::RemoveFile(previousTemp.str());
            previousTemp = AnsiString();
        }
    }

    if (!Move(temp, fileName, SafeSaveStep::move, failure))
        return giveUp();
    MarkRefused(fileName, false);
    if (!previousTemp.IsEmpty()) {
        // A ".bak" copy held open stays as it was: older, but whole.
        Failure ignored;
        if (!Move(previousTemp, backup, SafeSaveStep::move, ignored))
            platform::RemoveFile(previousTemp.str());
    }
    result.outcome = SafeSaveOutcome::saved;
    result.notice = AnsiString(notice);
    return result;
}

AnsiString SafeSaveFailedMessage(const AnsiString& fileName, const SafeSaveResult& result)
{
    std::string way;
    switch (result.outcome) {
    case SafeSaveOutcome::busy:
        way = " Close the program that holds it open.";
        break;
    case SafeSaveOutcome::failed:
        way = " Check that its folder can be written to and the disk has room.";
        break;
    case SafeSaveOutcome::refused:
    case SafeSaveOutcome::saved:
        break;
    }
    const std::string cause =
        result.cause.IsEmpty() ? std::string("a step of the save failed") : result.cause.str();
    return AnsiString("\"" + fileName.str() + "\" could not be saved: " + cause + "." + way);
}

namespace {

enum class Candidate {
    taken,
    refused,
    missing,
};

// One file of a load: read, checked and offered to accept. An exception on the way refuses it.
Candidate TryFile(const AnsiString& fileName, AnsiString& content, const SafeLoadCheck& accept,
                  CheckLines& lines)
{
    try {
        std::string bytes;
        SafeLoadFaultPoint(SafeLoadStep::read);
        const FileRead read = ReadFileWithinLimit(fileName, bytes);
        if (read != FileRead::read)
            return read == FileRead::missing ? Candidate::missing : Candidate::refused;
        std::string inner;
        const CheckLines found = TakeCheckLines(bytes, inner);
        if (found == CheckLines::broken)
            return Candidate::refused;
        SafeLoadFaultPoint(SafeLoadStep::check);
        AnsiString text(std::move(inner));
        if (accept && !accept(text))
            return Candidate::refused;
        content = std::move(text);
        lines = found;
        return Candidate::taken;
    } catch (...) {
        content = AnsiString();
        return Candidate::refused;
    }
}

} // namespace

SafeLoadSource LoadFileSafely(const AnsiString& fileName, AnsiString& content, const SafeLoadCheck& accept,
                              CheckLines* lines)
{
    content = AnsiString();
    CheckLines unused = CheckLines::none;
    CheckLines& taken = lines ? *lines : unused;
    taken = CheckLines::none;
    const Candidate file = TryFile(fileName, content, accept, taken);
    // Kept aside at the next save: a file that is there and was refused, an empty one too (it holds
    // nothing to keep, but must not become the ".bak" copy).
    MarkRefused(fileName, file == Candidate::refused);
    if (file == Candidate::taken)
        return SafeLoadSource::file;
    // The copy is read only now; a refused one is kept aside like the file. When the file was taken,
    // a mark an earlier load left on the copy stays.
    const AnsiString backupName = SafeSaveBackupName(fileName);
    const Candidate backup = TryFile(backupName, content, accept, taken);
    MarkRefused(backupName, backup == Candidate::refused);
    if (backup == Candidate::taken)
        return SafeLoadSource::backup;
    return file == Candidate::missing && backup == Candidate::missing ? SafeLoadSource::missing
                                                                      : SafeLoadSource::none;
}

void KeepAsideAtNextSave(const AnsiString& fileName)
{
    MarkRefused(fileName, true);
}
