#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace nmea {

struct SatelliteRecord {
    std::int32_t snr = 0;        // dB-Hz, 0 = not tracked
    std::int32_t elevation = 0;  // degrees
    std::int32_t azimuth = 0;    // degrees
    bool usedInFix = false;
};

// What the receiver last told us. Values persist until a sentence overwrites
// them or a restart measurement clears them; nothing ages out.
struct ReceiverStatus {
    static constexpr int kInViewSlots = 52;
    static constexpr int kGpsRecords = 32;   // PRN 1..32 at index PRN - 1
    static constexpr int kSbasRecords = 20;  // PRN 120..139 at index PRN - 120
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

    // The record a view draws for `prn`: SBAS 120..138 from the SBAS table,
    // 1..32 from the GPS table; anything else has no record (nullptr).
    const SatelliteRecord* recordOf(std::int32_t prn) const {
        if (prn >= 120 && prn <= 138) return &sbasSatellites[static_cast<size_t>(prn - kFirstSbas)];
        if (prn >= 1 && prn <= kGpsRecords) return &gpsSatellites[static_cast<size_t>(prn - 1)];
        return nullptr;
    }
    static bool isSbas(std::int32_t prn) { return prn >= 120 && prn <= 138; }

    // The record a sentence fills for `prn`: GPS 1..32, SBAS 120..138;
    // nullptr otherwise.
    SatelliteRecord* sentenceRecordOf(std::int32_t prn);

    // Start-up reset: clears snr, elevation and azimuth of GPS 1..32 and SBAS
    // 120..137, empties inViewList, satellitesInView = 12, sbasInUse = false.
    // usedInFix, fix3D and the position stay until sentences replace them.
    void clearSatellitePicture();
    // ttffSeconds = 0, ttffRunning = true; the satellites are left alone.
    void startTtffMeasurement();
    // What startTtff does to the model: both of the above.
    void resetForTtff();

    // GSV: the identifier at `ordinal` of the in-view list, for the first
    // `slots` entries only; any other ordinal (0 or negative message numbers,
    // huge ones) is not stored.
    void storeInView(std::int64_t ordinal, std::int32_t prn, std::size_t slots);
    // GSA: clears usedInFix of every record, then marks one identifier.
    void clearUsedInFix();
    void markUsedInFix(std::int32_t prn);
};

}  // namespace nmea
