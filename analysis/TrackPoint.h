#pragma once

#include <cstdint>
#include <optional>

#include "Accuracy.h"
#include "ReceiverStatus.h"
#include "SkyModel.h"

namespace analysis {

// The epoch's fix: the GSA mode; an epoch without a GSA (receivers that
// send none) judges by GGA: quality 0 or empty is no fix, an altitude
// makes it 3D.
FixKind fixKindOf(const nmea::Navigation& n);

// One fix of a track, as the track files carry it.
struct TrackPoint {
    std::int64_t utcMs = 0;  // since 1970-01-01 when `dated`
    bool dated = false;      // without a date the files carry no time
    std::int64_t latitude = 0;
    std::int64_t longitude = 0;  // ten-millionths of an arc-minute
    std::optional<double> altitude;
    std::optional<double> hdop;
    FixKind fix = FixKind::fix3D;
    std::int32_t satellites = 0;  // used in the fix
};

// The epoch as a track point; nothing for an epoch without a fix or a
// position.
std::optional<TrackPoint> trackPointOf(const nmea::Navigation& n, const nmea::SkyModel& sky);

// Ten-millionths of an arc-minute in degrees.
constexpr double degreesOf(std::int64_t units) {
    return static_cast<double>(units) / 600'000'000.0;
}

}  // namespace analysis
