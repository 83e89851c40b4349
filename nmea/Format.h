#pragma once

#include <cstdint>
#include <string>

namespace nmea {

enum class Axis { latitude, longitude };

// "%c%03d": hemisphere letter and whole degrees of a value in 1/10000
// arc-minute ("N048"). S/W for negative values.
std::string formatHemisphereDegrees(std::int32_t value, Axis axis);

// "%02d'%02d.%02d\"": minutes, seconds and hundredths ("07'02.28\"").
std::string formatMinutes(std::int32_t value);

// Both in one text with a degree sign between (UTF-8): "N048°07'02.28\"".
std::string formatPosition(std::int32_t value, Axis axis);

// The same three written into `out` in place: the parser rewrites them for
// every position of a moving receiver.
void formatHemisphereDegrees(std::int32_t value, Axis axis, std::string& out);
void formatMinutes(std::int32_t value, std::string& out);
void formatPosition(std::int32_t value, Axis axis, std::string& out);

// Ten-millionths of an arc-minute (Navigation's units) as decimal degrees,
// at most nine decimals, correctly rounded, trailing zeros dropped.
void appendDegrees(std::string& out, std::int64_t units);

// "%02d:%02d:%02d" of hours (mod 24), minutes and seconds.
std::string formatElapsed(std::uint32_t seconds);

}  // namespace nmea
