#pragma once

#include <cstdint>

#include "FixRecord.h"

namespace viewer {

struct GridPosition {
    double easting = 0;   // metres
    double northing = 0;  // metres
};

// Transverse Mercator on GRS 80 with central meridian 121 E, scale 0.9999 and
// 250 km false easting (the Taiwan TM2 grid the receivers were tuned for),
// followed by a fixed local shift.
GridPosition project(double latDegrees, double latMinutes, double latSeconds, double lonDegrees, double lonMinutes,
                     double lonSeconds);

// The record's position on the grid, truncated to whole metres. The
// projection reads the unsigned degrees only, as the receivers' own code did.
struct GridPoint {
    std::int32_t easting = 0;
    std::int32_t northing = 0;
};
GridPoint projectFix(const FixRecord& record);

// The grid covers the positive quadrant around its meridian; the projection
// ignores the hemisphere letters, so a southern or western position would
// otherwise show its mirror point's coordinates.
bool insideGrid(const FixRecord& record, const GridPoint& point);

}  // namespace viewer
