// Formula projects, their sheets and plug-in libraries.
#include "kelmlib/formula/Cparser.h"

#include "kelmlib/base/Codepages.h"
#include "kelmlib/base/Vformat.h"
#include "kelmlib/base/Vmsgbox.h"
#include "kelmlib/base/Vparse.h"

#include "classlib/core/SysUtils.h"
#include "platform/Diskshell.h"
#include "platform/Dynlib.h"
#include "platform/Fileio.h"
#include "platform/Filemove.h"
#include "platform/Fsys.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

// One registered function of a plug-in library: the object as it was put into the process-wide
// library, its name and its class then. The record never follows the pointer (the object may have
// been replaced and destroyed since): it is only compared with what the library holds under the
// name, and that object's class must be the one recorded, so that another object made later at the
// same address is never taken for it.
struct DLLREGISTEREDFUNCTION {
    SMathFunction* object = nullptr;
    AnsiString name;
    const std::type_info* type = nullptr;
};

struct DLLFUNCTIONRECORDS {
    std::vector<DLLREGISTEREDFUNCTION> libraries[maxProjectLibraries];
};

namespace {

// The largest file a project or a sheet may have: its length must fit the int of EnCryptSrc.
constexpr int64_t maxSourceFileSize = INT32_MAX - 1;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// How reading a whole file ended.
enum class vReadResult { notOpened, notRead, read };

// Reads a whole file, opened for reading only (a missing file is not created), into a new[] buffer
// with a zero after its bytes. notRead when it opened but could not be read whole, or is larger
// than a project or sheet may be: such a file fails like a failed allocation.
vReadResult ReadWholeFile(const AnsiString& path, char*& data, int64_t& size)
{
    data = nullptr;
    size = 0;
    std::unique_ptr<std::FILE, FileCloser> f(platform::OpenFile(path.str(), "rb"));
    if (!f)
        return vReadResult::notOpened;
    // The stream tells the length in a long, which on Windows holds 32 bits: a larger file may come
    // back negative or cut to its low bits. The read below must therefore end exactly at the end of
    // the file, or the file is refused.
    if (std::fseek(f.get(), 0, SEEK_END) != 0)
        return vReadResult::notRead;
    const int64_t length = std::ftell(f.get());
    if (length < 0 || length > maxSourceFileSize || std::fseek(f.get(), 0, SEEK_SET) != 0)
        return vReadResult::notRead;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size_t(length) + 1]);
    if (!buffer)
        return vReadResult::notRead;
    if (length > 0 && std::fread(buffer.get(), 1, size_t(length), f.get()) != size_t(length))
        return vReadResult::notRead;
    if (std::fgetc(f.get()) != EOF)
        return vReadResult::notRead;
    buffer[size_t(length)] = 0;
    data = buffer.release();
    size = length;
    return vReadResult::read;
}

// Sheets whose file name holds ".MATH_SRC" in any letter case are plain text; others are scrambled.
bool IsScrambledSheetName(const AnsiString& path)
{
    return Pos(Downcase(path), Downcase(".MATH_SRC")) == 0;
}

// The folder part of a path, its last separator included; empty when the path names no folder.
std::string FolderOf(const std::string& path)
{
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    const char last = folder.back();
    return last == '\\' || last == '/' ? folder + name : folder + '/' + name;
}

// The path made full against the current folder; empty when the current folder cannot be had.
std::string FullPath(const std::string& path)
{
    if (platform::IsFullPath(path))
        return path;
    std::string current;
    if (!platform::DiskShellSeam.Current().CurrentFolder(current) || current.empty())
        return std::string();
    return JoinPath(current, path);
}

// The text of the project variable prefix + number, without quotes; empty when it is not set.
AnsiString ProjectItem(MATHENGINE& script, const char* prefix, int32_t number)
{
    AnsiString value;
    script.GetTextValueByName((prefix + std::to_string(number)).c_str(), value);
    return GetStringText(value);
}

void ReportLoadFailure(const AnsiString& item, const AnsiString& projectPath)
{
    StopMessage("Ошибка загрузки библиотеки : " + item + " для модуля " + projectPath, "Стоп");
}

// Drops from the records the object now registered under the name: it is about to be replaced.
void ForgetReplaced(DLLFUNCTIONRECORDS& records, int32_t count, const MathObjectContainer& table,
                    const AnsiString& name)
{
    const SMathObject* current = table.At(table.IndexOf(name.c_str()));
    if (!current)
        return;
    for (int32_t k = 0; k < count; ++k) {
        std::vector<DLLREGISTEREDFUNCTION>& mine = records.libraries[k];
        for (size_t i = 0; i < mine.size(); ++i) {
            if (mine[i].object == current) {
                mine.erase(mine.begin() + std::ptrdiff_t(i));
                return;
            }
        }
    }
}

} // namespace

// ---- scramble -----------------------------------------------------------------------------------

