#include "hooklib/Exename.h"

#include <windows.h>

#include <shlobj.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>

namespace {

// The size the toolhelp records are declared with: PROCESSENTRY32W (556 bytes in a 32-bit program).
constexpr DWORD processEntrySize = sizeof(PROCESSENTRY32W);
constexpr DWORD processQueryAndRead = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ; // 0x410
constexpr DWORD processQueryLimited = 0x1000; // PROCESS_QUERY_LIMITED_INFORMATION, Vista and later
constexpr DWORD moduleNameLimit = 260;

using EnumProcessesFn = BOOL(WINAPI*)(DWORD*, DWORD, DWORD*);
using EnumProcessModulesFn = BOOL(WINAPI*)(HANDLE, HMODULE*, DWORD, DWORD*);
using GetModuleNameFn = DWORD(WINAPI*)(HANDLE, HMODULE, LPWSTR, DWORD);
using QueryImageNameFn = BOOL(WINAPI*)(HANDLE, DWORD, LPWSTR, PDWORD);
using CreateSnapshotFn = HANDLE(WINAPI*)(DWORD, DWORD);
using ProcessWalkFn = BOOL(WINAPI*)(HANDLE, PROCESSENTRY32W*);

template <class Fn>
Fn Bind(HMODULE library, const char* name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// At most moduleNameLimit characters of a name the system wrote into the buffer.
WideString NameText(const wchar_t* name, DWORD length)
{
    return WideString(std::u16string(reinterpret_cast<const char16_t*>(name),
                                     size_t(std::min<DWORD>(length, moduleNameLimit))));
}

// The name of the process's first module (its executable) by one of the PSAPI name functions.
WideString FirstModuleName(DWORD processId, EnumProcessModulesFn enumModules, GetModuleNameFn moduleName)
{
    if (!enumModules || !moduleName)
        return WideString();
    HANDLE process = OpenProcess(processQueryAndRead, FALSE, processId);
    if (!process)
        return WideString();
    WideString result;
    HMODULE first = nullptr;
    DWORD needed = 0;
    if (enumModules(process, &first, sizeof first, &needed) && first) {
        wchar_t name[moduleNameLimit + 1] = {};
        result = NameText(name, moduleName(process, first, name, moduleNameLimit));
    }
    CloseHandle(process);
    return result;
}

// The process's image path by QueryFullProcessImageNameW; empty where the system lacks it or the
// process cannot be opened even for limited queries.
WideString FullImageName(HMODULE kernel, DWORD processId)
{
    auto queryImageName = Bind<QueryImageNameFn>(kernel, "QueryFullProcessImageNameW");
    if (!queryImageName)
        return WideString();
    HANDLE process = OpenProcess(processQueryLimited, FALSE, processId);
    if (!process)
        return WideString();
    wchar_t name[moduleNameLimit + 1] = {};
    DWORD size = moduleNameLimit;
    WideString result = queryImageName(process, 0, name, &size) ? NameText(name, size) : WideString();
    CloseHandle(process);
    return result;
}

} // namespace

// Windows NT 4 has no toolhelp; the process list comes from PSAPI and gives the module's base name.
WideString exename_detail::ExeNameFromProcessList(uint32_t processId)
{
    HMODULE psapi = LoadLibraryA("PSAPI.DLL");
    if (!psapi)
        return WideString();
    auto enumProcesses = Bind<EnumProcessesFn>(psapi, "EnumProcesses");
    auto enumModules = Bind<EnumProcessModulesFn>(psapi, "EnumProcessModules");
    auto baseName = Bind<GetModuleNameFn>(psapi, "GetModuleBaseNameW");
    WideString result;
    if (enumProcesses) {
        // A list that fills the whole buffer may have been cut: double it and ask again.
        std::string buffer;
        DWORD returned = 0;
        for (DWORD size = 1024;; size *= 2) {
            buffer.assign(size, '\0');
            if (!enumProcesses(reinterpret_cast<DWORD*>(buffer.data()), size, &returned)) {
                returned = 0;
                break;
            }
            if (returned < size || size >= (1u << 24))
                break;
        }
        const DWORD* ids = reinterpret_cast<const DWORD*>(buffer.data());
        for (DWORD i = 0; i < returned / sizeof(DWORD); ++i)
            if (ids[i] == processId) {
                result = FirstModuleName(processId, enumModules, baseName);
                break;
            }
    }
    FreeLibrary(psapi);
    return result;
}

// On Windows 9x and NT 5 or later the toolhelp snapshot finds the process; the image name comes from
// the kernel where it can tell it, else from PSAPI.
WideString exename_detail::ExeNameFromSnapshot(uint32_t processId)
{
    HMODULE kernel = LoadLibraryA("Kernel32.DLL");
    if (!kernel)
        return WideString();
    auto createSnapshot = Bind<CreateSnapshotFn>(kernel, "CreateToolhelp32Snapshot");
    auto processFirst = Bind<ProcessWalkFn>(kernel, "Process32FirstW");
    auto processNext = Bind<ProcessWalkFn>(kernel, "Process32NextW");
    HANDLE snapshot = createSnapshot ? createSnapshot(TH32CS_SNAPPROCESS, 0) : INVALID_HANDLE_VALUE;
    if (snapshot == INVALID_HANDLE_VALUE || !processFirst || !processNext) {
        if (snapshot != INVALID_HANDLE_VALUE)
            CloseHandle(snapshot);
        FreeLibrary(kernel);
        return WideString();
    }
    // Module functions of the NT line live in PSAPI; Windows 9x has none.
    HMODULE psapi = LoadLibraryA("PSAPI.DLL");
    auto enumModules = psapi ? Bind<EnumProcessModulesFn>(psapi, "EnumProcessModules") : nullptr;
    auto fileName = psapi ? Bind<GetModuleNameFn>(psapi, "GetModuleFileNameExW") : nullptr;

    WideString result;
    PROCESSENTRY32W entry = {};
    entry.dwSize = processEntrySize;
    for (BOOL more = processFirst(snapshot, &entry); more; more = processNext(snapshot, &entry)) {
        if (entry.th32ProcessID == processId) {
            result = FullImageName(kernel, processId);
            if (result.IsEmpty())
                result = FirstModuleName(processId, enumModules, fileName);
            break;
        }
        entry.dwSize = processEntrySize;
    }
    if (psapi)
        FreeLibrary(psapi);
    CloseHandle(snapshot);
    FreeLibrary(kernel);
    return result;
}

namespace {

// Bytes of an item-ID list, its closing zero length included; 0 for no list.
size_t ItemListSize(const _ITEMIDLIST* list)
{
    if (!list)
        return 0;
    const BYTE* bytes = reinterpret_cast<const BYTE*>(list);
    size_t size = 0;
    for (;;) {
        USHORT cb = 0; // items are byte-packed: read the length without assuming alignment
        std::memcpy(&cb, bytes + size, sizeof cb);
        if (cb == 0)
            return size + sizeof cb;
        size += cb;
    }
}

// The executables of the last few processes asked about. One attach asks for the same window's several
// times in a row (the list check, the template match, the record), and every lookup walks the system's
// process list. A process keeps its executable for life; an entry lasts two seconds, far too short for
// its process id to be given to another program.
class RecentExeNames {
public:
    bool Find(DWORD processId, WideString& exe)
    {
        std::lock_guard<std::mutex> hold(lock_);
        const DWORD now = GetTickCount();
        for (const Entry& e : entries_)
            if (e.processId == processId && now - e.time < lifetimeMs) {
                exe = e.exe;
                return true;
            }
        return false;
    }
    void Keep(DWORD processId, const WideString& exe)
    {
        std::lock_guard<std::mutex> hold(lock_);
        entries_[next_] = Entry{processId, GetTickCount(), exe};
        next_ = (next_ + 1) % std::size(entries_);
    }

private:
    static constexpr DWORD lifetimeMs = 2000;
    struct Entry {
        DWORD processId = 0;
        DWORD time = 0;
        WideString exe;
    };
    std::mutex lock_;
    Entry entries_[4];
    size_t next_ = 0;
};

RecentExeNames& RecentNames()
{
    static RecentExeNames names;
    return names;
}

WideString LookUpExeName(DWORD processId)
{
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    BOOL known = GetVersionExA(&version);
#pragma GCC diagnostic pop
    if (!known)
        return WideString();
    if (version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion == 4)
        return exename_detail::ExeNameFromProcessList(processId);
    if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS ||
        (version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion >= 5))
        return exename_detail::ExeNameFromSnapshot(processId);
    return WideString();
}

} // namespace

