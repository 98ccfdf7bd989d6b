#include "Harness.h"

#include <algorithm>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace bench {

Options& Opts()
{
    static Options options;
    return options;
}

namespace {

void Usage(const char* program)
{
    std::fprintf(stderr,
                 "usage: %s [--cases=N,N,...] [--small] [--budget=SECONDS] [--reps=N]\n"
                 "  --cases   run only these cases (1 settings text, 2 settings file load, 3 hostile\n"
                 "            settings shapes, 4 kl, 5 array growth, 6 sorts, 7 include expansion,\n"
                 "            8 shell drop blocks, 9 bookmark texts, 10 package objects against\n"
                 "            SQLite, 11 zlib_best against zlib, 12 package readers)\n"
                 "  --small   every size and count a tenth\n"
                 "  --budget  seconds one measurement may take before it counts as too slow (default 20)\n"
                 "  --reps    repetitions of a measurement, the best counts (default 5)\n",
                 program);
}

bool ValueOf(const std::string& arg, const char* name, std::string& value)
{
    std::string prefix = std::string(name) + "=";
    if (arg.rfind(prefix, 0) != 0)
        return false;
    value = arg.substr(prefix.size());
    return true;
}

std::string TimeText(const Result& r)
{
    switch (r.state) {
    case Result::tooSlow: {
        char text[48];
        std::snprintf(text, sizeof text, "too slow (> %g s)", Opts().budget);
        return text;
    }
    case Result::failed:
        return "failed";
    case Result::skipped:
        return "-";
    case Result::ok:
        break;
    }
    char text[32];
    if (r.seconds < 1e-3)
        std::snprintf(text, sizeof text, "%.1f us", r.seconds * 1e6);
    else if (r.seconds < 1)
        std::snprintf(text, sizeof text, "%.2f ms", r.seconds * 1e3);
    else
        std::snprintf(text, sizeof text, "%.2f s", r.seconds);
    return text;
}

std::string RatioText(const Result& a, const Result& b)
{
    if (a.state != Result::ok || b.state != Result::ok || b.seconds <= 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", a.seconds / b.seconds);
    return text;
}

// Targets not met so far (the parent's count: rows are printed there).
int missedTargets = 0;

enum class Ending { done, timedOut, failed };

// Waits for the child until the deadline, collecting the doubles it writes; kills it at the deadline.
Ending Collect(pid_t child, int fd, const WallClock& clock, double seconds, std::vector<double>& values)
{
    std::string bytes;
    bool open = true;
    bool timedOut = false;
    while (open) {
        double left = seconds - clock.Seconds();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fd, POLLIN, 0};
        int ready = poll(&p, 1, int(left * 1000) + 1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        char buffer[256];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0)
            bytes.append(buffer, size_t(n));
        else if (n == 0 || errno != EINTR)
            open = false;
    }
    if (timedOut)
        kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    close(fd);
    for (size_t at = 0; at + sizeof(double) <= bytes.size(); at += sizeof(double)) {
        double v;
        std::memcpy(&v, bytes.data() + at, sizeof v);
        values.push_back(v);
    }
    if (timedOut)
        return Ending::timedOut;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Ending::done : Ending::failed;
}

// Forks; the child runs the body with the pipe's writing end and exits, the parent collects.
Ending InChild(const std::function<void(int)>& body, double seconds, std::vector<double>& values)
{
    std::fflush(stdout);
    std::fflush(stderr);
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    WallClock clock;
    pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        close(fds[0]);
        int code = 0;
        try {
            body(fds[1]);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "  error: %s\n", e.what());
            code = 1;
        } catch (...) {
            std::fprintf(stderr, "  error: exception\n");
            code = 1;
        }
        std::fflush(stderr);
        _exit(code);
    }
    close(fds[1]);
    return Collect(child, fds[0], clock, seconds, values);
}

void WriteDouble(int fd, double v)
{
    if (write(fd, &v, sizeof v) != ssize_t(sizeof v))
        _exit(2);
}

} // namespace

bool ParseOptions(int argc, char** argv)
{
    Options& o = Opts();
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i], value;
        if (arg == "--small") {
            o.divisor = 10;
        } else if (ValueOf(arg, "--budget", value) && std::atof(value.c_str()) > 0) {
            o.budget = std::atof(value.c_str());
        } else if (ValueOf(arg, "--reps", value) && std::atoi(value.c_str()) > 0) {
            o.reps = std::atoi(value.c_str());
        } else if (ValueOf(arg, "--cases", value)) {
            std::stringstream list(value);
            std::string item;
            while (std::getline(list, item, ','))
                if (!item.empty())
                    o.cases.insert(std::atoi(item.c_str()));
        } else {
            Usage(argv[0]);
            return false;
        }
    }
    return true;
}

