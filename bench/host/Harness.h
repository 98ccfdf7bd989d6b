// The timing harness of the host benchmarks: every measurement runs in a child process of its own
// with a time budget, so that a case that has gone quadratic is reported as too slow instead of
// holding the run for hours, and a crash in one case costs that case only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>

#include <time.h>

namespace bench {

struct Options {
    // Wall-clock seconds one measurement (all its repetitions, set-up included) may take.
    double budget = 20;
    // Most repetitions of a measurement; the best is reported.
    int reps = 5;
    // Every size and count is divided by this (--small: 10).
    int64_t divisor = 1;
    // The case numbers to run; empty: all.
    std::set<int> cases;
};

Options& Opts();

// Reads the command line; false (after printing the usage) when it is not understood.
bool ParseOptions(int argc, char** argv);
bool CaseSelected(int number);

// A size of the case as the options scale it.
int64_t Scaled(int64_t n);
// "10 KB", "1 MB", "100K", "16M": the size as the case names it.
std::string SizeText(int64_t bytes);
std::string CountText(int64_t n);
// The number in decimal as UTF-16 text, for the paths of generated data.
std::u16string Number(int64_t n);

// The processor time the calling thread has run since construction (CLOCK_THREAD_CPUTIME_ID): what
// a work costs, without the time other processes held the processor meanwhile, which on a busy
// machine is most of the wall-clock time and differs from one run of a work to the next. Every
// time a case measures is one. What other processes still change (the caches they share with it,
// the speed of a virtual machine's processors) is left to the turns and the best of several.
class Stopwatch {
public:
    Stopwatch() : start_(Now()) {}
    double Seconds() const { return Now() - start_; }

private:
    static double Now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }
    double start_;
};

// Wall-clock time since construction: for the budgets of measurements.
class WallClock {
public:
    WallClock() : start_(std::chrono::steady_clock::now()) {}
    double Seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_;
};

// The outcome of one measurement.
struct Result {
    enum State { ok, tooSlow, failed, skipped } state = skipped;
    double seconds = 0; // the best repetition, when ok
};

// One repetition: prepares what it needs, times only the work and returns its seconds.
using Repetition = std::function<double()>;

// Runs the repetition in a child process up to Opts().reps times and gives the best time; the child
// stops repeating once it has used half the budget, and is killed when the whole budget is gone.
Result Measure(const Repetition& repetition);
// Ours and the anchor in one child process, in turn, the best time of each: a machine whose speed
// drifts over seconds (the processors of a virtual machine) then weighs on both alike, where two blocks
// of repetitions would each take one speed. For a target close to one. The first turn is not counted
// (it pays for the child's first touch of its memory and its caches); the turns after it alternate
// which side goes first, so that neither always follows the other. At least Opts().reps turns are
// counted, and more, within half the budget, until each side has been timed for half a second in all
// (quick work needs more tries for its best), has run undisturbed in one turn (its thread kept waiting
// for a processor by other processes for less than 1 % of it) and has not had its best come down by
// more than 1 % in the last Opts().reps turns: a busy machine lets a side run undisturbed only now and
// then.
// Both the same state when either could not be timed.
std::pair<Result, Result> MeasureInTurn(const Repetition& ours, const Repetition& anchor);

// One side of a measurement in turn whose work can be done many times over: prepares what it needs,
// does the work the given number of times and returns the seconds of that work alone (what it
// prepares or puts back between two of them is not timed).
using RepeatedWork = std::function<double(int64_t times)>;

// Work that is prepared anew each time: the repetition (which prepares, times its work alone and
// returns those seconds) run the given number of times over, its seconds added up.
RepeatedWork EachTimeAnew(Repetition repetition);

// What a side of a measurement in turn is timed for at least in one go, unless said otherwise.
inline constexpr double leastSideSeconds = 0.1;

// MeasureInTurn with each side's work done in a turn as many times as make it take at least
// leastSeconds: a side of a millisecond or less is decided by the caches and the clock rate the set-up
// before it leaves, and one interruption weighs a large part of it. How many times is worked out once
// for each side, on untimed runs before the turns (which also warm up): from one time, multiplied until
// a run takes at least leastSeconds. A turn does those works in a few slices, the two sides' slices
// alternating, so that both sides of a turn meet the machine in the same state (a side that does its
// work once a turn is one slice). The result is the best time of one work of each side.
std::pair<Result, Result> MeasureInTurn(const RepeatedWork& ours, const RepeatedWork& anchor,
                                        double leastSeconds = leastSideSeconds);

// Runs the work in a child process with the budget times the factor; false when it failed or ran out
// of time. For preparing data that later measurements read from files.
bool RunInChild(const std::function<void()>& work, double budgetFactor);

// A target a row states: ours/anchor at most ratioAtMost, the growth of our time against the row
// before at most growthAtMost, our time at most secondsAtMost (0: no such target). The row then ends with
// "met" or "NOT MET"; a row that could not be timed does not meet it. A target not met is counted: the
// program's exit code then says so (TargetsMissed).
struct Target {
    double ratioAtMost = 0;
    double growthAtMost = 0;
    double secondsAtMost = 0; // our time
};

// The result table: name, our time, the anchor's, ours/anchor, and for a sized case the growth of our
// time against the previous size (with the size factor in brackets), and the verdict on the row's
// target when it has one.
void PrintHeader(const std::string& title);
void PrintRow(const std::string& name, const Result& ours, const Result& anchor, const Target& target = {});
void PrintRow(const std::string& name, const Result& ours, const Result& anchor, const Result& oursSmaller,
              double sizeFactor, const Target& target = {});
void PrintNote(const std::string& text);
// A target on a value a case works out itself (a cost per operation at two sizes, a time): prints
// "target: WHAT VALUE (at most BOUND): met" or "NOT MET", and counts a miss. A value that could not be
// worked out (negative) does not meet it.
void CheckTarget(const std::string& what, double value, double bound);
// Targets not met so far.
int TargetsMissed();
// a's time over b's; -1 when either was not timed.
double Ratio(const Result& a, const Result& b);

// The rows of one case at growing sizes: the first plain, each later one with the growth of our time
// against the row before it. A target given to a row applies to it (the growth part from the second
// row on).
class Series {
public:
    void Row(const std::string& name, int64_t size, const Result& ours, const Result& anchor,
             const Target& target = {});

private:
    Result previous_;
    int64_t previousSize_ = 0;
};

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);

} // namespace bench
