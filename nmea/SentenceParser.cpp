#include "SentenceParser.h"

#include <algorithm>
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

// Sentences these receivers send that the tools read nothing from.
constexpr std::string_view kIgnoredSentences[] = {"$GPGLL", "$GPVTG", "$GPZDA"};

// "hhmmss.sss" as "hh:mm:ss"; a short field gives empty pieces ("0::").
std::string utcText(std::string_view field) {
    auto piece = [field](size_t at) { return at < field.size() ? field.substr(at, 2) : std::string_view{}; };
    std::string out;
    out.reserve(8);
    out.append(piece(0)).append(":").append(piece(2)).append(":").append(piece(4));
    return out;
}

std::string_view versionText(std::string_view field) {
    const size_t marker = field.find(kVersionMarker);
    const size_t start = marker == std::string_view::npos ? kVersionFallbackStart : marker + kVersionMarker.size();
    return start < field.size() ? field.substr(start) : std::string_view{};
}
}  // namespace

class SentenceParser::Handlers {
public:
    using Handler = bool (*)(SentenceParser&, const Fields&);
    struct Row {
        std::string_view address;
        Handler handler;
        bool receiverReport;  // read only by the desktop dialect
    };
    static const Row kRows[];

    // $PKTVL603,3,a,b,-134*hh  (field 1 "3": noise measurement, floor in field 4)
    static bool settingReport(SentenceParser& p, const Fields& f) {
        if (f[1] != kNoiseReportKind) return false;
        p.readOuts_.statusLine.assign(kNoiseFloor).append(f[4]);
        p.changes_ |= changed::statusLine;
        return false;
    }

    // $GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A
    static bool rmc(SentenceParser& p, const Fields& f) {
        const std::uint32_t kmh = truncatedUnsigned(realValue(f[7]) * kKmhPerKnot);
        p.readOuts_.speed.assign(std::to_string(kmh)).append(p.dialect_.speedUnit);
        if (p.dialect_.courseAsInteger)
            p.readOuts_.course.assign(std::to_string(truncatedUnsigned(realValue(f[8])))).append(kDegreeSign);
        else
            p.readOuts_.course.assign(f[8]);
        p.readOuts_.date.assign(f[9]);
        p.changes_ |= changed::speed | changed::course | changed::date;
        if (p.dialect_.utcTimeFromRmc) p.setUtcTime(f[1]);
        return false;
    }

    // $GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39
    static bool gsa(SentenceParser& p, const Fields& f) {
        ReceiverStatus& s = p.status_;
        s.clearUsedInFix();
        int count = 0;
        for (size_t i = 3; i <= 14; ++i) {
            const std::int32_t prn = integerValue(f[i]);
            if (prn <= 0) continue;
            ++count;
            s.markUsedInFix(prn);
        }
        ReadOuts& r = p.readOuts_;
        r.used.assign(std::to_string(count));
        r.pdop.assign(f[15]);
        r.hdop.assign(f[16]);
        r.vdop.assign(f[17]);
        const std::int32_t mode = integerValue(f[2]);
        const bool fixed = mode == 2 || mode == 3;
        s.fix3D = mode == 3;
        if (!fixed)
            r.fix.assign(kNoFix);
        else if (p.dialect_.sbasFixText && s.sbasInUse)
            r.fix.assign(kFixSbas);
        else
            r.fix.assign(mode == 2 ? kFix2D : kFix3D);
        p.changes_ |= changed::used | changed::dop | changed::fix;
        if (fixed) {
            s.ttffRunning = false;
            p.changes_ |= changed::ttffStopped;
        }
        return false;
    }

