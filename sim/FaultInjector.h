#pragma once

#include <cstdint>
#include <string>

#include "Emission.h"
#include "Random.h"
#include "SimOptions.h"

namespace sim {

// Turns emissions into the bytes on the line, adding the faults asked for.
class FaultInjector {
public:
    FaultInjector(const FaultRates& rates, std::uint64_t seed, std::string lineEnd = "\r\n");

    struct Result {
        std::string bytes;
        std::string damage;  // empty, or what was done to the piece
    };
    Result render(const Emission& e);

private:
    FaultRates rates_;
    Random rng_;
    std::string lineEnd_;
};

}  // namespace sim
