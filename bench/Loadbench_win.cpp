// qlvn_loadbench: what quillvane.dll costs a process that loads it and shows no dialog, side by side
// with the trivial DLL of the same run time and imports (qlvn_trivialdll.dll): the time of a
// LoadLibrary and FreeLibrary (best of the rounds), and the private memory committed while the DLL
// is loaded (GetProcessMemoryInfo PrivateUsage, median of the rounds). The target is at most twice
// the trivial DLL's cost.
//
// Usage: qlvn_loadbench [LIBRARY [BASELINE]]
// Paths are relative to the benchmark's folder unless absolute; by default the library is
// ..\program\quillvane.dll (the build's layout) and the baseline qlvn_trivialdll.dll beside it.
#include "bench/Loadbaseline_win.h"

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const double targetRatio = 2.0;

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
    std::printf("  (target: at most %.0f x)\n", targetRatio);
    std::fflush(stdout);
    return 0;
}
