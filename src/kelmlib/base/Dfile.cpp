/*
 * Gives disk files and memory files one set of calls: dFile works on a C stream, mFile on a
 * TMemoryStream that it owns. The name is kept in the object because resizing, removing and saving
 * go back to the disk by name. On disk, Create and Assign open the stream, and lastOp remembers
 * the direction of the last transfer so that reads and writes can alternate. CopyTo moves data
 * between files of either kind from their current positions, and SaveToDisk is built on it.
 */
#include "kelmlib/base/Dfile.h"

#include "kelmlib/base/Vdatemisc.h"

#include "classlib/core/Classes.h"
#include "classlib/core/FileSys.h"
#include "platform/Fileio.h"
#include "platform/Localtime.h"

#include <cstring>
#include <new>

// ---- xFile ----

bool xFile::SetName(const AnsiString& fileName)
{
    // A cut name would open some other file: refuse it.
    if (fileName.Length() >= int(sizeof(name)))
        return false;
    // The extra byte is the terminating zero, for which the length test above has left room.
    std::memcpy(name, fileName.c_str(), size_t(fileName.Length()) + 1);
    return true;
}

int xFile::WriteS(const AnsiString&)
{
    return 0;
}

int xFile::CopyTo(xFile& destination, unsigned long count)
{
    if (count == 0)
        return 0;
    // A count of -1 means everything from the current position to the end, not the whole file.
    if (count == static_cast<unsigned long>(-1)) {
        long total = GetSize();
        if (total < 0)
            return 1; // nothing open to copy from
        long rest = total - Tell();
        if (rest <= 0)
            return 0;
        count = static_cast<unsigned long>(rest);
    }
    // A block size that is not positive falls back to single bytes, so the loop still advances.
    unsigned block = blockSize > 0 ? unsigned(blockSize) : 1u;
    char* buffer = new (std::nothrow) char[size_t(block) + 1];
    if (!buffer)
        return 1;
    int result = 0;
    while (count > 0) {
        unsigned chunk = count < block ? unsigned(count) : block;
        // Kept so that a short read can be measured by how far the position moved: if 500 bytes of
        // a 32000-byte chunk arrive from a memory file, Read answers 0 but the position is 500
        // further, and those 500 are still written.
        long before = Tell();
        unsigned got = Read(buffer, 1, chunk);
        if (got != chunk) {
            // A memory file answers 0 for a short read; its position tells what did arrive.
            long after = Tell();
            if (after > before && static_cast<unsigned long>(after - before) > got)
                got = static_cast<unsigned long>(after - before) < chunk ? unsigned(after - before) : chunk;
        }
        if (got > 0 && destination.Write(buffer, got, 1) != 1)
            result = 1;
        if (got != chunk) {
            // Stop at the first short read: what follows would land at the wrong place.
            result = 1;
            break;
        }
        count -= chunk;
    }
    delete[] buffer;
    return result;
}

// ---- dFile ----

dFile::~dFile()
{
    Close();
}

int dFile::Create(const AnsiString& fileName, long newSize)
{
    if (!SetName(fileName))
        return 1;
    size = newSize == -1 ? 0 : int32_t(newSize);
    if (stream) {
        std::fclose(stream);
        stream = nullptr;
    }
    lastOp = 0;
    // "wb+" empties an existing file and makes a missing one. ChSize then closes it and reopens it
    // through Assign, which finds the file present and so does not call back here.
    stream = platform::OpenFile(name, "wb+");
    if (!stream)
        return 1;
    // A file that did not get its size is not the file asked for.
    return ChSize(size) == 0 ? 0 : 1;
}

int dFile::Assign(const AnsiString& fileName)
{
    if (!SetName(fileName))
        return 1;
    if (stream) {
        std::fclose(stream);
        stream = nullptr;
    }
    lastOp = 0;
    if (!FileExists(name))
        return Create(name, -1);
    // A file that refuses writing is opened for reading alone, so success here does not promise
    // that Write will work.
    stream = platform::OpenFile(name, "rb+");
    if (!stream)
        stream = platform::OpenFile(name, "rb");
    if (!stream)
        return 1; // never empty a file that exists but could not be opened
    size = int32_t(GetSize());
    return 0;
}

int dFile::Seek(long offset, int whence)
{
    if (!stream)
        return 1;
    lastOp = 0;
    return std::fseek(stream, offset, whence) == 0 ? 0 : 1;
}

long dFile::Tell()
{
    return stream ? std::ftell(stream) : 0;
}

