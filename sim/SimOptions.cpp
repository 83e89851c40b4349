#include "SimOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <limits>
#include <map>
#include <variant>
#include <vector>

namespace sim {
namespace {

constexpr char kUsage[] =
    "Usage: receiver-sim [options]\n"
    "A simulated GNSS receiver module on a pseudo-terminal. Prints the terminal's\n"
    "path as the first line on standard output, then speaks NMEA 0183 on it.\n"
    "\n"
    "Device and run time:\n"
    "  --link PATH            also make a symbolic link PATH to the terminal (removed on exit)\n"
    "  --duration S           stop after S seconds (default: run until SIGTERM/SIGINT)\n"
    "  --hangup-after S       close the terminal after S seconds, as an unplugged USB receiver\n"
    "  --command-log FILE     log every received line and the timing milestones to FILE\n"
    "  --tcp PORT             also serve the receiver on 127.0.0.1:PORT to one client at a time,\n"
    "                         commands accepted from it (0: any free port; printed as the\n"
    "                         second output line, \"tcp 127.0.0.1:PORT\")\n"
    "\n"
    "Model:\n"
    "  --rate HZ              epochs per second, 0.1 to 10 (default 1)\n"
    "  --start-time UTC       UTC of the first epoch, e.g. 2024-05-01T12:00:00Z (default: clock)\n"
    "  --seed N               seed of the sky, the jitter and the faults (default 1)\n"
    "  --lat DEG --lon DEG    position in decimal degrees, negative south/west (25, 121)\n"
    "  --alt M                altitude in metres (50)\n"
    "  --speed KN --course DEG  motion over ground (0 knots, 0 degrees)\n"
    "  --noise-m SIGMA        position error of SIGMA metres per horizontal axis (1.5 SIGMA\n"
    "                         vertical), drifting slowly as a receiver's does (default 0)\n"
    "  --sbas                 SBAS satellites in view, one of them the GGA differential station\n"
    "  --cold-at-start        start as after a cold restart instead of with a 3D fix\n"
    "\n"
    "Systems and sentence format:\n"
    "  --gnss LIST            systems tracked, a comma list of gps, sbas, glonass, galileo,\n"
    "                         beidou, qzss, navic (default gps, and sbas with --sbas)\n"
    "  --nmea VERSION         2.3 (default: the 2002 module's output), 4.10 or 4.11\n"
    "  --gsv-numbering HOW    per-signal (default) or continuous: a talker's GSV messages\n"
    "                         run 1..N for each signal, the in-view field counting that\n"
    "                         signal's satellites, or one 1..N across its signals, the\n"
    "                         in-view field counting each satellite once\n"
    "  --line-end END         crlf (default) or lf\n"
    "  With --nmea 4.10 or 4.11, or with any system beyond gps and sbas, position\n"
    "  sentences have the GN talker (GGA, RMC, GLL, VTG, ZDA; GNS too with 4.x), GSA\n"
    "  comes once per system (a second one when more than 12 of it are used) and\n"
    "  GSV once per talker: GP for GPS and SBAS (33-64), GL GLONASS (65-96), GA\n"
    "  Galileo (1-36), GB BeiDou (1-63; BD with 2.3), GQ QZSS (1-10) and GI NavIC\n"
    "  (1-14) with 4.11; before 4.11 QZSS is in GP as 193-202 and in the GPS GSA.\n"
    "  4.11 ends each GSA with its system ID; without it GSA numbers Galileo 301-336\n"
    "  and BeiDou 401-463, so no two systems share a number. 4.10 and 4.11 end each\n"
    "  GSV with its signal ID, and 4.11 lists dual-frequency satellites once per\n"
    "  signal (L5, E5a, B2a a few dB below L1). 4.x adds the navigational status (S,\n"
    "  or V without a fix) to RMC and GNS, and five decimals of minutes. GGA counts at\n"
    "  most 12 used satellites, GNS all. $PKTVL108/103 know GNS with 4.x. NavIC needs\n"
    "  4.11. Otherwise the output is the 2002 module's, unchanged.\n"
    "\n"
    "Restarts and time to first fix:\n"
    "  --ttff-hot S --ttff-warm S --ttff-cold S --ttff-factory S   (2, 30, 40, 45)\n"
    "  --ttff-jitter S        add a uniform spread of +-S seconds to each of them\n"
    "  --restart-pause S      silence after a restart command before the version reply (1)\n"
    "  --version-without-line-end  send the version reply without CR LF (older firmware)\n"
    "  --version-text TEXT    the version reply's text (\"Firmware Version 1.2\"): a\n"
    "                         firmware identity for campaigns that compare firmware\n"
    "  Time to first fix counts from the moment the restart command is read to the\n"
    "  write of the first GSA sentence with fix mode 2; the silence and the version\n"
    "  reply fall inside it. That GSA is written when the time has passed, not at the\n"
    "  next epoch boundary, and the epochs after it follow from there. 3D follows one\n"
    "  epoch later. With --command-log the moments are logged in milliseconds.\n"
    "\n"
    "Faults on purpose (P is a probability 0..1 per sentence):\n"
    "  --garbage-rate P       random bytes, non-text included, before a sentence\n"
    "  --bad-checksum-rate P  a wrong checksum digit\n"
    "  --drop-gsv-rate P      a lost GSV message\n"
    "  --nul-rate P           NUL bytes before a sentence\n"
    "  --splice-rate P        a sentence cut off by the next \"$\"\n"
    "  --lowercase-checksum   checksum digits in lower case\n"
    "\n"
    "Replay:\n"
    "  --replay FILE          play a recorded NMEA file instead of the model, one epoch\n"
    "                         (from one GGA of any talker to the next; GGAs of other\n"
    "                         talkers with the same time stay in it) at a time, paced by\n"
    "                         the GGA times (or the rate), from when the first client\n"
    "                         opens the terminal; commands are still logged\n"
    "  --loop                 start the file again at its end (default: exit at the end)\n"
    "\n"
    "  -h, --help             print this help and exit\n"
    "  --version              print the version and exit\n"
    "\n"
    "Commands understood: $PKTVL111 (HOT, WARM, COLD, FACTORY or option bits), $PKTVL600,\n"
    "$PKTVL603, $PKTVL100, $PKTVL601 + XJ + QJ (silent until ABORT), $PKTVL108, $PKTVL103,\n"
    "$PKTVL101/104/106/107/110/112/113 (logged only), $PSRF104 (1 hot, 2 warm, 4 cold),\n"
    "$PSRF107, $PSRF108. A command with a missing or wrong checksum is ignored.\n"
    "\n"
    "Exit status: 0 done, 1 the terminal or a file could not be opened, 2 bad arguments.\n";

struct Flag {
    bool* target;
};
struct Number {
    double* target;
    double min;
    double max;
};
struct Text {
    std::string* target;
};
struct Seed {
    std::uint64_t* target;
};
struct StartTime {
    SimOptions* options;
};
// Reads the value itself; returns an empty string or what is wrong with it.
struct Custom {
    std::function<std::string(const std::string&)> read;
};
using Action = std::variant<Flag, Number, Text, Seed, StartTime, Custom>;

struct OptionRow {
    const char* name;
    Action action;
};

constexpr double kHuge = std::numeric_limits<double>::max();

const std::map<std::string, GnssSystem> kSystemNames = {
    {"gps", GnssSystem::Gps},         {"sbas", GnssSystem::Sbas},     {"glonass", GnssSystem::Glonass},
    {"galileo", GnssSystem::Galileo}, {"beidou", GnssSystem::Beidou}, {"qzss", GnssSystem::Qzss},
    {"navic", GnssSystem::Navic},
};

// One of a few words for an enumeration value.
template <typename T>
Custom choice(T* target, std::map<std::string, T> words, std::string expected) {
    return Custom{[=](const std::string& value) -> std::string {
        const auto it = words.find(value);
        if (it == words.end()) return "needs " + expected + ", got \"" + value + "\"";
        *target = it->second;
        return {};
    }};
}

std::string readSystems(const std::string& value, SimOptions& o) {
    GnssSet systems;
    bool sbas = false;
    size_t from = 0;
    for (;;) {
        const size_t comma = value.find(',', from);
        const std::string name = value.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        const auto it = kSystemNames.find(name);
        if (it == kSystemNames.end())
            return "has no system \"" + name + "\" (gps, sbas, glonass, galileo, beidou, qzss, navic)";
        if (it->second == GnssSystem::Sbas)
            sbas = true;
        else
            systems.insert(it->second);
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    if (systems.empty()) return "needs a system besides sbas";
    o.gnss = systems;
    o.sbas = o.sbas || sbas;
    return {};
}

Custom systemList(SimOptions& o) {
    return Custom{[&o](const std::string& value) { return readSystems(value, o); }};
}

std::vector<OptionRow> optionTable(SimOptions& o) {
    return {
        {"--link", Text{&o.linkPath}},
        {"--duration", Number{&o.durationSeconds, 0.0, kHuge}},
        {"--hangup-after", Number{&o.hangupAfterSeconds, 0.0, kHuge}},
        {"--tcp", Custom{[&o](const std::string& value) -> std::string {
             char* end = nullptr;
             const long port = std::strtol(value.c_str(), &end, 10);
             if (value.empty() || *end != '\0' || port < 0 || port > 65535) return "needs a port 0-65535";
             o.tcpPort = static_cast<int>(port);
             return {};
         }}},
        {"--command-log", Text{&o.commandLogPath}},
        {"--rate", Number{&o.rateHz, 0.1, 10.0}},
        {"--start-time", StartTime{&o}},
        {"--seed", Seed{&o.seed}},
        {"--lat", Number{&o.latitude, -90.0, 90.0}},
        {"--lon", Number{&o.longitude, -180.0, 180.0}},
        {"--alt", Number{&o.altitude, -1000.0, 100000.0}},
        {"--speed", Number{&o.speedKnots, 0.0, 2000.0}},
        {"--course", Number{&o.courseDegrees, 0.0, 360.0}},
        {"--noise-m", Number{&o.noiseMetres, 0.0, 1000.0}},
        {"--sbas", Flag{&o.sbas}},
        {"--cold-at-start", Flag{&o.coldAtStart}},
        {"--gnss", systemList(o)},
        {"--nmea",
         choice<NmeaVersion>(&o.nmea,
                             {{"2.3", NmeaVersion::V2_3}, {"4.10", NmeaVersion::V4_10}, {"4.11", NmeaVersion::V4_11}},
                             "2.3, 4.10 or 4.11")},
        {"--gsv-numbering",
         choice<GsvNumbering>(&o.gsvNumbering,
                              {{"per-signal", GsvNumbering::PerSignal}, {"continuous", GsvNumbering::Continuous}},
                              "per-signal or continuous")},
        {"--line-end", choice<std::string>(&o.lineEnd, {{"crlf", "\r\n"}, {"lf", "\n"}}, "crlf or lf")},
        {"--ttff-hot", Number{&o.ttff.hot, 0.0, 3600.0}},
        {"--ttff-warm", Number{&o.ttff.warm, 0.0, 3600.0}},
        {"--ttff-cold", Number{&o.ttff.cold, 0.0, 3600.0}},
        {"--ttff-factory", Number{&o.ttff.factory, 0.0, 3600.0}},
        {"--ttff-jitter", Number{&o.ttffJitter, 0.0, 3600.0}},
        {"--restart-pause", Number{&o.restartPause, 0.0, 60.0}},
        {"--version-without-line-end", Flag{&o.versionWithoutLineEnd}},
        {"--version-text", Text{&o.versionText}},
        {"--garbage-rate", Number{&o.faults.garbage, 0.0, 1.0}},
        {"--bad-checksum-rate", Number{&o.faults.badChecksum, 0.0, 1.0}},
        {"--drop-gsv-rate", Number{&o.faults.dropGsv, 0.0, 1.0}},
        {"--nul-rate", Number{&o.faults.nul, 0.0, 1.0}},
        {"--splice-rate", Number{&o.faults.splice, 0.0, 1.0}},
        {"--lowercase-checksum", Flag{&o.faults.lowerCaseChecksum}},
        {"--replay", Text{&o.replayPath}},
        {"--loop", Flag{&o.replayLoop}},
    };
}

bool readNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

ParseOutcome error(const std::string& message) {
    return {ParseOutcome::Error, "receiver-sim: " + message};
}

// Applies one option's value; returns an empty string or the error text.
std::string applyValue(const OptionRow& row, const std::string& value) {
    const std::string name = row.name;
    if (auto* n = std::get_if<Number>(&row.action)) {
        double v = 0;
        if (!readNumber(value, v)) return name + " needs a number, got \"" + value + "\"";
        if (v < n->min || v > n->max) return name + " " + value + " is out of range";
        *n->target = v;
    } else if (auto* t = std::get_if<Text>(&row.action)) {
        if (value.empty()) return name + " needs a non-empty value";
        *t->target = value;
    } else if (auto* s = std::get_if<Seed>(&row.action)) {
        char* end = nullptr;
        errno = 0;
        const unsigned long long v = std::strtoull(value.c_str(), &end, 10);
        if (value.empty() || value[0] == '-' || *end != '\0' || errno != 0)
            return name + " needs a whole number, got \"" + value + "\"";
        *s->target = v;
    } else if (auto* st = std::get_if<StartTime>(&row.action)) {
        if (!parseUtcTime(value, st->options->startTimeUtc))
            return name + " needs a UTC time like 2024-05-01T12:00:00Z, got \"" + value + "\"";
        st->options->haveStartTime = true;
    } else if (auto* c = std::get_if<Custom>(&row.action)) {
        if (const std::string problem = c->read(value); !problem.empty()) return name + " " + problem;
    }
    return {};
}

}  // namespace

bool combinedOutput(const SimOptions& o) {
    return o.nmea != NmeaVersion::V2_3 || o.gnss != GnssSet{GnssSystem::Gps};
}

const char* usageText() {
    return kUsage;
}

bool parseUtcTime(const std::string& text, double& secondsOut) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
    char sep = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &y, &mo, &d, &sep, &h, &mi, &s, &used) != 7)
        return false;
    const std::string rest = text.substr(static_cast<size_t>(used));
    if ((sep != 'T' && sep != ' ') || !(rest.empty() || rest == "Z")) return false;
    if (y < 1980 || y > 2099 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return false;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    const time_t t = timegm(&tm);
    // timegm normalises 31 February into March; such a date is not a date.
    if (tm.tm_mday != d || tm.tm_mon != mo - 1) return false;
    secondsOut = static_cast<double>(t);
    return true;
}

