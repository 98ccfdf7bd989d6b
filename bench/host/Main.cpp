// qlvn_hostbench: the base library, the settings file, the file package and the formula engine against
// the libraries one would use instead.
// Every measurement runs in a child process of its own under a time budget; see Harness.h and
// README.md beside the bench folder.
#include "Cases.h"
#include "Harness.h"

#include <malloc.h>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (!bench::ParseOptions(argc, argv))
        return 2;
    // Freed memory stays with the process instead of going back to the system after each
    // repetition, so that the repetitions after the first one do not pay for fresh pages again: the
    // best time is that of the work, on both sides.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    const bench::Options& o = bench::Opts();
    std::printf("Host benchmarks: best of %d, at most %g s per measurement%s\n", o.reps, o.budget,
                o.divisor > 1 ? ", sizes a tenth" : "");
    try {
        bench::TempDir dir;
        bench::RunSettingsCases(dir);
        bench::RunBaseCases();
        bench::RunIncludeCase(dir);
        bench::RunBookmarkCases();
        bench::RunPackageCases(dir);
        bench::RunFormulaCases();
        bench::RunEditCases();
        bench::RunEditOpsCases();
        bench::RunGridCases();
        bench::RunGridSortCases();
        bench::RunBookCases(dir);
        bench::RunFolderCases(dir);
        bench::RunLocaliseCases(dir);
        bench::RunGridLinesCases();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qlvn_hostbench: %s\n", e.what());
        return 1;
    }
    // As the Windows benchmarks do: 3 when a target was not met.
    const int missed = bench::TargetsMissed();
    std::printf("\n%d target%s not met\n", missed, missed == 1 ? "" : "s");
    return missed ? 3 : 0;
}
