#include "Statistics.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace campaign {
namespace {

constexpr double kP95 = 0.95;
constexpr std::int64_t kSmallestBinMs = 100;
constexpr std::int64_t kBinSteps[] = {1, 2, 5};

}  // namespace

TimeStatistics timeStatistics(std::vector<std::int64_t> times) {
    TimeStatistics s;
    if (times.empty()) return s;
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    s.count = static_cast<int>(n);
    s.minMs = static_cast<double>(times.front());
    s.maxMs = static_cast<double>(times.back());
    s.medianMs = n % 2 ? static_cast<double>(times[n / 2])
                       : (static_cast<double>(times[n / 2 - 1]) + static_cast<double>(times[n / 2])) / 2.0;
    const auto rank = static_cast<size_t>(std::ceil(kP95 * static_cast<double>(n)));
    s.p95Ms = static_cast<double>(times[std::clamp<size_t>(rank, 1, n) - 1]);
    const double sum = std::accumulate(times.begin(), times.end(), 0.0);
    s.meanMs = sum / static_cast<double>(n);
    if (n > 1) {
        double squares = 0;
        for (std::int64_t t : times)
            squares += (static_cast<double>(t) - s.meanMs) * (static_cast<double>(t) - s.meanMs);
        s.stddevMs = std::sqrt(squares / static_cast<double>(n - 1));
    }
    return s;
}

std::vector<std::int64_t> fixTimes(const std::vector<RunRecord>& runs) {
    std::vector<std::int64_t> times;
    for (const RunRecord& r : runs)
        if (r.outcome == Outcome::fixed) times.push_back(r.fromCommandMs);
    return times;
}

CampaignStatistics statisticsOf(const std::vector<RunRecord>& runs) {
    CampaignStatistics s;
    std::vector<std::int64_t> fromVersion;
    for (const RunRecord& r : runs) {
        ++s.runs;
        if (r.outcome == Outcome::fixed) ++s.fixes;
        if (r.outcome == Outcome::timedOut) ++s.timeouts;
        if (r.outcome == Outcome::deviceLost) ++s.deviceLost;
        if (r.outcome == Outcome::fixed && r.fromVersionMs != kNoTime) fromVersion.push_back(r.fromVersionMs);
    }
    s.fromCommand = timeStatistics(fixTimes(runs));
    s.fromVersion = timeStatistics(std::move(fromVersion));
    return s;
}

Histogram histogramOf(const std::vector<std::int64_t>& times, int maxBins) {
    Histogram h;
    if (times.empty() || maxBins < 1) return h;
    const auto [lo, hi] = std::minmax_element(times.begin(), times.end());
    for (std::int64_t decade = kSmallestBinMs; h.binMs == 0; decade *= 10) {
        for (std::int64_t step : kBinSteps) {
            const std::int64_t width = decade * step;
            const std::int64_t first = *lo / width * width;
            if ((*hi - first) / width + 1 <= maxBins) {
                h.binMs = width;
                h.firstMs = first;
                break;
            }
        }
    }
    h.counts.assign(static_cast<size_t>((*hi - h.firstMs) / h.binMs + 1), 0);
    for (std::int64_t t : times) ++h.counts[static_cast<size_t>((t - h.firstMs) / h.binMs)];
    h.highest = *std::max_element(h.counts.begin(), h.counts.end());
    return h;
}

}  // namespace campaign
