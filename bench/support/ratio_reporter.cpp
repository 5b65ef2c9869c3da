#include "support/ratio_reporter.h"

#include <cstdio>

namespace norvelle::bench {

void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
        if (run.iterations > 0)
            m_seconds[run.benchmark_name()] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
}

double RatioReporter::secondsPerIteration(const std::string& name) const
{
    // With repetitions the median stands for the run; without, the run itself.
    const auto startsWith = [&](const std::string& key) { return key.rfind(name, 0) == 0; };
    for (const auto& [key, seconds] : m_seconds)
        if (startsWith(key) && key.size() >= 7 && key.compare(key.size() - 7, 7, "_median") == 0)
            return seconds;
    for (const auto& [key, seconds] : m_seconds)
        if (startsWith(key))
            return seconds;
    return 0.0;
}

void RatioReporter::printRatio(const std::string& label, const std::string& a, const std::string& b, double target) const
{
    const double sa = secondsPerIteration(a);
    const double sb = secondsPerIteration(b);
    if (sa <= 0 || sb <= 0) {
        std::printf("%s: not measured\n", label.c_str());
        return;
    }
    const double ratio = sb / sa; // throughput of a over throughput of b
    std::printf("%s: %.0f/s vs %.0f/s, ratio %.3f (target >= %.2f: %s)\n", label.c_str(), 1.0 / sa, 1.0 / sb, ratio,
                target, ratio >= target ? "met" : "NOT met");
}

bool runBenchmarks(int argc, char** argv, RatioReporter& reporter)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return true;
}

} // namespace norvelle::bench
