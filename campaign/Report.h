#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "HistoryDatabase.h"
#include "Statistics.h"

namespace campaign {

// One firmware's runs of one start mode.
struct FirmwareModeSummary {
    std::string firmware;  // "unknown" for receivers that sent no version reply
    std::string mode;
    int runs = 0;
    int fixes = 0;
    TimeStatistics ttff;              // of the fixed runs, from the restart command
    std::vector<std::int64_t> times;  // those times, sorted
    double fixRatePercent() const { return runs ? 100.0 * fixes / runs : 0.0; }
};

// Candidate against baseline in one start mode: the difference of the
// medians (candidate minus baseline; positive is slower) with a percentile
// bootstrap 95 % confidence interval. Significant when the interval leaves
// out zero.
struct FirmwareComparison {
    std::string mode;
    std::string baseline;
    std::string candidate;
    int baselineFixes = 0;
    int candidateFixes = 0;
    bool enoughRuns = false;  // both have kMinimumFixesToCompare fixed runs
    double differenceMs = 0;
    double lowMs = 0;
    double highMs = 0;
    bool significant = false;
    const char* verdict() const;  // "slower", "faster", "not significantly different", "too few fixed runs"
};

inline constexpr int kMinimumFixesToCompare = 5;
inline constexpr int kBootstrapResamples = 2000;

struct ReportSettings {
    // Which firmware to compare; empty: the two that appeared last in the
    // history, the older of them as the baseline.
    std::string baseline;
    std::string candidate;
    std::uint64_t seed = 1;  // the same seed gives the same interval
    int resamples = kBootstrapResamples;
};

struct TtffReport {
    int runs = 0;
    std::string since;
    std::vector<std::string> firmware;           // in order of first appearance
    std::vector<std::string> modes;              // likewise
    std::vector<FirmwareModeSummary> summaries;  // firmware-major, in those orders
    std::vector<FirmwareComparison> comparisons;
    const FirmwareModeSummary* find(const std::string& firmware, const std::string& mode) const;
};

// Collects runs one at a time (as the history reads them), then summarises.
class ReportBuilder {
public:
    void add(const HistoryRun& run);
    TtffReport finish(const ReportSettings& settings);

private:
    std::vector<std::string> firmware_;
    std::vector<std::string> modes_;
    std::map<std::pair<std::string, std::string>, FirmwareModeSummary> groups_;
    int runs_ = 0;
};

// The bootstrap of a difference of medians, seeded; both inputs sorted.
FirmwareComparison compareMedians(const std::vector<std::int64_t>& baseline, const std::vector<std::int64_t>& candidate,
                                  std::uint64_t seed, int resamples);

// "+1.250" or "-0.300": seconds with their sign.
std::string signedSeconds(double ms);

// The table and the comparisons as text for a terminal.
std::string reportText(const TtffReport& report);
std::string reportJson(const TtffReport& report);
// One self-contained page: tables, a CDF per start mode and a histogram per
// firmware and mode as inline SVG; no scripts, fonts or links to fetch.
std::string reportHtml(const TtffReport& report);

}  // namespace campaign
