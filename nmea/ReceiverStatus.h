#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "SkyModel.h"

namespace nmea {

struct SatelliteRecord {
    std::int32_t snr = 0;        // dB-Hz, 0 = not tracked
    std::int32_t elevation = 0;  // degrees
    std::int32_t azimuth = 0;    // degrees
    bool usedInFix = false;
};

// What one epoch's sentences said, exactly as sent, for those who read the
// receiver's numbers rather than the windows' texts. An epoch is the
// sentences sharing one UTC time of GGA, RMC, GNS or GLL.
struct Navigation {
    enum class PositionFrom { none, gll, rmc, gga };  // later ones win within an epoch
    std::uint32_t epoch = 0;                          // 0: no timed sentence yet
    std::string utcField;                             // the time field that opened the epoch
    std::string utc;                                  // "hh:mm:ss" or "hh:mm:ss.sss"; empty: none
    std::string date;                                 // "YYYY-MM-DD"; empty: none
    PositionFrom positionFrom = PositionFrom::none;
    std::int64_t latitude = 0;  // ten-millionths of an arc-minute, north positive
    std::int64_t longitude = 0;
    std::optional<double> altitude, hdop, pdop, vdop, speedKmh, course;
    std::optional<std::int32_t> quality;  // GGA fix quality
    std::int32_t fixMode = 0;             // GSA: 1 none, 2 2D, 3 3D; 0 not said

    bool operator==(const Navigation&) const = default;
};

// What the receiver last told us. Values persist until a sentence overwrites
// them or a restart measurement clears them; nothing ages out.
struct ReceiverStatus {
    static constexpr int kInViewSlots = 52;
    static constexpr int kGpsRecords = 32;   // PRN 1..32 at index PRN - 1
    static constexpr int kSbasRecords = 39;  // PRN 120..158 at index PRN - 120
    static constexpr int kFirstSbas = 120;

    std::array<std::int32_t, kInViewSlots> inViewList{};  // PRNs in GSV order, 0 = empty
    std::array<SatelliteRecord, kGpsRecords> gpsSatellites{};
    std::array<SatelliteRecord, kSbasRecords> sbasSatellites{};
    std::int32_t satellitesInView = 12;
    bool sbasInUse = false;
    bool fix3D = false;
    std::int32_t latitude = 0;   // 1/10000 arc-minute, north positive
    std::int32_t longitude = 0;  // 1/10000 arc-minute, east positive
    bool ttffRunning = false;
    std::uint32_t ttffSeconds = 0;

    // Every constellation's satellites, from any talker.
    SkyModel sky;
    Navigation navigation;           // the epoch being received
    Navigation completedNavigation;  // the one before it

    static constexpr int kLastSbas = kFirstSbas + kSbasRecords - 1;

    // The record a view draws for `prn`: SBAS 120..158 from the SBAS table,
    // 1..32 from the GPS table; anything else has no record (nullptr).
    const SatelliteRecord* recordOf(std::int32_t prn) const {
        if (prn >= kFirstSbas && prn <= kLastSbas) return &sbasSatellites[static_cast<size_t>(prn - kFirstSbas)];
        if (prn >= 1 && prn <= kGpsRecords) return &gpsSatellites[static_cast<size_t>(prn - 1)];
        return nullptr;
    }
    // The SBAS satellites the receiver names as its differential station,
    // and the views colour as SBAS.
    static bool isSbas(std::int32_t prn) { return prn >= 120 && prn <= 138; }

    // The record a sentence fills for `prn`: GPS 1..32, SBAS 120..158;
    // nullptr otherwise. GPS PRN 32 is a real satellite (in orbit since
    // 2016): it gets its record like the other 31, or it would be listed in
    // view with an empty bar. Inline, as storeInView: every GPS satellite
    // of every GSV comes through both.
    SatelliteRecord* sentenceRecordOf(std::int32_t prn) {
        if (prn >= 1 && prn <= kGpsRecords) return &gpsSatellites[static_cast<std::size_t>(prn - 1)];
        if (prn >= kFirstSbas && prn <= kLastSbas) return &sbasSatellites[static_cast<std::size_t>(prn - kFirstSbas)];
        return nullptr;
    }

    // Start-up reset: clears snr, elevation and azimuth of GPS 1..32 and SBAS
    // 120..137 and 140..158, empties inViewList and the sky model,
    // satellitesInView = 12, sbasInUse = false.
    // usedInFix, fix3D and the position stay until sentences replace them.
    void clearSatellitePicture();
    // ttffSeconds = 0, ttffRunning = true; the satellites are left alone.
    void startTtffMeasurement();
    // What startTtff does to the model: both of the above.
    void resetForTtff();

    // GSV: the identifier at `ordinal` of the in-view list, for the first
    // `entries` only; any other ordinal (0 or negative message numbers,
    // huge ones) is not stored. (Not "slots": Qt defines that word away.)
    void storeInView(std::int64_t ordinal, std::int32_t prn, std::size_t entries) {
        const std::int64_t limit = static_cast<std::int64_t>(entries < inViewList.size() ? entries : inViewList.size());
        if (ordinal >= 0 && ordinal < limit) inViewList[static_cast<std::size_t>(ordinal)] = prn;
    }
    // GSA: clears usedInFix of every record, then marks one identifier.
    void clearUsedInFix();
    void markUsedInFix(std::int32_t prn);
};

}  // namespace nmea