    // $GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74
    static bool gsv(SentenceParser& p, const Fields& f) {
        ReceiverStatus& s = p.status_;
        const std::int32_t total = integerValue(f[1]);
        const std::int32_t number = integerValue(f[2]);
        s.satellitesInView = integerValue(f[3]);
        if (s.satellitesInView == 0) s.satellitesInView = kDefaultInView;
        // 64-bit: a corrupted message number must not overflow the ordinal.
        const std::int64_t first = 4 * (std::int64_t{number} - 1);
        for (size_t k = 0; k < 4; ++k) {
            const std::int64_t ordinal = first + static_cast<std::int64_t>(k);
            if (ordinal >= s.satellitesInView) break;
            const std::int32_t prn = integerValue(f[4 + 4 * k]);
            s.storeInView(ordinal, prn, p.dialect_.inViewSlots);
            if (SatelliteRecord* rec = s.sentenceRecordOf(prn)) {
                rec->elevation = integerValue(f[5 + 4 * k]);
                rec->azimuth = integerValue(f[6 + 4 * k]);
                rec->snr = integerValue(f[7 + 4 * k]);
            }
        }
        if (p.lastOfGsvGroup(number, total)) {
            p.readOuts_.inView.assign(std::to_string(s.satellitesInView));
            p.changes_ |= changed::redrawBars | changed::redrawSky | changed::inView;
        }
        return false;
    }

    // $GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47
    static bool gga(SentenceParser& p, const Fields& f) {
        ReceiverStatus& s = p.status_;
        s.sbasInUse = ReceiverStatus::isSbas(integerValue(f[14]));
        if (!p.dialect_.utcTimeFromRmc) p.setUtcTime(f[1]);
        p.readOuts_.altitude.assign(f[9]).append(kMetres);
        s.latitude = coordinateValue(f[2]);
        if (f[3] == "S") s.latitude = -s.latitude;
        s.longitude = coordinateValue(f[4]);
        if (f[5] == "W") s.longitude = -s.longitude;
        ReadOuts& r = p.readOuts_;
        if (p.dialect_.splitPosition) {
            r.longitudeDegrees = formatHemisphereDegrees(s.longitude, Axis::longitude);
            r.longitudeMinutes = formatMinutes(s.longitude);
            r.latitudeDegrees = formatHemisphereDegrees(s.latitude, Axis::latitude);
            r.latitudeMinutes = formatMinutes(s.latitude);
        } else {
            r.longitude = formatPosition(s.longitude, Axis::longitude);
            r.latitude = formatPosition(s.latitude, Axis::latitude);
        }
        p.changes_ |= changed::altitude | changed::position;
        return true;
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

const SentenceParser::Handlers::Row SentenceParser::Handlers::kRows[] = {
    {"$PKTVL603", &settingReport, true},
    {"$GPRMC", &rmc, false},
    {"$GPGSA", &gsa, false},
    {"$GPGSV", &gsv, false},
    {"$GPGGA", &gga, false},
};

SentenceParser::SentenceParser(ReceiverStatus& status, ReadOuts& readOuts, const Dialect& dialect)
    : status_(status), readOuts_(readOuts), dialect_(dialect) {}

bool SentenceParser::parseSentence(std::string_view text) {
    changes_ = 0;
    kind_ = SentenceKind::unknown;
    const Fields fields(text);
    const std::string_view address = fields[0];
    if (isVersionReply(address)) {
        kind_ = SentenceKind::handled;
        return Handlers::version(*this, fields);
    }
    for (const auto& row : Handlers::kRows) {
        if (row.address != address) continue;
        if (row.receiverReport && !dialect_.receiverReports) break;
        kind_ = SentenceKind::handled;
        return row.handler(*this, fields);
    }
    if (std::find(std::begin(kIgnoredSentences), std::end(kIgnoredSentences), address) != std::end(kIgnoredSentences))
        kind_ = SentenceKind::ignored;
    return false;
}

bool SentenceParser::isVersionReply(std::string_view address) const {
    if (!dialect_.versionAddress.empty()) return address == dialect_.versionAddress;
    return address.starts_with(kVersionPrefix) || address.starts_with(kVersionPrefixL);
}

void SentenceParser::setUtcTime(std::string_view field) {
    readOuts_.utcTime = utcText(field);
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
