#include <gtest/gtest.h>

#include "Statistics.h"

using campaign::Outcome;

TEST(Statistics, FixedTables) {
    struct Row {
        const char* name;
        std::vector<std::int64_t> times;
        double min, median, mean, p95, max, stddev;
    };
    const Row rows[] = {
        {"ten, even count: median between the middle two; p95 the 10th",
         {2000, 3000, 1000, 5000, 4000, 10000, 6000, 7000, 8000, 9000},
         1000,
         5500,
         5500,
         10000,
         10000,
         3027.650354},
        {"five, odd count", {1200, 900, 3100, 2500, 1800}, 900, 1800, 1900, 3100, 3100, 908.295106},
        {"twenty: p95 is the 19th",
         {1000,  2000,  3000,  4000,  5000,  6000,  7000,  8000,  9000,  10000,
          11000, 12000, 13000, 14000, 15000, 16000, 17000, 18000, 19000, 20000},
         1000,
         10500,
         10500,
         19000,
         20000,
         5916.079783},
        {"one time: no spread", {4200}, 4200, 4200, 4200, 4200, 4200, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const campaign::TimeStatistics s = campaign::timeStatistics(r.times);
        EXPECT_EQ(s.count, static_cast<int>(r.times.size()));
        EXPECT_DOUBLE_EQ(s.minMs, r.min);
        EXPECT_DOUBLE_EQ(s.medianMs, r.median);
        EXPECT_DOUBLE_EQ(s.meanMs, r.mean);
        EXPECT_DOUBLE_EQ(s.p95Ms, r.p95);
        EXPECT_DOUBLE_EQ(s.maxMs, r.max);
        EXPECT_NEAR(s.stddevMs, r.stddev, 1e-6);
    }
    EXPECT_EQ(campaign::timeStatistics({}).count, 0);
}

TEST(Statistics, CountsEveryRunAndTimesOnlyTheFixes) {
    std::vector<campaign::RunRecord> runs(5);
    runs[0] = {1, {}, Outcome::fixed, 30000, 29000, campaign::FixKind::fix3d, 8, 45};
    runs[1] = {2, {}, Outcome::timedOut};
    runs[2] = {3, {}, Outcome::fixed, 34000, campaign::kNoTime, campaign::FixKind::fix2d, 5, 40};
    runs[3] = {4, {}, Outcome::fixed, 32000, 31000, campaign::FixKind::fix3d, 7, 44};
    runs[4] = {5, {}, Outcome::deviceLost};
    const campaign::CampaignStatistics s = campaign::statisticsOf(runs);
    EXPECT_EQ(s.runs, 5);
    EXPECT_EQ(s.fixes, 3);
    EXPECT_EQ(s.timeouts, 1);
    EXPECT_EQ(s.deviceLost, 1);
    EXPECT_EQ(s.fromCommand.count, 3);
    EXPECT_DOUBLE_EQ(s.fromCommand.meanMs, 32000);
    EXPECT_DOUBLE_EQ(s.fromCommand.maxMs, 34000);
    EXPECT_EQ(s.fromVersion.count, 2) << "run 3 saw no version reply";
    EXPECT_DOUBLE_EQ(s.fromVersion.medianMs, 30000);
}

TEST(Statistics, HistogramPicksARoundBinWidth) {
    const campaign::Histogram h = campaign::histogramOf({1000, 1200, 1900, 2100, 5000}, 20);
    EXPECT_EQ(h.binMs, 500);
    EXPECT_EQ(h.firstMs, 1000);
    EXPECT_EQ(h.counts, (std::vector<int>{2, 1, 1, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(h.highest, 2);

    const campaign::Histogram one = campaign::histogramOf({42345}, 20);
    EXPECT_EQ(one.binMs, 100);
    EXPECT_EQ(one.firstMs, 42300);
    EXPECT_EQ(one.counts, std::vector<int>{1});

    EXPECT_TRUE(campaign::histogramOf({}, 20).counts.empty());
}
