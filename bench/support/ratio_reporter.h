#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace norvelle::bench {

// The console output, plus the seconds per iteration of every run by name,
// so a program can print how runs compare with each other and with their
// goals. Each check prints its line and answers whether the goal was met;
// a program exits non-zero when any was not. A check without a goal prints
// its figure only, and never a verdict.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // What a run's time per iteration is: the time on the clock, or the
    // processor time its benchmark counts (the whole program's, every thread
    // together, for one registered with MeasureProcessCPUTime()).
    enum class Clock { Wall, Processor };

    void ReportRuns(const std::vector<Run>& runs) override;
    // Seconds per iteration of the benchmark whose name starts with `name`
    // (its median when it was repeated), or 0 when it did not run.
    double secondsPerIteration(const std::string& name, Clock clock = Clock::Wall) const;
    // Prints the throughput of a over the throughput of b; met when that
    // ratio is at least `target` (always, without a target).
    bool printRatio(const std::string& label, const std::string& a, const std::string& b,
                    std::optional<double> target = std::nullopt, Clock clock = Clock::Wall) const;
    // Prints how many times slower a is than b; met when at most `limit`
    // (always, without a limit).
    bool printSlowdown(const std::string& label, const std::string& a, const std::string& b,
                       std::optional<double> limit) const;
    // Prints the time per iteration of `name`; met when below `limitSeconds`.
    bool printTime(const std::string& label, const std::string& name, double limitSeconds) const;
    // Prints the time of every repetition of `name` (a repetition of one
    // iteration is one event a user waits for), the worst first; met only
    // when each of them is below `limitSeconds` (always, without a limit):
    // one slow event is not hidden by the others.
    bool printEachTime(const std::string& label, const std::string& name,
                       std::optional<double> limitSeconds = std::nullopt, Clock clock = Clock::Wall) const;
    // False, after naming them, when runs stopped with an error (a wrong
    // result, say): a program fails then, whatever its figures.
    bool everyRunCompleted() const;

private:
    // True when every run of `names` has a time; otherwise prints why not and
    // answers false only when one of them failed (a filter may leave runs out).
    bool measured(const std::string& label, const std::vector<std::string>& names) const;

    std::map<std::string, double> m_seconds;
    std::map<std::string, double> m_processorSeconds;
    // Every repetition's seconds per iteration, by name: on the clock, by the processor.
    std::map<std::string, std::vector<std::pair<double, double>>> m_repetitions;
    std::set<std::string> m_failed; // runs that stopped with an error
};

// Runs every registered benchmark with the reporter; false when the command
// line was not understood.
bool runBenchmarks(int argc, char** argv, RatioReporter& reporter);

// Keeps the calling thread, and every thread it starts meanwhile, on the one
// processor it runs on, for the object's life; then gives the thread back
// the processors it had. Where a program may use only one processor, a
// cross-thread hand-over costs a switch of threads instead of a wake-up on
// another processor.
class OneProcessor {
public:
    OneProcessor();
    ~OneProcessor();
    OneProcessor(const OneProcessor&) = delete;
    OneProcessor& operator=(const OneProcessor&) = delete;

private:
    std::vector<unsigned char> m_before; // the affinity mask it had, as the system gave it
};

// Where the layer's own cost shows: a folder in memory (/dev/shm), since on a
// disk the wait for each commit to reach it hides everything else. Falls back
// to the temporary folder, saying so, where there is none.
std::string ramFolder();
// Where a user's wait shows: a folder on a disk, as the program's own file
// is, where each commit waits for the disk. NORVELLE_BENCH_DISK names it
// (made when missing; the program ends with status 2 when it cannot be);
// else the temporary folder, or the working folder when that one lives in
// memory. Says which, and says so when none is on a disk.
std::string diskFolder();

} // namespace norvelle::bench
