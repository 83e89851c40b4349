#pragma once

#include <vector>

#include "Sky.h"

namespace sim {

// What one epoch reports; every sentence of the epoch is composed from it.
struct EpochFix {
    double utc = 0;                                    // seconds since 1970-01-01 UTC
    int mode = 3;                                      // GSA fix mode: 1 none, 2 2D, 3 3D
    double latitude = 0, longitude = 0, altitude = 0;  // decimal degrees, metres
    double speedKnots = 0, courseDegrees = 0;
    std::vector<SatelliteView> satellites;
    int station = 0;  // differential (SBAS) station, 0 for none
    GnssSet systems;  // tracked besides SBAS: even a system with no satellite in view yet has its sentences
    bool sbas = false;
};

}  // namespace sim
