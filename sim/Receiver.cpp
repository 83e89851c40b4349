#include "Receiver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

#include "Checksum.h"
#include "GnssSentences.h"
#include "Sentences.h"

namespace sim {
namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();
const std::vector<std::string> kDefaultMessages = {"GGA", "GSA", "GSV", "RMC"};
const std::vector<std::string> kKnownMessages = {"GGA", "GLL", "GSA", "GSV", "RMC", "VTG", "ZDA"};
// GNS came with NMEA 3.0; a 4.x receiver sends it beside GGA.
const std::vector<std::string> kDefaultMessages4 = {"GGA", "GNS", "GSA", "GSV", "RMC"};
const std::vector<std::string> kKnownMessages4 = {"GGA", "GLL", "GNS", "GSA", "GSV", "RMC", "VTG", "ZDA"};
constexpr int kBauds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
constexpr int kMaxRate = 99;

std::string fmt(const char* f, auto... args) {
    char buf[160];
    std::snprintf(buf, sizeof buf, f, args...);
    return buf;
}

const char* kindName(RestartKind k) {
    switch (k) {
        case RestartKind::Hot:
            return "HOT";
        case RestartKind::Warm:
            return "WARM";
        case RestartKind::Cold:
            return "COLD";
        case RestartKind::Factory:
            return "FACTORY";
    }
    return "?";
}

bool readInt(const std::string& text, int& out) {
    if (text.empty() || text.size() > 9) return false;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

bool knownBaud(int baud) {
    return std::find(std::begin(kBauds), std::end(kBauds), baud) != std::end(kBauds);
}

// Splits "$NAME,a,b*hh" into {"NAME", "a", "b"}.
std::vector<std::string> splitBody(const std::string& line) {
    std::vector<std::string> fields(1);
    for (size_t i = 1; i < line.size() && line[i] != '*'; ++i) {
        if (line[i] == ',')
            fields.emplace_back();
        else
            fields.back() += line[i];
    }
    return fields;
}

// The option bits of the number form: 0x01 reload settings, 0x02 clear
// almanac, 0x04 clear ephemeris, 0x10 invalidate position, 0x20 invalidate time.
RestartKind kindFromBits(int bits) {
    if (bits & 0x02) return (bits & 0x01) ? RestartKind::Factory : RestartKind::Cold;
    if (bits & (0x04 | 0x10 | 0x20)) return RestartKind::Warm;
    return RestartKind::Hot;
}

}  // namespace

Receiver::Receiver(const SimOptions& options, double utcAtZero, double firstEpoch)
    : options_(options),
      utcAtZero_(utcAtZero),
      period_(1.0 / options.rateHz),
      sky_(options.seed),
      jitter_(options.seed ^ 0x7177ULL),
      noise_(options.noiseMetres, options.seed ^ 0x6e6f697365ULL),
      noiseFloor_(0),
      combined_(combinedOutput(options)),
      format_{options.nmea, options.gsvNumbering},
      sbasOn_(options.sbas),
      nextEpoch_(firstEpoch) {
    noiseFloor_ = 100 + jitter_.below(40);
    resetSettings();
}

void Receiver::resetSettings() {
    const bool v4 = options_.nmea != NmeaVersion::V2_3;
    messages_ = v4 ? kDefaultMessages4 : kDefaultMessages;
    for (const auto& m : knownMessages()) rates_[m] = 1;
    sbasOn_ = options_.sbas;
    protocol_ = 0;
    baud_ = 9600;
}

Step Receiver::start() {
    Step s;
    if (options_.coldAtStart) restart(RestartKind::Cold, 0.0, s);
    return s;
}

const std::map<std::string, Receiver::Handler>& Receiver::handlers() {
    static const std::map<std::string, Handler> table = {
        {"PKTVL111", &Receiver::onRestartWord},
        {"PKTVL600", &Receiver::onVersionQuery},
        {"PKTVL603", &Receiver::onSettingQuery},
        {"PKTVL100", &Receiver::onSerialSettings},
        {"PKTVL601", &Receiver::onFirmwareEntry},
        {"PKTVL108", &Receiver::onMessageList},
        {"PKTVL103", &Receiver::onMessageRates},
        {"PSRF104", &Receiver::onViewerRestart},
        {"PSRF107", &Receiver::onPowerSave},
        {"PSRF108", &Receiver::onSbas},
        // Known configuration commands whose effect the sim does not model.
        {"PKTVL101", &Receiver::onLoggedOnly},
        {"PKTVL104", &Receiver::onLoggedOnly},
        {"PKTVL106", &Receiver::onLoggedOnly},
        {"PKTVL107", &Receiver::onLoggedOnly},
        {"PKTVL110", &Receiver::onLoggedOnly},
        {"PKTVL112", &Receiver::onLoggedOnly},
        {"PKTVL113", &Receiver::onLoggedOnly},
    };
    return table;
}

Step Receiver::handleLine(const std::string& line, double t, bool passive) {
    if (line.empty() || line[0] != '$' || firmware_ == Firmware::Updating) return handleBareWord(line, t, passive);
    Step s;
    const size_t star = line.find('*');
    if (star == std::string::npos) {
        s.notes.push_back({"ignored(no-checksum)", line});
        return s;
    }
    // A module checks the two digits and wants nothing after them.
    if (line.size() != star + 3 || !nmea::checksumValid(line)) {
        s.notes.push_back({"ignored(bad-checksum)", line});
        return s;
    }
    const Fields fields = splitBody(line);
    const auto it = handlers().find(fields[0]);
    if (it == handlers().end()) {
        s.notes.push_back({"ignored(unknown-command)", line});
        return s;
    }
    s.notes.push_back({"accepted", line});
    if (passive) return s;
    if (!(this->*(it->second))(fields, t, s)) s.notes.front().kind = "ignored(bad-argument)";
    return s;
}

// "ABORT" is a bare word; "XJ" and "QJ" arrive as raw bytes without line ends.
Step Receiver::handleBareWord(const std::string& line, double t, bool passive) {
    Step s;
    auto verdict = [&](const char* kind) { s.notes.push_back({kind, line}); };
    if (passive) {
        verdict(line == "ABORT" || line == "XJ" || line == "QJ" ? "accepted" : "ignored(not-a-sentence)");
        return s;
    }
    if (line == "ABORT") {
        if (firmware_ == Firmware::Normal) {
            verdict("ignored(not-in-firmware-update)");
            return s;
        }
        const bool wasUpdating = firmware_ == Firmware::Updating;
        verdict("accepted");
        firmware_ = Firmware::Normal;
        if (wasUpdating) {
            s.notes.push_back({"event", "firmware-update-end output resumes"});
            nextEpoch_ = t;
        }
        return s;
    }
    if (firmware_ == Firmware::Updating) {
        verdict("ignored(firmware-update)");
    } else if (line == "XJ" && firmware_ == Firmware::AwaitXJ) {
        verdict("accepted");
        firmware_ = Firmware::AwaitQJ;
    } else if (line == "QJ" && firmware_ == Firmware::AwaitQJ) {
        verdict("accepted");
        firmware_ = Firmware::Updating;
        s.notes.push_back({"event", "firmware-update-mode silent until ABORT"});
    } else {
        verdict(line == "XJ" || line == "QJ" ? "ignored(unexpected-token)" : "ignored(not-a-sentence)");
    }
    return s;
}

bool Receiver::onRestartWord(const Fields& f, double t, Step& s) {
    static const std::map<std::string, RestartKind> words = {{"HOT", RestartKind::Hot},
                                                             {"WARM", RestartKind::Warm},
                                                             {"COLD", RestartKind::Cold},
                                                             {"FACTORY", RestartKind::Factory}};
    if (f.size() < 2) return false;
    int bits = 0;
    if (const auto it = words.find(f[1]); it != words.end())
        restart(it->second, t, s);
    else if (readInt(f[1], bits) && bits <= 255)
        restart(kindFromBits(bits), t, s);
    else
        return false;
    return true;
}

bool Receiver::onViewerRestart(const Fields& f, double t, Step& s) {
    int mode = 0;
    if (f.size() < 2 || !readInt(f.back(), mode)) return false;
    switch (mode) {
        case 1:
            restart(RestartKind::Hot, t, s);
            return true;
        case 2:
            restart(RestartKind::Warm, t, s);
            return true;
        case 4:
            restart(RestartKind::Cold, t, s);
            return true;
        default:
            return false;
    }
}

void Receiver::restart(RestartKind kind, double t, Step& s) {
    const TtffTable& table = options_.ttff;
    const double base = kind == RestartKind::Hot    ? table.hot
                        : kind == RestartKind::Warm ? table.warm
                        : kind == RestartKind::Cold ? table.cold
                                                    : table.factory;
    double ttff = base;
    if (options_.ttffJitter > 0) ttff += (jitter_.uniform() * 2.0 - 1.0) * options_.ttffJitter;
    ttff = std::max(ttff, 0.0);
    const double pause = options_.restartPause;
    if (kind == RestartKind::Factory) resetSettings();
    firmware_ = Firmware::Normal;
    restartAt_ = t;
    fixAt_ = t + std::max(ttff, pause);
    nextEpoch_ = t + pause;
    acquiring_ = true;
    versionPending_ = true;
    pending2d_ = pending3d_ = true;
    s.notes.push_back(
        {"event", fmt("restart-received %s ttff=%.3f pause=%.3f", kindName(kind), std::max(ttff, pause), pause)});
}

Emission Receiver::versionReply() const {
    Emission e;
    e.text = composeVersionReply(options_.versionText);
    // Older firmware ends the reply without CR LF; the next sentence follows at once.
    e.lineEnd = !options_.versionWithoutLineEnd;
    e.milestone = "version-reply-sent";
    if (acquiring_) e.origin = restartAt_;
    return e;
}

const std::vector<std::string>& Receiver::knownMessages() const {
    return options_.nmea != NmeaVersion::V2_3 ? kKnownMessages4 : kKnownMessages;
}

bool Receiver::knownMessage(const std::string& name) const {
    const auto& known = knownMessages();
    return std::find(known.begin(), known.end(), name) != known.end();
}

bool Receiver::onVersionQuery(const Fields&, double, Step& s) {
    s.out.push_back(versionReply());
    return true;
}

bool Receiver::onSettingQuery(const Fields&, double, Step& s) {
    s.out.push_back(sentence(composeSettingReport(protocol_, baud_, noiseFloor_)));
    return true;
}

bool Receiver::onSerialSettings(const Fields& f, double, Step& s) {
    int protocol = 0, baud = 0;
    if (f.size() < 3 || !readInt(f[1], protocol) || protocol > 1 || !readInt(f[2], baud) || !knownBaud(baud))
        return false;
    protocol_ = protocol;
    baud_ = baud;
    s.notes.push_back({"event", fmt("line-speed %d protocol %d%s", baud, protocol,
                                    protocol == 1 ? " (binary not simulated, NMEA goes on)" : "")});
    return true;
}

bool Receiver::onFirmwareEntry(const Fields& f, double, Step& s) {
    int baud = 0;
    if (f.size() < 2 || !readInt(f[1], baud) || !knownBaud(baud)) return false;
    firmware_ = Firmware::AwaitXJ;
    s.notes.push_back({"event", fmt("firmware-update-entry %d waiting for XJ QJ", baud)});
    return true;
}

bool Receiver::onMessageList(const Fields& f, double, Step&) {
    std::vector<std::string> list;
    for (size_t i = 1; i < f.size(); ++i) {
        if (!knownMessage(f[i])) return false;
        if (std::find(list.begin(), list.end(), f[i]) == list.end()) list.push_back(f[i]);
    }
    messages_ = list;
    return true;
}

bool Receiver::onMessageRates(const Fields& f, double, Step&) {
    if (f.size() % 2 == 0) return false;
    std::map<std::string, int> next = rates_;
    for (size_t i = 1; i + 1 < f.size(); i += 2) {
        int rate = 0;
        if (!knownMessage(f[i]) || !readInt(f[i + 1], rate) || rate > kMaxRate) return false;
        next[f[i]] = rate;
    }
    rates_ = next;
    return true;
}

bool Receiver::onLoggedOnly(const Fields&, double, Step&) {
    return true;
}

// "$PSRF107,0,<on ms>,<interval ms>": on-time shorter than the interval saves power.
bool Receiver::onPowerSave(const Fields& f, double, Step& s) {
    int onTime = 0, interval = 0;
    if (f.size() < 4 || !readInt(f[2], onTime) || !readInt(f[3], interval)) return false;
    s.notes.push_back(
        {"event", fmt("power-save %s on-time %d of %d ms", onTime < interval ? "on" : "off", onTime, interval)});
    return true;
}

bool Receiver::onSbas(const Fields& f, double, Step& s) {
    int on = 0;
    if (f.size() < 2 || !readInt(f[1], on) || on > 1) return false;
    sbasOn_ = on == 1;
    s.notes.push_back({"event", sbasOn_ ? "sbas on" : "sbas off"});
    return true;
}

double Receiver::nextDue() const {
    return firmware_ == Firmware::Updating ? kNever : nextEpoch_;
}

Step Receiver::advance(double t) {
    Step s;
    while (nextDue() <= t) {
        const double at = nextEpoch_;
        if (versionPending_) {
            s.out.push_back(versionReply());
            versionPending_ = false;
        }
        emitEpoch(at, s);
        double next = at + period_;
        // The first fix goes out when the time to first fix has passed, not
        // at the next epoch boundary; the epochs follow on from it.
        if (acquiring_ && fixAt_ > at && fixAt_ < next) next = fixAt_;
        // After a stall, skip the epochs that were missed instead of bursting them.
        if (t - next > period_) next += std::floor((t - next) / period_) * period_;
        nextEpoch_ = next;
    }
    return s;
}

int Receiver::modeAt(double at) {
    if (acquiring_) {
        if (at < fixAt_ - 1e-9) return 1;
        acquiring_ = false;
        epochsSinceFix_ = 0;
    }
    return epochsSinceFix_ == 0 ? 2 : 3;
}

double Receiver::acquiredFraction(double at) const {
    if (!acquiring_) return 1.0;
    const double from = restartAt_ + options_.restartPause;
    if (fixAt_ <= from) return 1.0;
    return std::clamp((at - from) / (fixAt_ - from), 0.0, 1.0);
}

EpochFix Receiver::fixAt(double at) {
    EpochFix fix;
    fix.mode = modeAt(at);
    fix.utc = utcAtZero_ + at;
    fix.satellites = combined_ ? sky_.at(fix.utc, options_.gnss, sbasOn_, acquiredFraction(at))
                               : sky_.at(fix.utc, sbasOn_, acquiredFraction(at));
    fix.systems = options_.gnss;
    fix.sbas = sbasOn_;
    const double north = options_.speedKnots * std::cos(options_.courseDegrees * std::numbers::pi / 180.0);
    const double east = options_.speedKnots * std::sin(options_.courseDegrees * std::numbers::pi / 180.0);
    // One nautical mile is one minute of latitude.
    fix.latitude = std::clamp(options_.latitude + north * at / 3600.0 / 60.0, -89.99, 89.99);
    const double lon =
        options_.longitude + east * at / 3600.0 / 60.0 / std::cos(fix.latitude * std::numbers::pi / 180.0);
    fix.longitude = std::remainder(lon, 360.0);
    fix.altitude = options_.altitude;
    // Without the option no draw is made: the output stays as it always was.
    if (options_.noiseMetres > 0) {
        PositionNoise::displace(noise_.at(fix.utc), fix.latitude, fix.longitude, fix.altitude);
        fix.longitude = std::remainder(fix.longitude, 360.0);
    }
    fix.speedKnots = options_.speedKnots;
    fix.courseDegrees = options_.courseDegrees;
    if (sbasOn_ && fix.mode >= 2) fix.station = sky_.differentialStation();
    return fix;
}

std::vector<std::string> Receiver::compose(const std::string& name, const EpochFix& fix) const {
    if (!combined_) {
        if (name == "GSV") return composeGsv(fix);
        if (name == "GSA") return {composeGsa(fix)};
    } else {
        if (name == "GSV") return composeTalkerGsv(fix, format_);
        if (name == "GSA") return composeSystemGsa(fix, format_);
        if (name == "GNS") return {composeGns(fix, format_)};
    }
    const PositionStyle style = combined_ ? combinedStyle(format_) : PositionStyle{};
    if (name == "GGA") return {composeGga(fix, style)};
    if (name == "GLL") return {composeGll(fix, style)};
    if (name == "RMC") return {composeRmc(fix, style)};
    if (name == "VTG") return {composeVtg(fix, style)};
    if (name == "ZDA") return {composeZda(fix, style)};
    return {};
}

// The first GSA of the epoch carries the fix mode the milestones time.
void Receiver::markFirstFix(const EpochFix& fix, Emission& gsa) {
    if (fix.mode < 2 || !(pending2d_ || (fix.mode == 3 && pending3d_))) return;
    gsa.milestone = fix.mode == 2 ? "first-2d-fix-sent" : "first-3d-fix-sent";
    gsa.origin = restartAt_;
    pending2d_ = false;
    if (fix.mode == 3) pending3d_ = false;
}

void Receiver::emitEpoch(double at, Step& s) {
    const EpochFix fix = fixAt(at);
    for (const auto& name : messages_) {
        const int rate = rates_[name];
        if (rate <= 0 || epochCount_ % static_cast<unsigned>(rate) != 0) continue;
        const std::vector<std::string> texts = compose(name, fix);
        for (size_t i = 0; i < texts.size(); ++i) {
            Emission e = sentence(texts[i], name == "GSV");
            if (name == "GSA" && i == 0) markFirstFix(fix, e);
            s.out.push_back(e);
        }
    }
    if (epochsSinceFix_ < 2 && fix.mode >= 2) ++epochsSinceFix_;
    ++epochCount_;
}

}  // namespace sim
