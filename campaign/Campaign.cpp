#include "Campaign.h"

#include <algorithm>
#include <chrono>

#include "Fields.h"

namespace campaign {
namespace {

constexpr std::int64_t kMsPerSecond = 1000;
constexpr std::string_view kGsa = "GSA";
constexpr std::string_view kGga = "GGA";
constexpr std::size_t kGsaModeField = 2;
constexpr int kMode2d = 2;
constexpr int kMode3d = 3;
// Receivers send the epoch's GSV group after its GSA, so the signal levels
// of the fix epoch come a moment after the fix itself; this is how long a
// fixed run waits for them.
constexpr std::int64_t kSignalWaitMs = 1000;

}  // namespace

std::int64_t steadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

Campaign::Campaign(const CampaignSettings& settings, RestartLink& link, Clock clock, CampaignObserver* observer)
    : settings_(settings), link_(link), clock_(std::move(clock)), observer_(observer) {
    settings_.runs = std::max(settings_.runs, 1);
    settings_.timeoutSeconds = std::max(settings_.timeoutSeconds, 1);
    settings_.pauseSeconds = std::max(settings_.pauseSeconds, 0);
    settings_.hold = std::max(settings_.hold, 1);
}

void Campaign::start() {
    if (phase_ != Phase::idle) return;
    beginRun();
}

void Campaign::feed(std::string_view bytes) {
    // A sentence that arrives after the time-out must not count as a fix.
    tick();
    // The next restart always waits for tick(), even after a pause of 0:
    // starting it from here would renew the assembly while it is feeding.
    receive_.feed(bytes);
}

void Campaign::tick() {
    if (!running() || clock_() < deadline_) return;
    if (phase_ == Phase::pausing)
        beginRun();
    else
        finishRun(fixHeld_ ? Outcome::fixed : Outcome::timedOut);
}

void Campaign::deviceLost() {
    if (phase_ == Phase::waiting) {
        finishRun(fixHeld_ ? Outcome::fixed : Outcome::deviceLost);
        if (phase_ == Phase::ended) return;
    }
    if (running()) end(EndReason::deviceLost);
}

// A fix already measured is kept; a run still waiting for one measured nothing.
void Campaign::stop() {
    if (phase_ == Phase::waiting && fixHeld_) finishRun(Outcome::fixed);
    if (running()) end(EndReason::stopped);
}

std::int64_t Campaign::nextDeadline() const {
    return running() ? deadline_ : kNoTime;
}

void Campaign::beginRun() {
    ++runNumber_;
    // What was half received belongs to the time before the restart.
    receive_.dropPartialLine();
    receive_.status().resetForTtff();
    versionAt_ = kNoTime;
    restartSeen_ = false;
    held_ = 0;
    fixHeld_ = false;
    phase_ = Phase::waiting;
    if (!link_.sendRestart(restartCommandFor(settings_.mode))) {
        commandAt_ = clock_();
        finishRun(Outcome::deviceLost);
        return;
    }
    commandAt_ = clock_();
    deadline_ = commandAt_ + settings_.timeoutSeconds * kMsPerSecond;
    if (observer_) observer_->runStarted(runNumber_);
}

void Campaign::parsed(std::string_view text, nmea::Changes changes) {
    const std::string_view type = nmea::sentenceType(text);
    // Multi-constellation receivers send one GSA per system in a row: the
    // first of them reports the epoch's fix, the others add satellites.
    const bool moreOfGsaSet = receive_.parser().continuedGsaSet();
    if (phase_ != Phase::waiting) return;
    const std::int64_t now = clock_();
    if (moreOfGsaSet) {
        if (held_ > 0) candidate_.satellitesUsed = nmea::integerValue(receive_.readOuts().used);
        return;
    }
    if (fixHeld_) {
        awaitSignals(type, changes);
        return;
    }
    // The receiver announces its version when it has restarted; the
    // window's measurement counts from there, so this one does too.
    if (changes & nmea::changed::ttffRestart) {
        versionAt_ = now;
        restartSeen_ = true;
        held_ = 0;
        return;
    }
    if (type == kGsa) onGsa(text, now);
}

void Campaign::onGsa(std::string_view text, std::int64_t now) {
    const int mode = nmea::integerValue(nmea::sentenceField(text, kGsaModeField));
    if (mode != kMode2d && mode != kMode3d) restartSeen_ = true;
    // A GSA still on its way from before the restart reports the old fix:
    // only one after the version reply, or after a GSA without a fix, is
    // the receiver's new one.
    if (!meetsCriterion(mode) || !restartSeen_) {
        held_ = 0;
        return;
    }
    if (held_++ == 0) {
        candidate_.fromCommandMs = now - commandAt_;
        candidate_.fromVersionMs = versionAt_ == kNoTime ? kNoTime : now - versionAt_;
        candidate_.fix = mode == kMode3d ? FixKind::fix3d : FixKind::fix2d;
        candidate_.satellitesUsed = nmea::integerValue(receive_.readOuts().used);
        candidate_.bestSnr = bestSnrUsed();
    }
    if (held_ >= settings_.hold) {
        fixHeld_ = true;
        deadline_ = now + kSignalWaitMs;
    }
}

// The fix epoch ends with its GSV group, or at the latest when the next
// epoch begins (receivers that send GSV only every few seconds).
void Campaign::awaitSignals(std::string_view type, nmea::Changes changes) {
    const bool groupDone = changes & nmea::changed::redrawBars;
    if (groupDone) candidate_.bestSnr = std::max(candidate_.bestSnr, bestSnrUsed());
    // A multi-constellation receiver's epoch ends after all its talkers'
    // groups: the next epoch's first sentence tells.
    if ((groupDone && singleTalker()) || type == kGsa || type == kGga) finishRun(Outcome::fixed);
}

bool Campaign::singleTalker() const {
    const nmea::SkyModel& sky = receive_.status().sky;
    for (int i = 0; i < nmea::kSystemCount; ++i) {
        const auto system = static_cast<nmea::GnssSystem>(i);
        if (system != nmea::GnssSystem::gps && sky.announcedInView(system) >= 0) return false;
    }
    return true;
}

bool Campaign::meetsCriterion(int mode) const {
    return mode == kMode3d || (mode == kMode2d && settings_.criterion == Criterion::anyFix);
}

int Campaign::bestSnrUsed() const {
    int best = 0;
    for (const nmea::Satellite& s : receive_.status().sky.satellites())
        if (s.used) best = std::max(best, s.snr);
    return best;
}

void Campaign::finishRun(Outcome outcome) {
    RunRecord run = outcome == Outcome::fixed ? candidate_ : RunRecord{};
    run.number = runNumber_;
    run.mode = settings_.mode;
    run.outcome = outcome;
    runs_.push_back(run);
    phase_ = Phase::pausing;
    deadline_ = clock_() + settings_.pauseSeconds * kMsPerSecond;
    if (observer_) observer_->runFinished(run);
    if (outcome == Outcome::deviceLost)
        end(EndReason::deviceLost);
    else if (runNumber_ >= settings_.runs)
        end(EndReason::completed);
}

void Campaign::end(EndReason reason) {
    phase_ = Phase::ended;
    endReason_ = reason;
    deadline_ = kNoTime;
    if (observer_) observer_->campaignEnded(reason);
}

}  // namespace campaign
