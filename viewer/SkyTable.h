#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FixRecord.h"
#include "Satellites.h"

namespace viewer {

// One GSV sentence as read: message numbering, satellites in view and its
// four satellite blocks (prn, elevation, azimuth, snr; absent fields 0).
struct GsvReport {
    std::string_view talker;
    int signal = -1;  // NMEA 4.10 signal ID; -1 when the sentence carries none
    int total = 0;
    int number = 0;
    int inView = 0;
    std::array<SatelliteEntry, 4> blocks{};
};

// The satellites in view gathered from the GSV groups of every talker and
// signal, and the used marks of the epoch's GSA sentences. Each talker and
// signal keeps its own group, so a $GLGSV group never overwrites a $GPGSV
// one; a satellite reported under two signals is one row with the stronger
// SNR. A single $GPGSV group fills the table exactly as it always has.
class SkyTable {
public:
    // True when the report's group has had its last message.
    bool addGsv(const GsvReport& report);
    // `systemId` is the NMEA 4.11 system ID field, when the sentence has one.
    void addGsa(std::string_view talker, std::optional<nmea::GnssSystem> systemId,
                const std::array<std::int32_t, FixRecord::kUsedFields>& numbers);
    // Any sentence but a GSA: the next GSA begins a new epoch's used set.
    void endGsaRun() { inGsaRun_ = false; }

    void fill(FixRecord& record) const;

private:
    struct Stream {
        std::string talker;
        int signal = -1;
        std::vector<SatelliteEntry> entries;
        int inView = 0;
        int firstMessage = 1;
        bool complete = false;
        std::uint64_t heard = 0;
        std::uint64_t lastStart = 0;
        std::uint64_t previousStart = 0;
    };
    struct LastMessage {
        std::string talker;
        int signal = -1;
        int number = 0;
    };

    Stream& streamFor(std::string_view talker, int signal);
    bool continuesNumbering(const GsvReport& report) const;
    void startGroup(Stream& stream, int number) const;
    void storeBlocks(Stream& stream, const GsvReport& report) const;
    // A used mark as the table's rows carry the satellite.
    struct UsedKey {
        char system = 0;
        std::int32_t svid = 0;
    };

    bool stale(const Stream& stream) const;
    std::size_t place(FixRecord& record, std::size_t rows, std::size_t streamStart, const SatelliteEntry& entry,
                      const std::vector<UsedKey>& used) const;
    static bool isUsed(const SatelliteEntry& entry, const std::vector<UsedKey>& used);

    std::vector<Stream> streams_;
    std::uint64_t sequence_ = 0;
    LastMessage last_;
    std::vector<nmea::SatelliteId> used_;
    std::vector<nmea::GnssSystem> usedSystems_;
    bool inGsaRun_ = false;
    bool multiSystem_ = false;
};

}  // namespace viewer
