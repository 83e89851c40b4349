#pragma once

#include <cstdint>
#include <random>

namespace sim {

// The engine is fully specified by the standard; the distributions are not,
// so values are drawn here to keep output identical across libraries.
class Random {
public:
    explicit Random(std::uint64_t seed) : engine_(seed) {}

    double uniform() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
    int below(int n) { return static_cast<int>(uniform() * n); }
    bool chance(double p) { return p > 0.0 && uniform() < p; }

private:
    std::mt19937_64 engine_;
};

}  // namespace sim
