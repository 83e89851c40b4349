#include "SentenceParser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "Fields.h"
#include "Format.h"

namespace nmea {
namespace {
constexpr std::string_view kVersionPrefix = "$PKTV600";
constexpr std::string_view kVersionPrefixL = "$PKTVL600";
constexpr std::string_view kVersionMarker = "Version ";
constexpr size_t kVersionFallbackStart = 7;  // the eighth character
constexpr std::string_view kBackupBatteryLow = "BACKUP BAT LOW";
constexpr std::string_view kNoiseFloor = "Noise Floor ";
constexpr std::string_view kNoiseReportKind = "3";
constexpr std::string_view kFix2D = "2D";
constexpr std::string_view kFix3D = "3D";
constexpr std::string_view kFixSbas = "WAAS";
constexpr std::string_view kNoFix = "NA";
constexpr std::string_view kMetres = "m";
constexpr std::string_view kDegreeSign = "\u00B0";
constexpr double kKmhPerKnot = 1.8518518;
constexpr std::int32_t kDefaultInView = 12;
constexpr std::int64_t kPerDegree = 600000;  // position units (1/10000 arc-minute) in a degree

constexpr double kKmhPerKnotExact = 1.852;
// Talkers of the satellite systems and the combined one ("GN").
constexpr std::string_view kTalkers[] = {"GP", "GL", "GA", "GB", "BD", "GQ", "GI", "GN"};
constexpr std::string_view kSeedTalker = "GP";
constexpr std::string_view kCombinedTalker = "GN";
constexpr std::size_t kTalkerAt = 1;
constexpr std::size_t kTalkerSize = 2;
constexpr int kGpsL1Signal = 1;
// Sentences receivers send that the tools read nothing from.
constexpr std::string_view kIgnoredTypes[] = {"TXT"};

// "$GNGGA" -> "GN" and "GGA" for the talkers above; empty for anything else.
struct Address {
    std::string_view talker, type;
};
constexpr std::uint16_t pairCode(char a, char b) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(a) << 8 | static_cast<unsigned char>(b));
}

bool knownTalker(std::string_view talker) {
    const std::uint16_t code = pairCode(talker[0], talker[1]);
    for (std::string_view t : kTalkers)
        if (pairCode(t[0], t[1]) == code) return true;
    return false;
}

// "GGA" as one number; 0 for anything not three characters long.
constexpr std::uint32_t typeCode(std::string_view type) {
    if (type.size() != 3) return 0;
    return static_cast<std::uint32_t>(static_cast<unsigned char>(type[0])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(type[1])) << 8 | static_cast<unsigned char>(type[2]);
}

Address splitAddress(std::string_view address) {
    if (address.size() != 6 || address[0] != '$') return {};
    const std::string_view talker = address.substr(kTalkerAt, kTalkerSize);
    if (!knownTalker(talker)) return {};
    return {talker, address.substr(kTalkerAt + kTalkerSize)};
}

// An empty field is shown as "0".
std::string_view orZero(std::string_view raw) {
    return raw.empty() ? std::string_view("0") : raw;
}

// A corrupted knots field near the largest double must not become an
// infinite speed.
std::optional<double> kmhOfKnots(std::optional<double> knots) {
    if (!knots || !std::isfinite(*knots * kKmhPerKnotExact)) return std::nullopt;
    return *knots * kKmhPerKnotExact;
}