bool CaseSelected(int number)
{
    return Opts().cases.empty() || Opts().cases.count(number) > 0;
}

int64_t Scaled(int64_t n)
{
    return n / Opts().divisor;
}

std::string SizeText(int64_t bytes)
{
    if (bytes >= 1000000 && bytes % 1000000 == 0)
        return std::to_string(bytes / 1000000) + " MB";
    if (bytes >= 1000 && bytes % 1000 == 0)
        return std::to_string(bytes / 1000) + " KB";
    return std::to_string(bytes) + " B";
}

std::u16string Number(int64_t n)
{
    std::u16string s;
    for (char c : std::to_string(n))
        s += char16_t(c);
    return s;
}

std::string CountText(int64_t n)
{
    if (n >= 1000000 && n % 1000000 == 0)
        return std::to_string(n / 1000000) + "M";
    if (n >= 1000 && n % 1000 == 0)
        return std::to_string(n / 1000) + "K";
    return std::to_string(n);
}

Result Measure(const Repetition& repetition)
{
    const Options& o = Opts();
    std::vector<double> times;
    Ending ending = InChild(
        [&](int fd) {
            // Quick work is repeated for a while longer: its best time needs more tries.
            WallClock used;
            for (int i = 0; i == 0 || (used.Seconds() < o.budget / 2 &&
                                       (i < o.reps || (i < 100 && used.Seconds() < 0.05)));
                 ++i)
                WriteDouble(fd, repetition());
        },
        o.budget, times);
    Result r;
    // A repetition that ran out of the budget after others finished leaves the best of those.
    if (ending != Ending::failed && !times.empty()) {
        r.state = Result::ok;
        r.seconds = times[0];
        for (double t : times)
            r.seconds = t < r.seconds ? t : r.seconds;
    } else {
        r.state = ending == Ending::timedOut ? Result::tooSlow : Result::failed;
    }
    return r;
}

