#pragma once

#include <atomic>
#include <cstdio>
#include <string>

#include "CommandLine.h"
#include "RunRecord.h"
#include "Statistics.h"

namespace campaign {

// The headless campaign program's command line.
struct TtffOptions {
    std::string port;
    unsigned baud = 9600;
    CampaignSettings settings;
    std::string csvPath;
    std::string jsonPath;
    double maxP95Seconds = 0;  // 0: no limit
};

inline constexpr int kExitAllFixed = 0;
inline constexpr int kExitNotAllFixed = 1;
inline constexpr int kExitUsage = 2;

// run, help, version, or error with its message.
using TtffParse = cli::Parsed;

TtffParse parseTtffOptions(int argc, const char* const* argv, TtffOptions& out);
const cli::Program& ttffProgram();
const char* ttffUsage();

// "run 3/20 cold: fix 3D in 32.415 s (31.402 s from version reply), 8 used, best SNR 45"
std::string progressLine(const RunRecord& run, int plannedRuns);
// The statistics block printed at the end.
std::string statisticsText(const CampaignStatistics& stats);

// Opens the port, runs the campaign with progress on `err`, the statistics
// on `out`, the exports after every run and at the end. Returns the exit
// status: 0 every run fixed (p95 within the limit when given), 1 otherwise,
// 2 when the port or an export file cannot be opened.
int runTtffProgram(const TtffOptions& options, std::FILE* out, std::FILE* err, const std::atomic<bool>& stop);

}  // namespace campaign
