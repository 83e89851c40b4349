#include "Sky.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "Random.h"

namespace sim {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMinGps = 8;
constexpr int kMaxGps = 14;
constexpr int kMaxUsed = 12;        // GSA has twelve identifier slots
constexpr int kMinUsed = 4;         // fewer cannot give a 3D fix
constexpr int kMaskElevation = 15;  // below this a receiver leaves a satellite out of the fix
constexpr int kMaskSnr = 28;

int snrFor(double elevation, double offset) {
    const double snr = 20.0 + elevation * 0.33 + offset;
    return std::clamp(static_cast<int>(snr), 10, 50);
}

void markUsed(std::vector<SatelliteView>& sats) {
    std::vector<size_t> order(sats.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return sats[a].elevation > sats[b].elevation; });
    int used = 0;
    for (size_t i : order) {
        auto& s = sats[i];
        const bool good = s.elevation >= kMaskElevation && s.snr >= kMaskSnr;
        if (used < kMaxUsed && (good || used < kMinUsed)) {
            s.used = true;
            ++used;
        }
    }
}

}  // namespace

Sky::Sky(std::uint64_t seed) {
    Random rng(seed ^ 0x5eed5ca1ab1e0001ULL);
    const int count = kMinGps + rng.below(kMaxGps - kMinGps + 1);
    std::vector<int> prns(32);
    std::iota(prns.begin(), prns.end(), 1);
    for (int i = 31; i > 0; --i) std::swap(prns[static_cast<size_t>(i)], prns[static_cast<size_t>(rng.below(i + 1))]);
    for (int i = 0; i < count; ++i) {
        Orbit o{};
        o.prn = prns[static_cast<size_t>(i)];
        o.azimuth0 = rng.uniform() * 360.0;
        o.azimuthRate = (rng.uniform() - 0.5) * 2.0 * 360.0 / 43200.0;
        o.phase0 = rng.uniform() * 2.0 * kPi;
        o.phaseRate = 2.0 * kPi / (14400.0 + rng.uniform() * 14400.0);
        o.snrOffset = (rng.uniform() - 0.5) * 6.0;
        o.acquireAt = rng.uniform() * 0.9;
        gps_.push_back(o);
    }
    std::sort(gps_.begin(), gps_.end(), [](const Orbit& a, const Orbit& b) { return a.prn < b.prn; });
    const int first = 120 + rng.below(10);
    sbas_.push_back({first, 40 + rng.below(20), 200 + rng.below(60), 38, rng.uniform() * 0.9});
    sbas_.push_back({first + 8, 25 + rng.below(15), 100 + rng.below(60), 34, rng.uniform() * 0.9});
}

std::vector<SatelliteView> Sky::at(double utc, bool withSbas, double acquired) const {
    std::vector<SatelliteView> out;
    for (const auto& o : gps_) {
        if (o.acquireAt >= acquired) continue;
        const double elevation = 5.0 + 80.0 * (0.5 + 0.5 * std::sin(o.phase0 + o.phaseRate * utc));
        double azimuth = std::fmod(o.azimuth0 + o.azimuthRate * utc, 360.0);
        if (azimuth < 0) azimuth += 360.0;
        out.push_back({o.prn, static_cast<int>(elevation), static_cast<int>(azimuth) % 360,
                       snrFor(elevation, o.snrOffset), false});
    }
    markUsed(out);
    if (withSbas) {
        for (const auto& g : sbas_) {
            if (g.acquireAt >= acquired) continue;
            // Only the station's satellite supplies corrections to the fix.
            out.push_back({g.prn, g.elevation, g.azimuth, g.snr, g.prn == differentialStation()});
        }
    }
    return out;
}

}  // namespace sim
