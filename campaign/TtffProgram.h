#pragma once

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "RunRecord.h"
#include "Statistics.h"

namespace campaign {

// One receiver of a rack: where it is, and the name its lines carry.
struct PortSource {
    std::string port;
    std::string label;  // the port name when none was given
};

// The headless campaign program's command line.
struct TtffOptions {
    std::string port;  // the first of `ports`
    std::vector<PortSource> ports;
    unsigned baud = 9600;
    CampaignSettings settings;
    std::string csvPath;
    std::string jsonPath;
    double maxP95Seconds = 0;  // 0: no limit
    std::string dbUrl;         // history database: an SQLite file or postgresql://…
    std::string host;          // the rack host's name in the history; empty: this machine's
};

inline constexpr int kExitAllFixed = 0;
inline constexpr int kExitNotAllFixed = 1;
inline constexpr int kExitUsage = 2;

// run, help, version, or error with its message.
using TtffParse = cli::Parsed;

// A ports file: one source per line, optionally followed by a label (the
// rest of the line); blank lines and lines starting with # are skipped.
bool parsePortsFile(const std::string& text, std::vector<PortSource>& out, std::string& error);

TtffParse parseTtffOptions(int argc, const char* const* argv, TtffOptions& out);
const cli::Program& ttffProgram();
const char* ttffUsage();

// "run 3/20 cold: fix 3D in 32.415 s (31.402 s from version reply), 8 used, best SNR 45"
std::string progressLine(const RunRecord& run, int plannedRuns);
// The statistics block printed at the end.
std::string statisticsText(const CampaignStatistics& stats);

// Opens the ports, runs one campaign on each at once with progress on `err`, the statistics
// on `out`, the exports after every run and at the end. Returns the exit
// status: 0 every run fixed (p95 within the limit when given), 1 otherwise,
// 2 when the port or an export file cannot be opened.
int runTtffProgram(const TtffOptions& options, std::FILE* out, std::FILE* err, const std::atomic<bool>& stop);

}  // namespace campaign
