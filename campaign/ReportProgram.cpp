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

constexpr char kUsage[] =
    "Usage: vantel-ttff report --db DB [--since DATE] [--html FILE] [--json]\n"
    "Summarises the campaign history per firmware and start mode (runs, fix rate,\n"
    "median, p95, max) and compares two firmware versions: the difference of the\n"
    "medians with a bootstrap 95 % confidence interval, significant when the\n"
    "interval leaves out zero.\n"
    "\n"
    "  --db DB           the history: an SQLite file or postgresql://user@host/dbname\n"
    "  --since DATE      only campaigns started on or after DATE (2026-05-01, UTC)\n"
    "  --html FILE       also write the report with its CDF and histograms as one\n"
    "                    self-contained HTML page\n"
    "  --json            print the report as JSON instead of text\n"
    "  --baseline FW     the firmware to compare against (default: the one before\n"
    "                    the newest in the history)\n"
    "  --candidate FW    the firmware compared (default: the newest)\n"
    "  --seed N          the bootstrap's seed (default 1): equal seeds, equal intervals\n"
    "\n"
    "Exit status: 0 report made, 2 bad arguments or a database or file that cannot\n"
    "be opened.\n";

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
    if (name == "--db")
        o.dbUrl = value;
    else if (name == "--html")
        o.htmlPath = value;
    else if (name == "--baseline")
        o.settings.baseline = value;
    else if (name == "--candidate")
        o.settings.candidate = value;
    else if (name == "--since") {
        o.since = value;
        if (!validDate(value)) return "--since needs a date like 2026-05-01, got \"" + value + "\"";
    } else if (name == "--seed") {
        const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), o.settings.seed);
        if (value.empty() || ec != std::errc() || ptr != value.data() + value.size())
            return "--seed needs a whole number, got \"" + value + "\"";
    } else {
        return "unknown option \"" + name + "\" (see vantel-ttff report --help)";
    }
    return value.empty() ? name + " needs a value" : "";
}

}  // namespace

const char* reportUsage() {
    return kUsage;
}

ReportParse parseReportOptions(int argc, const char* const* argv, ReportOptions& out) {
    ReportOptions o;
    for (int i = 2; i < argc; ++i) {
        std::string name = argv[i];
        if (name == "--help" || name == "-h") return {ReportParse::help, {}};
        if (name == "--json") {
            o.json = true;
            continue;
        }
        std::string value, problem;
        if (!optionValue(argc, argv, i, name, value, problem)) return {ReportParse::error, problem};
        if (problem = applyReportOption(name, value, o); !problem.empty()) return {ReportParse::error, problem};
    }
    if (o.dbUrl.empty()) return {ReportParse::error, "report needs --db"};
    if (o.settings.baseline.empty() != o.settings.candidate.empty())
        return {ReportParse::error, "--baseline and --candidate go together"};
    out = o;
    return {};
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
