#include "SentenceFields.h"

#include <cmath>
#include <ctime>

#include "Checksum.h"

namespace sim {
namespace {

// ddmm.mmmm / dddmm.mmmm and the hemisphere letter; rounded in the last
// decimal of the minutes first, so a minutes field never reads 60.
std::string angle(double degrees, int degreeDigits, int minuteDecimals, char positive, char negative) {
    long long scale = 1;
    for (int i = 0; i < minuteDecimals; ++i) scale *= 10;
    const long long perDegree = 60 * scale;
    const long long units = std::llround(std::fabs(degrees) * static_cast<double>(perDegree));
    const long long minutes = units % perDegree;
    return formatted("%0*lld%02lld.%0*lld,%c", degreeDigits, units / perDegree, minutes / scale, minuteDecimals,
                     minutes % scale, degrees < 0 ? negative : positive);
}

}  // namespace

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
    return formatted("%02d%02d%02d.%02d", u.hour, u.minute, u.second, u.centi);
}

std::string ddmmyy(double utc) {
    const UtcParts u = splitUtc(utc);
    return formatted("%02d%02d%02d", u.day, u.month, u.year % 100);
}

std::string latLon(const EpochFix& f, int minuteDecimals) {
    return angle(f.latitude, 2, minuteDecimals, 'N', 'S') + "," + angle(f.longitude, 3, minuteDecimals, 'E', 'W');
}

std::string withChecksum(const std::string& body) {
    return nmea::withChecksum(body);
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

}  // namespace sim
