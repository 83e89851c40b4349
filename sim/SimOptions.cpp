#include "SimOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <variant>
#include <vector>

namespace sim {
namespace {

constexpr char kUsage[] =
    "Usage: receiver-sim [options]\n"
    "A simulated GPS receiver module on a pseudo-terminal. Prints the terminal's\n"
    "path as the first line on standard output, then speaks NMEA 0183 on it.\n"
    "\n"
    "Device and run time:\n"
    "  --link PATH            also make a symbolic link PATH to the terminal (removed on exit)\n"
    "  --duration S           stop after S seconds (default: run until SIGTERM/SIGINT)\n"
    "  --hangup-after S       close the terminal after S seconds, as an unplugged USB receiver\n"
    "  --command-log FILE     log every received line and the timing milestones to FILE\n"
    "\n"
    "Model:\n"
    "  --rate HZ              epochs per second, 0.1 to 10 (default 1)\n"
    "  --start-time UTC       UTC of the first epoch, e.g. 2024-05-01T12:00:00Z (default: clock)\n"
    "  --seed N               seed of the sky, the jitter and the faults (default 1)\n"
    "  --lat DEG --lon DEG    position in decimal degrees, negative south/west (25, 121)\n"
    "  --alt M                altitude in metres (50)\n"
    "  --speed KN --course DEG  motion over ground (0 knots, 0 degrees)\n"
    "  --sbas                 SBAS satellites in view, one of them the GGA differential station\n"
    "  --cold-at-start        start as after a cold restart instead of with a 3D fix\n"
    "\n"
    "Restarts and time to first fix:\n"
    "  --ttff-hot S --ttff-warm S --ttff-cold S --ttff-factory S   (2, 30, 40, 45)\n"
    "  --ttff-jitter S        add a uniform spread of +-S seconds to each of them\n"
    "  --restart-pause S      silence after a restart command before the version reply (1)\n"
    "  --version-without-line-end  send the version reply without CR LF (older firmware)\n"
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
    "                         (from one \"$GPGGA\" to the next) at a time, paced by the GGA\n"
    "                         times (or the rate), from when the first client opens the\n"
    "                         terminal; commands are still logged\n"
    "  --loop                 start the file again at its end (default: exit at the end)\n"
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
using Action = std::variant<Flag, Number, Text, Seed, StartTime>;

struct OptionRow {
    const char* name;
    Action action;
};

constexpr double kHuge = std::numeric_limits<double>::max();

std::vector<OptionRow> optionTable(SimOptions& o) {
    return {
        {"--link", Text{&o.linkPath}},
        {"--duration", Number{&o.durationSeconds, 0.0, kHuge}},
        {"--hangup-after", Number{&o.hangupAfterSeconds, 0.0, kHuge}},
        {"--command-log", Text{&o.commandLogPath}},
        {"--rate", Number{&o.rateHz, 0.1, 10.0}},
        {"--start-time", StartTime{&o}},
        {"--seed", Seed{&o.seed}},
        {"--lat", Number{&o.latitude, -90.0, 90.0}},
        {"--lon", Number{&o.longitude, -180.0, 180.0}},
        {"--alt", Number{&o.altitude, -1000.0, 100000.0}},
        {"--speed", Number{&o.speedKnots, 0.0, 2000.0}},
        {"--course", Number{&o.courseDegrees, 0.0, 360.0}},
        {"--sbas", Flag{&o.sbas}},
        {"--cold-at-start", Flag{&o.coldAtStart}},
        {"--ttff-hot", Number{&o.ttff.hot, 0.0, 3600.0}},
        {"--ttff-warm", Number{&o.ttff.warm, 0.0, 3600.0}},
        {"--ttff-cold", Number{&o.ttff.cold, 0.0, 3600.0}},
        {"--ttff-factory", Number{&o.ttff.factory, 0.0, 3600.0}},
        {"--ttff-jitter", Number{&o.ttffJitter, 0.0, 3600.0}},
        {"--restart-pause", Number{&o.restartPause, 0.0, 60.0}},
        {"--version-without-line-end", Flag{&o.versionWithoutLineEnd}},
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
std::string apply(const OptionRow& row, const std::string& value) {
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
    }
    return {};
}

}  // namespace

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
        if (!row) return error("unknown option \"" + arg + "\" (see --help)");
        if (auto* f = std::get_if<Flag>(&row->action)) {
            if (inlineValue) return error(arg + " takes no value");
            *f->target = true;
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= argc) return error(arg + " needs a value");
            value = argv[++i];
        }
        if (const std::string problem = apply(*row, value); !problem.empty()) return error(problem);
    }
    if (!o.replayPath.empty() && o.coldAtStart) return error("--replay and --cold-at-start exclude each other");
    if (o.replayLoop && o.replayPath.empty()) return error("--loop needs --replay");
    out = o;
    return {};
}

}  // namespace sim
