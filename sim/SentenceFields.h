#pragma once

#include <cstdio>
#include <string>

#include "EpochFix.h"

namespace sim {

// Height of the geoid above the ellipsoid at the simulated place, metres.
inline constexpr char kGeoidSeparation[] = "16.0";

template <typename... Args>
std::string formatted(const char* pattern, Args... args) {
    char buf[160];
    std::snprintf(buf, sizeof buf, pattern, args...);
    return buf;
}

struct UtcParts {
    int hour, minute, second, centi, day, month, year;
};

UtcParts splitUtc(double utc);
std::string hhmmss(double utc);                             // "123519.00"
std::string ddmmyy(double utc);                             // "230394"
std::string latLon(const EpochFix& f, int minuteDecimals);  // "4807.0380,N,01131.0000,E"
std::string withChecksum(const std::string& body);          // body + "*hh"

bool hasFix(const EpochFix& f);
int usedCount(const EpochFix& f);
double hdop(const EpochFix& f);

}  // namespace sim
