#pragma once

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

}  // namespace viewer
