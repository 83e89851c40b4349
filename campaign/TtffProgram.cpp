#include "TtffProgram.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <string_view>

#include "Campaign.h"
#include "CampaignLimits.h"
#include "Export.h"
#include "OpenFailure.h"
#include "PortCampaign.h"
#include "SerialPort.h"

namespace campaign {
namespace {

constexpr char kEpilog[] =
    "One progress line per run goes to standard error, the statistics to standard\n"
    "output. Times are counted from the restart command and, in the second column,\n"
    "from the receiver's version reply. Median: middle value (mean of the two\n"
    "middle ones for an even count); p95: nearest rank; stddev: sample (n - 1).\n"
    "\n"
    "Exit status: 0 every run fixed (and p95 within --max-p95), 1 otherwise\n"
    "(time-outs, device gone, interrupted), 2 bad arguments or a port or file that\n"
    "cannot be opened.\n";

const cli::Program kProgram{
    "vantel-ttff",
    "--port P --mode MODE --runs N [options]",
    "Restarts a GPS receiver N times and measures each time to first fix.",
    {{"port", "P",
      "serial port: COM1, /dev/ttyUSB0, a receiver-sim link ...,\n"
      "or tcp://HOST:PORT (a serial-to-network bridge)"},
     {"baud", "N", "line speed (default 9600)"},
     {"mode", "MODE", "hot, warm, cold, factory, or 0..255 (flags:N) for the\nrestart with option bits"},
     {"runs", "N", "number of restarts, 1 to 100000"},
     {"timeout", "S", "seconds from the restart to give up on a run (default 120)"},
     {"pause", "S", "seconds between a run's end and the next restart (default 5)"},
     {"criterion", "C", "2d: first GSA with a 2D or 3D fix (default); 3d: 3D only"},
     {"hold", "K",
      "the criterion must hold for K consecutive epochs (default 1);\nthe time is that of the first of them"},
     {"csv", "FILE", "write every run as CSV (after each run and at the end)"},
     {"json", "FILE", "write the runs and the statistics as JSON"},
     {"max-p95", "S", "also fail when the 95th percentile exceeds S seconds"}},
    0,
    kEpilog};

constexpr std::uint32_t kQueueSize = 2048;
constexpr double kMsPerSecond = 1000.0;

template <typename T>
bool parseNumber(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end;
}

bool parseInt(std::string_view text, int lo, int hi, int& out) {
    int v = 0;
    if (!parseNumber(text, v) || v < lo || v > hi) return false;
    out = v;
    return true;
}

std::string rangeError(const std::string& name, const std::string& value, int lo, int hi) {
    return name + " needs a whole number " + std::to_string(lo) + " to " + std::to_string(hi) + ", got \"" + value +
           "\"";
}

// One option's value into `o`; an error text, or empty.
std::string applyOption(const std::string& name, const std::string& value, TtffOptions& o) {
    CampaignSettings& s = o.settings;
    const std::map<std::string, std::pair<int*, SettingRange>> ints = {
        {"--runs", {&s.runs, kRunsRange}},
        {"--timeout", {&s.timeoutSeconds, kTimeoutRange}},
        {"--pause", {&s.pauseSeconds, kPauseRange}},
        {"--hold", {&s.hold, kHoldRange}},
    };
    if (const auto it = ints.find(name); it != ints.end()) {
        const auto [lo, hi] = it->second.second;
        return parseInt(value, lo, hi, *it->second.first) ? "" : rangeError(name, value, lo, hi);
    }
    if (name == "--port") {
        o.port = value;
        return value.empty() ? "--port needs a port name" : "";
    }
    if (name == "--baud") {
        return parseNumber(value, o.baud) && o.baud > 0 ? "" : "--baud needs a positive rate, got \"" + value + "\"";
    }
    if (name == "--mode") {
        return parseStartMode(value, s.mode) ? ""
                                             : "--mode needs hot, warm, cold, factory or 0..255, got \"" + value + "\"";
    }
    if (name == "--criterion") {
        return parseCriterion(value, s.criterion) ? "" : "--criterion needs 2d or 3d, got \"" + value + "\"";
    }
    if (name == "--csv" || name == "--json") {
        (name == "--csv" ? o.csvPath : o.jsonPath) = value;
        return value.empty() ? name + " needs a file name" : "";
    }
    if (name == "--max-p95") {
        double v = 0;
        const bool ok = parseNumber(value, v) && std::isfinite(v) && v > 0;
        o.maxP95Seconds = v;
        return ok ? "" : "--max-p95 needs a positive number of seconds, got \"" + value + "\"";
    }
    return "unknown option \"" + name + "\"";
}

// Which of the options without brackets in the usage were given.
struct Required {
    bool port = false, mode = false, runs = false;
    void note(const std::string& name) {
        port |= name == "--port";
        mode |= name == "--mode";
        runs |= name == "--runs";
    }
    std::string missing() const {
        if (!port) return "--port is required";
        if (!mode) return "--mode is required";
        if (!runs) return "--runs is required";
        return {};
    }
};

TtffParse fail(std::string message) {
    TtffParse p;
    p.kind = TtffParse::error;
    p.message = std::move(message);
    return p;
}

// "vantel-ttff: cannot open port COM1 (/dev/ttyS0): permission denied: ..."
// A network source's own problem ("cannot connect ...") stands for the reason.
std::string openError(const std::string& port, std::int32_t code, const std::string& networkProblem) {
    if (!networkProblem.empty()) return "vantel-ttff: cannot open port " + port + ": " + networkProblem + "\n";
    return "vantel-ttff: cannot open port " + serial::openFailureText(port, code) + "\n";
}

// Creates the export file if need be, without truncating it: a path that
// cannot be written is found before the campaign rather than after it.
bool checkWritable(const std::string& path, std::FILE* err) {
    if (path.empty()) return true;
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (f) {
        std::fclose(f);
        return true;
    }
    std::fprintf(err, "vantel-ttff: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
}

// Prints each run and keeps the exports current, so a campaign cut short
// (unplugged, killed) still leaves every finished run on disk.
class ProgramObserver final : public CampaignObserver {
public:
    ProgramObserver(const TtffOptions& options, std::FILE* err) : options_(options), err_(err) {}
    void attach(const Campaign* campaign) { campaign_ = campaign; }
    void runFinished(const RunRecord& run) override {
        std::fprintf(err_, "%s\n", progressLine(run, options_.settings.runs).c_str());
        std::fflush(err_);
        exportAll();
    }
    bool exportAll() {
        if (!campaign_) return true;
        const bool csv = exportTo(ExportFormat::csv, options_.csvPath);
        const bool json = exportTo(ExportFormat::json, options_.jsonPath);
        return csv && json;
    }

private:
    bool exportTo(ExportFormat format, const std::string& path) {
        std::string error;
        if (path.empty() || writeTextFile(path, exportText(format, campaign_->settings(), campaign_->runs()), error))
            return true;
        std::fprintf(err_, "vantel-ttff: %s\n", error.c_str());
        return false;
    }

    const TtffOptions& options_;
    std::FILE* err_;
    const Campaign* campaign_ = nullptr;
};

const char* endText(EndReason reason) {
    switch (reason) {
        case EndReason::stopped:
            return "interrupted";
        case EndReason::deviceLost:
            return "the device went away";
        default:
            return nullptr;
    }
}

std::string column(const std::string& text, size_t width) {
    return text.size() >= width ? text + " " : std::string(width - text.size(), ' ') + text;
}

std::string statisticsRow(const char* name, const TimeStatistics& t) {
    std::string row = name;
    row.resize(18, ' ');
    if (t.count == 0) return row + column("-", 9) + "\n";
    for (const std::string& figure : summaryFigures(t, "-")) row += column(figure, 9);
    return row + column(std::to_string(t.count), 7) + "\n";
}

}  // namespace

const cli::Program& ttffProgram() {
    return kProgram;
}

const char* ttffUsage() {
    static const std::string usage = cli::helpText(kProgram);
    return usage.c_str();
}

TtffParse parseTtffOptions(int argc, const char* const* argv, TtffOptions& out) {
    TtffParse parsed = cli::parse(kProgram, argc, argv);
    if (parsed.kind != TtffParse::run) return parsed;
    TtffOptions o;
    Required required;
    for (const auto& [option, value] : parsed.given) {
        const std::string name = "--" + option;
        if (std::string problem = applyOption(name, value, o); !problem.empty()) return fail(std::move(problem));
        required.note(name);
    }
    if (std::string missing = required.missing(); !missing.empty()) return fail(std::move(missing));
    out = o;
    return parsed;
}

std::string progressLine(const RunRecord& run, int plannedRuns) {
    std::string line =
        "run " + std::to_string(run.number) + "/" + std::to_string(plannedRuns) + " " + modeLabel(run.mode) + ": ";
    switch (run.outcome) {
        case Outcome::fixed:
            line += std::string("fix ") + fixKindLabel(run.fix) + " in " + formatSeconds(run.fromCommandMs) + " s";
            if (run.fromVersionMs != kNoTime)
                line += " (" + formatSeconds(run.fromVersionMs) + " s from version reply)";
            return line + ", " + std::to_string(run.satellitesUsed) + " used, best SNR " + std::to_string(run.bestSnr);
        case Outcome::timedOut:
            return line + "time-out";
        case Outcome::deviceLost:
            return line + "device lost";
    }
    return line;
}

std::string statisticsText(const CampaignStatistics& s) {
    std::string text = "runs " + std::to_string(s.runs) + ", fixes " + std::to_string(s.fixes) + ", time-outs " +
                       std::to_string(s.timeouts) + ", device lost " + std::to_string(s.deviceLost) + "\n";
    text += std::string(18, ' ');
    for (const char* h : {"min", "median", "mean", "p95", "max", "stddev"}) text += column(h, 9);
    text += column("n", 7) + "\n";
    text += statisticsRow("ttff (s)", s.fromCommand);
    text += statisticsRow("from version (s)", s.fromVersion);
    return text;
}

int runTtffProgram(const TtffOptions& options, std::FILE* out, std::FILE* err, const std::atomic<bool>& stop) {
    // A campaign restarts the receiver before every run; a source that
    // takes no commands is refused before anything is connected.
    serial::SourceAddress address;
    std::string why;
    if (serial::isNetworkSourceName(options.port) && serial::parseSourceAddress(options.port, address, why) &&
        address.readOnly()) {
        std::fprintf(err,
                     "vantel-ttff: %s is read-only (udp:// and gpsd:// take no commands), so no restart can be "
                     "sent; use the receiver's serial port or a tcp:// bridge to it\n",
                     options.port.c_str());
        return kExitUsage;
    }
    serial::SerialPort port;
    if (const std::int32_t rc = port.open(options.port, kQueueSize, kQueueSize); rc != serial::kOk) {
        std::fputs(openError(options.port, rc, port.networkProblem()).c_str(), err);
        return kExitUsage;
    }
    if (const std::int32_t rc = port.setup(options.baud, 8, 0, 0); rc != serial::kOk) {
        std::fprintf(err, "vantel-ttff: cannot set %u baud on %s: %s\n", options.baud, options.port.c_str(),
                     std::strerror(rc));
        return kExitUsage;
    }
    if (!checkWritable(options.csvPath, err) || !checkWritable(options.jsonPath, err)) return kExitUsage;
    if (const auto others = serial::otherOpeners(port.nativeHandle()); !others.empty())
        std::fprintf(err, "vantel-ttff: warning: %s is also open in %s, which may take its data\n",
                     options.port.c_str(), serial::openersText(others).c_str());

    PortLink link(port);
    ProgramObserver observer(options, err);
    Campaign campaign(options.settings, link, steadyMilliseconds, &observer);
    observer.attach(&campaign);
    runOnPort(campaign, port, stop, steadyMilliseconds);

    if (const char* why = endText(campaign.endReason()))
        std::fprintf(err, "vantel-ttff: %s after %zu of %d runs\n", why, campaign.runs().size(), options.settings.runs);
    const CampaignStatistics stats = statisticsOf(campaign.runs());
    std::fputs(statisticsText(stats).c_str(), out);
    std::fflush(out);
    const bool exported = observer.exportAll();

    bool passed = campaign.endReason() == EndReason::completed && stats.fixes == options.settings.runs && exported;
    if (passed && options.maxP95Seconds > 0 && stats.fromCommand.p95Ms > options.maxP95Seconds * kMsPerSecond) {
        std::fprintf(err, "vantel-ttff: p95 %s s is above the limit of %g s\n",
                     formatSeconds(stats.fromCommand.p95Ms).c_str(), options.maxP95Seconds);
        passed = false;
    }
    return passed ? kExitAllFixed : kExitNotAllFixed;
}

}  // namespace campaign
