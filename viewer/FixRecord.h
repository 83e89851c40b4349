#pragma once

#include <array>
#include <cstdint>

namespace viewer {

// A calendar time in UTC, laid out like the receiver-side record it copies:
// day of week and milliseconds are never filled from NMEA and stay 0.
struct FixTime {
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t dayOfWeek = 0;
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t milliseconds = 0;
};

struct SatelliteEntry {
    std::int32_t prn = 0;        // as the sentence carried it
    std::int32_t elevation = 0;  // degrees
    std::int32_t azimuth = 0;    // degrees
    std::int32_t snr = 0;        // dB
    char system = 0;             // G, S, R, E, C, J, I; 0 when the number fits no numbering scheme
    std::int32_t svid = 0;       // the number within its own system: R12, not 76
    bool used = false;           // listed by one of the epoch's GSA sentences
};

// Everything the viewer knows about the receiver's fix. Values persist until a
// later sentence overwrites them; nothing is cleared when the fix is lost.
// Latitude and longitude are unsigned; the hemisphere is only in the letters.
struct FixRecord {
    static constexpr int kUsedFields = 12;  // satellite fields of one GSA
    static constexpr int kMaxSatellites = 128;

    FixTime fixTime;
    char status = 0;       // 'A' valid, 'V' not valid
    double latitude = 0;   // ddmm.mmmm as one number
    double longitude = 0;  // dddmm.mmmm as one number
    double latDegrees = 0, latMinutes = 0, latSeconds = 0;
    double lonDegrees = 0, lonMinutes = 0, lonSeconds = 0;
    char northSouth = 0;  // 0 when the field was empty
    char eastWest = 0;
    double speed = 0;  // knots
    double altitude = 0;
    double hdop = 0;
    std::int32_t course = 0;                                 // whole degrees
    char fixMode = 0;                                        // '1' no fix, '2' 2D, '3' 3D
    std::array<std::uint8_t, kUsedFields> satellitesUsed{};  // the last GSA's list, as sent
    double pdop = 0;
    std::uint8_t satellitesInView = 0;  // rows of the table below that hold a report
    std::array<SatelliteEntry, kMaxSatellites> satellites{};
    // Set for good once the receiver reports a constellation beside GPS:
    // labels then carry the system letter, and a satellite counts as used
    // when any GSA of the epoch lists it, not only the last one.
    bool multiSystem = false;
};

}  // namespace viewer
