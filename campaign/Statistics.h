#pragma once

#include <cstdint>
#include <vector>

#include "RunRecord.h"

namespace campaign {

// Summary of a set of times in milliseconds. With count 0 the other fields
// mean nothing.
//   median: the middle value; for an even count the mean of the two middle ones.
//   p95:    nearest rank, the ceil(0.95 n)-th smallest value: always a time
//           that was measured, and never below the true 95 % point.
//   stddev: sample standard deviation (n - 1 in the divisor); 0 for one value.
struct TimeStatistics {
    int count = 0;
    double minMs = 0;
    double medianMs = 0;
    double meanMs = 0;
    double p95Ms = 0;
    double maxMs = 0;
    double stddevMs = 0;
};

TimeStatistics timeStatistics(std::vector<std::int64_t> times);

struct CampaignStatistics {
    int runs = 0;
    int fixes = 0;
    int timeouts = 0;
    int deviceLost = 0;
    TimeStatistics fromCommand;  // the fixed runs
    TimeStatistics fromVersion;  // the fixed runs that saw a version reply
};

CampaignStatistics statisticsOf(const std::vector<RunRecord>& runs);

// The times to first fix of the fixed runs, from the command.
std::vector<std::int64_t> fixTimes(const std::vector<RunRecord>& runs);

// Fixed-width bins over the times, the width a round number of
// milliseconds (100, 200, 500, 1000, 2000, ...) that needs at most maxBins.
struct Histogram {
    std::int64_t firstMs = 0;  // lower edge of the first bin
    std::int64_t binMs = 0;    // 0 when there are no times
    std::vector<int> counts;
    int highest = 0;
};

Histogram histogramOf(const std::vector<std::int64_t>& times, int maxBins);

}  // namespace campaign
