#include "SkyModel.h"

#include <algorithm>

namespace nmea {
namespace {
constexpr int kSignalBits = 16;  // signal IDs are one hex digit

std::size_t signalIndex(std::int32_t signal) {
    return static_cast<std::size_t>(signal >= 0 && signal < kSignalBits ? signal : 0);
}
std::uint64_t signalBit(std::int32_t signal) {
    return std::uint64_t{1} << signalIndex(signal);
}
}  // namespace

const Satellite* SkyModel::find(SatelliteId id) const {
    const int key = slotKey(id);
    if (key < 0 || slotOf_[static_cast<std::size_t>(key)] == 0) return nullptr;
    return &satellites_[static_cast<std::size_t>(slotOf_[static_cast<std::size_t>(key)] - 1)];
}

Satellite* SkyModel::add(SatelliteId id, int key) {
    if (count_ == kCapacity) return nullptr;
    Satellite& s = satellites_[count_];
    s = Satellite{};
    s.id = id;
    s.used = inUsedSet(id);
    slotOf_[static_cast<std::size_t>(key)] = static_cast<std::int16_t>(++count_);
    return &s;
}

void SkyModel::removeAt(std::size_t index) {
    slotOf_[static_cast<std::size_t>(slotKey(satellites_[index].id))] = 0;
    for (std::size_t i = index + 1; i < count_; ++i) {
        satellites_[i - 1] = satellites_[i];
        slotOf_[static_cast<std::size_t>(slotKey(satellites_[i - 1].id))] = static_cast<std::int16_t>(i);
    }
    --count_;
}

void SkyModel::refreshStrongest(Satellite& s) {
    s.snr = 0;
    for (std::size_t i = 0; i < s.levelCount; ++i) s.snr = std::max(s.snr, s.levels[i].snr);
}

template <typename Stale>
void SkyModel::dropSignals(int talkerKey, Stale stale) {
    for (std::size_t i = count_; i-- > 0;) {
        Satellite& s = satellites_[i];
        auto* end = s.levels.begin() + s.levelCount;
        end = std::remove_if(s.levels.begin(), end, [&](const SignalLevel& l) {
            if (l.talkerKey != talkerKey || !stale(l)) return false;
            --listings_[static_cast<std::size_t>(l.talkerKey)].levels[signalIndex(l.signal)];
            return true;
        });
        s.levelCount = static_cast<std::size_t>(end - s.levels.begin());
        if (s.levelCount == 0)
            removeAt(i);
        else
            refreshStrongest(s);
    }
}

void SkyModel::beginGsv(const GsvHeader& header) {
    talkerKey_ = header.talker ? indexOf(*header.talker) : kSystemCount;
    hint_ = header.talker;
    signal_ = header.signal;
    Listing& l = listings_[static_cast<std::size_t>(talkerKey_)];
    const std::uint64_t bit = signalBit(header.signal);
    // Receivers number several levels' messages either 1..N per signal or
    // 1..N across all of them: either way a message 1 of a signal already
    // listed, or a new epoch, begins the talker's next listing.
    if (!l.started || header.epoch != l.epoch || (header.number == 1 && (l.signalsSeen & bit))) {
        // A signal the talker has stopped reporting fades after one listing.
        const std::uint32_t previous = l.number;
        if (l.signalsBefore & ~l.signalsSeen)
            dropSignals(talkerKey_, [previous](const SignalLevel& s) { return s.listing != previous; });
        l.signalsBefore = l.signalsSeen;
        l.number = nextListing_++;
        l.epoch = header.epoch;
        l.signalsSeen = 0;
        l.refreshed.fill(0);
        l.started = true;
        if (header.talker) announced_[indexOf(*header.talker)] = std::max(0, header.announced);
    }
    // Each signal's group counts its own satellites; the talker has in view
    // as many as its fullest group lists.
    if (header.talker) {
        std::int32_t& announced = announced_[indexOf(*header.talker)];
        announced = std::max(announced, header.announced);
    }
    l.signalsSeen |= bit;
    listing_ = l.number;
}

SatelliteId SkyModel::idOfKey(int key) {
    const auto system = static_cast<GnssSystem>(key / 64);
    const std::int32_t n = key % 64;
    return {system, system == GnssSystem::sbas ? n + kFirstSbasPrn - 1 : n};
}

SkyModel::Heard SkyModel::heard() {
    const auto rangeEnd = static_cast<std::uint32_t>(hint_ ? kFirstRangeEnd[indexOf(*hint_)] : 0);
    return {hint_,
            rangeEnd,
            hint_ ? indexOf(*hint_) * 64 : 0,
            talkerKey_,
            signal_,
            listing_,
            &listings_[static_cast<std::size_t>(talkerKey_)].refreshed[signalIndex(signal_)]};
}

inline void SkyModel::gsvSatellite(const Heard& h, std::int32_t number, std::int32_t elevation, std::int32_t azimuth,
                                   std::int32_t snr) {
    const int key =
        static_cast<std::uint32_t>(number) - 1 < h.firstRangeEnd ? h.firstKey + number : keyOf(number, h.hint);
    if (key < 0) return;
    const std::int16_t slot = slotOf_[static_cast<std::size_t>(key)];
    Satellite* s = slot != 0 ? &satellites_[static_cast<std::size_t>(slot - 1)] : add(idOfKey(key), key);
    if (!s) return;
    s->elevation = elevation;
    s->azimuth = azimuth;
    // Nearly always: the satellite is heard on this one signal of this
    // talker, as in the listing before.
    if (s->levelCount == 1 && s->levels[0].signal == h.signal && s->levels[0].talkerKey == h.talkerKey) {
        SignalLevel& only = s->levels[0];
        if (only.listing != h.listing) ++*h.refreshed;
        only.snr = snr;
        only.listing = h.listing;
        s->snr = snr;
        return;
    }
    SignalLevel* level = nullptr;
    for (std::size_t i = 0; i < s->levelCount; ++i)
        if (s->levels[i].signal == h.signal && s->levels[i].talkerKey == h.talkerKey) level = &s->levels[i];
    Listing& l = listings_[static_cast<std::size_t>(h.talkerKey)];
    const std::size_t index = signalIndex(h.signal);
    if (!level) {
        if (s->levelCount == Satellite::kMaxSignals) return;
        level = &s->levels[s->levelCount++];
        ++l.levels[index];
        ++l.refreshed[index];
    } else if (level->listing != h.listing) {
        ++l.refreshed[index];
    }
    *level = {h.signal, snr, h.listing, h.talkerKey};
    if (s->levelCount == 1)
        s->snr = snr;
    else
        refreshStrongest(*s);
}

void SkyModel::gsvSatellite(std::int32_t number, std::int32_t elevation, std::int32_t azimuth, std::int32_t snr) {
    gsvSatellite(heard(), number, elevation, azimuth, snr);
}

void SkyModel::gsvSatellites(const std::int32_t* blocks, std::size_t count) {
    const Heard h = heard();
    for (std::size_t k = 0; k < count; ++k, blocks += 4) gsvSatellite(h, blocks[0], blocks[1], blocks[2], blocks[3]);
}

// A complete group is the whole truth about its levels in this listing.
void SkyModel::endGsvGroup() {
    const Listing& l = listings_[static_cast<std::size_t>(talkerKey_)];
    const std::uint32_t current = l.number;
    const std::uint64_t seen = l.signalsSeen;
    bool stale = false;
    for (std::uint64_t bits = seen; bits != 0 && !stale; bits &= bits - 1) {
        const auto i = static_cast<std::size_t>(__builtin_ctzll(bits));
        stale = l.refreshed[i] != l.levels[i];
    }
    if (!stale) return;
    dropSignals(talkerKey_, [current, seen](const SignalLevel& s) {
        return s.listing != current && (seen & signalBit(s.signal)) != 0;
    });
}

bool SkyModel::inUsedSet(SatelliteId id) const {
    const int key = slotKey(id);
    return key >= 0 && usedSlots_.test(static_cast<std::size_t>(key));
}

void SkyModel::beginUsedSet() {
    for (std::size_t i = 0; i < count_; ++i) satellites_[i].used = false;
    usedSlots_.reset();
    usedBySystem_.fill(0);
    usedTotal_ = 0;
}

void SkyModel::clear() {
    *this = SkyModel{};
}

std::int32_t SkyModel::listedCount(GnssSystem system) const {
    return static_cast<std::int32_t>(std::count_if(satellites_.begin(),
                                                   satellites_.begin() + static_cast<std::ptrdiff_t>(count_),
                                                   [system](const Satellite& s) { return s.id.system == system; }));
}

}  // namespace nmea