long dFile::GetSize()
{
    if (!stream)
        return -1;
    // The position is put back afterwards, so callers such as CopyTo can ask for the size in the
    // middle of a transfer.
    long at = std::ftell(stream);
    if (std::fseek(stream, 0, SEEK_END) != 0)
        return -1;
    long end = std::ftell(stream);
    std::fseek(stream, at, SEEK_SET);
    lastOp = 0;
    return end;
}

int dFile::Rewind()
{
    if (stream)
        std::rewind(stream);
    lastOp = 0;
    return 0;
}

int dFile::Close()
{
    if (!stream)
        return 0;
    // Closing also writes out what the C library still buffers, so a failure here can mean lost
    // data.
    int r = std::fclose(stream);
    stream = nullptr;
    return r == 0 ? 0 : 1;
}

int dFile::ChSize(long newSize)
{
    if (!stream)
        return 1;
    // The resize goes by name, so the stream is closed first and its buffered data reaches the
    // file. Afterwards the file is open again at its start; if the resize fails, it stays closed.
    bool closed = std::fclose(stream) == 0;
    stream = nullptr;
    if (!platform::ResizeFile(name, newSize))
        return 1;
    int r = Assign(name);
    return closed ? r : 1;
}

// op is 1 for reading and 2 for writing. lastOp 0 means the stream was just opened or positioned,
// so either may follow without a seek.
void dFile::Turn(int op)
{
    // The C streams need a positioning call between a write and a read on an update stream.
    if (lastOp != 0 && lastOp != op)
        std::fseek(stream, 0, SEEK_CUR);
    lastOp = op;
}

unsigned dFile::Read(void* data, unsigned itemSize, unsigned itemCount)
{
    if (!stream || itemSize == 0 || itemCount == 0)
        return 0;
    Turn(1);
    // Counts whole items, not bytes.
    return unsigned(std::fread(data, itemSize, itemCount, stream));
}

unsigned dFile::Write(const void* data, unsigned itemSize, unsigned itemCount)
{
    if (!stream || itemSize == 0 || itemCount == 0)
        return 0;
    Turn(2);
    return unsigned(std::fwrite(data, itemSize, itemCount, stream));
}

// The result is 1 for written text and 0 for a failure or an empty text, the reverse of the 0 for
// success that Create and Seek give.
int dFile::WriteS(const AnsiString& text)
{
    if (text.IsEmpty())
        return 0;
    return Write(text.c_str(), unsigned(text.Length()), 1) == 1 ? 1 : 0;
}

int dFile::Flush()
{
    if (!stream)
        return 0;
    lastOp = 0;
    return platform::CommitFile(stream);
}

int dFile::HandOver()
{
    if (!stream)
        return 0;
    lastOp = 0;
    // Passes the C library's buffer on to the system; unlike Flush it does not go through
    // CommitFile.
    return std::fflush(stream) == 0 ? 0 : -1;
}

unsigned dFile::Read2(void* data, int n)
{
    if (n <= 0)
        return 0;
    return Read(data, 1, unsigned(n));
}

int dFile::LongRead(void* data, unsigned long n)
{
    // The upper limit protects the cast to unsigned where long has 64 bits.
    if (!stream || n == 0 || n > 0xFFFFFFFFul)
        return 0;
    // The whole block is a single item, so a partial read counts as failure.
    return Read(data, unsigned(n), 1) == 1 ? 1 : 0;
}

int dFile::WrLog(const char* text)
{
    if (text && *text)
        Write(text, unsigned(std::strlen(text)), 1);
    WriteS("\r\n");
    return 0;
}

// Writes the text as it is; only the overload for a char pointer adds a line end.
int dFile::WrLog(const AnsiString& text)
{
    WriteS(text);
    return 0;
}

int dFile::Remove()
{
    Close();
    return platform::RemoveFile(name) ? 0 : -1;
}

DFILESTATUS dFile::GetStatus(const AnsiString& fileName)
{
    // If the write time cannot be had, the status goes back as constructed.
    DFILESTATUS status;
    int64_t written = 0;
    if (platform::FileWriteTime(fileName.c_str(), written)) {
        // The machine's local time read in the library's own zone, as WinDateTimeToUnix reads it.
        platform::LocalTime t = platform::LocalTimeOf(written);
        // The values follow the member order of the structs: day before month, minute before hour.
        ce_date date{t.year, uint8_t(t.day), uint8_t(t.month)};
        ce_time time{uint8_t(t.minute), uint8_t(t.hour), 0, uint8_t(t.second)};
        status.writeTime = qdostounix(&date, &time);
    }
    return status;
}