static_assert(sizeof(void*) != 4 || processEntrySize == 556);

WideString GetWindowExeNameW(uintptr_t window)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(reinterpret_cast<HWND>(window), &processId);
    if (!processId)
        return WideString();
    WideString exe;
    if (RecentNames().Find(processId, exe))
        return exe;
    exe = LookUpExeName(processId);
    if (!exe.IsEmpty())
        RecentNames().Keep(processId, exe);
    return exe;
}

WideString GetWindowExeBaseNameLowerW(uintptr_t window)
{
    return ExeBaseNameLowerW(GetWindowExeNameW(window));
}

_ITEMIDLIST* PathToItemIdList(const WideString& path)
{
    // An empty path would become "\", the root of whatever drive is current: no folder anyone asked for.
    if (path.IsEmpty())
        return nullptr;
    std::wstring text(path.c_bstr(), size_t(path.Length()));
    if (text.back() != L'\\')
        text += L'\\';
    IShellFolder* desktop = nullptr;
    if (FAILED(SHGetDesktopFolder(&desktop)) || !desktop)
        return nullptr;
    LPITEMIDLIST list = nullptr;
    ULONG eaten = 0;
    HRESULT parsed = desktop->ParseDisplayName(nullptr, nullptr, text.data(), &eaten, &list, nullptr);
    desktop->Release();
    if (FAILED(parsed)) {
        if (list)
            CoTaskMemFree(list);
        return nullptr;
    }
    return list;
}

