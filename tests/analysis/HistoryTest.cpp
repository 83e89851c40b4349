// The history as the receive path feeds it: epochs timed by their UTC,
// satellites' figures, restarts and their TTFF, the accuracy map's
// reference, the bound on what it holds, and the columns the charts draw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Checksum.h"
#include "History.h"
#include "ReceivePath.h"
#include "Series.h"
#include "UtcTime.h"

namespace {

using analysis::History;

class Feed : public nmea::ReceiveSink {
public:
    void echo(std::string_view) override {}
    void parsed(std::string_view, nmea::Changes) override { history.sentence(path); }
    void send(const std::string& body) { path.feed(nmea::withChecksum(body) + "\r\n"); }

    // One 1 Hz epoch: GGA, GSA (3D, satellites 1 and 2 used), GSV of three
    // GPS satellites with `snr`, RMC with the date.
    void epoch(const std::string& hhmmss, const std::string& ddmmyy, int snr, const std::string& lat = "2501.8000") {
        send("$GPGGA," + hhmmss + ".00," + lat + ",N,12133.6000,E,1,02,1.2,50.0,M,15.0,M,,");
        send("$GPGSA,A,3,01,02,,,,,,,,,,,2.0,1.2,1.6");
        send("$GPGSV,1,1,03,01,40,100," + std::to_string(snr) + ",02,30,200,38,03,20,300,");
        if (!ddmmyy.empty()) send("$GPRMC," + hhmmss + ".00,A," + lat + ",N,12133.6000,E,0.0,0.0," + ddmmyy + ",,,A");
    }

