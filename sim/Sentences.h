#pragma once

#include <string>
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
};

// Each returns the whole sentence with "*hh", without line end.
std::string composeGga(const EpochFix& f);
std::string composeGsa(const EpochFix& f);
std::vector<std::string> composeGsv(const EpochFix& f);
std::string composeRmc(const EpochFix& f);
std::string composeGll(const EpochFix& f);
std::string composeVtg(const EpochFix& f);
std::string composeZda(const EpochFix& f);

std::string composeVersionReply();
std::string composeSettingReport(int protocol, int baud, int noiseFloor);

}  // namespace sim
