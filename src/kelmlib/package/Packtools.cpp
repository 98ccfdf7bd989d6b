/*
 * Moves data between files, packages and memory blocks, and handles working folders, free space
 * and the recycle bin. A file becomes content suited to its extension, is compressed and put
 * behind a small header; the way back reads such a block from a package and believes the header
 * only after measuring the stream. Package reads here go through the GetObjBody that fills a
 * block, which checks the catalogue record's sizes before it allocates. FillProgramWorkDir records
 * the folder from which SetCurDir starts.
 */
#include "kelmlib/package/Packtools.h"

#include "kelmlib/base/Byteorder.h"
#include "kelmlib/base/Formtext.h"
#include "kelmlib/base/Usefullib.h"
#include "kelmlib/base/Vformat.h"
#include "kelmlib/base/Vmsgbox.h"
#include "kelmlib/base/Vparse.h"
#include "kelmlib/package/Fpacket.h"
#include "kelmlib/package/Fpacketinternal.h"
#include "kelmlib/package/Packer.h"

#include "classlib/core/FileSys.h"
#include "platform/Diskshell.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// Deflate never makes more than about 1032 bytes out of one packed byte (its longest match, 258
// bytes, costs at least two bits); a header that claims more cannot be true.
constexpr int64_t maxInflateRatio = 1032;

int64_t MaxUnpackedSize(int64_t packed)
{
    return packed * maxInflateRatio + maxInflateRatio;
}

// The extension of the file name's last component, in lower case; empty when it has none.
std::string LowerExtension(const AnsiString& fileName)
{
    const std::string& name = fileName.str();
    const size_t leaf = name.find_last_of("\\/:");
    const size_t dot = name.rfind('.');
    // A dot before the last separator belongs to a folder: "c:\a.b\file" has no extension, while
    // "x.tar.GZ" gives "gz".
    if (dot == std::string::npos || (leaf != std::string::npos && dot < leaf))
        return std::string();
    std::string extension = name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension;
}

// The file's text up to its first zero byte; false when it cannot be read.
bool LoadText(const AnsiString& fileName, std::string& text)
{
    TMEM block(-1);
    if (!block.LoadFrom(fileName, true) || !block.data)
        return false;
    text = reinterpret_cast<const char*>(block.data);
    return true;
}

// Blanks a source's text outside the generated part: everything up to the end of the opening
// marker and everything from the closing marker to the end.
void KeepGeneratedPart(std::string& text)
{
    static constexpr char begin[] = "// Begin GC source code";
    static constexpr char end[] = "// End GC source code";
    const size_t opening = text.find(begin);
    if (opening != std::string::npos)
        std::fill_n(text.begin(), opening + std::strlen(begin), ' ');
    // This search runs after the head is blanked, so a closing marker standing before the opening
    // one is already gone and cannot wipe the generated part. A missing marker leaves its side of
    // the text as it is.
    const size_t closing = text.find(end);
    if (closing != std::string::npos)
        std::fill(text.begin() + std::ptrdiff_t(closing), text.end(), ' ');
}

// The bytes LoadAndCompress packs for the file; false when the file cannot be read.
bool LoadContent(const AnsiString& fileName, TMEM& content)
{
    const std::string extension = LowerExtension(fileName);
    if (extension == "h" || extension == "cpp") {
        std::string text;
        if (!LoadText(fileName, text))
            return false;
        if (extension == "cpp")
            KeepGeneratedPart(text);
        PrepareTextForParsing(AnsiString(std::move(text)), &content, nullptr, true);
        return true;
    }
    if (extension == "dfm") {
        content.Assign(ConvertFromDfm(LoadStringFrom(fileName), false));
        return true;
    }
    return content.LoadFrom(fileName, false);
}

} // namespace