namespace {

// What one slice of a side's turn gave: the seconds it was timed for, and the works they did.
struct SliceTime {
    double seconds = 0;
    int64_t works = 0;
};

// A slice of a side of a measurement in turn (side 0 ours, 1 the anchor): slice of slices.
using Side = std::function<SliceTime(int side, int slice, int slices)>;

// Counted turns beyond Opts().reps are taken, at most maxTurns of them within half the budget, until
// each side has been timed for inTurnSeconds in all, has run undisturbed in one turn (its thread kept
// waiting for a processor, while ready to run, for less than undisturbedShare of its call: on a busy
// machine a turn's time is its work plus the time other processes held the processor), and has not had
// its best come down by more than settledShare in the last Opts().reps turns (what the scheduler does
// not show: the speed of a virtual machine's processors drifting).
constexpr double inTurnSeconds = 0.5;
// The slices a side's turn is taken in when its work can be done in parts.
constexpr int turnSlices = 5;
constexpr double undisturbedShare = 0.01;
constexpr double settledShare = 0.01;
constexpr int maxTurns = 1000;

// The seconds this thread has waited for a processor while ready to run, from the scheduler's
// statistics; 0 where the system keeps none. Time it waited for the disk or a lock is not counted.
double WaitedSeconds()
{
    std::FILE* file = std::fopen("/proc/thread-self/schedstat", "r");
    if (!file)
        return 0;
    unsigned long long running = 0, waiting = 0;
    const int read = std::fscanf(file, "%llu %llu", &running, &waiting);
    std::fclose(file);
    return read == 2 ? double(waiting) * 1e-9 : 0;
}

// The turns in the child: each writes ours and the anchor's time of one work. A turn takes each side
// in `slices` slices, the two sides' slices alternating, ours first in the even turns and the anchor
// first in the odd ones: within a turn both meet the machine as it is then, so that a spell of it
// (other processes busy, a virtual machine's processors slowed) weighs on both alike, not on the
// side whose whole turn it fell in. With warmUp the first turn is written but not counted.
void TakeTurns(int fd, const Side& side, int slices, bool warmUp)
{
    const Options& o = Opts();
    const WallClock used;
    double timed[2] = {0, 0}, best[2] = {0, 0};
    bool undisturbed[2] = {false, false};
    // The counted turn that last brought a side's best down by more than settledShare (0: none yet).
    int lowered[2] = {0, 0};
    int counted = 0;
    for (int turn = 0;; ++turn) {
        struct {
            double perWork = 0;
            double timed = 0;
        } t[2];
        int64_t works[2] = {0, 0};
        double called[2] = {0, 0}, waitedFor[2] = {0, 0};
        for (int slice = 0; slice < slices; ++slice)
            for (int s : {turn % 2, 1 - turn % 2}) {
                const WallClock call;
                const double waited = WaitedSeconds();
                const SliceTime part = side(s, slice, slices);
                waitedFor[s] += WaitedSeconds() - waited;
                called[s] += call.Seconds();
                t[s].timed += part.seconds;
                works[s] += part.works;
            }
        bool calm[2];
        for (int s = 0; s < 2; ++s) {
            t[s].perWork = works[s] > 0 ? t[s].timed / double(works[s]) : 0;
            calm[s] = waitedFor[s] < undisturbedShare * called[s];
        }
        WriteDouble(fd, t[0].perWork);
        WriteDouble(fd, t[1].perWork);
        if (!warmUp || turn > 0) {
            ++counted;
            for (int s = 0; s < 2; ++s) {
                timed[s] += t[s].timed;
                undisturbed[s] = undisturbed[s] || calm[s];
                if (counted > 1 && t[s].perWork < best[s] * (1 - settledShare))
                    lowered[s] = counted;
                if (counted == 1 || t[s].perWork < best[s])
                    best[s] = t[s].perWork;
            }
        }
        const double seconds = used.Seconds();
        if (seconds >= o.budget)
            break;
        if (counted < o.reps)
            continue;
        bool settled = true;
        for (int s = 0; s < 2; ++s)
            settled =
                settled && timed[s] >= inTurnSeconds && undisturbed[s] && counted - lowered[s] >= o.reps;
        if (!settled && counted < maxTurns && seconds < o.budget / 2)
            continue;
        break;
    }
}

// Runs the turns in a child process and gives the best time of each side; the first turn is left
// out when warmUp and another one was taken.
std::pair<Result, Result> InTurn(const Side& side, int slices, bool warmUp)
{
    const Options& o = Opts();
    std::vector<double> times;
    Ending ending = InChild([&](int fd) { TakeTurns(fd, side, slices, warmUp); }, 2 * o.budget, times);
    Result a, b;
    // Whole pairs only: a pair cut by the budget leaves the best of those before it.
    const size_t pairs = times.size() / 2;
    const size_t from = warmUp && pairs > 1 ? 1 : 0;
    if (ending != Ending::failed && pairs > 0) {
        a.state = b.state = Result::ok;
        a.seconds = times[2 * from];
        b.seconds = times[2 * from + 1];
        for (size_t i = from + 1; i < pairs; ++i) {
            a.seconds = std::min(a.seconds, times[2 * i]);
            b.seconds = std::min(b.seconds, times[2 * i + 1]);
        }
    } else {
        a.state = b.state = ending == Ending::timedOut ? Result::tooSlow : Result::failed;
    }
    return {a, b};
}

// How many times the work must be done to take at least leastSeconds: from once, multiplied by what
// the last run fell short (at least 2, at most 100) until a run takes that long. The runs are not
// counted.
int64_t TimesFor(const RepeatedWork& work, double leastSeconds)
{
    constexpr int64_t mostTimes = int64_t(1) << 30;
    int64_t times = 1;
    for (;;) {
        const double seconds = work(times);
        if (seconds >= leastSeconds || times >= mostTimes)
            return times;
        const double factor = seconds > 0 ? std::clamp(1.2 * leastSeconds / seconds, 2.0, 100.0) : 100.0;
        times = std::min(mostTimes, int64_t(std::ceil(double(times) * factor)));
    }
}

} // namespace

std::pair<Result, Result> MeasureInTurn(const Repetition& ours, const Repetition& anchor)
{
    return InTurn([&](int side, int, int) { return SliceTime{side == 0 ? ours() : anchor(), 1}; }, 1, true);
}

RepeatedWork EachTimeAnew(Repetition repetition)
{
    return [repetition = std::move(repetition)](int64_t times) {
        double seconds = 0;
        for (int64_t k = 0; k < times; ++k)
            seconds += repetition();
        return seconds;
    };
}

