#pragma once

#include <cstdint>
#include <limits>

namespace viewer {

// Truncation toward zero that saturates instead of overflowing: receivers
// send absurd values often enough (a course of 1e12, a garbled altitude).
inline std::int32_t truncateToInt32(double value) {
    if (!(value > std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    if (!(value < std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

}  // namespace viewer
