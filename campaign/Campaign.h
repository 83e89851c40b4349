#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ReceivePath.h"
#include "RunRecord.h"

namespace campaign {

// Where a campaign's restarts go: the owner of the port.
class RestartLink {
public:
    // Sends the restart exactly as the restart buttons do. False when it
    // could not go out (the device is gone).
    virtual bool sendRestart(const RestartCommand& command) = 0;

protected:
    ~RestartLink() = default;
};

enum class EndReason { none, completed, stopped, deviceLost };

// Told as the campaign goes; every call comes from inside a Campaign call.
class CampaignObserver {
public:
    virtual void runStarted(int /*number*/) {}
    virtual void runFinished(const RunRecord& /*run*/) {}
    virtual void campaignEnded(EndReason /*reason*/) {}

protected:
    ~CampaignObserver() = default;
};

// Monotonic milliseconds.
using Clock = std::function<std::int64_t()>;
std::int64_t steadyMilliseconds();  // the real one

// N restarts of one start mode, each timed to the fix criterion or the
// time-out, with a pause between them. It owns no port and no timer: the
// owner feeds it the received bytes, calls tick() at nextDeadline(), and
// reports the device going away. Times come from the injected clock.
class Campaign : private nmea::ReceiveSink {
public:
    enum class Phase { idle, waiting, pausing, ended };

    Campaign(const CampaignSettings& settings, RestartLink& link, Clock clock, CampaignObserver* observer = nullptr);

    void start();  // sends the first restart
    void feed(std::string_view bytes);
    void tick();  // time-outs and the ends of pauses
    void deviceLost();
    void stop();  // the run in progress is dropped: it measured nothing

    // Clock time at which tick() has something to do; kNoTime when idle or ended.
    std::int64_t nextDeadline() const;

    Phase phase() const { return phase_; }
    bool running() const { return phase_ == Phase::waiting || phase_ == Phase::pausing; }
    EndReason endReason() const { return endReason_; }
    int currentRun() const { return runNumber_; }
    const std::vector<RunRecord>& runs() const { return runs_; }
    const CampaignSettings& settings() const { return settings_; }
    // The firmware identity the receiver's last version reply announced;
    // empty until one came.
    const std::string& receiverVersion() const { return receive_.readOuts().version; }

private:
    void echo(std::string_view) override {}
    void parsed(std::string_view text, nmea::Changes changes) override;

    void beginRun();
    void onGsa(std::string_view text, std::int64_t now);
    bool meetsCriterion(int mode) const;
    void awaitSignals(std::string_view type, nmea::Changes changes);
    bool singleTalker() const;
    void finishRun(Outcome outcome);
    void end(EndReason reason);
    int bestSnrUsed() const;

    CampaignSettings settings_;
    RestartLink& link_;
    Clock clock_;
    CampaignObserver* observer_;

    nmea::ReceivePath receive_{*this, nmea::kDesktopProfile};

    Phase phase_ = Phase::idle;
    EndReason endReason_ = EndReason::none;
    std::vector<RunRecord> runs_;
    int runNumber_ = 0;
    std::int64_t deadline_ = kNoTime;
    std::int64_t commandAt_ = kNoTime;
    std::int64_t versionAt_ = kNoTime;
    bool restartSeen_ = false;
    int held_ = 0;
    bool fixHeld_ = false;  // the criterion held; the fix epoch's signal levels are still to come
    RunRecord candidate_;
};

}  // namespace campaign