std::pair<Result, Result> MeasureInTurn(const RepeatedWork& ours, const RepeatedWork& anchor,
                                        double leastSeconds)
{
    // Worked out in the child, on its first runs of each side.
    int64_t times[2] = {0, 0};
    return InTurn(
        [&](int side, int slice, int slices) {
            const RepeatedWork& work = side == 0 ? ours : anchor;
            if (times[side] == 0)
                times[side] = TimesFor(work, leastSeconds);
            // The works of the turn shared out among its slices; a slice may get none.
            const int64_t share = times[side] / slices + (slice < times[side] % slices ? 1 : 0);
            return share > 0 ? SliceTime{work(share), share} : SliceTime{};
        },
        turnSlices, false);
}

bool RunInChild(const std::function<void()>& work, double budgetFactor)
{
    std::vector<double> none;
    return InChild([&](int) { work(); }, Opts().budget * budgetFactor, none) == Ending::done;
}

void PrintHeader(const std::string& title)
{
    std::printf("\n%s\n", title.c_str());
    std::printf("  %-46s %18s %18s %11s %16s\n", "", "ours", "anchor", "ours/anchor", "growth (size x)");
}

namespace {

// The row's verdict on its target (ratio and, with a row before it, growth); empty without one.
std::string Verdict(const Result& ours, const Result& anchor, const Result* oursSmaller, const Target& target)
{
    std::string bounds;
    bool met = true;
    const auto bound = [&](const char* what, double limit, const Result& a, const Result& b) {
        char text[48];
        std::snprintf(text, sizeof text, "%s%s <= %g", bounds.empty() ? "" : ", ", what, limit);
        bounds += text;
        met = met && a.state == Result::ok && b.state == Result::ok && b.seconds > 0 &&
              a.seconds / b.seconds <= limit;
    };
    if (target.ratioAtMost > 0)
        bound("ours/anchor", target.ratioAtMost, ours, anchor);
    if (target.growthAtMost > 0 && oursSmaller)
        bound("growth", target.growthAtMost, ours, *oursSmaller);
    if (target.secondsAtMost > 0)
        bound("seconds", target.secondsAtMost, ours, Result{Result::ok, 1.0});
    if (bounds.empty())
        return std::string();
    missedTargets += met ? 0 : 1;
    return "  (target " + bounds + "): " + (met ? "met" : "NOT MET");
}

} // namespace

void PrintRow(const std::string& name, const Result& ours, const Result& anchor, const Target& target)
{
    std::printf("  %-46s %18s %18s %11s%s\n", name.c_str(), TimeText(ours).c_str(), TimeText(anchor).c_str(),
                RatioText(ours, anchor).c_str(), Verdict(ours, anchor, nullptr, target).c_str());
    std::fflush(stdout);
}

void PrintRow(const std::string& name, const Result& ours, const Result& anchor, const Result& oursSmaller,
              double sizeFactor, const Target& target)
{
    char growth[48];
    std::snprintf(growth, sizeof growth, "%s (x%.3g)", RatioText(ours, oursSmaller).c_str(), sizeFactor);
    std::printf("  %-46s %18s %18s %11s %16s%s\n", name.c_str(), TimeText(ours).c_str(),
                TimeText(anchor).c_str(), RatioText(ours, anchor).c_str(), growth,
                Verdict(ours, anchor, &oursSmaller, target).c_str());
    std::fflush(stdout);
}

void Series::Row(const std::string& name, int64_t size, const Result& ours, const Result& anchor,
                 const Target& target)
{
    if (previousSize_ > 0)
        PrintRow(name, ours, anchor, previous_, double(size) / double(previousSize_), target);
    else
        PrintRow(name, ours, anchor, target);
    previous_ = ours;
    previousSize_ = size;
}

void PrintNote(const std::string& text)
{
    std::printf("  %s\n", text.c_str());
    std::fflush(stdout);
}

void CheckTarget(const std::string& what, double value, double bound)
{
    const bool met = value >= 0 && value <= bound;
    missedTargets += met ? 0 : 1;
    std::printf("  target: %s %.3g (at most %g): %s\n", what.c_str(), value, bound, met ? "met" : "NOT MET");
    std::fflush(stdout);
}

int TargetsMissed()
{
    return missedTargets;
}

double Ratio(const Result& a, const Result& b)
{
    return a.state == Result::ok && b.state == Result::ok && b.seconds > 0 ? a.seconds / b.seconds : -1;
}

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "qlvn-bench-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    if (!mkdtemp(name.data()))
        throw std::runtime_error("no temporary folder");
    path_ = name.data();
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

} // namespace bench
