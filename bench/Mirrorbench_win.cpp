// qlvn_mirrorbench: the Explorer mirror's rebuild against making the same shortcuts bare. One
// category of 100 groups of 3 places each (300 shortcuts to 300 folders, 100 group folders with their
// "desktop.ini") is mirrored into a shell folder of the benchmark's own below the temporary folder.
// Each round times, in an order turned round every round:
//   bare:      the 100 group folders made (CreateDirectoryW) and the 300 shortcuts written into them
//              through the shell's link object (CreateShellLink), into an empty folder: the least any
//              rebuild from nothing does;
//   rebuild:   the launcher's rebuild (SyncShellMirror) into an empty shell folder: every entry written
//              in the rebuild's work folder and moved into place, "desktop.ini" files too, the lock;
//   unchanged: the same rebuild again over the mirror it made: every shortcut read back through the
//              link object and compared, nothing written;
//   one place: the same after one place's target changed: the reading, and one shortcut written.
// A first round is not counted. It prints the median of each and their ratios to the bare making.
// Targets: the rebuild from nothing at most 1.5 times the bare making, and the rebuild that changes
// nothing at most half of it.
//
// Usage: qlvn_mirrorbench [--rounds N]
// Exit code: 0 when the targets are met, 3 when one is not, 1 when nothing could be measured.
#include "hooklib/Bookmarks.h"
#include "hooklib/Foldvalues.h"
#include "hooklib/Shellmirror.h"
#include "hooklib/panel/Explorermirror.h"

#include <windows.h>

#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int groups = 100;
constexpr int placesPerGroup = 3;
constexpr int shortcuts = groups * placesPerGroup;
constexpr double rebuildTarget = 1.5;
constexpr double unchangedTarget = 0.5;
constexpr int exitTargetMissed = 3;

LARGE_INTEGER frequency;

double NowMs()
{
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return 1000.0 * double(t.QuadPart) / double(frequency.QuadPart);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::u16string U16(const std::wstring& text)
{
    return std::u16string(text.begin(), text.end());
}

std::wstring Wide(const std::u16string& text)
{
    return std::wstring(text.begin(), text.end());
}

// Removes a folder with everything in it, read-only attributes cleared.
void RemoveTree(const std::wstring& folder)
{
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring path = folder + L"\\" + name;
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(search, &data));
        FindClose(search);
    }
    SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryW(folder.c_str());
}

int CountFiles(const std::wstring& folder, const wchar_t* extension)
{
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    int count = 0;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            count += CountFiles(folder + L"\\" + name, extension);
        else if (name.size() > 4 && name.compare(name.size() - 4, 4, extension) == 0)
            ++count;
    } while (FindNextFileW(search, &data));
    FindClose(search);
    return count;
}

// The category: group n holds places leading to the target folders 3n, 3n+1, 3n+2.
void FillCategory(vFoldPlace& tree, const std::wstring& targets, int changed)
{
    for (int g = 0; g < groups; ++g) {
        auto* group = new vFoldPlace(&tree);
        group->caption = AnsiString("Group " + std::to_string(g + 1));
        group->imageIndex = g % 20;
        for (int p = 0; p < placesPerGroup; ++p) {
            auto* place = new vFoldPlace(group);
            const int n = g * placesPerGroup + p;
            place->caption = AnsiString("Place " + std::to_string(p + 1));
            place->path = WideString(U16(targets + L"\\t" + std::to_wstring(n == changed ? n + 1 : n)));
            group->subPlaces.Add(place);
        }
        tree.subPlaces.Add(group);
    }
}

