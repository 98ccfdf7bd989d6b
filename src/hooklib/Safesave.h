// The one way the hook engine writes its files and reads them back. A save never loses the last
// good copy: the new content goes to a temporary file beside the target, is read back and compared,
// and only then replaces the target in one move; the target's previous content stays as the ".bak"
// copy. A load takes the ".bak" copy when the file is missing or its content is refused. A refused
// copy, the file or its ".bak", may hold the last bytes of the user's data: it is moved aside as ".bad"
// (".bak.bad" for the copy) before the next save of that name could write over it, under the next
// free name (".bad2", ".bad3" ...) when an earlier kept copy holds other bytes.
//
// A saved file carries check lines: a head line first and an end line last, which hold the length
// and CRC-32 of what precedes the end line. Readers of the settings syntax skip both as comments. A
// file that begins with the head line, or holds a check line anywhere, is taken only when both stand
// in their places and the end line matches: a file cut short, or with bytes changed, is refused like
// one that does not parse. A file without any check line was written before they existed and is
// judged by its content alone.
#pragma once

#include "classlib/core/AnsiString.h"

#include "platform/Filelock.h"

#include <cstdint>
#include <functional>
#include <string>

// The most bytes a file that the hook engine reads at start may hold (the settings file, the template
// file, the language files). A larger one is measured and never read: it is refused like a damaged
// one.
constexpr int64_t maxReadFileSize = int64_t(4) << 20;

// The first line of a saved file, line end included.
constexpr char checkHeadLine[] = "// qlvn text, checked by its last line\n";

// The content framed by the check lines: the head line, the content, a line end, and the end line
// "// qlvn end <length> <crc>\n" (length: the bytes before the end line, in decimal; crc: their CRC-32,
// eight lower-case hex digits).
std::string WithCheckLines(const std::string& content);

enum class CheckLines {
    none,   // no check line anywhere: a file from before they existed, taken as it is
    valid,  // both check lines in their places, the end line matching
    broken, // cut short or changed: refused
};
// Judges the bytes of a file; with valid, content is what stands between the check lines (exactly
// what WithCheckLines framed), with none the bytes themselves, with broken empty. A text that is the
// head line cut short (a file cut off in its first line) is broken.
CheckLines TakeCheckLines(const std::string& bytes, std::string& content);

// The size of the file SaveFileSafely writes for a content of contentSize bytes (the content framed by
// its check lines); it is written only when that is at most maxReadFileSize.
int64_t CheckedFileSize(int64_t contentSize);

// CRC-32 as zip and PNG have it (reflected polynomial 0xEDB88320, all ones in and out).
uint32_t Crc32(const char* data, size_t size);

enum class FileRead {
    read,    // every byte of the file is in bytes
    missing, // there is no such file
    refused, // larger than maxReadFileSize (not read), or it cannot be read to its end
};
// Reads a whole file that holds at most maxReadFileSize bytes: the size is measured before anything
// is read. bytes is empty unless the result is read.
FileRead ReadFileWithinLimit(const AnsiString& fileName, std::string& bytes);

// The names beside a file: the temporary new content, the previous content, a refused file. Every
// writer writes its temporary files under names of its own, SafeSaveTempName + "." + its process id +
// "." + when the process started (platform::CurrentProcessStamp) + "." + a number of that process, so
// that no program ever moves another's half-done file into place, and a save can tell the files of a
// writer that no longer runs (one killed mid-save) from a live one's even once its id is given again:
// each save removes them under the lock. Earlier versions named them without the start.
AnsiString SafeSaveTempName(const AnsiString& fileName);   // + ".tmp"
AnsiString SafeSaveBackupName(const AnsiString& fileName); // + ".bak"
AnsiString SafeSaveBadName(const AnsiString& fileName);    // + ".bad"
// How a save learns what runs under a process id (platform::SeeProcess).
using SafeSaveProcessLook = platform::ProcessSeen (*)(uint32_t pid, uint64_t& stamp);
// Whether a name found beside the file (without its folder) is a temporary file of a writer that no
// longer runs, which a save removes: one with the start, when no process runs under its id or the one
// that does started at another time; one of the earlier form, when no process runs under its id. A
// process whose start cannot be learned runs. Every other name (".bak", ".bad", any text in place of
// a number) is no such file.
bool IsDeadWritersTemp(const AnsiString& fileName, const std::string& found,
                       SafeSaveProcessLook look = platform::SeeProcess);
