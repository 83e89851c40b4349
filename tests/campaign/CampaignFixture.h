#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Campaign.h"
#include "Checksum.h"

// A campaign on a hand-driven clock; the test plays the receiver.
class FakeLink : public campaign::RestartLink {
public:
    bool sendRestart(const campaign::RestartCommand& command) override {
        sent.push_back(command);
        return connected;
    }
    std::vector<campaign::RestartCommand> sent;
    bool connected = true;
};

class Recorder : public campaign::CampaignObserver {
public:
    void runStarted(int number) override { started.push_back(number); }
    void runFinished(const campaign::RunRecord& run) override { finished.push_back(run); }
    void campaignEnded(campaign::EndReason reason) override { ended.push_back(reason); }
    std::vector<int> started;
    std::vector<campaign::RunRecord> finished;
    std::vector<campaign::EndReason> ended;
};

inline const std::string kVersionReply = "$PKTV600 Talvoro TQ2250,Firmware Version 1.2";
// Satellites 2, 3 and 5 used; their levels 40, 46 and 44 dB-Hz come in the GSV.
inline std::string gsa(int mode) {
    return mode >= 2 ? "$GPGSA,A," + std::to_string(mode) + ",02,03,05,,,,,,,,,,1.5,0.9,1.2"
                     : "$GPGSA,A,1,,,,,,,,,,,,,,,";
}
inline const std::string kGsv = "$GPGSV,1,1,04,02,64,079,40,03,83,354,46,05,84,181,44,09,05,319,51";

class CampaignFixture : public ::testing::Test {
protected:
    void begin(campaign::CampaignSettings settings) {
        now = 0;
        campaign = std::make_unique<campaign::Campaign>(
            settings, link, [this] { return now; }, &recorder);
        campaign->start();
    }
    // The receiver sends `sentence` (checksum and line end added) at `t` ms.
    void at(std::int64_t t, const std::string& sentence) {
        now = t;
        campaign->feed(nmea::withChecksum(sentence) + "\r\n");
        campaign->tick();
    }
    void tickAt(std::int64_t t) {
        now = t;
        campaign->tick();
    }
    const std::vector<campaign::RunRecord>& runs() const { return campaign->runs(); }

    std::int64_t now = 0;
    FakeLink link;
    Recorder recorder;
    std::unique_ptr<campaign::Campaign> campaign;
};
