// qlvn_findbench: the panel's fast find against a bare walk of the same folder tree. The tree holds
// 100,000 files (100 folders of 10 subfolders of 100 files) and is made once below the temporary
// folder, then kept for later runs. Each round walks it bare (FindFirstFileW and FindNextFileW,
// counting the files, entering every folder) and searches it twice with the fast find (the search
// the panel's thread runs, here on the benchmark's thread, its result messages counted instead of
// sent): for "*777.txt", a mask with "*", so one pass; and for the typed name "777.", a mask without
// "*", so two passes (the names that begin with it, then those that hold it elsewhere). Each matches
// 100 files, so the cap of 1000 never ends a walk early. The three alternate, in an order turned
// round every round; a first round is not counted, so that all find the tree in the system's cache.
// It prints the median of each, and the ratio of the bare walk's time to each find's: the find's
// share of the bare walk's speed, whose target is 0.9 for each pass (0.45 for the typed name's two).
//
// Usage: qlvn_findbench [--rounds N] [--tree FOLDER]
// Exit code: 0 when the target is met, 3 when it is not, 1 or 2 when nothing could be measured.
#include "hooklib/Fastfind.h"
#include "hooklib/Shareddata.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int topFolders = 100;
constexpr int subFolders = 10;
constexpr int filesPerFolder = 100;
constexpr long long treeFiles = static_cast<long long>(topFolders) * subFolders * filesPerFolder;
constexpr double targetShare = 0.9; // for each pass over the tree
constexpr int exitTargetMissed = 3;
// The measured masks: each matches one file of a thousand (file000777.txt, file001777.txt, ...).
const wchar_t measuredMask[] = L"*777.txt";
const wchar_t typedName[] = L"777.";
constexpr long long expectedMatches = treeFiles / 1000;

LARGE_INTEGER frequency;

double NowMs()
{
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return 1000.0 * double(t.QuadPart) / double(frequency.QuadPart);
}

std::wstring Numbered(const wchar_t* prefix, long long n, const wchar_t* suffix)
{
    wchar_t text[64];
    swprintf(text, 64, L"%ls%06lld%ls", prefix, n, suffix);
    return text;
}

// Makes the tree unless a finished one is there (its mark, beside it, is written last).
bool MakeTree(const std::wstring& root)
{
    const std::wstring mark = root + L".done";
    if (GetFileAttributesW(mark.c_str()) != INVALID_FILE_ATTRIBUTES)
        return true;
    std::printf("making the tree of %lld files in %ls ...\n", treeFiles, root.c_str());
    CreateDirectoryW(root.c_str(), nullptr);
    long long n = 0;
    for (int top = 0; top < topFolders; ++top) {
        const std::wstring a = root + L"\\" + Numbered(L"d", top, L"");
        CreateDirectoryW(a.c_str(), nullptr);
        for (int sub = 0; sub < subFolders; ++sub) {
            const std::wstring b = a + L"\\" + Numbered(L"s", sub, L"");
            CreateDirectoryW(b.c_str(), nullptr);
            for (int file = 0; file < filesPerFolder; ++file, ++n) {
                const std::wstring path = b + L"\\" + Numbered(L"file", n, L".txt");
                HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
                if (h == INVALID_HANDLE_VALUE) {
                    std::fprintf(stderr, "cannot make %ls\n", path.c_str());
                    return false;
                }
                CloseHandle(h);
            }
        }
    }
    HANDLE h = CreateFileW(mark.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE)
        CloseHandle(h);
    return true;
}

// The baseline: every folder entered, every file counted, nothing else.
long long BareWalk(const std::wstring& folder)
{
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    long long files = 0;
    do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (wcscmp(data.cFileName, L".") != 0 && wcscmp(data.cFileName, L"..") != 0)
                files += BareWalk(folder + L"\\" + data.cFileName);
        } else {
            ++files;
        }
    } while (FindNextFileW(search, &data));
    FindClose(search);
    return files;
}

long long FastFind(const std::wstring& root, const wchar_t* mask)
{
    vSearchContext search{WideString(root.c_str()), WideString(mask)};
    long long results = 0;
    search.notify = [&results](uintptr_t command) {
        if (command == CmdSearchProgress)
            ++results;
    };
    search.Run();
    return results;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::wstring DefaultTree()
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    std::wstring root = temp;
    if (!root.empty() && root.back() == L'\\')
        root.pop_back();
    return root + L"\\qlvn-findbench";
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    QueryPerformanceFrequency(&frequency);
    int rounds = 9;
    std::wstring root = DefaultTree();
    for (int i = 1; i + 1 < argc; i += 2) {
        if (wcscmp(argv[i], L"--rounds") == 0)
            rounds = std::max(1, _wtoi(argv[i + 1]));
        else if (wcscmp(argv[i], L"--tree") == 0)
            root = argv[i + 1];
    }
    if (!MakeTree(root))
        return 1;
    // The three ways: 0 the bare walk, 1 the one-pass find, 2 the typed name's find.
    std::vector<double> times[3];
    for (int round = 0; round <= rounds; ++round) {
        double roundTimes[3] = {};
        for (int turn = 0; turn < 3; ++turn) {
            const int way = (turn + round) % 3;
            const double start = NowMs();
            const long long counted = way == 0   ? BareWalk(root)
                                      : way == 1 ? FastFind(root, measuredMask)
                                                 : FastFind(root, typedName);
            roundTimes[way] = NowMs() - start;
            const long long expected = way == 0 ? treeFiles : expectedMatches;
            if (counted != expected) {
                std::fprintf(stderr, "round %d: %s met %lld (expected %lld)\n", round,
                             way == 0   ? "the bare walk"
                             : way == 1 ? "the fast find"
                                        : "the typed name's find",
                             counted, expected);
                return 1;
            }
        }
        if (round == 0)
            continue; // the warm-up round
        for (int way = 0; way < 3; ++way)
            times[way].push_back(roundTimes[way]);
    }
    const double bareMs = Median(times[0]);
    const double findMs = Median(times[1]);
    const double typedMs = Median(times[2]);
    const double share = bareMs / findMs;
    const double typedShare = bareMs / typedMs;
    const double typedTarget = targetShare / 2;
    std::printf("tree: %lld files; %lld results for each mask; medians of %d rounds\n", treeFiles,
                expectedMatches, rounds);
    std::printf("bare FindFirstFileW/FindNextFileW walk:         %8.1f ms\n", bareMs);
    std::printf("fast find, mask %-12ls (one pass):       %8.1f ms\n", measuredMask, findMs);
    std::printf("fast find, typed name %-7ls (two passes):  %8.1f ms\n", typedName, typedMs);
    std::printf("fast find's speed / bare walk's speed:          %8.2f (target >= %.2f): %s\n", share,
                targetShare, share >= targetShare ? "met" : "NOT MET");
    std::printf("typed name's find's speed / bare walk's speed:  %8.2f (target >= %.2f, %.2f a pass): %s\n",
                typedShare, typedTarget, targetShare, typedShare >= typedTarget ? "met" : "NOT MET");
    return share >= targetShare && typedShare >= typedTarget ? 0 : exitTargetMissed;
}