void StrRetToText(const _ITEMIDLIST* list, const _STRRET* strret, char* buffer, int size)
{
    if (!buffer || size < 1)
        return;
    std::memset(buffer, 0, size_t(size));
    if (!strret)
        return;
    const size_t limit = size_t(size) - 1;
    switch (strret->uType) {
    case STRRET_WSTR: {
        if (!strret->pOleStr)
            return;
        // Converted whole, then cut at a character boundary, so a long text is shortened, not lost.
        int needed = WideCharToMultiByte(CP_ACP, 0, strret->pOleStr, -1, nullptr, 0, nullptr, nullptr);
        if (needed <= 1)
            return;
        std::string text(size_t(needed), '\0');
        WideCharToMultiByte(CP_ACP, 0, strret->pOleStr, -1, text.data(), needed, nullptr, nullptr);
        size_t length = std::strlen(text.c_str());
        size_t take = 0;
        while (take < length) {
            size_t step = IsDBCSLeadByte(BYTE(text[take])) && take + 1 < length ? 2 : 1;
            if (take + step > limit)
                break;
            take += step;
        }
        std::memcpy(buffer, text.data(), take);
        break;
    }
    case STRRET_OFFSET: {
        // The offset is the shell's, but the read stays inside the list it points into.
        size_t listSize = ItemListSize(list);
        if (strret->uOffset >= listSize)
            return;
        const char* text = reinterpret_cast<const char*>(list) + strret->uOffset;
        size_t length = strnlen(text, std::min(limit, listSize - strret->uOffset));
        std::memcpy(buffer, text, length);
        break;
    }
    case STRRET_CSTR: {
        size_t length = strnlen(strret->cStr, std::min(limit, sizeof strret->cStr));
        std::memcpy(buffer, strret->cStr, length);
        break;
    }
    default:
        break;
    }
}
