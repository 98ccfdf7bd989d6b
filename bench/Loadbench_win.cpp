// qlvn_loadbench: what quillvane.dll costs a process that loads it and shows no dialog, side by side
// with the trivial DLL of the same run time and imports (qlvn_trivialdll.dll): the time of a
// LoadLibrary and FreeLibrary (best of the rounds), and the private memory committed while the DLL
// is loaded (GetProcessMemoryInfo PrivateUsage, median of the rounds). The target is a load and free
// in at most twice the trivial DLL's time. It also says whether each DLL was mapped at the image base
// its PE header asks for: a DLL the system must relocate costs every process that loads it the time of
// the relocation and a private copy of every page it fixes up.
//
// Usage: qlvn_loadbench [LIBRARY [BASELINE]]
// Paths are relative to the benchmark's folder unless absolute; by default the library is
// ..\program\quillvane.dll (the build's layout) and the baseline qlvn_trivialdll.dll beside it.
// Exit code: 0 when the target is met, 3 when it is not, 1 or 2 when nothing could be measured.
#include "bench/Loadbaseline_win.h"

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const double targetRatio = 2.0;
const int exitTargetMissed = 3;

// Best of this many rounds of this many loads each.
const int roundCount = 5;
const int loadsPerRound = 50;

struct Cost {
    double bestMs = 0;          // one load and free, best round
    double privateKiB = 0;      // committed while loaded, median of the rounds
    std::vector<double> rounds; // ms per load and free
    std::vector<double> memory; // KiB
};

double PrivateKiB()
{
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                              sizeof counters))
        return 0;
    // Wine leaves PrivateUsage 0 and fills in PagefileUsage, which on Windows is the same commit charge.
    return double(counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage) / 1024;
}

// Milliseconds per LoadLibrary and FreeLibrary over loads of them; negative when the DLL did not load.
double TimeLoads(const std::wstring& path, int loads)
{
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int i = 0; i < loads; ++i) {
        HMODULE library = LoadLibraryW(path.c_str());
        if (!library)
            return -1;
        FreeLibrary(library);
    }
    QueryPerformanceCounter(&end);
    return double(end.QuadPart - start.QuadPart) * 1000 / double(frequency.QuadPart) / loads;
}

// What stays committed between one load of the DLL and its free.
bool MeasureMemory(const std::wstring& path, Cost& cost)
{
    const double before = PrivateKiB();
    HMODULE library = LoadLibraryW(path.c_str());
    if (!library)
        return false;
    const double loaded = PrivateKiB();
    FreeLibrary(library);
    cost.memory.push_back(loaded - before);
    return true;
}

bool MeasureRound(const std::wstring& path, Cost& cost)
{
    const double ms = TimeLoads(path, loadsPerRound);
    if (ms < 0 || !MeasureMemory(path, cost)) {
        std::fprintf(stderr, "qlvn_loadbench: cannot load %ls (error %lu)\n", path.c_str(), GetLastError());
        return false;
    }
    cost.rounds.push_back(ms);
    return true;
}

void Summarise(Cost& cost)
{
    cost.bestMs = *std::min_element(cost.rounds.begin(), cost.rounds.end());
    std::sort(cost.memory.begin(), cost.memory.end());
    cost.privateKiB = cost.memory[cost.memory.size() / 2];
}

// The image base the PE header of the file asks for; false when the file is not a PE image. Read from
// the file, not from the loaded image, whose header the loader rewrites when it relocates it.
bool PreferredBase(const std::wstring& path, unsigned long long& base)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // The DOS header, the NT headers and the optional header's first fields: within the first 4 KiB
    // in any image this toolchain makes; a header placed further is not looked for.
    unsigned char bytes[4096] = {};
    DWORD read = 0;
    const bool ok = ReadFile(file, bytes, sizeof bytes, &read, nullptr);
    CloseHandle(file);
    if (!ok || read < sizeof(IMAGE_DOS_HEADER))
        return false;
    IMAGE_DOS_HEADER dos;
    std::memcpy(&dos, bytes, sizeof dos);
    if (dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew < 0)
        return false;
    // Signature, file header, then the optional header: its magic at 0, ImageBase at 28 (PE32, 4
    // bytes) or 24 (PE32+, 8 bytes).
    const size_t nt = size_t(dos.e_lfanew);
    const size_t optional = nt + 4 + sizeof(IMAGE_FILE_HEADER);
    if (optional + 32 > read)
        return false;
    DWORD signature = 0;
    WORD magic = 0;
    std::memcpy(&signature, bytes + nt, sizeof signature);
    std::memcpy(&magic, bytes + optional, sizeof magic);
    if (signature != IMAGE_NT_SIGNATURE)
        return false;
    if (magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
        DWORD base32 = 0;
        std::memcpy(&base32, bytes + optional + 28, sizeof base32);
        base = base32;
        return true;
    }
    if (magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
        std::memcpy(&base, bytes + optional + 24, sizeof base);
        return true;
    }
    return false;
}