// The n-th name a refused file is kept aside under: ".bad", ".bad2", ".bad3" ...
AnsiString SafeSaveKeptName(const AnsiString& fileName, int64_t number);
// How many kept copies of one name are usual: past ".bad100" the user is told once (the damage goes
// on), and the copies go on to ".bad101" and beyond; none is ever written over.
constexpr int64_t usualKeptCopies = 100;

// How long a save waits for another program's save of the same file (the lock they share), and for a
// reader to close the file it holds open before the move of the new content is given up.
constexpr uint32_t safeSaveLockWaitMs = 4000;
constexpr uint32_t safeSaveShareWaitMs = 1000;

// A bound on how long the saves of the calling thread may wait in all, for the save lock and for a
// reader to let go of the file: while it lives, every such wait of this thread ends by its deadline,
// and a save that meets a wait past it ends busy (a bound of 0 tries each step once and waits not at
// all). The thread of a program's window answers its user within one bound per user action. Bounds
// nest: the nearer deadline holds. Without one a save waits safeSaveLockWaitMs and safeSaveShareWaitMs.
class SafeSaveWaitBound {
public:
    explicit SafeSaveWaitBound(uint32_t totalMs);
    SafeSaveWaitBound(const SafeSaveWaitBound&) = delete;
    SafeSaveWaitBound& operator=(const SafeSaveWaitBound&) = delete;
    ~SafeSaveWaitBound();

private:
    bool hadOuter_ = false;
    int64_t outerDeadline_ = 0;
};
// How long a wait that would last wanted milliseconds may last under the calling thread's bound: the
// time left to its deadline when that is sooner (0 once it has passed), else wanted.
uint32_t SafeSaveWaitLeft(uint32_t wanted);

// The lock that every program takes around its saves of one file (platform::FileLock): a caller that
// reads the file, merges and writes it takes it around all three; the save itself takes it again.
class SafeSaveLock {
public:
    explicit SafeSaveLock(const AnsiString& fileName);
    SafeSaveLock(const SafeSaveLock&) = delete;
    SafeSaveLock& operator=(const SafeSaveLock&) = delete;
    ~SafeSaveLock();
    bool Acquired() const;

private:
    struct Held;
    Held* held_;
};

enum class SafeSaveOutcome {
    saved,
    // Another program held the file past the waits above: open (a reader), or saving it. Nothing was
    // written; a later save of the same content may pass.
    busy,
    // The content cannot be written as it is: larger than a load reads, or it would not read back.
    refused,
    // A step failed (the temporary file, the move, keeping a refused copy aside): nothing was written.
    failed,
};
struct SafeSaveResult {
    SafeSaveOutcome outcome = SafeSaveOutcome::failed;
    // Unless saved: what stopped it, in words for the user ("another program holds it open").
    AnsiString cause;
    // Set once per file name and process: a refused copy was kept aside past ".bad100". The words
    // for the user, naming the file and what to do.
    AnsiString notice;
    bool Saved() const { return outcome == SafeSaveOutcome::saved; }
};

