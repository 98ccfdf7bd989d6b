// The library's file family: the abstract xFile, the disk file dFile over a buffered stream and the
// memory file mFile over a TMemoryStream. Readers and writers take an xFile& and work on either.
//
// Results are plain numbers: opening, positioning and resizing answer 0 for success and 1 for
// failure; reads and writes answer counts. Nothing here throws.
#pragma once

#include "classlib/core/AnsiString.h"

#include <cstdint>
#include <cstdio>

class TMemoryStream;

class xFile {
public:
    AnsiString reservedText; // kept for the record layout; no operation uses it
    int32_t reservedNumber = 0;
    char name[256] = {};       // zero-terminated; a longer name is refused, never cut
    int32_t blockSize = 32000; // block size of CopyTo
    int32_t size = 0;          // asked for at Create, or found when Assign opened an existing file
    uint8_t isMemoryFile = 0;

    xFile() = default;
    xFile(const xFile&) = delete;
    xFile& operator=(const xFile&) = delete;
    virtual ~xFile() = default;

    virtual int Create(const AnsiString& fileName, long newSize) = 0;
    // whence: 0 from the start, 1 from the current position, 2 from the end.
    virtual int Seek(long offset, int whence) = 0;
    virtual long Tell() = 0;
    virtual long GetSize() = 0;
    virtual int Rewind() = 0;
    virtual int Close() { return 0; }
    virtual int Assign(const AnsiString& fileName) = 0;
    virtual int ChSize(long newSize) = 0;
    virtual unsigned Read(void* data, unsigned itemSize, unsigned itemCount) = 0;
    virtual unsigned Write(const void* data, unsigned itemSize, unsigned itemCount) = 0;
    virtual int WriteS(const AnsiString& text);
    // Commits what was written to the disk (a disk file waits for it). 0 on success.
    virtual int Flush() = 0;
    // Hands what the file has buffered to the system, in the order it was written, without waiting
    // for the disk: what a process that stops leaves behind. 0 on success; by default Flush.
    virtual int HandOver() { return Flush(); }

    // Copies count bytes (unsigned long(-1): the rest of this file) from this file's position to the
    // destination's, block by block. 0 when everything was copied, else 1. A short read ends the copy
    // after what was read has been written; a failed write does not stop the following blocks.
    int CopyTo(xFile& destination, unsigned long count);

protected:
    // Takes the name into the name field; false when it does not fit.
    bool SetName(const AnsiString& fileName);
};

// Status of a disk file: the first two fields are always 0.
struct DFILESTATUS {
    int32_t reserved1 = 0;
    int32_t reserved2 = 0;
    uint32_t writeTime = uint32_t(-1); // last write in Unix seconds (the library's zone); -1: no file
};

class dFile : public xFile {
public:
    std::FILE* stream = nullptr;

    dFile() = default;
    ~dFile() override;

    // Creates (or empties) the file and sets it to newSize bytes (-1: empty), positioned at 0.
    int Create(const AnsiString& fileName, long newSize) override;
    int Seek(long offset, int whence) override;
    long Tell() override;
    long GetSize() override; // -1 without a stream
    int Rewind() override;
    int Close() override;
    // Opens an existing file for update (read only when update is denied), or creates a missing one.
    int Assign(const AnsiString& fileName) override;
    int ChSize(long newSize) override;
    unsigned Read(void* data, unsigned itemSize, unsigned itemCount) override;
    unsigned Write(const void* data, unsigned itemSize, unsigned itemCount) override;
    int WriteS(const AnsiString& text) override; // 0 for the empty text
    int Flush() override;
    int HandOver() override; // the stream's buffer only

    unsigned Read2(void* data, int n);                 // bytes read
    int LongRead(void* data, unsigned long n);         // 1 when all n bytes came
    int WrLog(const char* text);                       // the text and a line end
    int WrLog(const AnsiString& text);                 // the text only
    int Remove();                                      // closes and deletes: 0, or -1
    DFILESTATUS GetStatus(const AnsiString& fileName); // any file, not only the open one

private:
    int lastOp = 0; // 1 read, 2 write, 0 positioned: an update stream needs a seek between the two
    void Turn(int op);
};

class mFile : public xFile {
public:
    TMemoryStream* stream = nullptr; // owned

    // Starts empty; a null name becomes "tempMemoryFile.$$$".
    explicit mFile(const char* fileName);
    ~mFile() override;

    int Create(const AnsiString& fileName, long newSize) override;
    int Assign(const AnsiString& fileName) override; // discards the content
    int Seek(long offset, int whence) override;
    long Tell() override;    // 1 without a stream
    long GetSize() override; // 1 without a stream
    int Rewind() override;
    int Close() override;
    int ChSize(long newSize) override;
    unsigned Read(void* data, unsigned itemSize, unsigned itemCount) override;
    unsigned Write(const void* data, unsigned itemSize, unsigned itemCount) override;
    int WriteS(const AnsiString& text) override; // 1 also for the empty text
    int Flush() override;
    int HandOver() override { return 0; } // nothing is buffered

    void Remove();
    // Writes the whole content to the disk file of this file's name, which is left holding exactly
    // that content. 0 when it was saved, 1 otherwise.
    int SaveToDisk();
};
