/*
 * Collects Google Benchmark results as the library reports them and turns them into goal checks.
 * ReportRuns, called during runBenchmarks, fills maps keyed by run name with wall and processor
 * seconds per iteration, each single repetition's times, and the names of runs that stopped with
 * an error. The print methods are for use after runBenchmarks returns: each looks runs up by name
 * prefix through secondsPerIteration, prints one line and returns its verdict, and falls back to
 * measured when a time is missing. The file also holds the folder choosers for the database file
 * and the processor-pinning guard.
 */
#include "support/ratio_reporter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#if defined(__linux__)
#include <sched.h>
#include <sys/vfs.h>
#endif
#include <string>
#include <vector>

namespace norvelle::bench {

namespace {

const char* verdict(bool met) { return met ? "met" : "NOT met"; }

// Human-sized time: µs below a millisecond, ms above.
std::string timeText(double seconds)
{
    // The switch is at exactly one millisecond: 0.0004 s prints as "400.0 µs" and 0.25 s as "250.0
    // ms".
    char text[32];
    if (seconds < 1e-3)
        std::snprintf(text, sizeof text, "%.1f µs", seconds * 1e6);
    else
        std::snprintf(text, sizeof text, "%.1f ms", seconds * 1e3);
    return text;
}

} // namespace

void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    // The console still prints every run first; the maps below only add to what it shows.
    ConsoleReporter::ReportRuns(runs);
    // An errored run is kept only by name, and a run with no iterations records nothing, so it
    // later reads as not run. Aggregate rows arrive under their own names (the median as the name
    // plus "_median"), so each gets its own key, and a later run of the same name replaces an
    // earlier one's time.
    for (const Run& run : runs)
        if (run.error_occurred)
            m_failed.insert(run.benchmark_name());
        else if (run.iterations > 0) {
            // Adjusted times are in the run's own unit, so dividing by that unit's multiplier
            // gives seconds: 12.5 in milliseconds (multiplier 1000) becomes 0.0125 s.
            const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
            m_seconds[run.benchmark_name()] = run.GetAdjustedRealTime() / unit;
            m_processorSeconds[run.benchmark_name()] = run.GetAdjustedCPUTime() / unit;
            // Only single repetitions go into m_repetitions, never the mean, median or deviation
            // rows, so printEachTime sees each event once.
            if (run.run_type == Run::RT_Iteration)
                m_repetitions[run.benchmark_name()].emplace_back(run.GetAdjustedRealTime() / unit,
                                                                 run.GetAdjustedCPUTime() / unit);
        }
}

double RatioReporter::secondsPerIteration(const std::string& name, Clock clock) const
{
    // With repetitions the median stands for the run; without, the run itself.
    const auto& times = clock == Clock::Wall ? m_seconds : m_processorSeconds;
    const auto startsWith = [&](const std::string& key) { return key.rfind(name, 0) == 0; };
    // Maps iterate in key order, so for "count_sheet" the keys "count_sheet_mean",
    // "count_sheet_median" and "count_sheet_stddev" are seen in that order and the median is
    // returned. Any key that merely starts with the name also matches.
    for (const auto& [key, seconds] : times)
        if (startsWith(key) && key.size() >= 7 && key.compare(key.size() - 7, 7, "_median") == 0)
            return seconds;
    // With no median, the first key carrying the prefix, in key order, stands for the run; the
    // answer is 0 when no key has it.
    for (const auto& [key, seconds] : times)
        if (startsWith(key))
            return seconds;
    return 0.0;
}

bool RatioReporter::measured(const std::string& label, const std::vector<std::string>& names) const
{
    bool all = true;
    for (const std::string& name : names)
        if (secondsPerIteration(name) <= 0)
            all = false;
    if (all)
        return true;
    // A run that failed fails its goal; one left out by a filter says so.
    for (const std::string& name : names)
        for (const std::string& failed : m_failed)
            if (failed.rfind(name, 0) == 0) {
                // The failure is reported under the failed run's full name, and false makes the
                // caller's goal fail.
                std::printf("%s: %s failed (NOT met)\n", label.c_str(), failed.c_str());
                return false;
            }
    // A run that was neither timed nor failed was left out by a filter, and that does not count
    // against the goals.
    std::printf("%s: not run\n", label.c_str());
    return true;
}