// Writes the content (all of its bytes; no zero is added) framed by the check lines as the file's new
// content. False when any step failed: the file is then as it was and the temporary file is gone. A
// file or ".bak" copy refused by the load of this name is moved aside first (an empty one holds nothing
// to keep, and an empty file never becomes the ".bak" copy); when that cannot be done nothing is
// written. Nor is anything written for a content that would not read back whole: one holding a line
// that reads as a check line, or one whose file would be larger than maxReadFileSize.
//
// The save runs under the file's SafeSaveLock. A move refused because another handle holds the file
// open is tried again for safeSaveShareWaitMs; the previous content becomes the ".bak" copy only
// once the new content is in place.
bool SaveFileSafely(const AnsiString& fileName, const AnsiString& content);
SafeSaveResult SaveFileReporting(const AnsiString& fileName, const AnsiString& content);
// The same for bytes written as they are, without check lines added: the copy of a file that carries
// its own. False, with nothing written, for more than maxReadFileSize bytes.
bool SaveBytesSafely(const AnsiString& fileName, const std::string& bytes);
SafeSaveResult SaveBytesReporting(const AnsiString& fileName, const std::string& bytes);
// What to tell the user when a save of the file failed: the file, the cause and the way out.
AnsiString SafeSaveFailedMessage(const AnsiString& fileName, const SafeSaveResult& result);

enum class SafeLoadSource {
    none,    // neither the file nor its ".bak" copy gave an accepted content, and one of them exists
    file,    // the file itself
    backup,  // the ".bak" copy
    missing, // neither the file nor its ".bak" copy exists
};

// Says whether a content read from the file (or its copy) is usable.
using SafeLoadCheck = std::function<bool(const AnsiString& content)>;

// Reads the whole file (ReadFileWithinLimit) into content: every byte between its check lines, or of a
// file without them (the text ends at its first zero byte for those who read it as text). A file is
// refused when it is too large or unreadable, when its check lines are broken, when accept (if given)
// refuses it, and when an exception leaves the read or accept; then the ".bak" copy is read in the same
// way. A refused file, and a refused ".bak" copy, is remembered for SaveFileSafely, which keeps it
// aside; an accepted one clears that mark (the copy's mark stays when the file was taken and the copy
// not read). content is empty unless the result is file or backup. Throws only when the mark itself
// cannot be recorded.
// With lines, the check lines of the content taken: valid, or none for a file written before they
// existed (and when nothing was taken).
SafeLoadSource LoadFileSafely(const AnsiString& fileName, AnsiString& content, const SafeLoadCheck& accept,
                              CheckLines* lines = nullptr);
// Marks a file whose content was taken but must not be written over, as if its load had refused it:
// the next save of that name keeps it as ".bad" first. The next load of the name sets the mark anew.
void KeepAsideAtNextSave(const AnsiString& fileName);

// The steps of a save at which a test can make the disk fail.
enum class SafeSaveStep {
    write,     // the write of the temporary file stops half-way and reports an error
    readBack,  // the temporary file reads back other bytes than were written
    keepAside, // moving a refused file aside is refused
    backup,    // the copy of the previous content to ".bak" fails half-way
    move,      // the move of the temporary file over the target is refused
    share,     // asked at each try of the move: another handle holds the target open (refused for now)
};
// Asked before each step; true makes that step fail. Null (the start value) fails nothing. For
// tests only: no lock guards the hook.
using SafeSaveFaultHook = bool (*)(SafeSaveStep step);
void SetSafeSaveFaultHook(SafeSaveFaultHook hook);

// The steps of a load at which a test can make an exception fly, as a failing allocation would.
enum class SafeLoadStep {
    read,   // a file's bytes are being read
    check,  // a text is being checked (before accept)
    model,  // a text has been read into the settings object; the load has not ended
    finish, // the load has its result and has not recorded it yet
};
// Asked at each step; true makes it throw std::runtime_error. Null (the start value) fails nothing.
// For tests only: no lock guards the hook.
using SafeLoadFaultHook = bool (*)(SafeLoadStep step);
void SetSafeLoadFaultHook(SafeLoadFaultHook hook);
// Where the loads reach a step: throws when the hook asks for a fault there.
void SafeLoadFaultPoint(SafeLoadStep step);
