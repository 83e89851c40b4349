#pragma once

#include <cstdio>
#include <string>

#include "CommandLine.h"
#include "Report.h"

namespace campaign {

struct ReportOptions {
    std::string dbUrl;
    std::string since;
    std::string htmlPath;
    bool json = false;
    ReportSettings settings;
};

// run, help, version, or error with its message.
using ReportParse = cli::Parsed;

// argv[0] is the program, argv[1] "report".
ReportParse parseReportOptions(int argc, const char* const* argv, ReportOptions& out);
const cli::Program& reportProgram();

// Reads the history and builds the report for `filter`; false with the reason.
bool loadReport(const std::string& dbUrl, const HistoryFilter& filter, const ReportSettings& settings,
                TtffReport& report, std::string& error);

// vantel-ttff report: the summary (or with --json the JSON) on `out`, the
// page to --html. 0 done, 2 bad arguments or a database or file that cannot
// be opened.
int runReportProgram(const ReportOptions& options, std::FILE* out, std::FILE* err);

}  // namespace campaign