ParseOutcome parseOptions(int argc, const char* const* argv, SimOptions& out) {
    SimOptions o;
    const auto table = optionTable(o);
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") return {ParseOutcome::Help, {}};
        if (arg == "--version") return {ParseOutcome::Version, {}};
        if (arg.rfind("-", 0) != 0) return error("unexpected argument \"" + arg + "\"");
        std::string value;
        bool inlineValue = false;
        if (const size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        const OptionRow* row = nullptr;
        for (const auto& r : table)
            if (arg == r.name) row = &r;
        if (!row) return error("unknown option \"" + arg + "\"");
        if (auto* f = std::get_if<Flag>(&row->action)) {
            if (inlineValue) return error(arg + " takes no value");
            *f->target = true;
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= argc) return error(arg + " needs a value");
            value = argv[++i];
        }
        if (const std::string problem = applyValue(*row, value); !problem.empty()) return error(problem);
    }
    if (!o.replayPath.empty() && o.coldAtStart) return error("--replay and --cold-at-start exclude each other");
    if (o.replayLoop && o.replayPath.empty()) return error("--loop needs --replay");
    // The text is one field of a sentence: a separator would split it.
    if (o.versionText.find_first_of(",*$\r\n") != std::string::npos)
        return error("--version-text cannot hold , * $ or a line end");
    if (o.gnss.count(GnssSystem::Navic) && o.nmea != NmeaVersion::V4_11)
        return error("--gnss navic needs --nmea 4.11 (older versions have no NavIC talker)");
    out = o;
    return {};
}

}  // namespace sim
