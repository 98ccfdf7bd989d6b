#include "hooklib/Safesave.h"

#include "kelmlib/base/Dfile.h"

#include "platform/Fileio.h"
#include "platform/Filemove.h"
#include "platform/Fsys.h"

#include <atomic>
#include <mutex>
#include <set>
#include <string>

namespace {

std::atomic<SafeSaveFaultHook> faultHook{nullptr};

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

// The whole file, every byte; false when there is no such file or it cannot be read to its end.
bool ReadWhole(const AnsiString& fileName, std::string& bytes)
{
    bytes.clear();
    // dFile::Assign would create a missing file.
    if (!platform::FileExists(fileName.str()))
        return false;
    dFile file;
    if (file.Assign(fileName) != 0)
        return false;
    long size = file.GetSize();
    if (size < 0)
        return false;
    bytes.resize(size_t(size));
    bool whole = size == 0 || file.LongRead(bytes.data(), unsigned(size)) == 1;
    file.Close();
    if (!whole)
        bytes.clear();
    return whole;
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

bool Move(const AnsiString& from, const AnsiString& to, SafeSaveStep step)
{
    return !Fails(step) && platform::MoveReplacing(from.str(), to.str());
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

void SetSafeSaveFaultHook(SafeSaveFaultHook hook)
{
    faultHook.store(hook);
}

bool SaveFileSafely(const AnsiString& fileName, const AnsiString& content)
{
    if (fileName.IsEmpty())
        return false;
    // Dialogs on several threads of one process may save the same file; they share its temporary
    // file, so one save runs at a time.
    static std::mutex saveLock;
    std::lock_guard<std::mutex> guard(saveLock);
    const AnsiString temp = SafeSaveTempName(fileName);
    auto giveUp = [&temp]() {
        platform::RemoveFile(temp.str());
        return false;
    };

    if (!WriteWhole(temp, content.str(), SafeSaveStep::write))
        return giveUp();

    // What the disk holds now, not what the stream's buffer held.
    std::string readBack;
    if (!ReadWhole(temp, readBack))
        return giveUp();
    if (Fails(SafeSaveStep::readBack)) {
        if (readBack.empty())
            readBack.push_back('\0');
        else
            readBack[0] = char(readBack[0] ^ 0x20);
    }
    if (readBack != content.str())
        return giveUp();

    bool exists = platform::FileExists(fileName.str());
    if (exists && IsRefused(fileName)) {
        // The file the load refused may be all that is left of the user's settings.
        if (!Move(fileName, SafeSaveBadName(fileName), SafeSaveStep::keepAside))
            return giveUp();
        MarkRefused(fileName, false);
        exists = false;
    }

    if (exists) {
        // The previous content stays as the ".bak" copy; without it the save still goes on, since
        // the target is replaced in one move and is never missing.
        std::string previous;
        const AnsiString backup = SafeSaveBackupName(fileName);
        if (ReadWhole(fileName, previous) && !WriteWhole(backup, previous, SafeSaveStep::backup))
            platform::RemoveFile(backup.str());
    }

    if (!Move(temp, fileName, SafeSaveStep::move))
        return giveUp();
    return true;
}

SafeLoadSource LoadFileSafely(const AnsiString& fileName, AnsiString& content, const SafeLoadCheck& accept)
{
    content = AnsiString();
    std::string bytes;
    if (ReadWhole(fileName, bytes)) {
        AnsiString text(bytes);
        if (!accept || accept(text)) {
            MarkRefused(fileName, false);
            content = text;
            return SafeLoadSource::file;
        }
        // An empty file holds nothing worth keeping aside.
        MarkRefused(fileName, !bytes.empty());
    } else {
        // One that is there but cannot be read is kept like one that does not parse.
        MarkRefused(fileName, platform::FileExists(fileName.str()));
    }
    if (ReadWhole(SafeSaveBackupName(fileName), bytes)) {
        AnsiString text(bytes);
        if (!accept || accept(text)) {
            content = text;
            return SafeLoadSource::backup;
        }
    }
    return SafeLoadSource::none;
}
