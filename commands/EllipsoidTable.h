#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace commands {

// Iflat: inverse flattening minus 290, times 1,000,000.
// Majora: semi-major axis minus 6,370,000 m, in millimetres.
struct EllipsoidEntry {
    std::string_view name;
    std::int32_t iflat;
    std::int32_t majora;
};

// The 27 ellipsoids in list order; the last one, nameless with the values of
// WGS 84, belongs to the user-defined datum.
std::span<const EllipsoidEntry> ellipsoidTable();

}  // namespace commands
