#include "CampaignFixture.h"

using campaign::Criterion;
using campaign::EndReason;
using campaign::FixKind;
using campaign::kNoTime;
using campaign::Outcome;

namespace {

campaign::CampaignSettings settings(int runs = 1, int timeoutS = 120, int pauseS = 5) {
    campaign::CampaignSettings s;
    s.runs = runs;
    s.timeoutSeconds = timeoutS;
    s.pauseSeconds = pauseS;
    return s;
}

}  // namespace

TEST_F(CampaignFixture, FixIsTimedFromTheCommandAndFromTheVersionReply) {
    begin(settings());
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(link.sent[0].sentence, "$PKTVL111,COLD");
    EXPECT_EQ(link.sent[0].statusText, "TTFF Cold Start");
    at(1000, kVersionReply);
    at(1500, gsa(1));
    at(2500, gsa(3));
    EXPECT_TRUE(campaign->running()) << "the fix epoch's GSV is still to come";
    at(2600, kGsv);

    ASSERT_EQ(runs().size(), 1u);
    const campaign::RunRecord& r = runs()[0];
    EXPECT_EQ(r.number, 1);
    EXPECT_EQ(r.outcome, Outcome::fixed);
    EXPECT_EQ(r.fromCommandMs, 2500);
    EXPECT_EQ(r.fromVersionMs, 1500);
    EXPECT_EQ(r.fix, FixKind::fix3d);
    EXPECT_EQ(r.satellitesUsed, 3);
    EXPECT_EQ(r.bestSnr, 46) << "satellite 9 at 51 dB-Hz is not used in the fix";
    EXPECT_EQ(campaign->endReason(), EndReason::completed);
    EXPECT_EQ(recorder.ended, std::vector<EndReason>{EndReason::completed});
}

struct Step {
    std::int64_t t;
    std::string sentence;
};

struct CriterionCase {
    const char* name;
    Criterion criterion;
    int hold;
    std::vector<Step> steps;
    Outcome outcome;
    std::int64_t fromCommandMs;
    std::int64_t fromVersionMs;
    FixKind fix;
};

TEST_F(CampaignFixture, FixCriteria) {
    const std::vector<CriterionCase> cases = {
        {"first 2D ends a 2d campaign",
         Criterion::anyFix,
         1,
         {{1000, kVersionReply}, {2000, gsa(1)}, {3000, gsa(2)}, {4000, gsa(3)}},
         Outcome::fixed,
         3000,
         2000,
         FixKind::fix2d},
        {"3d waits past 2D",
         Criterion::fix3d,
         1,
         {{1000, kVersionReply}, {2000, gsa(2)}, {3000, gsa(3)}},
         Outcome::fixed,
         3000,
         2000,
         FixKind::fix3d},
        {"hold 3 is timed at the first of three in a row",
         Criterion::anyFix,
         3,
         {{1000, kVersionReply}, {2000, gsa(2)}, {3000, gsa(1)}, {4000, gsa(2)}, {5000, gsa(3)}, {6000, gsa(3)}},
         Outcome::fixed,
         4000,
         3000,
         FixKind::fix2d},
        {"a version reply restarts the count",
         Criterion::anyFix,
         1,
         {{1000, kVersionReply}, {2000, gsa(1)}, {3000, kVersionReply}, {4500, gsa(2)}},
         Outcome::fixed,
         4500,
         1500,
         FixKind::fix2d},
        {"a fix still in flight from before the restart is not the new one",
         Criterion::anyFix,
         1,
         {{20, gsa(3)}, {1000, gsa(1)}, {2000, gsa(3)}},
         Outcome::fixed,
         2000,
         kNoTime,
         FixKind::fix3d},
        {"a low-battery warning is not a restart",
         Criterion::anyFix,
         1,
         {{500, "$PKTVL600,BACKUP BAT LOW"}, {600, gsa(3)}, {10000, gsa(3)}},
         Outcome::timedOut,
         kNoTime,
         kNoTime,
         FixKind::none},
        {"no fix reported: time-out",
         Criterion::anyFix,
         1,
         {{1000, kVersionReply}, {2000, gsa(1)}, {9000, gsa(1)}, {10000, gsa(1)}},
         Outcome::timedOut,
         kNoTime,
         kNoTime,
         FixKind::none},
        {"a fix at the time-out comes too late",
         Criterion::anyFix,
         1,
         {{1000, kVersionReply}, {10000, gsa(3)}},
         Outcome::timedOut,
         kNoTime,
         kNoTime,
         FixKind::none},
    };
    for (const CriterionCase& c : cases) {
        SCOPED_TRACE(c.name);
        campaign::CampaignSettings s = settings(1, 10);
        s.criterion = c.criterion;
        s.hold = c.hold;
        begin(s);
        for (const Step& step : c.steps) at(step.t, step.sentence);
        tickAt(20000);
        ASSERT_EQ(runs().size(), 1u);
        EXPECT_EQ(runs()[0].outcome, c.outcome);
        EXPECT_EQ(runs()[0].fromCommandMs, c.fromCommandMs);
        EXPECT_EQ(runs()[0].fromVersionMs, c.fromVersionMs);
        EXPECT_EQ(runs()[0].fix, c.fix);
    }
}

