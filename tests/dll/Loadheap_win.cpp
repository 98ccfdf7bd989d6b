// quillvane_loadheap: loading quillvane.dll allocates no more from the process's heaps than loading a
// trivial DLL of the same run time and imports (bench/Trivialdll_win.cpp) does. It counts the busy
// blocks of every heap of the process (GetProcessHeaps, HeapWalk) right before and right after each
// LoadLibrary.
//
// It also checks that LIBRARY is mapped at the base it was linked for: a hook library that the system
// has to move costs every program it is mapped into a private copy of its relocated pages.
//
// Usage: quillvane_loadheap LIBRARY BASELINE   (paths relative to this program's folder, or absolute)
// Exit code 0 when LIBRARY adds no more blocks than BASELINE and lies at its base, 1 when it adds more
// or was moved, 2 when a DLL could not be loaded or the heaps not walked.
#include "bench/Loadbaseline_win.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

const int loadsCounted = 3;

// Busy blocks in all heaps of the process, or -1 when a heap cannot be walked. Allocates nothing, so
// that the count does not count itself.
long BusyHeapBlocks()
{
    HANDLE heaps[256];
    const DWORD count = GetProcessHeaps(DWORD(std::size(heaps)), heaps);
    if (count == 0 || count > std::size(heaps))
        return -1;
    long busy = 0;
    for (DWORD i = 0; i < count; ++i) {
        if (!HeapLock(heaps[i]))
            return -1;
        PROCESS_HEAP_ENTRY entry = {};
        while (HeapWalk(heaps[i], &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                ++busy;
        const DWORD end = GetLastError();
        HeapUnlock(heaps[i]);
        if (end != ERROR_NO_MORE_ITEMS)
            return -1;
    }
    return busy;
}

// The fewest blocks that one load of the DLL left busy, over a few loads after a first one: the first
// load of any DLL may grow the loader's own tables.
long BlocksAddedByLoad(const std::wstring& path)
{
    HMODULE first = LoadLibraryW(path.c_str());
    if (!first)
        return -1;
    FreeLibrary(first);
    long fewest = -1;
    for (int i = 0; i < loadsCounted; ++i) {
        const long before = BusyHeapBlocks();
        HMODULE library = LoadLibraryW(path.c_str());
        const long after = BusyHeapBlocks();
        if (!library || before < 0 || after < 0)
            return -1;
        FreeLibrary(library);
        fewest = fewest < 0 ? after - before : std::min(fewest, after - before);
    }
    return std::max(fewest, 0L);
}

// The base the DLL file was linked for, read from the file's own headers; 0 when they cannot be read.
uint64_t LinkedBase(const std::wstring& path)
{
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    unsigned char head[4096] = {};
    DWORD read = 0;
    const bool ok = ReadFile(file, head, sizeof head, &read, nullptr);
    CloseHandle(file);
    if (!ok || read < sizeof(IMAGE_DOS_HEADER))
        return 0;
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(head);
    const uint64_t at = uint64_t(uint32_t(dos->e_lfanew));
    if (dos->e_magic != IMAGE_DOS_SIGNATURE || at + sizeof(IMAGE_NT_HEADERS) > read)
        return 0;
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(head + at);
    return nt->Signature == IMAGE_NT_SIGNATURE ? uint64_t(nt->OptionalHeader.ImageBase) : 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: quillvane_loadheap LIBRARY BASELINE\n");
        return 2;
    }
    if (loadbaseline::ReferenceSystemImports() == 0)
        return 2;
    const std::wstring library = loadbaseline::BesideProgram(argv[1]);
    const std::wstring baseline = loadbaseline::BesideProgram(argv[2]);
    const long baselineBlocks = BlocksAddedByLoad(baseline);
    const long libraryBlocks = BlocksAddedByLoad(library);
    if (baselineBlocks < 0 || libraryBlocks < 0) {
        std::fprintf(stderr, "quillvane_loadheap: cannot load %ls or walk the heaps (error %lu)\n",
                     (baselineBlocks < 0 ? baseline : library).c_str(), GetLastError());
        return 2;
    }
    std::printf("heap blocks a load leaves busy: %ls %ld, %ls %ld\n", library.c_str(), libraryBlocks,
                baseline.c_str(), baselineBlocks);
    const uint64_t linked = LinkedBase(library);
    HMODULE loaded = LoadLibraryW(library.c_str());
    const uint64_t mapped = uint64_t(uintptr_t(loaded));
    if (loaded)
        FreeLibrary(loaded);
    std::printf("%ls linked for 0x%llx, mapped at 0x%llx\n", library.c_str(), (unsigned long long)linked,
                (unsigned long long)mapped);
    if (!linked || mapped != linked) {
        std::printf("FAILED: the library was not mapped at the base it was linked for: another module "
                    "lies there\n");
        return 1;
    }
    if (libraryBlocks > baselineBlocks) {
        std::printf("FAILED: the library allocates when it loads (%ld blocks more than the baseline): a "
                    "static object whose constructor allocates or calls the system?\n",
                    libraryBlocks - baselineBlocks);
        return 1;
    }
    return 0;
}