bool RatioReporter::printRatio(const std::string& label, const std::string& a, const std::string& b,
                               std::optional<double> target, Clock clock) const
{
    const double sa = secondsPerIteration(a, clock);
    const double sb = secondsPerIteration(b, clock);
    if (sa <= 0 || sb <= 0)
        return measured(label, {a, b});
    // Throughput is the reciprocal of time, so the ratio is b's time over a's: a at 2 ms and b at
    // 3 ms print 500/s vs 333/s, ratio 1.500.
    const double ratio = sb / sa; // throughput of a over throughput of b
    if (!target) {
        std::printf("%s: %.0f/s vs %.0f/s, ratio %.3f\n", label.c_str(), 1.0 / sa, 1.0 / sb, ratio);
        return true;
    }
    // A ratio equal to the target meets it.
    const bool met = ratio >= *target;
    std::printf("%s: %.0f/s vs %.0f/s, ratio %.3f (target >= %.2f: %s)\n", label.c_str(), 1.0 / sa, 1.0 / sb, ratio,
                *target, verdict(met));
    return met;
}

bool RatioReporter::printSlowdown(const std::string& label, const std::string& a, const std::string& b,
                                  std::optional<double> limit) const
{
    // Both times come from the wall clock; this check offers no choice of clock.
    const double sa = secondsPerIteration(a);
    const double sb = secondsPerIteration(b);
    if (sa <= 0 || sb <= 0)
        return measured(label, {a, b});
    // With a at 30 ms and b at 10 ms the factor is 3.00 times; an a faster than b gives a factor
    // below 1.
    const double factor = sa / sb;
    if (!limit) {
        std::printf("%s: %s vs %s, %.2f times\n", label.c_str(), timeText(sa).c_str(), timeText(sb).c_str(), factor);
        return true;
    }
    const bool met = factor <= *limit;
    std::printf("%s: %s vs %s, %.2f times (limit <= %.2f: %s)\n", label.c_str(), timeText(sa).c_str(),
                timeText(sb).c_str(), factor, *limit, verdict(met));
    return met;
}

bool RatioReporter::printTime(const std::string& label, const std::string& name, double limitSeconds) const
{
    const double s = secondsPerIteration(name);
    if (s <= 0)
        return measured(label, {name});
    // The comparison is strict, so a median exactly at the limit misses it. In the stock bench, a
    // count sheet median of 0.28 s against 0.300 s is met.
    const bool met = s < limitSeconds;
    std::printf("%s: %s (target < %s: %s)\n", label.c_str(), timeText(s).c_str(), timeText(limitSeconds).c_str(),
                verdict(met));
    return met;
}

bool RatioReporter::printEachTime(const std::string& label, const std::string& name,
                                  std::optional<double> limitSeconds, Clock clock) const
{
    std::vector<double> each;
    // Every key carrying the prefix contributes, so the repetitions of several matching runs are
    // pooled into one list.
    for (const auto& [key, runs] : m_repetitions)
        if (key.rfind(name, 0) == 0)
            for (const auto& [wall, processor] : runs)
                each.push_back(clock == Clock::Wall ? wall : processor);
    // With no repetitions recorded, the verdict comes from measured, which returns true without
    // printing a line when the name still has an aggregate time.
    if (each.empty())
        return measured(label, {name});
    // Descending order puts the worst time first, and that time is both the printed figure and the
    // one checked against the limit.
    std::sort(each.begin(), each.end(), std::greater<>());
    std::string all;
    for (const double seconds : each)
        all += (all.empty() ? "" : ", ") + timeText(seconds);
    std::printf("%s: worst %s of %zu (%s)", label.c_str(), timeText(each.front()).c_str(), each.size(), all.c_str());
    if (!limitSeconds) {
        std::printf("\n");
        return true;
    }
    const bool met = each.front() < *limitSeconds;
    std::printf(" (target each < %s: %s)\n", timeText(*limitSeconds).c_str(), verdict(met));
    return met;
}

bool RatioReporter::everyRunCompleted() const
{
    // Every failed run is named before the answer, so the log shows which runs stopped.
    for (const std::string& failed : m_failed)
        std::printf("FAIL: %s stopped with an error\n", failed.c_str());
    return m_failed.empty();
}