// The bare making: the folders and the shortcuts the plan names, nothing else.
bool MakeBare(const MirrorPlan& plan, const std::u16string& root, const std::wstring& into)
{
    CreateDirectoryW(into.c_str(), nullptr);
    int made = 0;
    for (const MirrorStep& step : plan) {
        const std::wstring path = into + Wide(step.path.substr(root.size()));
        if (step.kind == MirrorStepKind::makeFolder) {
            CreateDirectoryW(path.c_str(), nullptr);
        } else if (step.kind == MirrorStepKind::writeShortcut) {
            const MirrorShortcut& s = step.shortcut;
            if (SUCCEEDED(CreateShellLink(WideString(s.target), WideString(U16(path)), s.description,
                                          AnsiString(), WideString(s.iconFile), s.iconIndex)))
                ++made;
        }
    }
    return made == shortcuts;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    QueryPerformanceFrequency(&frequency);
    int rounds = 3;
    for (int i = 1; i + 1 < argc; i += 2)
        if (wcscmp(argv[i], L"--rounds") == 0)
            rounds = std::max(1, _wtoi(argv[i + 1]));
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    std::wstring base = temp;
    if (!base.empty() && base.back() == L'\\')
        base.pop_back();
    base += L"\\qlvn-mirrorbench";
    RemoveTree(base);
    CreateDirectoryW(base.c_str(), nullptr);
    const std::wstring targets = base + L"\\targets";
    CreateDirectoryW(targets.c_str(), nullptr);
    for (int n = 0; n <= shortcuts; ++n)
        CreateDirectoryW((targets + L"\\t" + std::to_wstring(n)).c_str(), nullptr);
    const std::wstring shell = base + L"\\shell";
    const std::u16string root = MirrorRoot(U16(shell));
    const MirrorIcons icons{U16(base + L"\\images"),
                            AnsiString("%APPDATA%\\KelmSoft_Quillvane\\cfg\\images")};
    MirrorPlan plans[2];
    for (int changed : {0, 1}) {
        vFoldPlace tree;
        FillCategory(tree, targets, changed ? 7 : -1);
        plans[changed] = PlanShellFolder(tree, root + u"\\Bench", icons);
    }

    // The ways: 0 bare, 1 the rebuild from nothing, 2 the rebuild that changes nothing, 3 one place.
    const char* names[] = {"bare", "rebuild", "unchanged", "one place"};
    std::vector<double> times[4];
    for (int round = 0; round <= rounds; ++round) {
        double roundTimes[4] = {};
        const std::wstring bare = base + L"\\bare";
        RemoveTree(bare);
        RemoveTree(shell);
        CreateDirectoryW(shell.c_str(), nullptr);
        // The bare making and the rebuild from nothing take turns going first; the other two follow
        // the rebuild, which makes what they rebuild over.
        for (int turn = 0; turn < 2; ++turn) {
            const bool bareNow = (turn + round) % 2 == 0;
            const double start = NowMs();
            const bool made = bareNow ? MakeBare(plans[0], root, bare)
                                      : SyncShellMirror(plans[0], root).complete &&
                                            CountFiles(Wide(root), L".lnk") == shortcuts;
            roundTimes[bareNow ? 0 : 1] = NowMs() - start;
            if (!made) {
                std::fprintf(stderr, "round %d: the %s made not all %d shortcuts\n", round,
                             bareNow ? "bare making" : "rebuild", shortcuts);
                return 1;
            }
        }
        for (int way : {2, 3}) {
            const double start = NowMs();
            const MirrorSyncOutcome outcome = SyncShellMirror(plans[way == 2 ? 0 : 1], root);
            roundTimes[way] = NowMs() - start;
            const int expected = way == 2 ? 0 : 1;
            if (!outcome.complete || outcome.written != expected || outcome.failed) {
                std::fprintf(stderr, "round %d: the %s rebuild wrote %d entries (expected %d), %d failed\n",
                             round, names[way], outcome.written, expected, outcome.failed);
                return 1;
            }
        }
        if (round == 0)
            continue; // the warm-up round
        for (int way = 0; way < 4; ++way)
            times[way].push_back(roundTimes[way]);
    }
    RemoveTree(base);

    double median[4];
    for (int way = 0; way < 4; ++way)
        median[way] = Median(times[way]);
    const double rebuildRatio = median[1] / median[0];
    const double unchangedRatio = median[2] / median[0];
    std::printf("mirror: %d groups of %d places (%d shortcuts, %d group folders); medians of %d rounds\n",
                groups, placesPerGroup, shortcuts, groups, rounds);
    std::printf("bare: folders made, shortcuts written:          %8.1f ms (%.2f ms a shortcut)\n", median[0],
                median[0] / shortcuts);
    std::printf("rebuild from nothing:                           %8.1f ms\n", median[1]);
    std::printf("rebuild that changes nothing:                   %8.1f ms\n", median[2]);
    std::printf("rebuild after one place changed:                %8.1f ms\n", median[3]);
    std::printf("rebuild from nothing / bare:                    %8.2f (target <= %.2f): %s\n", rebuildRatio,
                rebuildTarget, rebuildRatio <= rebuildTarget ? "met" : "NOT MET");
    std::printf("rebuild that changes nothing / bare:            %8.2f (target <= %.2f): %s\n",
                unchangedRatio, unchangedTarget, unchangedRatio <= unchangedTarget ? "met" : "NOT MET");
    std::printf("rebuild after one place changed / bare:         %8.2f\n", median[3] / median[0]);
    CoUninitialize();
    return rebuildRatio <= rebuildTarget && unchangedRatio <= unchangedTarget ? 0 : exitTargetMissed;
}
