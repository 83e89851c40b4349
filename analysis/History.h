#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Accuracy.h"
#include "Geodesy.h"
#include "ReceivePath.h"
#include "Satellites.h"
#include "TrackPoint.h"

namespace analysis {

// One satellite's signal in one epoch, packed: an hour at 10 Hz with 40
// satellites is 1.44 M of these.
struct SignalSample {
    std::uint8_t satellite = 0;  // index into History::satellites()
    std::uint8_t snr = 0;        // dB-Hz
    bool used = false;
};

// One epoch as the history keeps it.
struct EpochRecord {
    double time = 0;         // seconds on the history's clock, never decreasing
    std::int64_t utcMs = 0;  // since 1970 when dated, else of the day
    std::int64_t latitude = 0;
    std::int64_t longitude = 0;  // ten-millionths of an arc-minute
    float altitude = 0, hdop = 0, pdop = 0;
    std::uint32_t firstSample = 0;  // into the samples held
    std::uint16_t sampleCount = 0;
    FixKind fix = FixKind::none;
    bool located = false, dated = false, hasAltitude = false, hasHdop = false, hasPdop = false;
    std::array<std::uint8_t, nmea::kSystemCount> used{}, inView{};
};

// What a satellite did since the history was reset.
struct SatelliteSummary {
    nmea::SatelliteId id;
    std::int32_t minSnr = 0, maxSnr = 0;
    double snrSum = 0;
    std::uint32_t snrCount = 0;
    double trackedSeconds = 0;
    double usedSeconds = 0;
    double meanSnr() const { return snrCount ? snrSum / snrCount : 0; }
};

// A receiver restart seen as a new time-to-first-fix measurement.
struct RestartMark {
    double time = 0;
    std::optional<std::uint32_t> ttffSeconds;  // until the fix came; none while waiting
};

// The reference the accuracy map measures from, and the offsets of the
// held fixes in its frame.
struct AccuracyMap {
    Geodetic reference;
    bool referenceIsMean = true;
    std::vector<FixOffset> offsets;
    Accuracy accuracy;
};

// The receiver's history: every completed epoch's fix, DOPs, counts and
// satellites' signals, fed sentence by sentence from the one receive
// object. Epochs are timed by their UTC, so a replay at any speed builds
// the history the live stream built.
class History {
public:
    // Four hours at 10 Hz (40 at 1 Hz); beyond it the oldest tenth goes.
    static constexpr std::size_t kMaxEpochs = 144'000;
    static constexpr std::size_t kMaxSatellites = 255;
    // Longer silences (a cable pulled, a replay paused) count as no time at
    // all for the tracked and used figures, and as a gap in the charts.
    static constexpr double kLongestEpochSeconds = 10.0;

    // After each sentence the receive path parsed.
    void sentence(const nmea::ReceivePath& path);
    // A completed epoch, as the sky showed it when the next one began.
    void addEpoch(const nmea::Navigation& n, const nmea::SkyModel& sky);
    void reset();

    std::span<const EpochRecord> epochs() const { return epochs_; }
    std::span<const SignalSample> samplesOf(const EpochRecord& e) const {
        return {samples_.data() + e.firstSample, e.sampleCount};
    }
    std::span<const SatelliteSummary> satellites() const { return satellites_; }
    std::span<const RestartMark> restarts() const { return restarts_; }
    // Index of the first epoch at or after `time`.
    std::size_t firstEpochFrom(double time) const;
    double latestTime() const { return epochs_.empty() ? 0 : epochs_.back().time; }

    // The fixes as offsets from `reference`, or from the mean of the fixes.
    AccuracyMap accuracyMap(const std::optional<Geodetic>& reference) const;
    std::vector<TrackPoint> track() const;
    std::size_t bytesHeld() const;

private:
    struct Clock {
        std::optional<std::int64_t> day;
        std::int64_t lastMsOfDay = 0;
        double offset = 0;
    };
    void timeEpoch(const nmea::Navigation& n, EpochRecord& r);
    void recordSatellites(const nmea::SkyModel& sky, double seconds, EpochRecord& r);
    std::uint8_t satelliteIndex(nmea::SatelliteId id);
    void dropOldest();
    void observeTtff(const nmea::ReceiverStatus& status);

    std::vector<EpochRecord> epochs_;
    std::vector<SignalSample> samples_;
    std::vector<SatelliteSummary> satellites_;
    std::array<std::int16_t, nmea::kSystemCount * 256> satelliteSlot_{};  // index + 1, 0 = none
    std::vector<RestartMark> restarts_;
    Clock clock_;
    std::optional<bool> ttffRunning_;
    bool restartUntimed_ = false;
};

Geodetic geodeticOf(const EpochRecord& e, double heightWithout = 0);

}  // namespace analysis
