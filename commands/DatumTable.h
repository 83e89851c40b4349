#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace commands {

// dx, dy, dz: the datum's three-parameter shift to WGS 84, in whole metres.
// ellipsoid: index into ellipsoidTable().
struct DatumEntry {
    std::int32_t code;
    std::string_view name;
    std::int32_t dx;
    std::int32_t dy;
    std::int32_t dz;
    int ellipsoid;
};

// The 220 datums in list order: codes 0 to 218 on rows 0 to 218, then the
// user-defined datum, code 500, on row 219.
std::span<const DatumEntry> datumTable();

// The list item "%3d %s %s": code right-aligned in three columns, datum name,
// ellipsoid name.
std::string datumListText(const DatumEntry& datum);

}  // namespace commands
