#include "History.h"

#include <algorithm>
#include <cmath>

#include "UtcTime.h"

namespace analysis {
namespace {

constexpr std::int64_t kHalfDayMs = kMillisecondsPerDay / 2;
// A replay started again, or a receiver that lost its time, goes backwards;
// the history's clock goes on from where it was instead.
constexpr double kBackwardsToleranceSeconds = 1.0;
constexpr double kStepAfterJumpSeconds = 1.0;
constexpr std::size_t kDropShare = 10;

float asFloat(const std::optional<double>& v, bool& has) {
    has = v && std::isfinite(*v);
    return has ? static_cast<float>(*v) : 0.0f;
}

std::uint8_t saturated(std::int32_t n) {
    return static_cast<std::uint8_t>(std::clamp(n, 0, 255));
}

}  // namespace

Geodetic geodeticOf(const EpochRecord& e, double heightWithout) {
    return {degreesOf(e.latitude), degreesOf(e.longitude), e.hasAltitude ? e.altitude : heightWithout};
}

void History::sentence(const nmea::ReceivePath& path) {
    const nmea::ReceiverStatus& status = path.status();
    // The sentence that opens an epoch has not touched the sky yet: it
    // still shows the epoch just completed.
    if (path.parser().beganEpoch() && status.completedNavigation.epoch != 0)
        addEpoch(status.completedNavigation, status.sky);
    observeTtff(status);
}

// A measurement already running when the history first looks (the window
// opened just after the restart, or on a replay's first line, the version
// reply) is a restart too: the status times it from its start.
void History::observeTtff(const nmea::ReceiverStatus& status) {
    const bool running = status.ttffRunning;
    if (running && !ttffRunning_.value_or(false)) {
        restarts_.push_back({latestTime(), std::nullopt});
        restartUntimed_ = epochs_.empty();
    }
    if (!running && ttffRunning_.value_or(false) && !restarts_.empty() && !restarts_.back().ttffSeconds)
        restarts_.back().ttffSeconds = status.ttffSeconds;
    ttffRunning_ = running;
}

void History::addEpoch(const nmea::Navigation& n, const nmea::SkyModel& sky) {
    if (epochs_.size() >= kMaxEpochs) dropOldest();
    EpochRecord r;
    const double previous = latestTime();
    timeEpoch(n, r);
    r.fix = fixKindOf(n);
    r.located = n.positionFrom != nmea::Navigation::PositionFrom::none;
    r.latitude = n.latitude;
    r.longitude = n.longitude;
    r.altitude = asFloat(n.altitude, r.hasAltitude);
    r.hdop = asFloat(n.hdop, r.hasHdop);
    r.pdop = asFloat(n.pdop, r.hasPdop);
    const double seconds = epochs_.empty() ? 0 : std::clamp(r.time - previous, 0.0, kLongestEpochSeconds);
    recordSatellites(sky, seconds, r);
    epochs_.push_back(r);
    // A restart seen before any epoch happened at the first one.
    if (restartUntimed_) restarts_.back().time = r.time;
    restartUntimed_ = false;
}

// Epochs are timed by their UTC: the date of the epoch, else the last date
// seen (GGA carries none, RMC does), crossing midnight when the time of day
// falls back by more than half a day.
void History::timeEpoch(const nmea::Navigation& n, EpochRecord& r) {
    const auto ms = millisecondsOfDay(n.utc);
    if (const auto day = daysOfDate(n.date)) {
        clock_.day = day;
    } else if (ms && *ms < clock_.lastMsOfDay - kHalfDayMs) {
        clock_.day = clock_.day.value_or(0) + 1;
    }
    if (!ms) {
        r.time = latestTime();
        return;
    }
    clock_.lastMsOfDay = *ms;
    r.dated = clock_.day.has_value();
    r.utcMs = clock_.day.value_or(0) * kMillisecondsPerDay + *ms;
    double t = static_cast<double>(r.utcMs) / 1000.0 + clock_.offset;
    if (!epochs_.empty() && t < latestTime() - kBackwardsToleranceSeconds) {
        clock_.offset += latestTime() + kStepAfterJumpSeconds - t;
        t = latestTime() + kStepAfterJumpSeconds;
    }
    r.time = std::max(t, latestTime());
}

void History::recordSatellites(const nmea::SkyModel& sky, double seconds, EpochRecord& r) {
    r.firstSample = static_cast<std::uint32_t>(samples_.size());
    for (const nmea::Satellite& s : sky.satellites()) {
        const int k = nmea::indexOf(s.id.system);
        r.inView[k] = saturated(r.inView[k] + 1);
        if (s.used) r.used[k] = saturated(r.used[k] + 1);
        if (s.snr <= 0 && !s.used) continue;
        const std::uint8_t index = satelliteIndex(s.id);
        if (index == kMaxSatellites) continue;
        SatelliteSummary& sum = satellites_[index];
        if (s.snr > 0) {
            sum.minSnr = sum.snrCount ? std::min(sum.minSnr, s.snr) : s.snr;
            sum.maxSnr = std::max(sum.maxSnr, s.snr);
            sum.snrSum += s.snr;
            ++sum.snrCount;
            sum.trackedSeconds += seconds;
        }
        if (s.used) sum.usedSeconds += seconds;
        samples_.push_back({index, saturated(s.snr), s.used});
        ++r.sampleCount;
    }
}

std::uint8_t History::satelliteIndex(nmea::SatelliteId id) {
    const std::size_t key = static_cast<std::size_t>(nmea::indexOf(id.system)) * 256 +
                            static_cast<std::size_t>(std::clamp(id.svid, 0, 255));
    if (satelliteSlot_[key] == 0) {
        if (satellites_.size() >= kMaxSatellites) return kMaxSatellites;
        satellites_.push_back({id});
        satelliteSlot_[key] = static_cast<std::int16_t>(satellites_.size());
    }
    return static_cast<std::uint8_t>(satelliteSlot_[key] - 1);
}

// The oldest tenth leaves the history; the satellites' figures, counted as
// the epochs came, stay.
void History::dropOldest() {
    const std::size_t drop = epochs_.size() / kDropShare;
    const std::uint32_t firstKept = epochs_[drop].firstSample;
    epochs_.erase(epochs_.begin(), epochs_.begin() + static_cast<std::ptrdiff_t>(drop));
    samples_.erase(samples_.begin(), samples_.begin() + firstKept);
    for (EpochRecord& e : epochs_) e.firstSample -= firstKept;
}

void History::reset() {
    epochs_.clear();
    samples_.clear();
    satellites_.clear();
    satelliteSlot_.fill(0);
    restarts_.clear();
    restartUntimed_ = false;
    // The clock goes on: times stay increasing across a reset.
}

std::size_t History::firstEpochFrom(double time) const {
    const auto at = std::lower_bound(epochs_.begin(), epochs_.end(), time,
                                     [](const EpochRecord& e, double t) { return e.time < t; });
    return static_cast<std::size_t>(at - epochs_.begin());
}

namespace {

bool isFix(const EpochRecord& e) {
    return e.located && e.fix != FixKind::none;
}

// The mean of the fixes, taken in degrees from the first fix (so the
// antimeridian does not split it): a scatter of metres is flat enough.
std::optional<Geodetic> meanOf(std::span<const EpochRecord> epochs) {
    const EpochRecord* first = nullptr;
    double lat = 0, lon = 0, height = 0;
    std::size_t n = 0, heights = 0;
    for (const EpochRecord& e : epochs) {
        if (!isFix(e)) continue;
        if (!first) first = &e;
        lat += degreesOf(e.latitude - first->latitude);
        lon += std::remainder(degreesOf(e.longitude - first->longitude), 360.0);
        ++n;
        if (e.hasAltitude && e.fix == FixKind::fix3D) {
            height += e.altitude;
            ++heights;
        }
    }
    if (n == 0) return std::nullopt;
    return Geodetic{degreesOf(first->latitude) + lat / static_cast<double>(n),
                    std::remainder(degreesOf(first->longitude) + lon / static_cast<double>(n), 360.0),
                    heights ? height / static_cast<double>(heights) : 0.0};
}

}  // namespace

AccuracyMap History::accuracyMap(const std::optional<Geodetic>& reference) const {
    AccuracyMap map;
    map.referenceIsMean = !reference;
    const std::optional<Geodetic> mean = reference ? reference : meanOf(epochs_);
    if (!mean) return map;
    map.reference = *mean;
    const LocalFrame frame(map.reference);
    for (const EpochRecord& e : epochs_) {
        if (!isFix(e)) continue;
        const bool hasHeight = e.hasAltitude && e.fix == FixKind::fix3D;
        map.offsets.push_back({frame.offsetOf(geodeticOf(e, map.reference.height)), e.fix, hasHeight});
    }
    map.accuracy = accuracyOf(map.offsets);
    return map;
}

std::vector<TrackPoint> History::track() const {
    std::vector<TrackPoint> points;
    for (const EpochRecord& e : epochs_) {
        if (!isFix(e)) continue;
        TrackPoint p;
        p.utcMs = e.utcMs;
        p.dated = e.dated;
        p.latitude = e.latitude;
        p.longitude = e.longitude;
        if (e.hasAltitude) p.altitude = e.altitude;
        if (e.hasHdop) p.hdop = e.hdop;
        p.fix = e.fix;
        for (std::uint8_t u : e.used) p.satellites += u;
        points.push_back(p);
    }
    return points;
}

std::size_t History::bytesHeld() const {
    return epochs_.capacity() * sizeof(EpochRecord) + samples_.capacity() * sizeof(SignalSample) +
           satellites_.capacity() * sizeof(SatelliteSummary) + restarts_.capacity() * sizeof(RestartMark) +
           sizeof(*this);
}

}  // namespace analysis
