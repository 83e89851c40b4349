#include "Report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Export.h"

namespace campaign {
namespace {

constexpr char kUnknownFirmware[] = "unknown";
constexpr double kLowQuantile = 0.025;
constexpr double kHighQuantile = 0.975;
constexpr size_t kFirmwareColumn = 20;

// splitmix64: small, fast and the same everywhere, so a seed names one
// interval on every machine (std's distributions are not portable).
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // The bias of a modulo of 64 random bits is below 1e-14 for any count of runs.
    size_t below(size_t n) { return static_cast<size_t>(next() % n); }

private:
    std::uint64_t state_;
};

// The median of one resample drawn with replacement from sorted values:
// counting how often each index is drawn finds it without sorting.
double resampledMedian(const std::vector<std::int64_t>& sorted, Random& random, std::vector<std::uint32_t>& counts) {
    const size_t n = sorted.size();
    counts.assign(n, 0);
    for (size_t i = 0; i < n; ++i) ++counts[random.below(n)];
    const size_t lowRank = (n - 1) / 2, highRank = n / 2;
    double low = 0;
    size_t seen = 0;
    for (size_t i = 0; i < n; ++i) {
        if (counts[i] == 0) continue;
        const size_t before = seen;
        seen += counts[i];
        if (before <= lowRank && lowRank < seen) low = static_cast<double>(sorted[i]);
        if (highRank < seen) return (low + static_cast<double>(sorted[i])) / 2.0;
    }
    return low;
}

double quantileOfSorted(const std::vector<double>& sorted, double q) {
    const auto at = static_cast<size_t>(std::lround(q * static_cast<double>(sorted.size() - 1)));
    return sorted[at];
}

std::string padRight(std::string text, size_t width) {
    if (text.size() < width) text.resize(width, ' ');
    return text + " ";
}

std::string padLeft(const std::string& text, size_t width) {
    return text.size() >= width ? text + "" : std::string(width - text.size(), ' ') + text;
}

std::string percentText(double percent) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", percent);
    return text;
}

}  // namespace

std::string signedSeconds(double ms) {
    const std::string text = formatSeconds(ms);
    return text[0] == '-' ? text : "+" + text;
}

const char* FirmwareComparison::verdict() const {
    if (!enoughRuns) return "too few fixed runs";
    if (!significant) return "not significantly different";
    return differenceMs > 0 ? "slower" : "faster";
}

const FirmwareModeSummary* TtffReport::find(const std::string& firmware, const std::string& mode) const {
    for (const FirmwareModeSummary& s : summaries)
        if (s.firmware == firmware && s.mode == mode) return &s;
    return nullptr;
}

void ReportBuilder::add(const HistoryRun& run) {
    const std::string firmware = run.firmware.empty() ? kUnknownFirmware : run.firmware;
    if (std::find(firmware_.begin(), firmware_.end(), firmware) == firmware_.end()) firmware_.push_back(firmware);
    if (std::find(modes_.begin(), modes_.end(), run.mode) == modes_.end()) modes_.push_back(run.mode);
    FirmwareModeSummary& group = groups_[{firmware, run.mode}];
    ++group.runs;
    ++runs_;
    if (run.outcome == Outcome::fixed && run.fromCommandMs != kNoTime) {
        ++group.fixes;
        group.times.push_back(run.fromCommandMs);
    }
}

FirmwareComparison compareMedians(const std::vector<std::int64_t>& baseline, const std::vector<std::int64_t>& candidate,
                                  std::uint64_t seed, int resamples) {
    FirmwareComparison c;
    c.baselineFixes = static_cast<int>(baseline.size());
    c.candidateFixes = static_cast<int>(candidate.size());
    c.enoughRuns = c.baselineFixes >= kMinimumFixesToCompare && c.candidateFixes >= kMinimumFixesToCompare;
    if (!c.enoughRuns) return c;
    c.differenceMs = timeStatistics(candidate).medianMs - timeStatistics(baseline).medianMs;
    Random random(seed);
    std::vector<std::uint32_t> counts;
    std::vector<double> differences(static_cast<size_t>(std::max(resamples, 1)));
    for (double& d : differences)
        d = resampledMedian(candidate, random, counts) - resampledMedian(baseline, random, counts);
    std::sort(differences.begin(), differences.end());
    c.lowMs = quantileOfSorted(differences, kLowQuantile);
    c.highMs = quantileOfSorted(differences, kHighQuantile);
    c.significant = c.lowMs > 0 || c.highMs < 0;
    return c;
}

