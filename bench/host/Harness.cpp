#include "Harness.h"

#include <algorithm>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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
Ending Collect(pid_t child, int fd, const Stopwatch& clock, double seconds, std::vector<double>& values)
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
    Stopwatch clock;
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
            Stopwatch used;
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

std::pair<Result, Result> MeasureInTurn(const Repetition& ours, const Repetition& anchor)
{
    const Options& o = Opts();
    std::vector<double> times;
    Ending ending = InChild(
        [&](int fd) {
            Stopwatch used;
            for (int i = 0;
                 i == 0 || (used.Seconds() < o.budget && (i < o.reps || (i < 100 && used.Seconds() < 0.1)));
                 ++i) {
                WriteDouble(fd, ours());
                WriteDouble(fd, anchor());
            }
        },
        2 * o.budget, times);
    Result a, b;
    // Whole pairs only: a pair cut by the budget leaves the best of those before it.
    const size_t pairs = times.size() / 2;
    if (ending != Ending::failed && pairs > 0) {
        a.state = b.state = Result::ok;
        a.seconds = times[0];
        b.seconds = times[1];
        for (size_t i = 1; i < pairs; ++i) {
            a.seconds = std::min(a.seconds, times[2 * i]);
            b.seconds = std::min(b.seconds, times[2 * i + 1]);
        }
    } else {
        a.state = b.state = ending == Ending::timedOut ? Result::tooSlow : Result::failed;
    }
    return {a, b};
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