bool runBenchmarks(int argc, char** argv, RatioReporter& reporter)
{
    // The repetitions of the runs that are compared take turns, so that a
    // machine busy with other work slows both alike.
    std::vector<char*> args(argv, argv + argc);
    // The flag goes right after the program name, ahead of the user's arguments. Only the pointer
    // array is copied, so this string must stay alive while argv is in use; it lives until the
    // function returns.
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    argc = int(args.size());
    argv = args.data();
    // Initialize removes the flags it recognizes and lowers argc; any argument left over is
    // reported, and the run is refused.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return false;
    // The reporter's maps are filled during this call, so the print methods give results only
    // after it.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return true;
}

std::string ramFolder()
{
    // The error_code overload keeps a failed check from throwing; a failure reads as no /dev/shm,
    // and the fallback is used.
    std::error_code error;
    if (std::filesystem::is_directory("/dev/shm", error))
        return "/dev/shm";
    const std::string fallback = std::filesystem::temp_directory_path().string();
    std::printf("no /dev/shm: the in-memory figures are measured in %s\n", fallback.c_str());
    return fallback;
}

namespace {

bool inMemory(const std::string& folder)
{
#if defined(__linux__)
    // statfs reports the file system's type as a number, and the folder counts as in memory only
    // when that number equals the constant named here for tmpfs. On systems other than Linux, no
    // folder is treated as in memory.
    constexpr long kTmpfsMagic = 0x01021994;
    struct statfs about {};
    return statfs(folder.c_str(), &about) == 0 && long(about.f_type) == kTmpfsMagic;
#else
    (void)folder;
    return false;
#endif
}

} // namespace

std::string diskFolder()
{
    std::error_code error;
    std::string folder;
    if (const char* named = std::getenv("NORVELLE_BENCH_DISK"); named && *named) {
        // A folder named but not there yet is made; one that cannot be is
        // refused before anything is said of where the file lives.
        folder = named;
        std::filesystem::create_directories(folder, error);
        if (error || !std::filesystem::is_directory(folder)) {
            std::fprintf(stderr, "NORVELLE_BENCH_DISK names %s, which is no folder and cannot be made one%s%s\n",
                         folder.c_str(), error ? ": " : "", error ? error.message().c_str() : "");
            std::exit(2);
        }
    } else if (const std::string temp = std::filesystem::temp_directory_path(error).string(); !temp.empty() && !inMemory(temp))
        folder = temp;
    else
        folder = std::filesystem::current_path(error).string();
    // The printed line names whichever folder was chosen and whether statfs finds it in memory. A
    // tmpfs working folder can still be the result when the temporary folder was refused.
    std::printf("the database file lives in %s%s\n", folder.c_str(),
                inMemory(folder) ? " (IN MEMORY: not what a user waits for on a disk)" : " (on a disk)");
    return folder;
}

OneProcessor::OneProcessor()
{
#if defined(__linux__)
    cpu_set_t mask;
    CPU_ZERO(&mask);
    // When the mask cannot be read, m_before stays empty and the destructor restores nothing.
    if (sched_getaffinity(0, sizeof mask, &mask) != 0)
        return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&mask);
    // The mask is kept as raw bytes so the header needs no Linux types; its size is checked before
    // it is read back.
    m_before.assign(bytes, bytes + sizeof mask);
    const int here = sched_getcpu();
    // When the current processor is unknown, the thread stays unpinned, but the saved mask is
    // still restored later.
    if (here < 0)
        return;
    CPU_ZERO(&mask);
    CPU_SET(here, &mask);
    // Pid 0 means the calling thread, and threads it starts afterwards inherit the
    // single-processor mask.
    sched_setaffinity(0, sizeof mask, &mask);
#endif
}

OneProcessor::~OneProcessor()
{
#if defined(__linux__)
    // Only a complete saved mask is restored, so a constructor that returned early leaves the
    // affinity as it was.
    if (m_before.size() == sizeof(cpu_set_t))
        sched_setaffinity(0, sizeof(cpu_set_t), reinterpret_cast<const cpu_set_t*>(m_before.data()));
#endif
}

} // namespace norvelle::bench
