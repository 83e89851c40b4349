#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "RunRecord.h"
#include "Statistics.h"

namespace campaign {

// Milliseconds as seconds with three decimals ("2.165", "-0.005"); exact,
// and independent of the locale (a Qt program sets LC_NUMERIC from the user).
std::string formatSeconds(std::int64_t ms);
// Rounded to the nearest millisecond first.
std::string formatSeconds(double ms);

// The summary figures of a set of times in seconds, in the order every table
// of them lists them: min, median, mean, p95, max, stddev; each `none` when
// the set was empty.
using SummaryFigures = std::array<std::string, 6>;
SummaryFigures summaryFigures(const TimeStatistics& t, const char* none);

// A run's fields in the order of the CSV's columns: unquoted texts, empty
// where the run has no such value.
enum class RunField { run, mode, outcome, ttff, ttffFromVersion, fix, satellitesUsed, bestSnr };
inline constexpr std::size_t kRunFieldCount = 8;
std::array<std::string, kRunFieldCount> runFields(const RunRecord& run);

// One header line, then one line per run; CR LF line ends as RFC 4180 has
// them. Times in seconds; empty fields where a run has no such value.
//   run,mode,outcome,ttff_s,ttff_from_version_s,fix,satellites_used,best_snr
std::string toCsv(const std::vector<RunRecord>& runs);

// The settings, every run and the statistics in one object; times in
// seconds, null where a run has none.
std::string toJson(const CampaignSettings& settings, const std::vector<RunRecord>& runs);

// The campaigns of a rack, one per receiver, in one file each: the CSV
// with the receiver's label as a first column; the JSON with each
// receiver's campaign object and the pooled statistics.
struct ReceiverRuns {
    std::string label;
    std::string port;
    std::string firmware;
    const CampaignSettings* settings;
    const std::vector<RunRecord>* runs;
};
std::string toRackCsv(const std::vector<ReceiverRuns>& receivers);
std::string toRackJson(const std::vector<ReceiverRuns>& receivers);

enum class ExportFormat { csv, json };
std::string exportText(ExportFormat format, const CampaignSettings& settings, const std::vector<RunRecord>& runs);

std::string csvField(std::string_view text);    // quoted when it holds , " CR or LF
std::string jsonString(std::string_view text);  // with its quotes

// Writes the whole text, replacing the file. False with a one-line reason.
bool writeTextFile(const std::string& path, std::string_view text, std::string& error);
// Reads a whole file. False with a one-line reason ("PATH: No such file or directory").
bool readTextFile(const std::string& path, std::string& text, std::string& error);

}  // namespace campaign