    History history;
    nmea::ReceivePath path{*this};
};

TEST(History, EpochsAreRecordedWhenTheNextBeginsWithSatellitesFigures) {
    Feed f;
    f.epoch("083000", "010524", 40);
    f.epoch("083001", "010524", 44);
    f.epoch("083002", "010524", 48);
    f.epoch("083003", "010524", 20);  // still being received
    ASSERT_EQ(f.history.epochs().size(), 3u);
    const analysis::EpochRecord& e = f.history.epochs()[0];
    EXPECT_EQ(e.fix, analysis::FixKind::fix3D);
    EXPECT_TRUE(e.dated);
    EXPECT_EQ(analysis::isoTime(e.utcMs), "2024-05-01T08:30:00Z");
    EXPECT_EQ(e.used[0], 2);
    EXPECT_EQ(e.inView[0], 3);
    EXPECT_FLOAT_EQ(e.hdop, 1.2f);
    EXPECT_FLOAT_EQ(e.pdop, 2.0f);
    EXPECT_DOUBLE_EQ(f.history.epochs()[2].time - e.time, 2.0);
    // Satellite 3 is in view, untracked and unused: no samples, no row.
    ASSERT_EQ(f.history.satellites().size(), 2u);
    EXPECT_EQ(f.history.samplesOf(e).size(), 2u);
    const analysis::SatelliteSummary& g1 = f.history.satellites()[0];
    EXPECT_EQ(nmea::idText(g1.id), "G01");
    EXPECT_EQ(g1.minSnr, 40);
    EXPECT_EQ(g1.maxSnr, 48);
    EXPECT_DOUBLE_EQ(g1.meanSnr(), 44.0);
    // The first epoch's length is unknown; the two after it are a second each.
    EXPECT_DOUBLE_EQ(g1.trackedSeconds, 2.0);
    EXPECT_DOUBLE_EQ(g1.usedSeconds, 2.0);
}

std::vector<double> valuesOf(const std::vector<analysis::SeriesPoint>& points) {
    std::vector<double> values;
    for (const analysis::SeriesPoint& p : points) values.push_back(p.value);
    return values;
}

// Ten epochs a second apart in ten one-second columns (the first empty, the
// last two epochs sharing the last); G01 untracked in the 4th to 6th.
TEST(History, ChartColumnsAverageTheirEpochsAndDropToZeroAcrossAGap) {
    Feed f;
    for (int i = 0; i <= 10; ++i)
        f.epoch("08300" + std::to_string(i % 10), "010524", i >= 3 && i <= 5 ? 0 : 40 + i % 2 * 4);
    const analysis::Window w = analysis::windowOf(f.history, 10, 10);
    const auto series = analysis::signalSeries(f.history, w);
    ASSERT_EQ(series.size(), 2u);
    std::vector<double> times;
    for (const analysis::SeriesPoint& p : series[0]) times.push_back(p.time - w.from);
    EXPECT_EQ(valuesOf(series[0]), (std::vector<double>{40, 44, 40, 0, 0, 40, 44, 42}));
    EXPECT_EQ(times, (std::vector<double>{1.5, 2.5, 3.5, 3.5, 7.5, 7.5, 8.5, 9.5}));
    // G02 is tracked throughout: no drop.
    EXPECT_EQ(series[1].size(), 9u);

    // Half-second columns leave every other one without epochs: that is the
    // receiver's rate, no gap.
    const auto fine = analysis::signalSeries(f.history, analysis::windowOf(f.history, 10, 20));
    EXPECT_EQ(valuesOf(fine[1]), std::vector<double>(10, 38));
    EXPECT_EQ(valuesOf(fine[0]), (std::vector<double>{40, 44, 40, 0, 0, 40, 44, 40, 44}));
}

// Thirty seconds without epochs between two runs of them is a gap too.
TEST(History, ChartLinesDropAcrossASilence) {
    Feed f;
    for (const char* t : {"083000", "083001", "083002", "083030", "083031", "083032", "083033"})
        f.epoch(t, "010524", 40);
    const auto series = analysis::signalSeries(f.history, analysis::windowOf(f.history, 40, 80));
    EXPECT_EQ(valuesOf(series[1]), (std::vector<double>{38, 38, 38, 0, 0, 38, 38, 38}));
}

TEST(History, TheClockCrossesMidnightAndNeverGoesBack) {
    Feed f;
    f.epoch("235959", "010524", 40);
    f.epoch("000000", "", 40);  // GGA only: the date is the day after
    f.epoch("000001", "", 40);
    // A replay started again from its first epoch.
    f.epoch("235959", "010524", 40);
    f.epoch("000000", "020524", 40);
    f.epoch("000001", "020524", 40);
    const auto epochs = f.history.epochs();
    ASSERT_EQ(epochs.size(), 5u);
    EXPECT_EQ(analysis::isoTime(epochs[1].utcMs), "2024-05-02T00:00:00Z");
    EXPECT_DOUBLE_EQ(epochs[1].time - epochs[0].time, 1.0);
    for (std::size_t i = 1; i < epochs.size(); ++i) EXPECT_GT(epochs[i].time, epochs[i - 1].time) << i;
}

TEST(History, ARestartIsMarkedWithTheTtffItTook) {
    Feed f;
    f.epoch("083000", "010524", 40);
    f.epoch("083001", "010524", 40);
    f.path.status().resetForTtff();
    f.path.status().ttffSeconds = 7;  // as the window's timer counts
    f.send("$GPGGA,083002.00,,,,,0,00,,,M,,M,,");
    ASSERT_EQ(f.history.restarts().size(), 1u);
    EXPECT_FALSE(f.history.restarts()[0].ttffSeconds);
    EXPECT_DOUBLE_EQ(f.history.restarts()[0].time, f.history.epochs().back().time);
    // The GSA's 3D fix ends the measurement.
    f.epoch("083003", "010524", 40);
    f.epoch("083004", "010524", 40);
    ASSERT_EQ(f.history.restarts().size(), 1u);
    EXPECT_EQ(f.history.restarts()[0].ttffSeconds, 7u);

    // Already running at the history's first look (opened on a replay's
    // version reply): marked at the first epoch.
    Feed late;
    late.path.status().resetForTtff();
    late.send("$GPGGA,083000.00,,,,,0,00,,,M,,M,,");
    late.path.status().ttffSeconds = 12;
    late.epoch("083001", "010524", 40);
    late.epoch("083002", "010524", 40);
    ASSERT_EQ(late.history.restarts().size(), 1u);
    EXPECT_DOUBLE_EQ(late.history.restarts()[0].time, late.history.epochs().front().time);
    EXPECT_EQ(late.history.restarts()[0].ttffSeconds, 12u);
}

TEST(History, AccuracyMapMeasuresFromTheMeanOrTheGivenReference) {
    Feed f;
    // 0.0060 minute of latitude is 11.06 m at 25 degrees north.
    f.epoch("083000", "010524", 40, "2501.7970");
    f.epoch("083001", "010524", 40, "2501.8030");
    f.epoch("083002", "010524", 40, "2501.8000");
    const analysis::AccuracyMap mean = f.history.accuracyMap(std::nullopt);
    ASSERT_EQ(mean.offsets.size(), 2u);
    EXPECT_TRUE(mean.referenceIsMean);
    EXPECT_NEAR(mean.reference.latitude, 25.03, 1e-9);
    EXPECT_NEAR(mean.offsets[0].enu.north, -5.53, 0.01);
    EXPECT_NEAR(mean.offsets[1].enu.north, 5.53, 0.01);
    EXPECT_NEAR(mean.accuracy.verticalMean, 0.0, 1e-3);
    const analysis::AccuracyMap given = f.history.accuracyMap(analysis::Geodetic{25.03, 121.56, 40.0});
    EXPECT_FALSE(given.referenceIsMean);
    EXPECT_NEAR(given.offsets[0].enu.north, -5.53, 0.01);
    EXPECT_NEAR(given.accuracy.verticalMean, 10.0, 1e-3);
}

TEST(History, AFullHistoryDropsItsOldestTenthAndKeepsTheSamplesInStep) {
    History h;
    nmea::Navigation n;
    n.utc = "00:00:00";
    n.date = "2024-05-01";
    n.positionFrom = nmea::Navigation::PositionFrom::gga;
    n.fixMode = 3;
    nmea::SkyModel sky;
    sky.beginGsv({std::nullopt, 1, 1, 1, 0, 1});
    sky.gsvSatellite(5, 40, 100, 42);
    sky.endGsvGroup();
    for (std::size_t i = 0; i < History::kMaxEpochs + 1; ++i) {
        n.latitude = static_cast<std::int64_t>(i);
        h.addEpoch(n, sky);
    }
    const auto epochs = h.epochs();
    EXPECT_EQ(epochs.size(), History::kMaxEpochs - History::kMaxEpochs / 10 + 1);
    EXPECT_EQ(epochs.front().latitude, static_cast<std::int64_t>(History::kMaxEpochs / 10));
    ASSERT_EQ(h.samplesOf(epochs.back()).size(), 1u);
    EXPECT_EQ(h.samplesOf(epochs.back())[0].snr, 42);
    EXPECT_EQ(h.satellites()[0].snrCount, History::kMaxEpochs + 1);
}

TEST(History, ResetForgetsEverything) {
    Feed f;
    f.epoch("083000", "010524", 40);
    f.epoch("083001", "010524", 40);
    f.history.reset();
    EXPECT_TRUE(f.history.epochs().empty());
    EXPECT_TRUE(f.history.satellites().empty());
    f.epoch("083002", "010524", 40);
    EXPECT_EQ(f.history.epochs().size(), 1u);
}

}  // namespace
