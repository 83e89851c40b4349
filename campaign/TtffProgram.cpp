#include "TtffProgram.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string_view>

#include "Campaign.h"
#include "CampaignLimits.h"
#include "Export.h"
#include "HistoryDatabase.h"
#include "OpenFailure.h"
#include "PortCampaign.h"
#include "SerialPort.h"

namespace campaign {
namespace {

constexpr char kEpilog[] =
    "One progress line per run goes to standard error, the statistics to standard\n"
    "output; with several receivers each line starts with the receiver's label and\n"
    "the statistics come per receiver and pooled. Times are counted from the\n"
    "restart command and, in the second column, from the receiver's version reply.\n"
    "Median: middle value (mean of the two middle ones for an even count); p95:\n"
    "nearest rank; stddev: sample (n - 1).\n"
    "\n"
    "Exit status: 0 every run of every receiver fixed (and each p95 within\n"
    "--max-p95), 1 otherwise (time-outs, device gone, interrupted), 2 bad\n"
    "arguments or a port or file that cannot be opened.\n";

const cli::Program kProgram{
    "vantel-ttff",
    "--port P --mode MODE --runs N [options]\n"
    "       vantel-ttff report --db DB [--since DATE] [--html FILE] [--json]",
    "Restarts a GPS receiver N times and measures each time to first fix; with\n"
    "several ports, one campaign per receiver at once. The report summarises a\n"
    "history (see vantel-ttff report --help).",
    {{"port", "P",
      "serial port: COM1, /dev/ttyUSB0, a receiver-sim link ...,\n"
      "or tcp://HOST:PORT (a serial-to-network bridge); repeat it to\n"
      "run one campaign on each receiver at once"},
     {"ports", "FILE",
      "the receivers of a rack: one port per line, optionally\nfollowed by a label; # starts a comment line"},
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
     {"max-p95", "S", "also fail when the 95th percentile exceeds S seconds"},
     {"db", "DB",
      "append the campaign and every run to a history database:\nan SQLite file, or postgresql://user@host/dbname "
      "(the\n"
      "password from the URL, PGPASSWORD or ~/.pgpass)"},
     {"host", "NAME", "the rack host's name in the history (default: this machine's)"}},
    0,
    kEpilog};

constexpr std::uint32_t kQueueSize = 2048;
constexpr char kBlanks[] = " \t";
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

std::string readPortsFile(const std::string& path, std::vector<PortSource>& ports) {
    if (path.empty()) return "--ports needs a file name";
    std::string text, error;
    if (!readTextFile(path, text, error)) return "cannot read ports file " + error;
    return parsePortsFile(text, ports, error) ? "" : path + ": " + error;
}

// One port or label twice would run two campaigns on one receiver, or mix
// two receivers' lines under one name.
std::string duplicateError(const std::vector<PortSource>& ports) {
    for (size_t i = 0; i < ports.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            if (ports[i].port == ports[j].port) return "port " + ports[i].port + " is listed twice";
            if (ports[i].label == ports[j].label) return "label \"" + ports[i].label + "\" is used twice";
        }
    }
    return {};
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
        if (value.empty()) return "--port needs a port name";
        o.ports.push_back({value, value});
        return "";
    }
    if (name == "--ports") return readPortsFile(value, o.ports);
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
    if (name == "--db" || name == "--host") {
        (name == "--db" ? o.dbUrl : o.host) = value;
        return value.empty() ? name + (name == "--db" ? " needs a file name or postgresql:// URL" : " needs a name")
                             : "";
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
        port |= name == "--port" || name == "--ports";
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

// One receiver of the rack: its port, and the campaign that runs on it.
struct Receiver final : CampaignObserver {
    explicit Receiver(PortSource where) : source(std::move(where)), link(port) {}
    void runFinished(const RunRecord& run) override { onRun(*this, run); }

    PortSource source;
    serial::SerialPort port;
    PortLink link;
    std::int64_t historyId = 0;
    bool firmwareStored = false;
    std::unique_ptr<Campaign> campaign;
    std::function<void(Receiver&, const RunRecord&)> onRun;
};

// Prints each run and keeps the exports current, so a campaign cut short
// (unplugged, killed) still leaves every finished run on disk. With more
// than one receiver every line carries the receiver's label.
class Rack {
public:
    Rack(const TtffOptions& options, std::FILE* err) : options_(options), err_(err) {}

    std::vector<std::unique_ptr<Receiver>> receivers;

    bool several() const { return receivers.size() > 1; }
    std::string prefix(const Receiver& r) const { return several() ? "[" + r.source.label + "] " : ""; }

    void runFinished(Receiver& r, const RunRecord& run) {
        std::fprintf(err_, "%s%s\n", prefix(r).c_str(), progressLine(run, options_.settings.runs).c_str());
        std::fflush(err_);
        record(r, run);
        exportAll();
    }

    // Opens the history and enters the campaign and its receivers.
    bool openHistory() {
        if (options_.dbUrl.empty()) return true;
        std::string error;
        history_ = HistoryDatabase::open(options_.dbUrl, error);
        std::int64_t campaignId = 0;
        bool ok = history_ && history_->addCampaign({utcNow(), options_.host.empty() ? hostName() : options_.host,
                                                     optionsText(options_.settings)},
                                                    campaignId);
        for (auto& r : receivers)
            ok = ok && history_->addReceiver(campaignId, {r->source.label, r->source.port, {}}, r->historyId);
        if (!ok)
            std::fprintf(err_, "vantel-ttff: cannot use history database %s: %s\n", displayName(options_.dbUrl).c_str(),
                         history_ ? history_->error().c_str() : error.c_str());
        return ok;
    }
    bool historyKept() const { return historyKept_; }
    bool exportAll() {
        const bool csv = exportTo(ExportFormat::csv, options_.csvPath);
        const bool json = exportTo(ExportFormat::json, options_.jsonPath);
        return csv && json;
    }

private:
    // Every run goes in as it finishes, so a campaign cut short keeps what
    // it measured; a failed write is told once and fails the program.
    void record(Receiver& r, const RunRecord& run) {
        if (!history_) return;
        const std::string& firmware = r.campaign->receiverVersion();
        bool ok = true;
        if (!r.firmwareStored && !firmware.empty())
            ok = r.firmwareStored = history_->setFirmware(r.historyId, firmware);
        ok = ok && history_->addRun(r.historyId, run);
        if (!ok && historyKept_)
            std::fprintf(err_, "vantel-ttff: cannot write to history database %s: %s\n",
                         displayName(options_.dbUrl).c_str(), history_->error().c_str());
        historyKept_ &= ok;
    }

    std::string exportText(ExportFormat format) const {
        if (!several()) {
            const Campaign& c = *receivers.front()->campaign;
            return campaign::exportText(format, c.settings(), c.runs());
        }
        std::vector<ReceiverRuns> all;
        for (const auto& r : receivers)
            all.push_back({r->source.label, r->source.port, r->campaign->receiverVersion(), &r->campaign->settings(),
                           &r->campaign->runs()});
        return format == ExportFormat::json ? toRackJson(all) : toRackCsv(all);
    }
    bool exportTo(ExportFormat format, const std::string& path) {
        std::string error;
        if (path.empty() || writeTextFile(path, exportText(format), error)) return true;
        std::fprintf(err_, "vantel-ttff: %s\n", error.c_str());
        return false;
    }

    const TtffOptions& options_;
    std::FILE* err_;
    std::unique_ptr<HistoryDatabase> history_;
    bool historyKept_ = true;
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
    if (o.ports.empty()) return fail("the ports file lists no port");
    if (std::string twice = duplicateError(o.ports); !twice.empty()) return fail(std::move(twice));
    o.port = o.ports.front().port;
    out = o;
    return parsed;
}

bool parsePortsFile(const std::string& text, std::vector<PortSource>& out, std::string& error) {
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(kBlanks);
        if (first == std::string::npos || line[first] == '#') continue;
        const size_t end = line.find_first_of(kBlanks, first);
        PortSource source;
        source.port = line.substr(first, end - first);
        const size_t label = end == std::string::npos ? end : line.find_first_not_of(kBlanks, end);
        source.label = label == std::string::npos ? source.port : line.substr(label);
        while (source.label.find_last_of(kBlanks) == source.label.size() - 1) source.label.pop_back();
        const auto control = [](unsigned char c) { return c < 0x20 && c != '\t'; };
        if (std::any_of(source.label.begin(), source.label.end(), control)) {
            error = "line " + std::to_string(number) + ": a label cannot hold control characters";
            return false;
        }
        out.push_back(std::move(source));
    }
    return true;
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

namespace {

// A campaign restarts the receiver before every run; a source that takes
// no commands is refused before anything is connected.
bool readOnlySource(const std::string& port, std::FILE* err) {
    serial::SourceAddress address;
    std::string why;
    if (!serial::isNetworkSourceName(port) || !serial::parseSourceAddress(port, address, why) || !address.readOnly())
        return false;
    std::fprintf(err,
                 "vantel-ttff: %s is read-only (udp:// and gpsd:// take no commands), so no restart can be "
                 "sent; use the receiver's serial port or a tcp:// bridge to it\n",
                 port.c_str());
    return true;
}

// Opens every port before any campaign starts: a rack with a missing
// receiver is the operator's to fix, not a night of partial results.
bool openPorts(Rack& rack, const TtffOptions& options, std::FILE* err) {
    for (const PortSource& source : options.ports)
        if (readOnlySource(source.port, err)) return false;
    for (const PortSource& source : options.ports) {
        auto r = std::make_unique<Receiver>(source);
        if (const std::int32_t rc = r->port.open(source.port, kQueueSize, kQueueSize); rc != serial::kOk) {
            std::fputs(openError(source.port, rc, r->port.networkProblem()).c_str(), err);
            return false;
        }
        if (const std::int32_t rc = r->port.setup(options.baud, 8, 0, 0); rc != serial::kOk) {
            std::fprintf(err, "vantel-ttff: cannot set %u baud on %s: %s\n", options.baud, source.port.c_str(),
                         std::strerror(rc));
            return false;
        }
        rack.receivers.push_back(std::move(r));
    }
    return true;
}

void warnOtherOpeners(const Rack& rack, std::FILE* err) {
    for (const auto& r : rack.receivers)
        if (const auto others = serial::otherOpeners(r->port.nativeHandle()); !others.empty())
            std::fprintf(err, "vantel-ttff: warning: %s is also open in %s, which may take its data\n",
                         r->source.port.c_str(), serial::openersText(others).c_str());
}

// Reports how one receiver's campaign went; true when it passed.
bool judge(const Rack& rack, const Receiver& r, const TtffOptions& options, std::FILE* err) {
    const Campaign& c = *r.campaign;
    const std::string who = rack.prefix(r);
    if (const char* why = endText(c.endReason()))
        std::fprintf(err, "vantel-ttff: %s%s after %zu of %d runs\n", who.c_str(), why, c.runs().size(),
                     options.settings.runs);
    const CampaignStatistics stats = statisticsOf(c.runs());
    bool passed = c.endReason() == EndReason::completed && stats.fixes == options.settings.runs;
    if (passed && options.maxP95Seconds > 0 && stats.fromCommand.p95Ms > options.maxP95Seconds * kMsPerSecond) {
        std::fprintf(err, "vantel-ttff: %sp95 %s s is above the limit of %g s\n", who.c_str(),
                     formatSeconds(stats.fromCommand.p95Ms).c_str(), options.maxP95Seconds);
        passed = false;
    }
    return passed;
}

// One receiver: the statistics block alone. Several: one block per
// receiver under its label, then the pooled runs of all of them.
std::string rackStatisticsText(const Rack& rack) {
    if (!rack.several()) return statisticsText(statisticsOf(rack.receivers.front()->campaign->runs()));
    std::string text;
    std::vector<RunRecord> pooled;
    for (const auto& r : rack.receivers) {
        const Campaign& c = *r->campaign;
        const std::string firmware = c.receiverVersion().empty() ? "unknown" : c.receiverVersion();
        text += "receiver " + r->source.label + " (" + r->source.port + "), firmware " + firmware + "\n";
        text += statisticsText(statisticsOf(c.runs())) + "\n";
        pooled.insert(pooled.end(), c.runs().begin(), c.runs().end());
    }
    return text + "all " + std::to_string(rack.receivers.size()) + " receivers\n" +
           statisticsText(statisticsOf(pooled));
}

}  // namespace

int runTtffProgram(const TtffOptions& options, std::FILE* out, std::FILE* err, const std::atomic<bool>& stop) {
    Rack rack(options, err);
    if (!openPorts(rack, options, err)) return kExitUsage;
    if (!checkWritable(options.csvPath, err) || !checkWritable(options.jsonPath, err)) return kExitUsage;
    if (!rack.openHistory()) return kExitUsage;
    warnOtherOpeners(rack, err);

    std::vector<PortDrive> drives;
    for (auto& r : rack.receivers) {
        r->onRun = [&rack](Receiver& receiver, const RunRecord& run) { rack.runFinished(receiver, run); };
        r->campaign = std::make_unique<Campaign>(options.settings, r->link, steadyMilliseconds, r.get());
        drives.push_back({r->campaign.get(), &r->port});
    }
    runOnPorts(drives, stop, steadyMilliseconds);

    bool passed = true;
    for (const auto& r : rack.receivers) passed &= judge(rack, *r, options, err);
    std::fputs(rackStatisticsText(rack).c_str(), out);
    std::fflush(out);
    passed &= rack.exportAll() && rack.historyKept();
    return passed ? kExitAllFixed : kExitNotAllFixed;
}

}  // namespace campaign
