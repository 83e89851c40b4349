#include "ReportProgram.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "Export.h"
#include "TtffProgram.h"

namespace campaign {
namespace {

constexpr char kEpilog[] =
    "The comparison is the difference of the medians (candidate minus baseline)\n"
    "with a bootstrap 95 % confidence interval, significant when the interval\n"
    "leaves out zero; it needs 5 fixed runs a side.\n"
    "\n"
    "Exit status: 0 report made, 2 bad arguments or a database or file that cannot\n"
    "be opened.\n";

const cli::Program kReportProgram{
    "vantel-ttff report",
    "--db DB [--since DATE] [--html FILE] [--json]",
    "Summarises the campaign history per firmware and start mode (runs, fix rate,\n"
    "median, p95, max) and compares two firmware versions.",
    {{"db", "DB", "the history: an SQLite file or postgresql://user@host/dbname"},
     {"since", "DATE", "only campaigns started on or after DATE (2026-05-01, UTC)"},
     {"html", "FILE", "also write the report with its CDF and histograms as one\nself-contained HTML page"},
     {"json", nullptr, "print the report as JSON instead of text"},
     {"baseline", "FW", "the firmware to compare against (default: the one before\nthe newest in the history)"},
     {"candidate", "FW", "the firmware compared (default: the newest)"},
     {"seed", "N", "the bootstrap's seed (default 1): equal seeds, equal intervals"}},
    0,
    kEpilog};

// 2026-05-01, optionally with a time: 2026-05-01T21:30:00Z.
bool validDate(const std::string& text) {
    if (text.size() < 10) return false;
    for (size_t i = 0; i < 10; ++i) {
        const bool dash = i == 4 || i == 7;
        if (dash ? text[i] != '-' : !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    for (size_t i = 10; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])) && text[i] != ':' && text[i] != 'T' && text[i] != 'Z')
            return false;
    return true;
}

std::string applyReportOption(const std::string& name, const std::string& value, ReportOptions& o) {
    if (name == "db") o.dbUrl = value;
    if (name == "html") o.htmlPath = value;
    if (name == "baseline") o.settings.baseline = value;
    if (name == "candidate") o.settings.candidate = value;
    if (name == "json") o.json = true;
    if (name == "since") {
        o.since = value;
        if (!validDate(value)) return "--since needs a date like 2026-05-01, got \"" + value + "\"";
    }
    if (name == "seed") {
        const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), o.settings.seed);
        if (value.empty() || ec != std::errc() || ptr != value.data() + value.size())
            return "--seed needs a whole number, got \"" + value + "\"";
    }
    return value.empty() && name != "json" ? "--" + name + " needs a value" : "";
}

ReportParse fail(ReportParse parsed, std::string message) {
    parsed.kind = ReportParse::error;
    parsed.message = std::move(message);
    return parsed;
}

}  // namespace

const cli::Program& reportProgram() {
    return kReportProgram;
}

ReportParse parseReportOptions(int argc, const char* const* argv, ReportOptions& out) {
    // argv[1] is "report": the report's own command line starts there.
    ReportParse parsed = cli::parse(kReportProgram, argc - 1, argv + 1);
    if (parsed.kind != ReportParse::run) return parsed;
    ReportOptions o;
    for (const auto& [name, value] : parsed.given)
        if (std::string problem = applyReportOption(name, value, o); !problem.empty())
            return fail(std::move(parsed), std::move(problem));
    if (o.dbUrl.empty()) return fail(std::move(parsed), "report needs --db");
    if (o.settings.baseline.empty() != o.settings.candidate.empty())
        return fail(std::move(parsed), "--baseline and --candidate go together");
    out = o;
    return parsed;
}

bool loadReport(const std::string& dbUrl, const HistoryFilter& filter, const ReportSettings& settings,
                TtffReport& report, std::string& error) {
    // A report reads: a mistyped file name must not leave an empty database behind.
    if (!isPostgresUrl(dbUrl) && access(dbUrl.c_str(), F_OK) != 0) {
        error = std::strerror(errno);
        return false;
    }
    auto db = HistoryDatabase::open(dbUrl, error);
    if (!db) return false;
    ReportBuilder builder;
    if (!db->readRuns(filter, [&builder](const HistoryRun& run) { builder.add(run); })) {
        error = db->error();
        return false;
    }
    report = builder.finish(settings);
    report.since = filter.since;
    return true;
}

int runReportProgram(const ReportOptions& options, std::FILE* out, std::FILE* err) {
    TtffReport report;
    std::string error;
    if (!loadReport(options.dbUrl, {options.since, {}}, options.settings, report, error)) {
        std::fprintf(err, "vantel-ttff: cannot read history database %s: %s\n", displayName(options.dbUrl).c_str(),
                     error.c_str());
        return kExitUsage;
    }
    if (!options.htmlPath.empty() && !writeTextFile(options.htmlPath, reportHtml(report), error)) {
        std::fprintf(err, "vantel-ttff: %s\n", error.c_str());
        return kExitUsage;
    }
    std::fputs((options.json ? reportJson(report) : reportText(report)).c_str(), out);
    std::fflush(out);
    return 0;
}

}  // namespace campaign
