#include "Sentences.h"

#include <algorithm>

#include "SentenceFields.h"

namespace sim {
namespace {

// The desktop tool shows field 1 after "Version "; the handheld tool knows the
// reply only by this exact first field.
constexpr char kVersionAddress[] = "$PKTV600 Talvoro TQ2250";

std::string start(const PositionStyle& p, const char* name) {
    return "$" + p.talker + name + ",";
}

// NMEA 4.10 navigational status: S safe, V not valid.
std::string navStatus(const EpochFix& f, const PositionStyle& p) {
    if (!p.navStatus) return "";
    return hasFix(f) ? ",S" : ",V";
}

}  // namespace

// $GPGGA,123519.00,4807.0380,N,01131.0000,E,1,08,0.9,545.4,M,16.0,M,,*hh
std::string composeGga(const EpochFix& f, const PositionStyle& p) {
    std::string s = start(p, "GGA") + hhmmss(f.utc) + ",";
    if (!hasFix(f)) return withChecksum(s + ",,,,0,00,99.9,,M," + kGeoidSeparation + ",M,,");
    const bool differential = f.station != 0;
    const int shown = std::min(usedCount(f), p.maxUsedShown);
    s += latLon(f, p.minuteDecimals) +
         formatted(",%d,%02d,%.1f,%.1f,M,", differential ? 2 : 1, shown, hdop(f), f.altitude);
    s += std::string(kGeoidSeparation) + ",M,";
    s += differential ? formatted("1.0,%04d", f.station) : std::string(",");
    return withChecksum(s);
}

// $GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*hh
std::string composeGsa(const EpochFix& f) {
    std::string s = formatted("$GPGSA,A,%d", f.mode);
    int slots = 0;
    for (const auto& sat : f.satellites) {
        if (!hasFix(f) || !sat.used || slots == 12) continue;
        s += formatted(",%02d", sat.prn);
        ++slots;
    }
    for (; slots < 12; ++slots) s += ",";
    if (!hasFix(f)) return withChecksum(s + ",,,");
    const double h = hdop(f);
    return withChecksum(s + formatted(",%.1f,%.1f,%.1f", h * 1.6, h, h * 1.3));
}

// $GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*hh
std::vector<std::string> composeGsv(const EpochFix& f) {
    const int inView = static_cast<int>(f.satellites.size());
    const int total = inView == 0 ? 1 : (inView + 3) / 4;
    std::vector<std::string> out;
    for (int m = 0; m < total; ++m) {
        std::string s = formatted("$GPGSV,%d,%d,%02d", total, m + 1, inView);
        for (int k = m * 4; k < inView && k < m * 4 + 4; ++k) {
            const auto& sat = f.satellites[static_cast<size_t>(k)];
            s += formatted(",%02d,%02d,%03d,", sat.prn, sat.elevation, sat.azimuth);
            if (sat.snr > 0) s += formatted("%02d", sat.snr);
        }
        out.push_back(withChecksum(s));
    }
    return out;
}

// $GPRMC,123519.00,A,4807.0380,N,01131.0000,E,022.4,084.4,230394,,,A*hh
// 4.10 on: $GNRMC,...,230394,,,A,S*hh
std::string composeRmc(const EpochFix& f, const PositionStyle& p) {
    const std::string head = start(p, "RMC") + hhmmss(f.utc);
    if (!hasFix(f)) return withChecksum(head + ",V,,,,,,," + ddmmyy(f.utc) + ",,,N" + navStatus(f, p));
    return withChecksum(head + ",A," + latLon(f, p.minuteDecimals) +
                        formatted(",%.1f,%.1f,", f.speedKnots, f.courseDegrees) + ddmmyy(f.utc) + ",,," +
                        (f.station ? "D" : "A") + navStatus(f, p));
}

// $GPGLL,4807.0380,N,01131.0000,E,123519.00,A,A*hh
std::string composeGll(const EpochFix& f, const PositionStyle& p) {
    if (!hasFix(f)) return withChecksum(start(p, "GLL") + ",,,," + hhmmss(f.utc) + ",V,N");
    return withChecksum(start(p, "GLL") + latLon(f, p.minuteDecimals) + "," + hhmmss(f.utc) + ",A,A");
}

// $GPVTG,084.4,T,,M,022.4,N,041.5,K,A*hh
std::string composeVtg(const EpochFix& f, const PositionStyle& p) {
    if (!hasFix(f)) return withChecksum(start(p, "VTG") + ",T,,M,,N,,K,N");
    return withChecksum(start(p, "VTG") +
                        formatted("%.1f,T,,M,%.1f,N,%.1f,K,A", f.courseDegrees, f.speedKnots, f.speedKnots * 1.852));
}

// $GPZDA,123519.00,23,03,1994,00,00*hh
std::string composeZda(const EpochFix& f, const PositionStyle& p) {
    const UtcParts u = splitUtc(f.utc);
    return withChecksum(start(p, "ZDA") + hhmmss(f.utc) + formatted(",%02d,%02d,%04d,00,00", u.day, u.month, u.year));
}

std::string composeVersionReply(const std::string& text) {
    return withChecksum(std::string(kVersionAddress) + "," + text);
}

// Field 4 carries the noise floor the desktop tool shows.
std::string composeSettingReport(int protocol, int baud, int noiseFloor) {
    return withChecksum(formatted("$PKTVL603,3,%d,%d,%d", protocol, baud, noiseFloor));
}

}  // namespace sim