bool LoadAndCompress(const AnsiString& fileName, TMEM* memory, const char* packer)
{
    if (!memory || !packer || !*packer || !FileExists(fileName))
        return false;
    try {
        TMEM content(-1);
        if (!LoadContent(fileName, content) || content.size <= 0 || !content.data)
            return false;
        const int32_t capacity = PackedCapacity(content.size);
        // packedSize cannot exceed capacity, so this also keeps the header-plus-body sum below
        // within 32 bits.
        if (capacity < 0 || int64_t(capacity) + packedFileHeaderSize > INT32_MAX)
            return false;
        std::vector<unsigned char> packed(static_cast<size_t>(capacity));
        int32_t packedSize = capacity;
        TCompressor compressor;
        if (!compressor.Process(true, content.data, packer, packedSize, content.size, packed.data()))
            return false;
        // The caller's block is first touched here, so a failure to read or pack leaves its old
        // content.
        memory->Set(packedFileHeaderSize + packedSize, 0);
        char* header = reinterpret_cast<char*>(memory->data);
        // The content size lies at offset 0, the packed size at 4 and the packer name at 8.
        // DecompressFrom reads the same layout, so the two must change together.
        PutSizedINT(header, content.size, 4, true);
        PutSizedINT(header + 4, packedSize, 4, true);
        // strncpy pads a short name with zeros but adds no terminator to one that fills the field,
        // hence the strnlen in the reader.
        std::strncpy(header + 8, packer, packedFilePackerField);
        std::memcpy(memory->data + packedFileHeaderSize, packed.data(), size_t(packedSize));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

int32_t DecompressFrom(FPACK* package, const AnsiString& name, TMEM* memory)
{
    if (!memory)
        return 0;
    int32_t size = 0;
    try {
        TMEM body(-1);
        if (package && package->GetObjBody(name, &body) && body.size >= packedFileHeaderSize && body.data) {
            const char* header = reinterpret_cast<const char*>(body.data);
            const int64_t unpacked = GetSizedINT(header, 4, true);
            const int64_t packed = GetSizedINT(header + 4, 4, true);
            const std::string packer(header + 8, strnlen(header + 8, packedFilePackerField));
            // The sizes are range-checked before they are narrowed or used as lengths, and the
            // stream must give exactly the claimed size before a block is made for it. A header
            // claiming 5000 bytes over a stream of 4000 is refused here.
            if (unpacked >= 0 && packed >= 0 && packedFileHeaderSize + packed <= body.size &&
                unpacked < INT32_MAX &&
                UnpackedLength(body.data + packedFileHeaderSize, int32_t(packed), packer.c_str(), unpacked) ==
                    unpacked) {
                // The block is one byte longer than the content. The capacity passed below leaves
                // that byte out, and so does the returned count.
                memory->Set(long(unpacked + 1), 0);
                size = int32_t(unpacked);
                TCompressor compressor;
                if (compressor.Process(false, body.data + packedFileHeaderSize, packer.c_str(), size,
                                       int32_t(packed), memory->data))
                    return size;
            }
        }
    } catch (const std::bad_alloc&) {
    }
    // Failures after the null check meet here: the caller gets an emptied block and 0.
    memory->Set(0, 0);
    return 0;
}

bool LoadOnePacketObject(const AnsiString& reference, TMEM* memory)
{
    if (reference.IsEmpty() || !memory)
        return false;
    SStrings pieces("", '|', 3);
    BreakList(reference, &pieces, '|', true, true);
    if (pieces.Count == 0)
        return false;
    // Missing pieces take the last one given: "f|x" uses x as both pocket and object, and a lone
    // "f" serves as all three. The min keeps the index within the three pieces asked for.
    const AnsiString& last = pieces.Pieces[std::min(pieces.Count, 3) - 1];
    const AnsiString file = pieces.Pieces[0];
    const AnsiString pocket = pieces.Count > 1 ? pieces.Pieces[1] : last;
    const AnsiString object = pieces.Count > 2 ? pieces.Pieces[2] : last;
    // Checked before Open, which can create a missing file.
    if (!FileExists(file))
        return false;
    FPACK package;
    package.UseDiskFile();
    bool loaded = false;
    if (package.Open(file, nullptr, 10000, false) &&
        (pocket.IsEmpty() || package.SetPocket(pocket.c_str(), -1, false, true)) &&
        package.GetObjectRecByName(object))
        loaded = package.GetObjBody(object, memory);
    package.Free();
    package.DiskFile.Close();
    return loaded;
}

bool TUniCopier::MoveAllToBasket()
{
    std::string paths;
    // Builds a list closed by a double zero: "a" and "b" become a, zero, b, zero, zero. An empty
    // name would put two zeros together and end the list early, so it is skipped.
    for (Node* node = Head; node; node = node->Next) {
        if (!node->Item || node->Item->Name.IsEmpty())
            continue;
        paths += node->Item->Name.str();
        paths += '\0';
    }
    paths += '\0';
    return platform::DiskShellSeam.Current().MoveToRecycleBin(paths, PackToolsOwnerWindow());
}

AnsiString DiskInfoHolder::GetTempDir()
{
    std::string value;
    if (!platform::DiskShellSeam.Current().Environment("TEMP", value) || value.empty() || value.size() > 260)
        return AnsiString("c:\\temp");
    return AnsiString(value);
}

bool DiskInfoHolder::SetCurDir(const AnsiString& folder)
{
    platform::DiskShell& shell = platform::DiskShellSeam.Current();
    const char* failed = nullptr;
    // Going to ProgramWorkDir first makes a relative folder count from there. When only the second
    // step fails, the current folder stays ProgramWorkDir.
    if (!shell.SetCurrentFolder(ProgramWorkDir.str()))
        failed = ProgramWorkDir.c_str();
    else if (!shell.SetCurrentFolder(folder.str()))
        failed = folder.c_str();
    if (!failed)
        return true;
    ShowMessageBox(AnsiString("Ошибка выбора директории:") + failed, "Стоп", mbOkCancel | mbIconQuestion);
    return false;
}

bool DiskInfoHolder::FillProgramWorkDir()
{
    platform::DiskShell& shell = platform::DiskShellSeam.Current();
    std::string folder;
    const bool known = shell.CurrentFolder(folder);
    ProgramWorkDir = known ? AnsiString(folder) : AnsiString();
    TempDir = GetTempDir();
    int64_t free = 0;
    // A failed query counts as 0 free bytes and so ends in the warning too. With 1500000 bytes
    // free the box shows 1464 KB and the answer is false, though the fields are already filled.
    FreeSpace = shell.FreeBytesOfCurrentDrive(free) ? free : 0;
    if (FreeSpace < 2000000) {
        const AnsiString text = AnsiString("На диске недостаточно свободного места. Свободно : ") +
                                std::to_string(FreeSpace / 1024) +
                                " KB\rПродолжение работы может привести к сбоям.";
        ShowMessageBox(text, "Стоп", mbOk);
        return false;
    }
    return known;
}

bool FPACK::GetObjBody(const AnsiString& name, TMEM* memory)
{
    const ONEOBJECTDESCRIPTOR* record = GetObjectRecByName(name);
    if (!record || !memory)
        return false;
    const int64_t size = record->size;
    const int64_t stored = record->storedSize;
    // The record comes from the file: the block is made only as large as its stored bytes can give.
    const int64_t limit = record->IsRaw() ? stored : MaxUnpackedSize(stored);
    // A packed body of 100 stored bytes may claim at most 100 * 1032 + 1032 = 104232 bytes, a raw
    // one no more than its stored size.
    if (size < 0 || stored < 0 || stored > GetFileSize() || size > limit ||
        !FpackInternals::Backed(*this, *record))
        return false;
    try {
        memory->Set(long(size), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The block holds exactly the object's size, which buffer size -1 vouches for (an empty body
    // reads into a byte of its own).
    unsigned char none = 0;
    return GetObjectA(name, memory->data ? memory->data : &none, -1, nullptr);
}

bool FPACK::GetObjBody(const AnsiString& name, xFile* file)
{
    if (!file || !GetObjectRecByName(name))
        return false;
    // The body is read whole before anything is written, so a failed read leaves the file
    // untouched. An empty body succeeds without a write.
    TMEM body(-1);
    if (!GetObjBody(name, &body))
        return false;
    return body.size == 0 || file->Write(body.data, unsigned(body.size), 1) == 1;
}