TtffReport ReportBuilder::finish(const ReportSettings& settings) {
    TtffReport report;
    report.runs = runs_;
    report.firmware = firmware_;
    report.modes = modes_;
    for (const std::string& firmware : firmware_) {
        for (const std::string& mode : modes_) {
            const auto it = groups_.find({firmware, mode});
            if (it == groups_.end()) continue;
            FirmwareModeSummary s = std::move(it->second);
            s.firmware = firmware;
            s.mode = mode;
            std::sort(s.times.begin(), s.times.end());
            s.ttff = timeStatistics(s.times);
            report.summaries.push_back(std::move(s));
        }
    }
    std::vector<std::string> known;
    for (const std::string& f : firmware_)
        if (f != kUnknownFirmware) known.push_back(f);
    std::string baseline = settings.baseline, candidate = settings.candidate;
    if (baseline.empty() && candidate.empty() && known.size() >= 2) {
        baseline = known[known.size() - 2];
        candidate = known.back();
    }
    if (baseline.empty() || candidate.empty()) return report;
    for (const std::string& mode : modes_) {
        const FirmwareModeSummary* b = report.find(baseline, mode);
        const FirmwareModeSummary* c = report.find(candidate, mode);
        if (!b || !c) continue;
        FirmwareComparison comparison = compareMedians(b->times, c->times, settings.seed, settings.resamples);
        comparison.mode = mode;
        comparison.baseline = baseline;
        comparison.candidate = candidate;
        report.comparisons.push_back(std::move(comparison));
    }
    return report;
}

std::string reportText(const TtffReport& report) {
    size_t width = kFirmwareColumn;
    for (const std::string& f : report.firmware) width = std::max(width, f.size());
    std::string text =
        std::to_string(report.runs) + " runs" + (report.since.empty() ? "" : " since " + report.since) + "\n";
    text += padRight("firmware", width) + padRight("mode", 8);
    for (const char* h : {"runs", "fixes"}) text += padLeft(h, 7);
    text += padLeft("fix rate", 10);
    for (const char* h : {"median", "p95", "max"}) text += padLeft(h, 9);
    text += "\n";
    for (const FirmwareModeSummary& s : report.summaries) {
        text += padRight(s.firmware, width) + padRight(s.mode, 8) + padLeft(std::to_string(s.runs), 7) +
                padLeft(std::to_string(s.fixes), 7) + padLeft(percentText(s.fixRatePercent()) + " %", 10);
        for (double ms : {s.ttff.medianMs, s.ttff.p95Ms, s.ttff.maxMs})
            text += padLeft(s.ttff.count ? formatSeconds(ms) : "-", 9);
        text += "\n";
    }
    for (const FirmwareComparison& c : report.comparisons) {
        text += c.mode + ": " + c.candidate + " against " + c.baseline + ": ";
        if (!c.enoughRuns) {
            text += "too few fixed runs to compare (" + std::to_string(c.candidateFixes) + " and " +
                    std::to_string(c.baselineFixes) + ", " + std::to_string(kMinimumFixesToCompare) + " needed)\n";
            continue;
        }
        text += "median " + signedSeconds(c.differenceMs) + " s (95 % CI " + signedSeconds(c.lowMs) + " to " +
                signedSeconds(c.highMs) +
                " s): " + (c.significant ? std::string("significantly ") + c.verdict() : c.verdict()) + "\n";
    }
    return text;
}

std::string reportJson(const TtffReport& report) {
    const auto seconds = [](const TimeStatistics& t, double ms) { return t.count ? formatSeconds(ms) : "null"; };
    std::string out = "{\"runs\": " + std::to_string(report.runs) +
                      ", \"since\": " + (report.since.empty() ? std::string("null") : jsonString(report.since)) +
                      ",\n \"groups\": [";
    for (size_t i = 0; i < report.summaries.size(); ++i) {
        const FirmwareModeSummary& s = report.summaries[i];
        out += std::string(i ? "," : "") + "\n  {\"firmware\": " + jsonString(s.firmware) +
               ", \"mode\": " + jsonString(s.mode) + ", \"runs\": " + std::to_string(s.runs) +
               ", \"fixes\": " + std::to_string(s.fixes) + ", \"fix_rate\": " + percentText(s.fixRatePercent()) +
               ", \"median_s\": " + seconds(s.ttff, s.ttff.medianMs) + ", \"p95_s\": " + seconds(s.ttff, s.ttff.p95Ms) +
               ", \"max_s\": " + seconds(s.ttff, s.ttff.maxMs) + "}";
    }
    out += "],\n \"comparisons\": [";
    for (size_t i = 0; i < report.comparisons.size(); ++i) {
        const FirmwareComparison& c = report.comparisons[i];
        const auto figure = [&](double ms) { return c.enoughRuns ? formatSeconds(ms) : std::string("null"); };
        out += std::string(i ? "," : "") + "\n  {\"mode\": " + jsonString(c.mode) +
               ", \"baseline\": " + jsonString(c.baseline) + ", \"candidate\": " + jsonString(c.candidate) +
               ", \"baseline_fixes\": " + std::to_string(c.baselineFixes) +
               ", \"candidate_fixes\": " + std::to_string(c.candidateFixes) +
               ", \"median_difference_s\": " + figure(c.differenceMs) + ", \"ci_low_s\": " + figure(c.lowMs) +
               ", \"ci_high_s\": " + figure(c.highMs) + ", \"significant\": " + (c.significant ? "true" : "false") +
               ", \"verdict\": " + jsonString(c.verdict()) + "}";
    }
    return out + "]}\n";
}

}  // namespace campaign
