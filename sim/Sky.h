#pragma once

#include <cstdint>
#include <set>
#include <vector>

namespace sim {

// SBAS is listed apart from the others: it augments GPS, is switched on and
// off by command, and is never a fix's only source.
enum class GnssSystem { Gps, Sbas, Glonass, Galileo, Beidou, Qzss, Navic };
using GnssSet = std::set<GnssSystem>;

// `prn` is the system's own number: GPS 1-32, SBAS 120-158, GLONASS slot
// 1-24, Galileo 1-36, BeiDou 1-63, QZSS 1-10, NavIC 1-14. How a sentence
// numbers it is the sentence writer's business.
struct SatelliteView {
    int prn = 0;
    int elevation = 0;
    int azimuth = 0;
    int snr = 0;
    bool used = false;
    GnssSystem system = GnssSystem::Gps;
    int secondSnr = 0;  // of the second frequency (L5, E5a, B2a); 0 on a single-frequency satellite
};

// A deterministic sky: 8 to 14 GPS satellites drawn from the seed, moving
// slowly over hours of UTC, two geostationary SBAS satellites, and the
// satellites of the other systems, each system drawn from its own stream so
// that adding one never changes another.
class Sky {
public:
    explicit Sky(std::uint64_t seed);

    // GPS and SBAS as the 2002 module tracks them: satellites in view at
    // `utc` whose acquisition threshold lies below `acquired` (0: none yet,
    // 1: all), at most twelve of them used. `used` marks the fix set, which
    // is only meaningful to a caller that has a fix.
    std::vector<SatelliteView> at(double utc, bool withSbas, double acquired) const;

    // The same for a multi-constellation receiver tracking `systems`: every
    // satellite high and strong enough takes part in the fix, without a cap.
    std::vector<SatelliteView> at(double utc, const GnssSet& systems, bool withSbas, double acquired) const;

    // The SBAS satellite a receiver with corrections names as its station.
    int differentialStation() const { return sbas_.front().prn; }

private:
    struct Orbit {
        int prn;
        double azimuth0, azimuthRate;  // degrees, degrees per second
        double phase0, phaseRate;      // radians, radians per second
        double snrOffset;              // dB
        double acquireAt;              // 0..1
        GnssSystem system = GnssSystem::Gps;
        double secondLoss = 0;  // dB below the first signal; 0: single frequency
    };
    struct Geo {
        int prn, elevation, azimuth, snr;
        double acquireAt;
    };
    void drawOthers(std::uint64_t seed);
    SatelliteView viewOf(const Orbit& o, double utc) const;
    void addSbas(std::vector<SatelliteView>& out, double acquired) const;

    std::vector<Orbit> gps_;
    std::vector<Geo> sbas_;
    std::vector<Orbit> others_;  // GLONASS, Galileo, BeiDou, QZSS, NavIC
};

}  // namespace sim