TEST_F(CampaignFixture, FixedRunWithoutGsvEndsAtTheNextEpochOrAfterASecond) {
    begin(settings(2, 120, 0));
    at(1000, kVersionReply);
    at(1100, kGsv);
    at(2000, gsa(2));
    at(2900, "$GPGGA,013143.00,2500.0000,N,12100.0000,E,1,09,0.9,50.0,M,16.0,M,,");
    ASSERT_EQ(runs().size(), 1u);
    EXPECT_EQ(runs()[0].fromCommandMs, 2000);
    EXPECT_EQ(runs()[0].bestSnr, 46) << "levels from the GSV before the fix";

    ASSERT_EQ(link.sent.size(), 2u) << "pause 0: the next restart at once";
    at(4000, kVersionReply);
    at(5000, gsa(3));
    EXPECT_TRUE(campaign->running());
    tickAt(5999);
    EXPECT_TRUE(campaign->running());
    tickAt(6000);
    ASSERT_EQ(runs().size(), 2u);
    EXPECT_EQ(runs()[1].fromCommandMs, 2100);
    EXPECT_EQ(runs()[1].bestSnr, 0) << "the restart cleared the levels and no GSV came";
}

TEST_F(CampaignFixture, RunsFollowEachOtherAfterThePause) {
    begin(settings(2, 120, 5));
    at(1000, kVersionReply);
    at(2000, gsa(3));
    at(2100, kGsv);
    EXPECT_EQ(campaign->phase(), campaign::Campaign::Phase::pausing);
    EXPECT_EQ(campaign->nextDeadline(), 7100);
    tickAt(7099);
    EXPECT_EQ(link.sent.size(), 1u);
    tickAt(7100);
    ASSERT_EQ(link.sent.size(), 2u);
    EXPECT_EQ(campaign->nextDeadline(), 127100) << "the time-out counts from the second command";
    at(8100, kVersionReply);
    at(9600, gsa(2));
    at(9700, kGsv);

    ASSERT_EQ(runs().size(), 2u);
    EXPECT_EQ(runs()[1].number, 2);
    EXPECT_EQ(runs()[1].fromCommandMs, 2500);
    EXPECT_EQ(recorder.started, (std::vector<int>{1, 2}));
    EXPECT_EQ(campaign->endReason(), EndReason::completed);
    EXPECT_EQ(campaign->nextDeadline(), kNoTime);
}

TEST_F(CampaignFixture, DeviceLossKeepsTheFinishedRunsAndRecordsTheLostOne) {
    begin(settings(5, 120, 0));
    at(1000, kVersionReply);
    at(2000, gsa(3));
    at(2100, kGsv);
    tickAt(2100);
    at(3000, kVersionReply);
    campaign->deviceLost();

    ASSERT_EQ(runs().size(), 2u);
    EXPECT_EQ(runs()[0].outcome, Outcome::fixed);
    EXPECT_EQ(runs()[1].outcome, Outcome::deviceLost);
    EXPECT_EQ(campaign->endReason(), EndReason::deviceLost);
    EXPECT_FALSE(campaign->running());
    tickAt(200000);
    EXPECT_EQ(link.sent.size(), 2u) << "nothing is sent after the device went away";
}

TEST_F(CampaignFixture, RestartThatCannotBeSentIsADeviceLoss) {
    link.connected = false;
    begin(settings(3));
    ASSERT_EQ(runs().size(), 1u);
    EXPECT_EQ(runs()[0].outcome, Outcome::deviceLost);
    EXPECT_EQ(campaign->endReason(), EndReason::deviceLost);
}

TEST_F(CampaignFixture, StopDropsTheRunThatMeasuredNothing) {
    begin(settings(5, 120, 0));
    at(1000, kVersionReply);
    at(2000, gsa(3));
    at(2100, kGsv);
    at(3000, kVersionReply);
    campaign->stop();

    EXPECT_EQ(runs().size(), 1u);
    EXPECT_EQ(campaign->endReason(), EndReason::stopped);
    EXPECT_EQ(recorder.ended, std::vector<EndReason>{EndReason::stopped});
}