// Sheet files are kept scrambled so that they do not read as plain text; this hides nothing from
// anyone who has this code. Each byte gets an offset that depends only on its position, through a
// fixed cycle: -1 takes off exactly what +1 put on, so any bytes come back, zeros included.
void EnCryptSrc(char* buffer, int& length, int direction)
{
    static constexpr uint8_t cycle[] = {0x3B, 0xA6, 0x11, 0x5D, 0xE2, 0x77, 0x08, 0xC9,
                                        0x94, 0x2F, 0x6A, 0xD3, 0x41, 0xBE, 0x85, 0x1C};
    constexpr int cycleLength = int(sizeof cycle);
    if (!buffer || length <= 0 || (direction != 1 && direction != -1))
        return;
    for (int i = 0; i < length; ++i) {
        const unsigned offset = cycle[i % cycleLength];
        const unsigned byte = static_cast<unsigned char>(buffer[i]);
        buffer[i] = char(uint8_t(direction > 0 ? byte + offset : byte - offset));
    }
}

// ---- OneSheet -----------------------------------------------------------------------------------

OneSheet::~OneSheet()
{
    Clear();
}

void OneSheet::Clear()
{
    delete[] src;
    src = nullptr;
}

void OneSheet::Set(const char* text)
{
    Clear();
    loadFailed_ = false;
    if (!text)
        return;
    const size_t n = std::strlen(text);
    src = new char[n + 1];
    std::memcpy(src, text, n + 1);
}

void OneSheet::Set(const AnsiString& sheetName, const char* text)
{
    name = sheetName;
    Set(text);
}

bool OneSheet::LoadSheet(const AnsiString& path)
{
    name = path;
    Clear();
    const bool scrambled = IsScrambledSheetName(path);
    char* data = nullptr;
    int64_t size = 0;
    const vReadResult result = ReadWholeFile(path, data, size);
    loadFailed_ = result != vReadResult::read;
    if (loadFailed_) {
        // A file that opened but did not read whole leaves no name; one that did not open keeps it.
        if (result == vReadResult::notRead)
            name = AnsiString();
        return false;
    }
    src = data;
    if (scrambled) {
        int length = int(size);
        EnCryptSrc(src, length, -1);
    }
    return true;
}

bool OneSheet::SaveSheet(const AnsiString& path)
{
    const std::string target = path.str();
    if (target.empty() || loadFailed_)
        return false;
    const size_t length = src ? std::strlen(src) : 0;
    if (int64_t(length) > maxSourceFileSize)
        return false;
    // The text in memory is never touched: a copy is scrambled and written.
    std::unique_ptr<char[]> bytes(new (std::nothrow) char[length + 1]);
    if (!bytes)
        return false;
    if (length > 0)
        std::memcpy(bytes.get(), src, length);
    if (IsScrambledSheetName(path)) {
        int n = int(length);
        EnCryptSrc(bytes.get(), n, 1);
    }
    // A new file beside the old one takes its place only once it is complete.
    const std::string fresh = target + ".~new";
    std::FILE* f = platform::OpenFile(fresh, "wb");
    if (!f)
        return false;
    bool done = length == 0 || std::fwrite(bytes.get(), 1, length, f) == length;
    done = platform::CommitFile(f) == 0 && done;
    done = std::fclose(f) == 0 && done;
    done = done && platform::MoveReplacing(fresh, target);
    if (!done)
        platform::RemoveFile(fresh);
    return done;
}

// ---- ResourceManager ----------------------------------------------------------------------------

ResourceManager::ResourceManager()
{
    DecimalSeparator = '.';
}

ResourceManager::~ResourceManager()
{
    UnloadProject();
    delete dllFunctions;
}

bool ResourceManager::LoadProject(const AnsiString& path)
{
    UnloadProject();
    char* text = nullptr;
    int64_t size = 0;
    if (ReadWholeFile(path, text, size) != vReadResult::read)
        return false;
    if (size == 0) {
        // Nothing to read is no project.
        delete[] text;
        return false;
    }
    projectText = text;

    MATHENGINE script;
    script.vars.Clear();
    if (script.ownFunctions.objects)
        script.ownFunctions.objects->Clear();
    script.ParseSource(AnsiString(projectText), false);

    script.GetTextValueByName("remark", remark);
    script.GetTextValueByName("ver", ver);
    script.GetTextValueByName("author", author);
    script.GetTextValueByName("name", name);
    script.GetTextValueByName("face", face);
    face = GetStringText(face);

    // Plug-ins load from the project's folder (or the full path given), never through the search.
    const std::string folder = FolderOf(path.str());
    for (int32_t i = 0; i < maxProjectLibraries; ++i) {
        const AnsiString library = ProjectItem(script, "dll_lib_", i);
        if (library.IsEmpty())
            continue;
        const std::string file =
            platform::IsFullPath(library.str()) ? library.str() : JoinPath(folder, library.str());
        if (!LoadDllLibrary(AnsiString(file)))
            ReportLoadFailure(library, path);
    }
    for (int32_t i = 0; i < maxProjectSheets; ++i) {
        const AnsiString sheet = ProjectItem(script, "math_lib_", i);
        if (!sheet.IsEmpty() && !LoadSheet(sheet))
            ReportLoadFailure(sheet, path);
    }
    projectPath = path;
    return true;
}

