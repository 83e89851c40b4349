#include "PositionNoise.h"

#include <cmath>
#include <numbers>

namespace sim {

PositionNoise::PositionNoise(double sigma, std::uint64_t seed) : sigma_(sigma), rng_(seed) {}

// Box-Muller from the simulator's own uniform draws, so the errors are the
// same on every standard library.
double PositionNoise::gaussian() {
    const double u = 1.0 - rng_.uniform();  // (0, 1]: the logarithm stays finite
    const double v = rng_.uniform();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * std::numbers::pi * v);
}

// x' = x e^(-dt/tau) + sigma sqrt(1 - e^(-2 dt/tau)) w keeps the variance
// at sigma^2 whatever the epoch rate.
double PositionNoise::step(double value, double sigma, double tau, double dt) {
    const double keep = std::exp(-dt / tau);
    return value * keep + sigma * std::sqrt(1.0 - keep * keep) * gaussian();
}

PositionNoise::Offset PositionNoise::at(double seconds) {
    if (!started_) {
        // The first epoch starts from the stationary spread, not from zero.
        offset_ = {sigma_ * gaussian(), sigma_ * gaussian(), kVerticalScale * sigma_ * gaussian()};
        started_ = true;
    } else if (seconds > last_) {
        const double dt = seconds - last_;
        offset_.east = step(offset_.east, sigma_, kHorizontalSeconds, dt);
        offset_.north = step(offset_.north, sigma_, kHorizontalSeconds, dt);
        offset_.up = step(offset_.up, kVerticalScale * sigma_, kVerticalSeconds, dt);
    }
    last_ = seconds;
    return offset_;
}

void PositionNoise::displace(const Offset& offset, double& latitude, double& longitude, double& altitude) {
    constexpr double kSemiMajor = 6378137.0;
    constexpr double kEccentricity2 = 6.69437999014e-3;
    const double lat = latitude * std::numbers::pi / 180.0;
    const double w = 1.0 - kEccentricity2 * std::sin(lat) * std::sin(lat);
    const double meridian = kSemiMajor * (1.0 - kEccentricity2) / (w * std::sqrt(w));
    const double primeVertical = kSemiMajor / std::sqrt(w);
    latitude += offset.north / meridian * 180.0 / std::numbers::pi;
    longitude += offset.east / (primeVertical * std::cos(lat)) * 180.0 / std::numbers::pi;
    altitude += offset.up;
}

}  // namespace sim
