#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace norvelle::bench {

// The console output, plus the seconds per iteration of every run by name,
// so a program can print how two runs compare.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    // Seconds per iteration of the benchmark whose name starts with `name`
    // (its median when it was repeated), or 0 when it did not run.
    double secondsPerIteration(const std::string& name) const;
    // Prints "<label>: <throughput of a> / <throughput of b> = <ratio>".
    void printRatio(const std::string& label, const std::string& a, const std::string& b, double target) const;

private:
    std::map<std::string, double> m_seconds;
};

// Runs every registered benchmark with the reporter; false when the command
// line was not understood.
bool runBenchmarks(int argc, char** argv, RatioReporter& reporter);

} // namespace norvelle::bench
