// The recording shipped in samples/ (made by scripts/record-sample), replayed
// in the window to its end: the read-outs and satellites of its last epoch.
// receiver-sim recorded it at 48.1374 N 11.5755 E, 519 m, seed 7, cold at
// start with a 35 s time to first fix and the version reply 1 s in.
#include <gtest/gtest.h>

#include <QLabel>
#include <QStringList>

#include "MainWindow.h"

using console::MainWindow;
using console::Source;

TEST(ShippedSample, ReplayEndsWithTheLiveRunsPositionFixAndSatellites) {
    MainWindow w;
    w.selectReplayFile(QStringLiteral(VANTEL_SOURCE_DIR "/samples/cold-start.txt"));
    w.openClose();
    ASSERT_EQ(w.openSource(), Source::replay);
    int ticks = 0;
    for (; ticks < 1000 && w.openSource() == Source::replay; ++ticks) w.onReplayTick();
    const auto& c = w.controls();
    ASSERT_EQ(c.statusLine->text(), "NMEA File Closed") << "still replaying after " << ticks << " ticks";

    QStringList shown;
    for (QLabel* l : {c.latHemisphere, c.latMinutes, c.lonHemisphere, c.lonMinutes, c.altitude, c.fix, c.usedCount,
                      c.inViewCount, c.pdop, c.hdop, c.vdop, c.utcTime, c.date, c.version})
        shown << l->text();
    const QStringList expected = {"N048", "08'14.64\"", "E011", "34'31.80\"", "519.0m",   "3D",     "9",
                                  "14",   "1.5",        "0.9",  "1.2",        "08:32:00", "010524", "1.2"};
    EXPECT_EQ(shown, expected);
    // One count per replayed epoch from the version reply to the first fix,
    // the epoch the reply arrived in included: 08:30:01 to 08:30:35.
    EXPECT_EQ(c.ttffField->text(), "00:00:35");

    struct Satellite {
        int prn;
        int snr;
        bool operator==(const Satellite&) const = default;
    };
    std::vector<Satellite> satellites;
    const nmea::ReceiverStatus& s = w.receiverStatus();
    for (int prn : s.inViewList) {
        if (prn == 0) continue;
        const nmea::SatelliteRecord* r = s.recordOf(prn);
        satellites.push_back({prn, r ? r->snr : -1});
    }
    const std::vector<Satellite> inView = {{1, 44},  {5, 41},  {13, 32}, {14, 49}, {15, 24}, {18, 31}, {19, 43},
                                           {22, 46}, {23, 25}, {28, 22}, {29, 24}, {30, 25}, {31, 46}, {32, 44}};
    EXPECT_EQ(satellites, inView);
}
