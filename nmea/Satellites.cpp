#include "Satellites.h"

#include <array>

namespace nmea {
namespace {

struct SystemRow {
    std::string_view name;
    char letter;
};
constexpr std::array<SystemRow, kSystemCount> kSystems{{
    {"GPS", 'G'},
    {"SBAS", 'S'},
    {"GLONASS", 'R'},
    {"Galileo", 'E'},
    {"BeiDou", 'C'},
    {"QZSS", 'J'},
    {"NavIC", 'I'},
}};

struct TalkerRow {
    std::string_view talker;
    GnssSystem system;
};
constexpr TalkerRow kTalkers[] = {
    {"GP", GnssSystem::gps},    {"GL", GnssSystem::glonass}, {"GA", GnssSystem::galileo}, {"GB", GnssSystem::beidou},
    {"BD", GnssSystem::beidou}, {"GQ", GnssSystem::qzss},    {"GI", GnssSystem::navic},
};

// One numbering scheme: numbers first..last are satellites first - offset..
struct Range {
    std::int32_t first, last, offset;
    GnssSystem system;
};

constexpr Range kSbasNmea{33, 64, -87, GnssSystem::sbas};
constexpr Range kSbasPrn{120, 158, 0, GnssSystem::sbas};
constexpr Range kQzssPrn{193, 202, 192, GnssSystem::qzss};

// Each talker's own schemes, then what a GPS talker may list beside GPS.
constexpr Range kGpsRanges[] = {{1, 32, 0, GnssSystem::gps}, kSbasNmea, kSbasPrn, kQzssPrn};
constexpr Range kGlonassRanges[] = {{65, 96, 64, GnssSystem::glonass}, {1, 32, 0, GnssSystem::glonass}};
constexpr Range kGalileoRanges[] = {
    {1, 36, 0, GnssSystem::galileo}, {101, 136, 100, GnssSystem::galileo}, {301, 336, 300, GnssSystem::galileo}};
constexpr Range kBeidouRanges[] = {
    {1, 63, 0, GnssSystem::beidou}, {201, 263, 200, GnssSystem::beidou}, {401, 463, 400, GnssSystem::beidou}};
constexpr Range kQzssRanges[] = {{1, 10, 0, GnssSystem::qzss}, kQzssPrn};
constexpr Range kNavicRanges[] = {{1, 14, 0, GnssSystem::navic}};
constexpr Range kSbasRanges[] = {kSbasPrn, kSbasNmea};
// A combined talker: the NMEA 4.x ranges, then the receivers' own extended ones.
constexpr Range kCombinedRanges[] = {
    {1, 32, 0, GnssSystem::gps},
    kSbasNmea,
    {65, 96, 64, GnssSystem::glonass},
    kSbasPrn,
    kQzssPrn,
    {201, 263, 200, GnssSystem::beidou},
    {301, 336, 300, GnssSystem::galileo},
    {401, 463, 400, GnssSystem::beidou},
};

constexpr std::int32_t kNone = -1;

constexpr std::int32_t packed(GnssSystem system, std::int32_t svid) {
    return static_cast<std::int32_t>(indexOf(system)) << 8 | svid;
}

template <std::size_t N>
std::int32_t lookUp(const Range (&ranges)[N], std::int32_t number) {
    for (const Range& r : ranges)
        if (number >= r.first && number <= r.last) return packed(r.system, number - r.offset);
    return kNone;
}

}  // namespace

std::string_view systemName(GnssSystem system) {
    return kSystems[static_cast<std::size_t>(indexOf(system))].name;
}

char systemLetter(GnssSystem system) {
    return kSystems[static_cast<std::size_t>(indexOf(system))].letter;
}

std::string idText(SatelliteId id) {
    std::string number = std::to_string(id.svid);
    if (number.size() < 2) number.insert(0, 1, '0');
    return systemLetter(id.system) + number;
}

// Called for every GSA and GSV: the two letters are compared as one number.
std::optional<GnssSystem> talkerSystem(std::string_view talker) {
    if (talker.size() != 2) return std::nullopt;
    const auto code = [](char a, char b) { return static_cast<unsigned char>(a) << 8 | static_cast<unsigned char>(b); };
    const int wanted = code(talker[0], talker[1]);
    for (const TalkerRow& row : kTalkers)
        if (code(row.talker[0], row.talker[1]) == wanted) return row.system;
    return std::nullopt;
}

std::optional<GnssSystem> systemOfNmeaId(std::int32_t id) {
    constexpr GnssSystem kById[] = {GnssSystem::gps,    GnssSystem::glonass, GnssSystem::galileo,
                                    GnssSystem::beidou, GnssSystem::qzss,    GnssSystem::navic};
    if (id < 1 || id > 6) return std::nullopt;
    return kById[id - 1];
}

std::int32_t packedIdentity(std::int32_t number, std::optional<GnssSystem> hint) {
    if (!hint) return lookUp(kCombinedRanges, number);
    // Every talker's own first range starts at 1; most numbers fall in it.
    if (number >= 1 && number <= kFirstRangeEnd[indexOf(*hint)]) return packed(*hint, number);
    switch (*hint) {
        case GnssSystem::gps:
            return lookUp(kGpsRanges, number);
        case GnssSystem::sbas:
            return lookUp(kSbasRanges, number);
        case GnssSystem::glonass:
            return lookUp(kGlonassRanges, number);
        case GnssSystem::galileo:
            return lookUp(kGalileoRanges, number);
        case GnssSystem::beidou:
            return lookUp(kBeidouRanges, number);
        case GnssSystem::qzss:
            return lookUp(kQzssRanges, number);
        case GnssSystem::navic:
            return lookUp(kNavicRanges, number);
    }
    return kNone;
}

}  // namespace nmea
