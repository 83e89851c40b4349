#include "SkyTable.h"

#include <algorithm>

namespace viewer {
namespace {

constexpr std::size_t kBlocksPerMessage = 4;
constexpr int kMaxMessages = FixRecord::kMaxSatellites / kBlocksPerMessage;

SatelliteEntry identified(SatelliteEntry entry, std::optional<nmea::GnssSystem> hint) {
    if (const auto id = nmea::identify(entry.prn, hint)) {
        entry.system = nmea::systemLetter(id->system);
        entry.svid = id->svid;
    }
    return entry;
}

bool sameSatellite(const SatelliteEntry& a, const SatelliteEntry& b) {
    return a.system != 0 && a.system == b.system && a.svid == b.svid;
}

}  // namespace

bool SkyTable::addGsv(const GsvReport& report) {
    ++sequence_;
    const bool continued = continuesNumbering(report);
    Stream& stream = streamFor(report.talker, report.signal);
    if (report.number == 1 || continued) startGroup(stream, report.number);
    last_ = {std::string(report.talker), report.signal, report.number};
    stream.heard = sequence_;
    stream.inView = report.inView;
    if (report.number == report.total) stream.complete = true;
    storeBlocks(stream, report);
    multiSystem_ = multiSystem_ || report.talker != "GP";
    return stream.complete;
}

void SkyTable::addGsa(std::string_view talker, std::optional<nmea::GnssSystem> systemId,
                      const std::array<std::int32_t, FixRecord::kUsedFields>& numbers) {
    const auto hint = systemId ? systemId : nmea::talkerSystem(talker);
    std::vector<nmea::SatelliteId> ids;
    for (std::int32_t n : numbers)
        if (const auto id = nmea::identify(n, hint)) ids.push_back(*id);
    // A $GNGSA without system ID names its system only through its numbers.
    const auto system = hint ? hint : ids.empty() ? std::nullopt : std::optional(ids.front().system);
    // A system met twice in one run of GSA sentences begins the next epoch's set.
    const bool repeated = system && std::find(usedSystems_.begin(), usedSystems_.end(), *system) != usedSystems_.end();
    if (!inGsaRun_ || repeated) {
        used_.clear();
        usedSystems_.clear();
    }
    inGsaRun_ = true;
    if (system) usedSystems_.push_back(*system);
    used_.insert(used_.end(), ids.begin(), ids.end());
    multiSystem_ = multiSystem_ || talker != "GP" || (systemId && *systemId != nmea::GnssSystem::gps);
}

void SkyTable::fill(FixRecord& record) const {
    record.satellites = {};
    std::size_t rows = 0;
    // A lone group keeps its empty blocks as empty rows, as it always has;
    // between groups of several talkers they would only leave gaps.
    const bool keepEmpty = streams_.size() == 1;
    std::vector<UsedKey> used;
    used.reserve(used_.size());
    for (const nmea::SatelliteId& id : used_) used.push_back({nmea::systemLetter(id.system), id.svid});
    for (const Stream& stream : streams_) {
        if (stale(stream)) continue;
        const std::size_t streamStart = rows;
        const std::size_t count = std::min(stream.entries.size(), static_cast<std::size_t>(stream.inView));
        for (std::size_t k = 0; k < count; ++k) {
            const SatelliteEntry& entry = stream.entries[k];
            if (keepEmpty || entry.prn != 0) rows = place(record, rows, streamStart, entry, used);
        }
    }
    record.satellitesInView = static_cast<std::uint8_t>(rows);
    record.multiSystem = multiSystem_;
}

SkyTable::Stream& SkyTable::streamFor(std::string_view talker, int signal) {
    for (Stream& s : streams_)
        if (s.talker == talker && s.signal == signal) return s;
    Stream& s = streams_.emplace_back();
    s.talker = talker;
    s.signal = signal;
    return s;
}

// Some receivers number one talker's messages once across all its signals
// (signal 1 as messages 1-2, signal 8 as 3-4) instead of per signal: such a
// signal's group begins at whatever number follows the other signal's.
bool SkyTable::continuesNumbering(const GsvReport& report) const {
    return report.number > 1 && last_.talker == report.talker && last_.signal != report.signal &&
           last_.number == report.number - 1;
}

void SkyTable::startGroup(Stream& stream, int number) const {
    stream.entries.clear();
    stream.firstMessage = number;
    stream.complete = false;
    stream.previousStart = stream.lastStart;
    stream.lastStart = sequence_;
}

// Message m of a group fills rows 4(m - 1) to 4(m - 1) + 3, absent blocks as
// empty rows, whatever the order the messages came in.
void SkyTable::storeBlocks(Stream& stream, const GsvReport& report) const {
    const int m = report.number - stream.firstMessage;
    if (m < 0 || m >= kMaxMessages) return;
    const std::size_t first = kBlocksPerMessage * static_cast<std::size_t>(m);
    if (stream.entries.size() < first + kBlocksPerMessage) stream.entries.resize(first + kBlocksPerMessage);
    const auto hint = nmea::talkerSystem(report.talker);
    for (std::size_t j = 0; j < kBlocksPerMessage; ++j) stream.entries[first + j] = identified(report.blocks[j], hint);
}

// A talker or signal whose groups stopped (a constellation switched off, a
// second frequency no longer tracked) would otherwise stay in the sky for
// good: it goes once another group has begun twice without it.
bool SkyTable::stale(const Stream& stream) const {
    return std::any_of(streams_.begin(), streams_.end(),
                       [&](const Stream& other) { return other.previousStart > stream.heard; });
}

std::size_t SkyTable::place(FixRecord& record, std::size_t rows, std::size_t streamStart, const SatelliteEntry& entry,
                            const std::vector<UsedKey>& used) const {
    const auto begin = record.satellites.begin();
    const auto twin = std::find_if(begin, begin + static_cast<std::ptrdiff_t>(streamStart),
                                   [&](const SatelliteEntry& e) { return sameSatellite(e, entry); });
    if (twin != begin + static_cast<std::ptrdiff_t>(streamStart)) {
        twin->snr = std::max(twin->snr, entry.snr);
        return rows;
    }
    if (rows >= record.satellites.size()) return rows;
    record.satellites[rows] = entry;
    record.satellites[rows].used = isUsed(entry, used);
    return rows + 1;
}

bool SkyTable::isUsed(const SatelliteEntry& entry, const std::vector<UsedKey>& used) {
    if (entry.system == 0) return false;
    return std::any_of(used.begin(), used.end(),
                       [&](const UsedKey& u) { return u.system == entry.system && u.svid == entry.svid; });
}

}  // namespace viewer
