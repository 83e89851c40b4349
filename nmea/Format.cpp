#include "Format.h"

#include <cstdio>
#include <cstdlib>

namespace nmea {
namespace {
constexpr char kHemisphereDegreesFormat[] = "%c%03d";
constexpr char kMinutesFormat[] = "%02d'%02d.%02d\"";
constexpr char kPositionFormat[] = "%c%03d\u00B0%02d'%02d.%02d\"";
constexpr char kElapsedFormat[] = "%02d:%02d:%02d";
constexpr std::int64_t kPerDegree = 600000;  // 1/10000 arc-minute
constexpr std::int64_t kPerMinute = 10000;

struct PositionParts {
    char letter;
    int degrees, minutes, seconds, hundredths;
};

PositionParts partsOf(std::int32_t value, Axis axis) {
    const std::int64_t m = std::llabs(std::int64_t{value});
    const std::int64_t s = (m % kPerMinute) * 60;
    PositionParts p{};
    if (axis == Axis::latitude)
        p.letter = value < 0 ? 'S' : 'N';
    else
        p.letter = value < 0 ? 'W' : 'E';
    p.degrees = static_cast<int>(m / kPerDegree);
    p.minutes = static_cast<int>((m % kPerDegree) / kPerMinute);
    p.seconds = static_cast<int>(s / kPerMinute);
    p.hundredths = static_cast<int>((s % kPerMinute) / 100);
    return p;
}

template <typename... Args>
std::string printed(const char* format, Args... args) {
    char buffer[48];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    return std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}
}  // namespace

std::string formatHemisphereDegrees(std::int32_t value, Axis axis) {
    const PositionParts p = partsOf(value, axis);
    return printed(kHemisphereDegreesFormat, p.letter, p.degrees);
}

std::string formatMinutes(std::int32_t value) {
    const PositionParts p = partsOf(value, Axis::latitude);
    return printed(kMinutesFormat, p.minutes, p.seconds, p.hundredths);
}

std::string formatPosition(std::int32_t value, Axis axis) {
    const PositionParts p = partsOf(value, axis);
    return printed(kPositionFormat, p.letter, p.degrees, p.minutes, p.seconds, p.hundredths);
}

std::string formatElapsed(std::uint32_t seconds) {
    return printed(kElapsedFormat, static_cast<int>(seconds / 3600 % 24), static_cast<int>(seconds / 60 % 60),
                   static_cast<int>(seconds % 60));
}

}  // namespace nmea