// ---- mFile ----

mFile::mFile(const char* fileName)
{
    blockSize = 32000;
    isMemoryFile = 1;
    // The name touches no disk file until SaveToDisk uses it.
    Create(fileName ? fileName : "tempMemoryFile.$$$", -1);
}

mFile::~mFile()
{
    Close();
}

int mFile::Create(const AnsiString& fileName, long newSize)
{
    if (!SetName(fileName))
        return 1;
    size = newSize == -1 ? 0 : int32_t(newSize);
    // The old content is released only after the name was accepted; a refused name leaves it in
    // place.
    Close();
    stream = new (std::nothrow) TMemoryStream();
    if (!stream)
        return 1;
    return ChSize(size) == 0 ? 0 : 1;
}

int mFile::Assign(const AnsiString& fileName)
{
    // Nothing is read from disk, even if a file of that name exists: the content starts empty.
    return Create(fileName, -1);
}

int mFile::Seek(long offset, int whence)
{
    if (!stream)
        return 1;
    stream->Seek(offset, uint16_t(whence));
    return 0;
}

long mFile::Tell()
{
    return stream ? long(stream->GetPosition()) : 1;
}

long mFile::GetSize()
{
    if (!stream)
        return 1;
    long at = Tell();
    Seek(0, 2);
    long end = Tell();
    Seek(at, 0);
    return end;
}

int mFile::Rewind()
{
    return Seek(0, 0);
}

int mFile::Close()
{
    delete stream;
    // With the pointer cleared, a second Close, such as the destructor's, does nothing.
    stream = nullptr;
    return 0;
}

void mFile::Remove()
{
    Close();
}

int mFile::ChSize(long newSize)
{
    if (!stream || newSize < 0)
        return 1;
    try {
        stream->SetSize(int64_t(newSize));
    } catch (...) { // memory that cannot be had: a failed resize, not an exception
        return 1;
    }
    return 0;
}

unsigned mFile::Read(void* data, unsigned itemSize, unsigned itemCount)
{
    if (!stream)
        return 0;
    // Multiplied in 64 bits because the product of two 32-bit values could wrap; the stream itself
    // takes a signed 32-bit count.
    uint64_t bytes = uint64_t(itemSize) * itemCount;
    if (bytes > 0x7FFFFFFF)
        return 0;
    // All or nothing: a partial read reports 0 items although the position has moved, which CopyTo
    // allows for.
    return uint64_t(stream->Read(data, int32_t(bytes))) == bytes ? itemCount : 0;
}

unsigned mFile::Write(const void* data, unsigned itemSize, unsigned itemCount)
{
    if (!stream)
        return 0;
    uint64_t bytes = uint64_t(itemSize) * itemCount;
    if (bytes > 0x7FFFFFFF)
        return 0;
    try {
        return uint64_t(stream->Write(data, int32_t(bytes))) == bytes ? itemCount : 0;
    } catch (...) { // memory that cannot be had: a short write
        return 0;
    }
}

int mFile::WriteS(const AnsiString& text)
{
    return Write(text.c_str(), unsigned(text.Length()), 1) == 1 ? 1 : 0;
}

int mFile::Flush()
{
    return 0;
}

int mFile::SaveToDisk()
{
    if (!stream)
        return 1;
    dFile disk;
    // Create, not Assign: the file must end where the content ends.
    if (disk.Create(name, -1) != 0)
        return 1;
    // CopyTo starts at the current position, so the stream is rewound for a full copy and then
    // returned to where the caller had it.
    long at = Tell();
    Seek(0, 0);
    int result = CopyTo(disk, static_cast<unsigned long>(-1));
    Seek(at, 0);
    // Buffered bytes may fail to reach the disk only at this point, so the result of closing
    // counts too.
    if (disk.Close() != 0)
        result = 1;
    return result;
}

// ---- the arrays' file output ----

bool ArrayWriteBytes(xFile& file, const void* bytes, int32_t n)
{
    // An empty array has nothing to write and counts as success.
    return n <= 0 || file.Write(bytes, unsigned(n), 1) == 1;
}

bool ArraySaveBytes(const AnsiString& fileName, const void* bytes, int32_t n)
{
    dFile file;
    if (file.Create(fileName, -1) != 0)
        return false;
    bool written = ArrayWriteBytes(file, bytes, n);
    // Close stands first so that the file is closed even after a failed write.
    return file.Close() == 0 && written;
}