// Where the DLL's image lies once loaded: its module handle.
unsigned long long LoadAddress(const std::wstring& path)
{
    HMODULE library = LoadLibraryW(path.c_str());
    if (!library)
        return 0;
    const auto address = reinterpret_cast<unsigned long long>(library);
    FreeLibrary(library);
    return address;
}

std::wstring FileName(const std::wstring& path)
{
    return path.substr(path.find_last_of(L"\\/") + 1);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc > 3) {
        std::fprintf(stderr, "usage: qlvn_loadbench [LIBRARY [BASELINE]]\n");
        return 2;
    }
    // The system DLLs both import are in the process before either is timed.
    if (loadbaseline::ReferenceSystemImports() == 0)
        return 2;
    const std::wstring library =
        loadbaseline::BesideProgram(argc > 1 ? argv[1] : L"..\\program\\quillvane.dll");
    const std::wstring baseline = loadbaseline::BesideProgram(argc > 2 ? argv[2] : L"qlvn_trivialdll.dll");

    // A first load of each brings in what stays (the loader's tables); rounds alternate between the
    // two, so that whatever else the machine does weighs on both alike.
    Cost libraryCost, baselineCost;
    if (TimeLoads(baseline, 1) < 0 || TimeLoads(library, 1) < 0) {
        std::fprintf(stderr, "qlvn_loadbench: cannot load %ls or %ls\n", library.c_str(), baseline.c_str());
        return 1;
    }
    for (int round = 0; round < roundCount; ++round)
        if (!MeasureRound(baseline, baselineCost) || !MeasureRound(library, libraryCost))
            return 1;
    Summarise(libraryCost);
    Summarise(baselineCost);

    std::printf(
        "LoadLibrary + FreeLibrary in a process that shows no dialog: best of %d rounds of %d loads;\n"
        "private memory committed while loaded (PrivateUsage): median of the rounds\n",
        roundCount, loadsPerRound);
    auto row = [](const std::wstring& path, const Cost& cost) {
        std::printf("  %-22ls %9.3f ms  %9.1f KiB\n", FileName(path).c_str(), cost.bestMs, cost.privateKiB);
    };
    row(library, libraryCost);
    row(baseline, baselineCost);
    // A baseline that commits nothing leaves no ratio: the difference stands in for it.
    const double timeRatio = libraryCost.bestMs / baselineCost.bestMs;
    std::printf("  %-22s %9.2f x  ", "ratio", timeRatio);
    if (baselineCost.privateKiB > 0)
        std::printf("%9.2f x  ", libraryCost.privateKiB / baselineCost.privateKiB);
    else
        std::printf("%+9.1f KiB", libraryCost.privateKiB - baselineCost.privateKiB);
    const bool met = timeRatio <= targetRatio;
    std::printf("  (target: the time at most %.0f x): %s\n", targetRatio, met ? "met" : "NOT MET");
    for (const std::wstring* path : {&library, &baseline}) {
        unsigned long long preferred = 0;
        const unsigned long long loaded = LoadAddress(*path);
        if (!PreferredBase(*path, preferred))
            std::printf("  %ls: its PE header gives no image base; loaded at 0x%llx\n",
                        FileName(*path).c_str(), loaded);
        else
            std::printf("  %ls: image base 0x%llx in its PE header, loaded at 0x%llx: %s\n",
                        FileName(*path).c_str(), preferred, loaded,
                        loaded == preferred ? "mapped at its base" : "relocated");
    }
    std::fflush(stdout);
    return met ? 0 : exitTargetMissed;
}
