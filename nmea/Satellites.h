#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nmea {

// The constellations a receiver reports, in the order the tools list them.
enum class GnssSystem : std::uint8_t { gps, sbas, glonass, galileo, beidou, qzss, navic };
inline constexpr int kSystemCount = 7;

constexpr int indexOf(GnssSystem system) {
    return static_cast<int>(system);
}

// "GPS", "SBAS", "GLONASS", "Galileo", "BeiDou", "QZSS", "NavIC".
std::string_view systemName(GnssSystem system);
// G, S, R, E, C, J, I: the letter before the number in G05, R12, C21.
char systemLetter(GnssSystem system);

// A satellite as its own constellation numbers it: GPS 1-32, SBAS 120-158,
// GLONASS 1-32, Galileo 1-36, BeiDou 1-63, QZSS 1-10, NavIC 1-14.
struct SatelliteId {
    GnssSystem system = GnssSystem::gps;
    std::int32_t svid = 0;
    friend bool operator==(const SatelliteId&, const SatelliteId&) = default;
};

// "G05", "S133", "R12".
std::string idText(SatelliteId id);

// The system a talker names ("GP" GPS, "GL", "GA", "GB"/"BD", "GQ", "GI");
// nothing for "GN" (combined) and unknown talkers.
std::optional<GnssSystem> talkerSystem(std::string_view talker);
// The NMEA 4.11 system ID of GSA and GSV (1 GPS .. 6 NavIC).
std::optional<GnssSystem> systemOfNmeaId(std::int32_t id);

// Maps a satellite number as a sentence carries it to the satellite. `hint`
// is the system the talker or the system-ID field names, if any. Receivers
// number in several schemes: SBAS 33-64 (PRN - 87) or 120-158, GLONASS 65-96
// or its slot 1-32, Galileo 1-36, 101-136 or 301-336, BeiDou 1-63, 201-263 or
// 401-463, QZSS 1-10 or 193-202. A $GPGSV lists SBAS and QZSS satellites
// beside GPS. Without a hint the number range decides. Nothing for numbers
// outside every scheme (0, negative, corrupted).
// The end of each system's numbers that start at 1 and are its own
// satellite numbers (GPS 1-32 .. NavIC 1-14); SBAS has none.
inline constexpr std::int32_t kFirstRangeEnd[kSystemCount] = {32, 0, 32, 36, 63, 10, 14};
// Packed as system << 8 | svid, or -1 for none.
std::int32_t packedIdentity(std::int32_t number, std::optional<GnssSystem> hint);
// Inline, so that the result stays in registers: this runs for every
// satellite of every GSV and GSA.
// The packed identity with the common case inline: nearly every number of
// a single-system talker is in its first range. The hot paths keep it as
// this one number (a std::optional identity went to memory byte by byte
// and was read back as one word, a stall each time).
inline std::int32_t packedIdentityOf(std::int32_t number, std::optional<GnssSystem> hint) {
    if (hint && number >= 1 && number <= kFirstRangeEnd[indexOf(*hint)]) return indexOf(*hint) << 8 | number;
    // GLONASS talkers number their satellites 65-96 (slot + 64) above all.
    if (hint == GnssSystem::glonass && number >= 65 && number <= 96) return indexOf(*hint) << 8 | (number - 64);
    return packedIdentity(number, hint);
}
inline std::optional<SatelliteId> identify(std::int32_t number, std::optional<GnssSystem> hint) {
    const std::int32_t p = packedIdentityOf(number, hint);
    if (p < 0) return std::nullopt;
    return SatelliteId{static_cast<GnssSystem>(p >> 8), p & 0xFF};
}

}  // namespace nmea