int hexDigit(std::string_view field) {
    if (field.size() != 1) return 0;
    const char c = field[0];
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

bool allDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "hhmmss" or "hhmmss.sss..." as "hh:mm:ss" or "hh:mm:ss.sss" (three
// decimals); empty when the field is not a time.
// Written into `out` in place, without a string built piece by piece.
void exactUtc(std::string_view field, std::string& out) {
    out.clear();
    if (field.size() < 6 || !allDigits(field.substr(0, 6))) return;
    char text[12] = {field[0], field[1], ':', field[2], field[3], ':', field[4], field[5], '.', '0', '0', '0'};
    std::size_t size = 8;
    if (field.size() > 7 && field[6] == '.') {
        const std::string_view fraction = field.substr(7, 3);
        if (allDigits(fraction)) {
            for (std::size_t i = 0; i < fraction.size(); ++i) text[9 + i] = fraction[i];
            size = 12;
        }
    }
    out.assign(text, size);
}

// RMC "ddmmyy" as "YYYY-MM-DD"; NMEA years 80..99 are the 1900s.
// Left alone when the field is not a date.
void rmcDate(std::string_view field, std::string& out) {
    if (field.size() != 6 || !allDigits(field)) return;
    const bool nineteen = (field[4] - '0') * 10 + (field[5] - '0') >= 80;
    const char text[10] = {nineteen ? '1' : '2',
                           nineteen ? '9' : '0',
                           field[4],
                           field[5],
                           '-',
                           field[2],
                           field[3],
                           '-',
                           field[0],
                           field[1]};
    out.assign(text, sizeof text);
}

// ZDA day, month and four-digit year fields.
std::string zdaDate(std::string_view day, std::string_view month, std::string_view year) {
    if (day.size() != 2 || month.size() != 2 || year.size() != 4 || !allDigits(day) || !allDigits(month) ||
        !allDigits(year))
        return {};
    return std::string(year).append("-").append(month).append("-").append(day);
}

// "hhmmss.sss" as "hh:mm:ss"; a short field gives empty pieces ("0::").
void utcText(std::string_view field, std::string& out) {
    if (field.size() >= 6) {
        const char text[8] = {field[0], field[1], ':', field[2], field[3], ':', field[4], field[5]};
        out.assign(text, sizeof text);
        return;
    }
    auto piece = [field](size_t at) { return at < field.size() ? field.substr(at, 2) : std::string_view{}; };
    out.assign(piece(0)).append(":").append(piece(2)).append(":").append(piece(4));
}

// Read-outs mostly repeat what the sentence before said, in a few
// characters: comparing them in place costs less than assigning them.
bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

void setText(std::string& out, std::string_view text) {
    if (!sameText(out, text)) out.assign(text);
}

// A count's decimal text into `out`, in place (std::to_string builds a new
// string each time).
void assignNumber(std::string& out, std::int64_t value) {
    char text[24];
    // Counts of satellites: two digits at most, nearly always.
    if (value >= 0 && value < 100) {
        const auto ones = static_cast<char>('0' + value % 10);
        if (value < 10) return setText(out, {&ones, 1});
        text[0] = static_cast<char>('0' + value / 10);
        text[1] = ones;
        return setText(out, {text, 2});
    }
    setText(out, {text, static_cast<std::size_t>(std::to_chars(text, text + sizeof text, value).ptr - text)});
}

std::string_view versionText(std::string_view field) {
    const size_t marker = field.find(kVersionMarker);
    const size_t start = marker == std::string_view::npos ? kVersionFallbackStart : marker + kVersionMarker.size();
    return start < field.size() ? field.substr(start) : std::string_view{};
}
}  // namespace

std::string_view sentenceType(std::string_view sentence) {
    const std::size_t comma = sentence.find(',');
    return splitAddress(sentence.substr(0, comma)).type;
}

class SentenceParser::Handlers {
public:
    using Handler = bool (*)(SentenceParser&, const Fields&, std::string_view talker);
    struct Row {
        std::string_view name;  // the full address of a proprietary sentence, else the type after the talker
        Handler handler;
        bool receiverReport;  // read only by the desktop dialect
        SentenceKind kind = SentenceKind::handled;
        std::uint32_t code = typeCode(name);  // a talker's type, compared as one number
    };
    static const Row kProprietary[];
    static const Row kTalkerRows[];

    // $PKTVL603,3,a,b,-134*hh  (field 1 "3": noise measurement, floor in field 4)
    static bool settingReport(SentenceParser& p, const Fields& f, std::string_view) {
        if (f[1] != kNoiseReportKind) return false;
        p.readOuts_.statusLine.assign(kNoiseFloor).append(f[4]);
        p.changes_ |= changed::statusLine;
        return false;
    }

    // Position into the exact record: an epoch's GGA or GNS position wins
    // over its RMC and GLL.
    static void navigationPosition(SentenceParser& p, const Fields& f, std::size_t at, Navigation::PositionFrom from) {
        if (from < p.status_.navigation.positionFrom || f.raw(at).empty() || f.raw(at + 2).empty()) return;
        navigationPosition(p, f, at, from, readCoordinate(f.raw(at)).exact, readCoordinate(f.raw(at + 2)).exact);
    }
    // The same with the exact values already read.
    static void navigationPosition(SentenceParser& p, const Fields& f, std::size_t at, Navigation::PositionFrom from,
                                   std::optional<std::int64_t> lat, std::optional<std::int64_t> lon) {
        Navigation& n = p.status_.navigation;
        if (from < n.positionFrom || f.raw(at).empty() || f.raw(at + 2).empty()) return;
        if (!lat || !lon) return;
        n.latitude = f.raw(at + 1) == "S" || f.raw(at + 1) == "s" ? -*lat : *lat;
        n.longitude = f.raw(at + 3) == "W" || f.raw(at + 3) == "w" ? -*lon : *lon;
        n.positionFrom = from;
    }

    // $GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A
    // NMEA 4.10 adds the mode indicator and the navigation status after it.
    static bool rmc(SentenceParser& p, const Fields& f, std::string_view) {
        p.timeOfEpoch(f.raw(1));
        // Each number read once for the read-out and the exact record.
        const std::string_view speedField = f.raw(7);
        const double knots = speedField.empty() ? 0.0 : realValue(speedField);
        const std::uint32_t kmh = truncatedUnsigned(knots * kKmhPerKnot);
        assignNumber(p.readOuts_.speed, kmh);
        p.readOuts_.speed.append(p.dialect_.speedUnit);
        if (p.dialect_.courseAsInteger)
            p.readOuts_.course.assign(std::to_string(truncatedUnsigned(realValue(f[8])))).append(kDegreeSign);
        else
            p.readOuts_.course.assign(f[8]);
        p.readOuts_.date.assign(f[9]);
        p.changes_ |= changed::speed | changed::course | changed::date;
        if (p.dialect_.utcTimeFromRmc) p.setUtcTime(f[1]);
        Navigation& n = p.status_.navigation;
        navigationPosition(p, f, 3, Navigation::PositionFrom::rmc);
        n.speedKmh = kmhOfKnots(speedField.empty() || !std::isfinite(knots) ? std::nullopt : std::optional(knots));
        if (auto course = fieldNumber(f.raw(8))) n.course = *course;
        rmcDate(f.raw(9), n.date);
        return false;
    }

    // $GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39
    // $GNGSA,A,3,65,67,,,,,,,,,,,1.2,0.8,0.9,2*hh  (NMEA 4.11: system ID last)
    // An epoch brings one GSA per constellation; together they are the fix set.
    static bool gsa(SentenceParser& p, const Fields& f, std::string_view talker) {
        const GsaFields fields = gsaFieldsOf(f);
        return gsa(p, fields, gsaSatellites(fields, talker));
    }
    static GsaSatellites gsaSatellites(const GsaFields& f, std::string_view talker) {
        std::optional<GnssSystem> hint = talkerSystem(talker);
        if (!hint && !f.systemId.empty()) hint = systemOfNmeaId(integerValue(f.systemId));
        GsaSatellites out;
        // A single-system talker's second GSA in a row is the next epoch's;
        // combined-talker GSAs in a row are one epoch's, however many.
        out.talkerBit = hint && talker != kCombinedTalker ? 1u << indexOf(*hint) : 0u;
        for (const std::int32_t prn : f.satellites) {
            if (prn <= 0) continue;
            ++out.listed;
            if (const std::int32_t id = packedIdentityOf(prn, hint); id >= 0) out.ids[out.identified++] = id;
        }
        return out;
    }
    static bool gsa(SentenceParser& p, const GsaFields& f, const GsaSatellites& used) {
        ReceiverStatus& s = p.status_;
        p.continuedGsaSet_ = p.lastWasGsa_ && !(p.gsaTalkersInSet_ & used.talkerBit);
        if (!p.continuedGsaSet_) {
            s.clearUsedInFix();
            s.sky.beginUsedSet();
            p.usedInSet_ = 0;
            p.gsaTalkersInSet_ = 0;
        }
        p.gsaTalkersInSet_ |= used.talkerBit;
        p.usedInSet_ += used.listed;
        for (std::size_t k = 0; k < used.identified; ++k) {
            const std::int32_t id = used.ids[k];
            const auto system = static_cast<GnssSystem>(id >> 8);
            if (system == GnssSystem::gps || system == GnssSystem::sbas) s.markUsedInFix(id & 0xFF);
            s.sky.markUsed(id);
        }
        ReadOuts& r = p.readOuts_;
        assignNumber(r.used, p.usedInSet_);
        setText(r.pdop, orZero(f.dops[0]));
        setText(r.hdop, orZero(f.dops[1]));
        setText(r.vdop, orZero(f.dops[2]));
        const std::int32_t mode = f.mode;
        const bool fixed = mode == 2 || mode == 3;
        s.fix3D = mode == 3;
        if (!fixed)
            setText(r.fix, kNoFix);
        else if (p.dialect_.sbasFixText && s.sbasInUse)
            setText(r.fix, kFixSbas);
        else
            setText(r.fix, mode == 2 ? kFix2D : kFix3D);
        p.changes_ |= changed::used | changed::dop | changed::fix;
        if (fixed) {
            s.ttffRunning = false;
            p.changes_ |= changed::ttffStopped;
        }
        Navigation& n = s.navigation;
        n.fixMode = std::clamp(mode, 0, 3);
        n.pdop = f.dopValues[0];
        n.hdop = f.dopValues[1];
        n.vdop = f.dopValues[2];
        return false;
    }

    // $GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74
    // NMEA 4.10 adds the signal ID after the satellites: $GAGSV,1,1,02,...,7*hh
    // A GSV as numbers: counts in fields 1-3, then four fields a satellite
    // (number, elevation, azimuth, level); fields missing read as 0, as the
    // in-view list takes four entries from every message.
    struct GsvMessage {
        const NumericFields& f;
        int signal;  // NMEA 4.10 signal ID, 0 without one
        std::int32_t total() const { return f.value[1]; }
        std::int32_t number() const { return f.value[2]; }
        std::int32_t announced() const { return f.value[3]; }
        // Satellites the message lists.
        std::size_t blocks() const { return std::min(f.count > 4 ? (f.count - 4) / 4 : 0, kMaxGsvBlocks); }
        const std::int32_t* block(std::size_t k) const { return &f.value[4 + 4 * k]; }
    };
    static constexpr std::size_t kMaxGsvBlocks = (Fields::kCapacity - 4) / 4;
    static bool gsvHasSignal(std::size_t fields) { return fields > 4 && (fields - 4) % 4 == 1; }

    // A GSV the one-pass reader refused (a blank, a sign, a letter): each
    // field read by the field rules, the signal ID as a hex digit.
    static bool gsv(SentenceParser& p, const Fields& f, std::string_view talker) {
        NumericFields numbers;
        for (std::size_t n = 0; n < Fields::kCapacity; ++n) numbers.value[n] = integerValue(f[n]);
        numbers.count = f.size();
        const int signal = gsvHasSignal(f.size()) ? hexDigit(f.raw(f.size() - 1)) : 0;
        return gsv(p, GsvMessage{numbers, signal}, talker);
    }
    // The same from fields that are all plain digits.
    static bool gsv(SentenceParser& p, const NumericFields& f, std::string_view talker) {
        const int signal = gsvHasSignal(f.count) && f.lastLength == 1 ? f.value[f.count - 1] : 0;
        return gsv(p, GsvMessage{f, signal}, talker);
    }

    static bool gsv(SentenceParser& p, const GsvMessage& m, std::string_view talker) {
        ReceiverStatus& s = p.status_;
        const std::optional<GnssSystem> system = talkerSystem(talker);
        s.sky.beginGsv({system, m.total(), m.number(), m.announced(), m.signal, s.navigation.epoch});
        s.sky.gsvSatellites(m.block(0), m.blocks());
        const bool groupEnds = m.number() == m.total() && m.total() > 0;
        if (groupEnds) s.sky.endGsvGroup();
        if (talker == kSeedTalker) return seedGsv(p, m);
        if (groupEnds) {
            p.showInView();
            p.changes_ |= changed::redrawBars | changed::redrawSky;
        }
        return false;
    }

    // The GPS talker's groups also fill the in-view list and records the
    // views draw, in the receiver's own order.
    // Dual-frequency receivers list the L1 C/A signal (ID 1) first; their
    // other signals' groups leave the list to it.
    static bool seedGsv(SentenceParser& p, const GsvMessage& m) {
        if (m.signal <= kGpsL1Signal) storeSeedInView(p, m);
        if (p.lastOfGsvGroup(m.number(), m.total())) {
            p.showInView();
            p.changes_ |= changed::redrawBars | changed::redrawSky;
        }
        return false;
    }

    static void storeSeedInView(SentenceParser& p, const GsvMessage& m) {
        ReceiverStatus& s = p.status_;
        s.satellitesInView = m.announced();
        if (s.satellitesInView == 0) s.satellitesInView = kDefaultInView;
        // 64-bit: a corrupted message number must not overflow the ordinal.
        const std::int64_t first = 4 * (std::int64_t{m.number()} - 1);
        for (size_t k = 0; k < 4; ++k) {
            const std::int64_t ordinal = first + static_cast<std::int64_t>(k);
            if (ordinal >= s.satellitesInView) break;
            const std::int32_t* b = m.block(k);
            std::int32_t prn = b[0];
            // SBAS in the older NMEA numbering (33..64) is PRN 120..151.
            if (const std::int32_t id = packedIdentityOf(prn, GnssSystem::gps);
                id >= 0 && static_cast<GnssSystem>(id >> 8) == GnssSystem::sbas)
                prn = id & 0xFF;
            s.storeInView(ordinal, prn, p.dialect_.inViewSlots);
            if (SatelliteRecord* rec = s.sentenceRecordOf(prn)) {
                rec->elevation = b[1];
                rec->azimuth = b[2];
                rec->snr = b[3];
            }
        }
    }

    // One coordinate's texts: split into degrees and minutes, or one text.
    // `was` is the value they were made from.
    static void showAxis(const SentenceParser& p, std::int32_t value, std::optional<std::int32_t> was, Axis axis,
                         std::string& degrees, std::string& minutes, std::string& oneText) {
        if (was == value) return;
        if (!p.dialect_.splitPosition) return formatPosition(value, axis, oneText);
        // The degrees text shows the hemisphere and the whole degrees.
        const auto degreesOf = [](std::int32_t v) {
            return std::pair{v < 0, std::llabs(std::int64_t{v}) / kPerDegree};
        };
        if (!was || degreesOf(*was) != degreesOf(value)) formatHemisphereDegrees(value, axis, degrees);
        formatMinutes(value, minutes);
    }

    // The position, time and altitude the windows show, from GGA or GNS.
    static void showPosition(SentenceParser& p, const Fields& f, std::size_t altitudeField) {
        ReceiverStatus& s = p.status_;
        if (!p.dialect_.utcTimeFromRmc) p.setUtcTime(f[1]);
        p.readOuts_.altitude.assign(f[altitudeField]).append(kMetres);
        const CoordinateReadings latitude = readCoordinate(f.raw(2));
        const CoordinateReadings longitude = readCoordinate(f.raw(4));
        s.latitude = latitude.shown;
        if (f[3] == "S") s.latitude = -s.latitude;
        s.longitude = longitude.shown;
        if (f[5] == "W") s.longitude = -s.longitude;
        // A receiver standing still repeats its position every epoch, and a
        // moving one its degrees: each text is rebuilt only when what it
        // shows changed.
        const auto was = p.formattedPosition_;
        p.formattedPosition_ = std::pair{s.latitude, s.longitude};
        ReadOuts& r = p.readOuts_;
        showAxis(p, s.longitude, was ? std::optional(was->second) : std::nullopt, Axis::longitude, r.longitudeDegrees,
                 r.longitudeMinutes, r.longitude);
        showAxis(p, s.latitude, was ? std::optional(was->first) : std::nullopt, Axis::latitude, r.latitudeDegrees,
                 r.latitudeMinutes, r.latitude);
        p.changes_ |= changed::altitude | changed::position;
        Navigation& n = s.navigation;
        navigationPosition(p, f, 2, Navigation::PositionFrom::gga, latitude.exact, longitude.exact);
        n.altitude = fieldNumber(f.raw(altitudeField));
    }

    // $GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47
    static bool gga(SentenceParser& p, const Fields& f, std::string_view) {
        p.timeOfEpoch(f.raw(1));
        p.status_.sbasInUse = ReceiverStatus::isSbas(integerValue(f[14]));
        showPosition(p, f, 9);
        Navigation& n = p.status_.navigation;
        if (!f.raw(6).empty()) n.quality = integerValue(f[6]);
        if (auto hdop = fieldNumber(f.raw(8))) n.hdop = *hdop;
        return true;
    }

    // $GNGNS,123519.00,4807.03812,N,01131.00000,E,AAN,14,0.9,545.4,46.9,,,V*hh
    static bool gns(SentenceParser& p, const Fields& f, std::string_view) {
        p.timeOfEpoch(f.raw(1));
        showPosition(p, f, 9);
        if (auto hdop = fieldNumber(f.raw(8))) p.status_.navigation.hdop = *hdop;
        return false;
    }

    // $GPGLL,4807.038,N,01131.000,E,123519.00,A,A*hh: read for the exact
    // record only; the windows keep their GGA texts.
    static bool gll(SentenceParser& p, const Fields& f, std::string_view) {
        p.timeOfEpoch(f.raw(5));
        navigationPosition(p, f, 1, Navigation::PositionFrom::gll);
        return false;
    }

    // $GPVTG,084.4,T,081.3,M,022.4,N,041.5,K,A*hh
    static bool vtg(SentenceParser& p, const Fields& f, std::string_view) {
        Navigation& n = p.status_.navigation;
        if (auto course = fieldNumber(f.raw(1))) n.course = *course;
        if (auto kmh = fieldNumber(f.raw(7)))
            n.speedKmh = *kmh;
        else
            n.speedKmh = kmhOfKnots(fieldNumber(f.raw(5)));
        return false;
    }

    // $GPZDA,123519.00,23,03,1994,00,00*hh
    static bool zda(SentenceParser& p, const Fields& f, std::string_view) {
        if (std::string date = zdaDate(f.raw(2), f.raw(3), f.raw(4)); !date.empty())
            p.status_.navigation.date = std::move(date);
        return false;
    }

    // $PKTV600 Talvoro TQ2250,Version 2.31 2008-05-12*hh: sent after every restart.
    static bool version(SentenceParser& p, const Fields& f) {
        const std::string_view text = f[1];
        if (p.dialect_.receiverReports && text.find(kBackupBatteryLow) != std::string_view::npos) {
            p.readOuts_.statusLine.assign(kBackupBatteryLow);
            p.changes_ |= changed::statusLine;
            return false;
        }
        p.readOuts_.version.assign(versionText(text));
        p.changes_ |= changed::version | changed::ttffRestart;
        if (p.dialect_.versionResetsSatellites) p.changes_ |= changed::redrawWindow;
        return false;
    }
};

const SentenceParser::Handlers::Row SentenceParser::Handlers::kProprietary[] = {
    {"$PKTVL603", &settingReport, true},
};

const SentenceParser::Handlers::Row SentenceParser::Handlers::kTalkerRows[] = {
    {"RMC", &rmc, false},
    {"GSA", &gsa, false},
    {"GSV", &gsv, false},
    {"GGA", &gga, false},
    {"GNS", &gns, false},
    // The windows show nothing of these; only the exact record reads them.
    {"GLL", &gll, false, SentenceKind::ignored},
    {"VTG", &vtg, false, SentenceKind::ignored},
    {"ZDA", &zda, false, SentenceKind::ignored},
};

SentenceParser::SentenceParser(ReceiverStatus& status, ReadOuts& readOuts, const Dialect& dialect)
    : status_(status), readOuts_(readOuts), dialect_(dialect) {}

void SentenceParser::forget() {
    changes_ = 0;
    kind_ = SentenceKind::unknown;
    gsvMessagesCounted_ = 0;
    beganEpoch_ = continuedGsaSet_ = lastWasGsa_ = false;
    gsaTalkersInSet_ = 0;
    formattedPosition_.reset();
    usedInSet_ = 0;
    for (GsaMemo& memo : gsaMemos_) memo.text.clear();
    gsaRun_ = 0;
}

const SentenceParser::GsaMemo* SentenceParser::readGsa(std::string_view text, std::size_t from, bool afterGsa) {
    gsaRun_ = afterGsa ? gsaRun_ + 1 : 0;
    GsaMemo& memo = gsaMemos_[std::min(gsaRun_, gsaMemos_.size() - 1)];
    if (memo.text == text) return &memo;
    // The fields point into the memo's own copy of the text.
    memo.text.assign(text);
    if (!readGsaFields(memo.text, from, memo.fields)) {
        memo.text.clear();
        return nullptr;
    }
    memo.satellites = Handlers::gsaSatellites(memo.fields, std::string_view(memo.text).substr(kTalkerAt, kTalkerSize));
    return &memo;
}

bool SentenceParser::parseSentence(std::string_view text) {
    changes_ = 0;
    kind_ = SentenceKind::unknown;
    beganEpoch_ = false;
    continuedGsaSet_ = false;
    const bool afterGsa = lastWasGsa_;
    lastWasGsa_ = false;
    // GSV is most of what a receiver sends, and GSA comes once per
    // constellation: when their fields are plain digits (GSA: but for its
    // mode and DOPs) they are read in one pass, without the field table.
    constexpr std::size_t kFieldsAt = 7;  // after "$GPGSV,"
    const bool leadingAddress = text.size() > kFieldsAt && text[0] == '$' && text[6] == ',';
    const std::string_view leadingTalker = leadingAddress ? text.substr(kTalkerAt, kTalkerSize) : std::string_view{};
    const std::uint32_t leadingType =
        leadingAddress && knownTalker(leadingTalker) ? typeCode(text.substr(kTalkerAt + kTalkerSize, 3)) : 0;
    if (leadingType == typeCode("GSV")) {
        NumericFields numbers;
        if (readNumericFields(text, kFieldsAt, numbers)) {
            kind_ = SentenceKind::handled;
            return Handlers::gsv(*this, numbers, leadingTalker);
        }
    } else if (leadingType == typeCode("GSA")) {
        if (const GsaMemo* gsa = readGsa(text, kFieldsAt, afterGsa)) {
            kind_ = SentenceKind::handled;
            lastWasGsa_ = afterGsa;
            Handlers::gsa(*this, gsa->fields, gsa->satellites);
            lastWasGsa_ = true;
            return false;
        }
    }
    const Fields fields(text);
    const std::string_view address = fields[0];
    // Proprietary sentences start "$P"; the talkers' never do.
    const bool proprietary = address.size() > 1 && address[1] == 'P';
    if (proprietary && isVersionReply(address)) {
        kind_ = SentenceKind::handled;
        return Handlers::version(*this, fields);
    }
    for (const auto& row : Handlers::kProprietary) {
        if (!proprietary || row.name != address) continue;
        if (row.receiverReport && !dialect_.receiverReports) return false;
        kind_ = SentenceKind::handled;
        return row.handler(*this, fields, {});
    }
    const auto [talker, type] = splitAddress(address);
    if (talker.empty()) return false;
    const std::uint32_t code = typeCode(type);
    for (const auto& row : Handlers::kTalkerRows) {
        if (row.code != code) continue;
        kind_ = row.kind;
        lastWasGsa_ = afterGsa;
        const bool gga = row.handler(*this, fields, talker);
        lastWasGsa_ = row.handler == static_cast<Handlers::Handler>(&Handlers::gsa);
        return gga;
    }
    if (std::find(std::begin(kIgnoredTypes), std::end(kIgnoredTypes), type) != std::end(kIgnoredTypes))
        kind_ = SentenceKind::ignored;
    return false;
}

void SentenceParser::timeOfEpoch(std::string_view utcField) {
    Navigation& n = status_.navigation;
    if (utcField.empty() || (n.epoch != 0 && utcField == n.utcField)) return;
    const std::uint32_t next = n.epoch + 1;
    status_.completedNavigation = std::move(n);
    n = Navigation{};
    n.epoch = next;
    n.utcField.assign(utcField);
    exactUtc(utcField, n.utc);
    beganEpoch_ = true;
}

// One talker alone (the GPS-only receivers) shows its own count as it sent
// it; several talkers show the sum of what each announced.
void SentenceParser::showInView() {
    // 64-bit and saturated: corrupted counts must not overflow the sum.
    std::int64_t total = 0;
    bool others = false;
    for (int i = 0; i < kSystemCount; ++i) {
        const auto system = static_cast<GnssSystem>(i);
        const std::int32_t announced = status_.sky.announcedInView(system);
        if (announced < 0) continue;
        total += announced;
        others = others || system != GnssSystem::gps;
    }
    total = std::min<std::int64_t>(total, std::numeric_limits<std::int32_t>::max());
    assignNumber(readOuts_.inView, others ? total : std::int64_t{status_.satellitesInView});
    changes_ |= changed::inView;
}

bool SentenceParser::isVersionReply(std::string_view address) const {
    if (!dialect_.versionAddress.empty()) return address == dialect_.versionAddress;
    return address.starts_with(kVersionPrefix) || address.starts_with(kVersionPrefixL);
}

void SentenceParser::setUtcTime(std::string_view field) {
    utcText(field, readOuts_.utcTime);
    changes_ |= changed::utcTime;
}

bool SentenceParser::lastOfGsvGroup(std::int32_t number, std::int32_t total) {
    const bool last = number == total && total > 0;
    if (!dialect_.dropIncompleteGsvGroups) return last;
    // Each group is counted from its message 1, so a group that lost a
    // message never completes its count and is not drawn half-filled.
    if (number == 1)
        gsvMessagesCounted_ = 1;
    else if (gsvMessagesCounted_ < std::numeric_limits<int>::max())
        ++gsvMessagesCounted_;
    if (!last || gsvMessagesCounted_ != total) return false;
    gsvMessagesCounted_ = 0;
    return true;
}

}  // namespace nmea
