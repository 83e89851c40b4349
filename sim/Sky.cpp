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
// Block IIR-M and older satellites have no L5; about half the constellation does.
constexpr double kGpsL5Share = 0.5;
constexpr double kSecondLossMin = 2.0;  // dB
constexpr double kSecondLossSpread = 3.0;

// How many satellites of each system are in view and which numbers they are
// drawn from; with 8-14 GPS and the two SBAS this keeps the full set at 26-40.
struct SystemDraw {
    GnssSystem system;
    int lastNumber;
    int minCount, maxCount;
    int dualFrom;         // satellites numbered from here on are dual-frequency; 0: none
    int geostationaryTo;  // numbered up to here stand still in the sky
    double slowest;       // seconds of the longest elevation cycle
    std::uint64_t salt;
};

// BeiDou 1-5 are geostationary and BeiDou-3 (19 on) carries B2a; the
// inclined orbits of QZSS and NavIC cross the sky over a day.
constexpr SystemDraw kOthers[] = {
    {GnssSystem::Glonass, 24, 5, 7, 0, 0, 28800.0, 0x610a55ULL},
    {GnssSystem::Galileo, 36, 5, 7, 1, 0, 28800.0, 0x6a111e0ULL},
    {GnssSystem::Beidou, 46, 5, 7, 19, 5, 28800.0, 0xbe1d0ULL},
    {GnssSystem::Qzss, 7, 1, 3, 1, 0, 86400.0, 0x925ULL},
    {GnssSystem::Navic, 9, 3, 5, 0, 0, 86400.0, 0x1a71cULL},
};

int snrFor(double elevation, double offset) {
    const double snr = 20.0 + elevation * 0.33 + offset;
    return std::clamp(static_cast<int>(snr), 10, 50);
}

bool goodForFix(const SatelliteView& s) {
    return s.elevation >= kMaskElevation && s.snr >= kMaskSnr;
}

// Indices of `sats` from the highest elevation down.
std::vector<size_t> byElevation(const std::vector<SatelliteView>& sats) {
    std::vector<size_t> order(sats.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return sats[a].elevation > sats[b].elevation; });
    return order;
}

void markUsed(std::vector<SatelliteView>& sats, int maxUsed) {
    int used = 0;
    for (size_t i : byElevation(sats)) {
        auto& s = sats[i];
        if (used < maxUsed && (goodForFix(s) || used < kMinUsed)) {
            s.used = true;
            ++used;
        }
    }
}

std::vector<int> shuffledNumbers(int last, Random& rng) {
    std::vector<int> numbers(static_cast<size_t>(last));
    std::iota(numbers.begin(), numbers.end(), 1);
    for (int i = last - 1; i > 0; --i)
        std::swap(numbers[static_cast<size_t>(i)], numbers[static_cast<size_t>(rng.below(i + 1))]);
    return numbers;
}

}  // namespace

Sky::Sky(std::uint64_t seed) {
    Random rng(seed ^ 0x5eed5ca1ab1e0001ULL);
    const int count = kMinGps + rng.below(kMaxGps - kMinGps + 1);
    const std::vector<int> prns = shuffledNumbers(32, rng);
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

    Random l5(seed ^ 0x15f1eeULL);
    for (auto& o : gps_)
        if (l5.chance(kGpsL5Share)) o.secondLoss = kSecondLossMin + l5.uniform() * kSecondLossSpread;
    drawOthers(seed);
}

void Sky::drawOthers(std::uint64_t seed) {
    for (const SystemDraw& d : kOthers) {
        Random rng(seed ^ d.salt);
        const int count = d.minCount + rng.below(d.maxCount - d.minCount + 1);
        const std::vector<int> numbers = shuffledNumbers(d.lastNumber, rng);
        for (int i = 0; i < count; ++i) {
            Orbit o{};
            o.system = d.system;
            o.prn = numbers[static_cast<size_t>(i)];
            const bool still = o.prn <= d.geostationaryTo;
            o.azimuth0 = rng.uniform() * 360.0;
            o.azimuthRate = still ? 0.0 : (rng.uniform() - 0.5) * 2.0 * 360.0 / 43200.0;
            o.phase0 = rng.uniform() * 2.0 * kPi;
            o.phaseRate = still ? 0.0 : 2.0 * kPi / (d.slowest / 2 + rng.uniform() * d.slowest / 2);
            o.snrOffset = (rng.uniform() - 0.5) * 6.0;
            o.acquireAt = rng.uniform() * 0.9;
            const double loss = kSecondLossMin + rng.uniform() * kSecondLossSpread;
            if (d.dualFrom > 0 && o.prn >= d.dualFrom) o.secondLoss = loss;
            others_.push_back(o);
        }
    }
}

SatelliteView Sky::viewOf(const Orbit& o, double utc) const {
    const double elevation = 5.0 + 80.0 * (0.5 + 0.5 * std::sin(o.phase0 + o.phaseRate * utc));
    double azimuth = std::fmod(o.azimuth0 + o.azimuthRate * utc, 360.0);
    if (azimuth < 0) azimuth += 360.0;
    SatelliteView v;
    v.prn = o.prn;
    v.elevation = static_cast<int>(elevation);
    v.azimuth = static_cast<int>(azimuth) % 360;
    v.snr = snrFor(elevation, o.snrOffset);
    v.system = o.system;
    if (o.secondLoss > 0) v.secondSnr = snrFor(elevation, o.snrOffset - o.secondLoss);
    return v;
}

void Sky::addSbas(std::vector<SatelliteView>& out, double acquired) const {
    for (const auto& g : sbas_) {
        if (g.acquireAt >= acquired) continue;
        SatelliteView v;
        v.prn = g.prn;
        v.elevation = g.elevation;
        v.azimuth = g.azimuth;
        v.snr = g.snr;
        // Only the station's satellite supplies corrections to the fix.
        v.used = g.prn == differentialStation();
        v.system = GnssSystem::Sbas;
        out.push_back(v);
    }
}

std::vector<SatelliteView> Sky::at(double utc, bool withSbas, double acquired) const {
    std::vector<SatelliteView> out;
    for (const auto& o : gps_)
        if (o.acquireAt < acquired) out.push_back(viewOf(o, utc));
    markUsed(out, kMaxUsed);
    if (withSbas) addSbas(out, acquired);
    return out;
}

std::vector<SatelliteView> Sky::at(double utc, const GnssSet& systems, bool withSbas, double acquired) const {
    std::vector<SatelliteView> out;
    for (const auto* orbits : {&gps_, &others_})
        for (const auto& o : *orbits)
            if (o.acquireAt < acquired && systems.count(o.system)) out.push_back(viewOf(o, utc));
    markUsed(out, static_cast<int>(out.size()));
    if (withSbas) addSbas(out, acquired);
    return out;
}

}  // namespace sim