void ResourceManager::UnloadProject()
{
    UnloadDlls();
    UnloadSheets();
    projectPath = AnsiString();
    name = AnsiString();
    remark = AnsiString();
    ver = AnsiString();
    author = AnsiString();
    face = AnsiString();
    delete[] projectText;
    projectText = nullptr;
}

bool ResourceManager::LoadDllLibrary(const AnsiString& path)
{
    if (dllCount < 0 || dllCount >= maxProjectLibraries)
        return false;
    const std::string file = FullPath(path.str());
    if (file.empty() || !platform::FileExists(file))
        return false;
    platform::LibraryHandle library = platform::LoadLibraryAt(file);
    if (!library)
        return false;
    auto count = reinterpret_cast<DLLLibGetNumFunctionsContainsProc>(
        platform::LibrarySymbol(library, "DLLLibGetNumFunctionsContains"));
    auto make = reinterpret_cast<DLLLibAllocateAndGetFuncByNumProc>(
        platform::LibrarySymbol(library, "DLLLibAllocateAndGetFuncByNum"));
    MathObjectContainer* table = GlobalFunctionLibrary->objects;
    if (!count || !make || !table) {
        // Not one of ours: released at once and not counted.
        platform::FreeLoadedLibrary(library);
        return false;
    }
    if (!dllFunctions)
        dllFunctions = new DLLFUNCTIONRECORDS;
    std::vector<DLLREGISTEREDFUNCTION>& mine = dllFunctions->libraries[dllCount];
    mine.clear();
    // Counted whatever happens below: what it registered must leave with it.
    dllHandles[dllCount] = library;
    ++dllCount;
    try {
        for (int32_t i = 0; i < count(); ++i) {
            SMathFunction* f = make(i);
            if (!f)
                continue;
            mine.reserve(mine.size() + 1);
            ForgetReplaced(*dllFunctions, dllCount, *table, f->name);
            DLLREGISTEREDFUNCTION record{f, f->name, &typeid(*f)};
            if (table->Register(f) >= 0)
                mine.push_back(std::move(record));
        }
    } catch (...) {
        // A library that fails half-way keeps what it registered until it is unloaded.
    }
    return true;
}

void ResourceManager::UnloadDlls()
{
    const int32_t loaded =
        dllCount < 0 ? 0 : (dllCount > maxProjectLibraries ? maxProjectLibraries : dllCount);
    MathObjectContainer* table = GlobalFunctionLibrary->objects;
    for (int32_t k = 0; k < loaded; ++k) {
        if (dllFunctions) {
            for (const DLLREGISTEREDFUNCTION& r : dllFunctions->libraries[k]) {
                if (!table)
                    break;
                const int32_t slot = table->IndexOf(r.name.c_str());
                const SMathObject* current = table->At(slot);
                // Replaced since (by another library or the host): no longer this library's.
                if (!current || current != r.object || &typeid(*current) != r.type)
                    continue;
                delete static_cast<SMathFunction*>(table->Detach(slot));
            }
            dllFunctions->libraries[k].clear();
        }
        platform::FreeLoadedLibrary(dllHandles[k]);
        dllHandles[k] = nullptr;
    }
    dllCount = 0;
}

bool ResourceManager::LoadSheet(const AnsiString& path)
{
    if (sheetCount < 0 || sheetCount >= maxProjectSheets)
        return false;
    if (!sheets[sheetCount].LoadSheet(path))
        return false;
    ++sheetCount;
    return true;
}

void ResourceManager::UnloadSheets()
{
    const int32_t loaded =
        sheetCount < 0 ? 0 : (sheetCount > maxProjectSheets ? maxProjectSheets : sheetCount);
    for (int32_t i = 0; i < loaded; ++i)
        sheets[i].Clear();
    sheetCount = 0;
}

void ResourceManager::CalcSheet(const AnsiString& sheetName)
{
    const char* s = GetSheetByName(sheetName);
    if (!s)
        return;
    const AnsiString source(s);
    vars.Clear();
    if (ownFunctions.objects)
        ownFunctions.objects->Clear();
    ParseSource(source, false);
}

char* ResourceManager::GetSheetByName(const AnsiString& sheetName)
{
    for (OneSheet& sheet : sheets) {
        if (sheet.name == sheetName)
            return sheet.src;
    }
    return nullptr;
}

char* ResourceManager::GetSheetByNum(int32_t index)
{
    return index >= 0 && index < maxProjectSheets ? sheets[index].src : nullptr;
}

char* ResourceManager::GetPrjInitials()
{
    return projectText;
}
