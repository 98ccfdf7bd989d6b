// Tools around packages: a source, form or data file packed into the packed-file form and unpacked
// again from a package, one object loaded by a reference "package file|pocket|object", files moved
// to the recycle bin, and the program's work and temporary folders with a free-space check.
//
// The packed-file form (the body of a DFILEBODYCOMPRESSED object), little-endian:
//   offset 0   4 bytes   unpacked size (signed)
//   offset 4   4 bytes   packed size (signed)
//   offset 8   10 bytes  packer name, zero-padded, not necessarily zero-terminated
//   offset 18  the packed bytes
#pragma once

#include "kelmlib/base/Fobject.h"
#include "kelmlib/base/Fobjlist.h"

#include "classlib/core/AnsiString.h"
#include "platform/Window.h"

#include <cstdint>

class FPACK;
class TMEM;

inline constexpr int32_t packedFileHeaderSize = 18;
inline constexpr int32_t packedFilePackerField = 10;

// Packs the file into the packed-file form in memory. The content depends on the file's extension:
// ".h" the text prepared for parsing (spaces removed) and its zero; ".cpp" the same, after blanking
// everything up to the end of "// Begin GC source code" and from "// End GC source code" on; ".dfm"
// the form text converted to the parsers' form and its zero; any other file its bytes as they are.
// False when the file does not exist, the content is empty, the packer name is empty or unknown, or
// packing fails; the block is then unchanged.
bool LoadAndCompress(const AnsiString& fileName, TMEM* memory, const char* packer);

// Unpacks the packed-file form stored as the object into the block, which receives the unpacked
// bytes and one zero byte after them. Answers the unpacked length; 0 when the object is missing or
// empty, its header does not hold (negative sizes, packed bytes beyond the body, an unpacked size no
// packed stream of that length can give) or unpacking fails: the block is then left empty.
int32_t DecompressFrom(FPACK* package, const AnsiString& name, TMEM* memory);

// Loads the body of the object named by "package file|pocket|object" into the block. Missing pieces
// are taken from the last one given (a reference without "|" names the file, the pocket and the
// object by the same text); an empty pocket piece means the default pocket. False when the reference
// is empty, the file does not exist, the pocket or the object is missing or the body cannot be read.
// The package is opened for the call only.
bool LoadOnePacketObject(const AnsiString& reference, TMEM* memory);

// A list of file paths: each item's Name is one path.
class TUniCopier : public FOBJLIST<FOBJECT> {
public:
    // Hands every path of the list to the shell's recycle bin in one operation, owned by the
    // application's window when there is one. True when the shell reports success and that nothing
    // was aborted. Empty names are left out (a zero-length path would end the shell's list).
    bool MoveAllToBasket();
};

// The window that owns the shell's questions while files go to the recycle bin: the application's
// window for dialogs when there is one; none where there are no windows.
platform::WindowHandle PackToolsOwnerWindow();

// The program's work folder, the temporary folder and the free space of the current drive.
class DiskInfoHolder {
public:
    AnsiString ProgramWorkDir;
    AnsiString TempDir;
    int64_t FreeSpace = 0; // bytes

    // The environment variable TEMP (a value of up to 260 characters); "c:\temp" when it is not set.
    AnsiString GetTempDir();
    // Makes the work folder the current folder, then the given one; true when both succeed. A
    // failure is shown in a box naming the folder that could not be chosen.
    bool SetCurDir(const AnsiString& folder);
    // Takes the current folder as the work folder, the temporary folder and the free space of the
    // current drive. False when the current folder cannot be read, or when less than 2000000 bytes are
    // free: that is shown in a box.
    bool FillProgramWorkDir();
};
