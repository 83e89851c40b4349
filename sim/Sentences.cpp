#include "Sentences.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "Checksum.h"

namespace sim {
namespace {

// The desktop tool shows field 1 after "Version "; the handheld tool knows the
// reply only by this exact first field.
constexpr char kVersionAddress[] = "$PKTV600 Talvoro TQ2250";
constexpr char kFirmware[] = "Firmware Version 1.2";
constexpr char kGeoidSeparation[] = "16.0";

std::string format(const char* fmt, auto... args) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

struct UtcParts {
    int hour, minute, second, centi, day, month, year;
};

UtcParts splitUtc(double utc) {
    const long long centis = std::llround(utc * 100.0);
    const time_t whole = static_cast<time_t>(centis / 100);
    std::tm tm{};
    gmtime_r(&whole, &tm);
    return {tm.tm_hour, tm.tm_min,     tm.tm_sec,        static_cast<int>(centis % 100),
            tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900};
}

std::string hhmmss(double utc) {
    const UtcParts u = splitUtc(utc);
    return format("%02d%02d%02d.%02d", u.hour, u.minute, u.second, u.centi);
}

// ddmm.mmmm / dddmm.mmmm and the hemisphere letter; rounded in 1/10000
// minute first, so a minutes field never reads 60.
std::string angle(double degrees, int degreeDigits, char positive, char negative) {
    const long long units = std::llround(std::fabs(degrees) * 600000.0);
    const long long whole = units / 600000;
    const long long minutes = units % 600000;
    return format("%0*lld%02lld.%04lld,%c", degreeDigits, whole, minutes / 10000, minutes % 10000,
                  degrees < 0 ? negative : positive);
}

std::string latLon(const EpochFix& f) {
    return angle(f.latitude, 2, 'N', 'S') + "," + angle(f.longitude, 3, 'E', 'W');
}

bool hasFix(const EpochFix& f) {
    return f.mode >= 2;
}

int usedCount(const EpochFix& f) {
    int n = 0;
    for (const auto& s : f.satellites) n += s.used ? 1 : 0;
    return n;
}

double hdop(const EpochFix& f) {
    const int n = usedCount(f);
    return n > 0 ? 0.5 + 4.0 / n : 99.9;
}

std::string finish(const std::string& body) {
    return nmea::withChecksum(body);
}

}  // namespace

// $GPGGA,123519.00,4807.0380,N,01131.0000,E,1,08,0.9,545.4,M,16.0,M,,*hh
std::string composeGga(const EpochFix& f) {
    std::string s = "$GPGGA," + hhmmss(f.utc) + ",";
    if (!hasFix(f)) return finish(s + ",,,,0,00,99.9,,M," + kGeoidSeparation + ",M,,");
    const bool differential = f.station != 0;
    s += latLon(f) + format(",%d,%02d,%.1f,%.1f,M,", differential ? 2 : 1, usedCount(f), hdop(f), f.altitude);
    s += std::string(kGeoidSeparation) + ",M,";
    s += differential ? format("1.0,%04d", f.station) : std::string(",");
    return finish(s);
}

// $GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*hh
std::string composeGsa(const EpochFix& f) {
    std::string s = format("$GPGSA,A,%d", f.mode);
    int slots = 0;
    for (const auto& sat : f.satellites) {
        if (!hasFix(f) || !sat.used || slots == 12) continue;
        s += format(",%02d", sat.prn);
        ++slots;
    }
    for (; slots < 12; ++slots) s += ",";
    if (!hasFix(f)) return finish(s + ",,,");
    const double h = hdop(f);
    return finish(s + format(",%.1f,%.1f,%.1f", h * 1.6, h, h * 1.3));
}

// $GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*hh
std::vector<std::string> composeGsv(const EpochFix& f) {
    const int inView = static_cast<int>(f.satellites.size());
    const int total = inView == 0 ? 1 : (inView + 3) / 4;
    std::vector<std::string> out;
    for (int m = 0; m < total; ++m) {
        std::string s = format("$GPGSV,%d,%d,%02d", total, m + 1, inView);
        for (int k = m * 4; k < inView && k < m * 4 + 4; ++k) {
            const auto& sat = f.satellites[static_cast<size_t>(k)];
            s += format(",%02d,%02d,%03d,", sat.prn, sat.elevation, sat.azimuth);
            if (sat.snr > 0) s += format("%02d", sat.snr);
        }
        out.push_back(finish(s));
    }
    return out;
}

// $GPRMC,123519.00,A,4807.0380,N,01131.0000,E,022.4,084.4,230394,,,A*hh
std::string composeRmc(const EpochFix& f) {
    const UtcParts u = splitUtc(f.utc);
    const std::string date = format("%02d%02d%02d", u.day, u.month, u.year % 100);
    if (!hasFix(f)) return finish("$GPRMC," + hhmmss(f.utc) + ",V,,,,,,," + date + ",,,N");
    return finish("$GPRMC," + hhmmss(f.utc) + ",A," + latLon(f) + format(",%.1f,%.1f,", f.speedKnots, f.courseDegrees) +
                  date + ",,," + (f.station ? "D" : "A"));
}

// $GPGLL,4807.0380,N,01131.0000,E,123519.00,A,A*hh
std::string composeGll(const EpochFix& f) {
    if (!hasFix(f)) return finish("$GPGLL,,,,," + hhmmss(f.utc) + ",V,N");
    return finish("$GPGLL," + latLon(f) + "," + hhmmss(f.utc) + ",A,A");
}

// $GPVTG,084.4,T,,M,022.4,N,041.5,K,A*hh
std::string composeVtg(const EpochFix& f) {
    if (!hasFix(f)) return finish("$GPVTG,,T,,M,,N,,K,N");
    return finish(format("$GPVTG,%.1f,T,,M,%.1f,N,%.1f,K,A", f.courseDegrees, f.speedKnots, f.speedKnots * 1.852));
}

// $GPZDA,123519.00,23,03,1994,00,00*hh
std::string composeZda(const EpochFix& f) {
    const UtcParts u = splitUtc(f.utc);
    return finish("$GPZDA," + hhmmss(f.utc) + format(",%02d,%02d,%04d,00,00", u.day, u.month, u.year));
}

std::string composeVersionReply() {
    return finish(std::string(kVersionAddress) + "," + kFirmware);
}

// Field 4 carries the noise floor the desktop tool shows.
std::string composeSettingReport(int protocol, int baud, int noiseFloor) {
    return finish(format("$PKTVL603,3,%d,%d,%d", protocol, baud, noiseFloor));
}

}  // namespace sim
