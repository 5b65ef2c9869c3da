#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <set>
#include <string>

namespace norvelle::bench {

// The console output, plus the seconds per iteration of every run by name,
// so a program can print how runs compare with each other and with their
// goals. Each check prints its line and answers whether the goal was met;
// a program exits non-zero when any was not. A check without a goal prints
// its figure only, and never a verdict.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    // Seconds per iteration of the benchmark whose name starts with `name`
    // (its median when it was repeated), or 0 when it did not run.
    double secondsPerIteration(const std::string& name) const;
    // Prints the throughput of a over the throughput of b; met when that
    // ratio is at least `target` (always, without a target).
    bool printRatio(const std::string& label, const std::string& a, const std::string& b,
                    std::optional<double> target = std::nullopt) const;
    // Prints how many times slower a is than b; met when at most `limit`
    // (always, without a limit).
    bool printSlowdown(const std::string& label, const std::string& a, const std::string& b,
                       std::optional<double> limit) const;
    // Prints the time per iteration of `name`; met when below `limitSeconds`.
    bool printTime(const std::string& label, const std::string& name, double limitSeconds) const;
    // False, after naming them, when runs stopped with an error (a wrong
    // result, say): a program fails then, whatever its figures.
    bool everyRunCompleted() const;

private:
    // True when every run of `names` has a time; otherwise prints why not and
    // answers false only when one of them failed (a filter may leave runs out).
    bool measured(const std::string& label, const std::vector<std::string>& names) const;

    std::map<std::string, double> m_seconds;
    std::set<std::string> m_failed; // runs that stopped with an error
};

// Runs every registered benchmark with the reporter; false when the command
// line was not understood.
bool runBenchmarks(int argc, char** argv, RatioReporter& reporter);

// Where the layer's own cost shows: a folder in memory (/dev/shm), since on a
// disk the wait for each commit to reach it hides everything else. Falls back
// to the temporary folder, saying so, where there is none.
std::string ramFolder();

} // namespace norvelle::bench
