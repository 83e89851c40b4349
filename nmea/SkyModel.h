#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "Satellites.h"

namespace nmea {

// One signal of a satellite as a GSV group of that signal listed it.
struct SignalLevel {
    std::int32_t signal = 0;  // NMEA 4.10 signal ID; 0 when the sentence has none
    std::int32_t snr = 0;     // dB-Hz, 0 = not tracked
    std::uint32_t listing = 0;
    int talkerKey = 0;
};

struct Satellite {
    static constexpr std::size_t kMaxSignals = 4;
    SatelliteId id;
    std::int32_t elevation = 0;
    std::int32_t azimuth = 0;
    std::int32_t snr = 0;  // the strongest signal's
    std::array<SignalLevel, kMaxSignals> levels{};
    std::size_t levelCount = 0;
    bool used = false;
};

// Every satellite of every constellation, as the GSV and GSA sentences of
// any talker describe them. A talker's listing is one pass of its GSV
// groups (one per signal on dual-frequency receivers); a satellite heard on
// two signals is one satellite. A signal's group, once complete, replaces
// that signal's satellites of the talker; other signals' are left alone.
class SkyModel {
public:
    static constexpr std::size_t kCapacity = 128;
    // A key per system's talker, then one for a combined or unknown talker.
    static constexpr int kTalkerKeys = kSystemCount + 1;

    // One GSV message: `epoch` counts the position epochs, so a talker's
    // groups in a new epoch start a new listing.
    struct GsvHeader {
        std::optional<GnssSystem> talker;
        std::int32_t total = 0;
        std::int32_t number = 0;
        std::int32_t announced = 0;  // field 3, satellites in view
        std::int32_t signal = 0;
        std::uint32_t epoch = 0;
    };
    void beginGsv(const GsvHeader& header);
    void gsvSatellite(std::int32_t number, std::int32_t elevation, std::int32_t azimuth, std::int32_t snr);
    // The message's satellites at once: `count` blocks of number,
    // elevation, azimuth and level.
    void gsvSatellites(const std::int32_t* blocks, std::size_t count);
    // The message was the last of its group (number == total).
    void endGsvGroup();

    // GSA: a set begins with the first GSA of an epoch; the GSAs after it
    // (one per constellation) add to it.
    void beginUsedSet();
    // A satellite of the set, as packedIdentityOf names it (negative: none).
    // Inline: the GSA reader has the identity at hand for its own records.
    void markUsed(std::int32_t packed) {
        if (packed < 0) return;
        const int key = slotKey(SatelliteId{static_cast<GnssSystem>(packed >> 8), packed & 0xFF});
        if (key < 0 || usedSlots_.test(static_cast<std::size_t>(key))) return;
        usedSlots_.set(static_cast<std::size_t>(key));
        ++usedBySystem_[static_cast<std::size_t>(key / 64)];
        ++usedTotal_;
        if (const std::int16_t slot = slotOf_[static_cast<std::size_t>(key)]; slot != 0)
            satellites_[static_cast<std::size_t>(slot - 1)].used = true;
    }

    void clear();

    std::span<const Satellite> satellites() const { return {satellites_.data(), count_}; }
    const Satellite* find(SatelliteId id) const;
    // GSV field 3 of the talker's latest listing (its fullest signal group);
    // -1 when it never spoke.
    std::int32_t announcedInView(GnssSystem talker) const { return announced_[indexOf(talker)]; }
    std::int32_t usedCount(GnssSystem system) const { return usedBySystem_[indexOf(system)]; }
    std::int32_t usedTotal() const { return usedTotal_; }
    // Satellites listed in view, by their own system.
    std::int32_t listedCount(GnssSystem system) const;

private:
    static constexpr int kSignalIds = 16;  // one hex digit
    struct Listing {
        std::uint32_t number = 0;
        std::uint32_t epoch = 0;
        bool started = false;
        std::uint64_t signalsSeen = 0;    // bit per signal ID in this listing
        std::uint64_t signalsBefore = 0;  // in the listing before
        // Per signal: the talker's level entries, and how many of them this
        // listing has refreshed; equal counts mean nothing to drop.
        std::array<std::int32_t, kSignalIds> levels{};
        std::array<std::int32_t, kSignalIds> refreshed{};
    };
    static constexpr std::int32_t kFirstSbasPrn = 120;
    // The slot key of a satellite number, kept in plain integers: an
    // identity passed through std::optional went to memory byte by byte and
    // was read back as one word, a stall on every satellite of every GSV.
    static int keyOf(std::int32_t number, std::optional<GnssSystem> hint) {
        const std::int32_t packed = packedIdentityOf(number, hint);
        if (packed < 0) return -1;
        return slotKey(SatelliteId{static_cast<GnssSystem>(packed >> 8), packed & 0xFF});
    }
    static SatelliteId idOfKey(int key);
    static int slotKey(SatelliteId id) {
        const std::int32_t n = id.system == GnssSystem::sbas ? id.svid - kFirstSbasPrn + 1 : id.svid;
        if (n < 1 || n > 63) return -1;
        return indexOf(id.system) * 64 + n;
    }
    // Inline: every satellite of every GSV looks itself up here.
    Satellite* findOrAdd(SatelliteId id) {
        const int key = slotKey(id);
        if (key < 0) return nullptr;
        const std::int16_t slot = slotOf_[static_cast<std::size_t>(key)];
        return slot != 0 ? &satellites_[static_cast<std::size_t>(slot - 1)] : add(id, key);
    }
    Satellite* add(SatelliteId id, int key);
    void removeAt(std::size_t index);
    void refreshStrongest(Satellite& s);
    // Drops the talker's signal entries that `stale` picks; satellites left
    // without a signal leave the sky.
    template <typename Stale>
    void dropSignals(int talkerKey, Stale stale);
    bool inUsedSet(SatelliteId id) const;

    std::array<Satellite, kCapacity> satellites_{};
    std::size_t count_ = 0;
    std::array<std::int16_t, kSystemCount * 64> slotOf_{};  // index + 1 into satellites_, 0 = absent
    std::array<Listing, kTalkerKeys> listings_{};
    std::array<std::int32_t, kSystemCount> announced_{-1, -1, -1, -1, -1, -1, -1};
    std::array<std::int32_t, kSystemCount> usedBySystem_{};
    std::int32_t usedTotal_ = 0;
    std::bitset<kSystemCount * 64> usedSlots_;  // by slotKey
    std::uint32_t nextListing_ = 1;
    // What a GSV message's satellites share, read once per message: the
    // stores into each satellite could otherwise alias the members.
    struct Heard {
        std::optional<GnssSystem> hint;
        // The hint's own numbers 1..firstRangeEnd (0: none) are slot keys
        // from firstKey on, without the identity lookup.
        std::uint32_t firstRangeEnd;
        int firstKey;
        int talkerKey;
        std::int32_t signal;
        std::uint32_t listing;
        std::int32_t* refreshed;  // the listing's refresh count of the signal
    };
    Heard heard();
    void gsvSatellite(const Heard& heard, std::int32_t number, std::int32_t elevation, std::int32_t azimuth,
                      std::int32_t snr);

    // The message being read.
    int talkerKey_ = 0;
    std::optional<GnssSystem> hint_;
    std::int32_t signal_ = 0;
    std::uint32_t listing_ = 0;
};

}  // namespace nmea
