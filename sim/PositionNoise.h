#pragma once

#include <cstdint>

#include "Random.h"

namespace sim {

// Position error as a receiver's drifts: each axis a first-order
// Gauss-Markov process, so the error wanders over tens of seconds instead
// of jumping from epoch to epoch, yet stays around its standard deviation.
// Vertical errors are larger than horizontal ones on every receiver (the
// satellites are all above); 1.5 times is a typical VDOP/HDOP ratio.
class PositionNoise {
public:
    static constexpr double kHorizontalSeconds = 60.0;  // correlation times
    static constexpr double kVerticalSeconds = 90.0;
    static constexpr double kVerticalScale = 1.5;

    // `sigma`: standard deviation of the east and north errors in metres.
    PositionNoise(double sigma, std::uint64_t seed);

    // The errors at time `at` (seconds, not decreasing), in metres.
    struct Offset {
        double east = 0, north = 0, up = 0;
    };
    Offset at(double seconds);

    // Moves a position (decimal degrees, metres) by the errors, on the
    // WGS-84 ellipsoid's radii of curvature there.
    static void displace(const Offset& offset, double& latitude, double& longitude, double& altitude);

private:
    double gaussian();
    double step(double value, double sigma, double tau, double dt);

    double sigma_;
    Random rng_;
    Offset offset_;
    double last_ = 0;
    bool started_ = false;
};

}  // namespace sim
