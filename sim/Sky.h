#pragma once

#include <cstdint>
#include <vector>

namespace sim {

struct SatelliteView {
    int prn = 0;
    int elevation = 0;
    int azimuth = 0;
    int snr = 0;
    bool used = false;
};

// A deterministic constellation: 8 to 14 GPS satellites drawn from the seed,
// moving slowly over hours of UTC, and two geostationary SBAS satellites.
class Sky {
public:
    explicit Sky(std::uint64_t seed);

    // Satellites in view at `utc` whose acquisition threshold lies below
    // `acquired` (0: none yet, 1: all). `used` marks the fix set, which is
    // only meaningful to a caller that has a fix.
    std::vector<SatelliteView> at(double utc, bool withSbas, double acquired) const;

    // The SBAS satellite a receiver with corrections names as its station.
    int differentialStation() const { return sbas_.front().prn; }

private:
    struct Orbit {
        int prn;
        double azimuth0, azimuthRate;  // degrees, degrees per second
        double phase0, phaseRate;      // radians, radians per second
        double snrOffset;              // dB
        double acquireAt;              // 0..1
    };
    struct Geo {
        int prn, elevation, azimuth, snr;
        double acquireAt;
    };
    std::vector<Orbit> gps_;
    std::vector<Geo> sbas_;
};

}  // namespace sim
