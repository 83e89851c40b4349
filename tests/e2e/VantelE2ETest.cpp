// The desktop window against a simulated receiver: restarts, time to first
// fix, position and version as receiver-sim reports them.
#include <gtest/gtest.h>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "FakePrompts.h"
#include "MainWindow.h"

using console::MainWindow;
using console::Source;
using console::TimerId;

namespace {

class VantelOnSimulator : public ::testing::Test {
protected:
    void start(const QStringList& options) {
        ASSERT_TRUE(dir.isValid());
        const QString link = dir.filePath("gps0");
        sim.setProgram(QStringLiteral(VANTEL_BIN_DIR "/receiver-sim"));
        sim.setArguments(QStringList{"--link", link, "--command-log", dir.filePath("commands.log"), "--start-time",
                                     "2024-05-01T08:30:00Z"} +
                         options);
        sim.start();
        ASSERT_TRUE(sim.waitForStarted(5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(link); }, 5000));
        w.selectPort(link, 9600);
        w.openClose();
        ASSERT_EQ(w.openSource(), Source::port);
    }
    void TearDown() override {
        if (w.openSource() != Source::none) w.openClose();
        sim.terminate();
        sim.waitForFinished(5000);
    }
    // Seconds after the last restart at which the simulator logged `event`.
    double simulatorMoment(const char* event) {
        QFile log(dir.filePath("commands.log"));
        if (!log.open(QIODevice::ReadOnly)) return -1;
        const QRegularExpression re(QStringLiteral("event %1 after=([0-9.]+)").arg(QLatin1String(event)));
        double last = -1;
        for (auto it = re.globalMatch(QString::fromLatin1(log.readAll())); it.hasNext();)
            last = it.next().captured(1).toDouble();
        return last;
    }
    const console::MainWindowControls& c() { return w.controls(); }

    QTemporaryDir dir;
    QProcess sim;
    MainWindow w;
};

}  // namespace

TEST_F(VantelOnSimulator, ColdStartCountsUntilTheSimulatorsFirstFix) {
    start({"--ttff-cold", "5"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return c().fix->text() == "3D"; }, 10000));
    c().coldButton->click();
    EXPECT_EQ(c().statusLine->text(), "TTFF Cold Start");
    EXPECT_EQ(c().version->text(), "unknown");
    EXPECT_TRUE(w.timerActive(TimerId::ttff));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.receiverStatus().ttffRunning; }, 20000));
    EXPECT_NE(c().fix->text(), "NA");
    // The receiver's version announcement after the restart starts the count
    // again, so the tool measures from there to the first 2D fix.
    const double fix = simulatorMoment("first-2d-fix-sent");
    const double announced = simulatorMoment("version-reply-sent");
    ASSERT_GT(fix, 0);
    ASSERT_GE(announced, 0);
    const double expected = fix - announced;
    const int shown = static_cast<int>(w.receiverStatus().ttffSeconds);
    // Whole seconds of a one-second tick: a fix just after a tick shows
    // either count; allow the milliseconds of delivery on top.
    EXPECT_NEAR(shown, expected, 1.1);
    EXPECT_EQ(c().ttffField->text(), QStringLiteral("00:00:%1").arg(shown, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(c().version->text(), "1.2");
    EXPECT_FALSE(w.timerActive(TimerId::ttff));
}

TEST_F(VantelOnSimulator, PositionReadOutsShowTheSimulatorsPosition) {
    start({"--lat", "48.1173", "--lon", "-121.5", "--alt", "545.4"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return c().latHemisphere->text() == "N048"; }, 10000));
    EXPECT_EQ(c().latMinutes->text(), "07'02.28\"");
    EXPECT_EQ(c().lonHemisphere->text(), "W121");
    EXPECT_EQ(c().lonMinutes->text(), "30'00.00\"");
    EXPECT_EQ(c().altitude->text(), "545.4m");
    EXPECT_EQ(c().date->text(), "010524");
    EXPECT_EQ(c().fix->text(), "3D");
}

TEST_F(VantelOnSimulator, VersionQueryFillsTheVersionField) {
    start({});
    c().versionButton->click();
    EXPECT_EQ(c().statusLine->text(), "Get Version");
    ASSERT_TRUE(QTest::qWaitFor([&] { return c().version->text() == "1.2"; }, 10000));
}

TEST_F(VantelOnSimulator, SatellitesInViewReachTheModelAndTheViews) {
    start({"--sbas"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return c().inViewCount->text() != "0"; }, 10000));
    const int inView = c().inViewCount->text().toInt();
    EXPECT_GE(inView, 8);
    EXPECT_NE(w.receiverStatus().inViewList[0], 0);
    EXPECT_GT(w.highestSnrSeen(), 20);
    EXPECT_EQ(c().fix->text(), "WAAS");
}

namespace {

// What a run leaves on screen and in the model, for comparing two runs.
struct Outcome {
    QStringList readOuts;
    std::vector<int> inView;
    std::vector<int> snrs;

    static Outcome of(MainWindow& w) {
        const auto& c = w.controls();
        Outcome o;
        for (QLabel* l : {c.latHemisphere, c.latMinutes, c.lonHemisphere, c.lonMinutes, c.altitude, c.fix, c.usedCount,
                          c.inViewCount, c.pdop, c.utcTime, c.date, c.version})
            o.readOuts << l->text();
        const nmea::ReceiverStatus& s = w.receiverStatus();
        for (int prn : s.inViewList) {
            o.inView.push_back(prn);
            const nmea::SatelliteRecord* r = s.recordOf(prn);
            o.snrs.push_back(r ? r->snr : -1);
        }
        return o;
    }
    bool operator==(const Outcome&) const = default;
};

}  // namespace

TEST_F(VantelOnSimulator, ReplayOfALoggedRunEndsLikeTheLiveRun) {
    auto prompts = std::make_unique<FakePrompts>();
    prompts->savePath = dir.filePath("run.txt");
    w.setPrompts(std::move(prompts));
    start({"--cold-at-start", "--ttff-cold", "2", "--sbas", "--rate", "5"});
    c().logButton->click();
    ASSERT_TRUE(w.logging());
    ASSERT_TRUE(QTest::qWaitFor([&] { return c().fix->text() == "WAAS"; }, 15000));
    QTest::qWait(1000);
    w.openClose();
    c().logButton->click();
    const Outcome live = Outcome::of(w);
    EXPECT_EQ(live.readOuts[5], "WAAS");

    MainWindow replay;
    replay.selectReplayFile(dir.filePath("run.txt"));
    replay.openClose();
    ASSERT_EQ(replay.openSource(), Source::replay);
    for (int tick = 0; tick < 1000 && replay.openSource() == Source::replay; ++tick) replay.onReplayTick();
    EXPECT_EQ(replay.controls().statusLine->text(), "NMEA File Closed");
    const Outcome replayed = Outcome::of(replay);
    EXPECT_EQ(replayed.readOuts, live.readOuts);
    EXPECT_EQ(replayed.inView, live.inView);
    EXPECT_EQ(replayed.snrs, live.snrs);
}

TEST(VantelProgram, OpenOptionConnectsToTheReceiverAtStart) {
    QTemporaryDir dir;
    QProcess sim;
    sim.start(QStringLiteral(VANTEL_BIN_DIR "/receiver-sim"),
              {"--link", dir.filePath("gps0"), "--command-log", dir.filePath("commands.log")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(dir.filePath("gps0")); }, 5000));
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(VANTEL_BIN_DIR "/vantel"), {"--port", dir.filePath("gps0"), "--baud", "4800", "--open"});
    ASSERT_TRUE(tool.waitForStarted(5000));
    auto logged = [&](const char* what) {
        QFile log(dir.filePath("commands.log"));
        return log.open(QIODevice::ReadOnly) && log.readAll().contains(what);
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return logged("client-connected"); }, 10000));
    tool.terminate();
    EXPECT_TRUE(tool.waitForFinished(5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return logged("client-disconnected"); }, 10000));
    sim.terminate();
    sim.waitForFinished(5000);
}

TEST(VantelProgram, RejectsOptionValuesThatAreNone) {
    const std::pair<QStringList, const char*> cases[] = {
        {{"--baud", "fast"}, "invalid baud rate 'fast'"},
        {{"--replay-speed", "X7"}, "invalid replay speed 'X7'"},
        {{"--replay-start", "25:00:00"}, "invalid replay start '25:00:00'"},
    };
    for (const auto& [arguments, message] : cases) {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(VANTEL_BIN_DIR "/vantel"), arguments);
        ASSERT_TRUE(tool.waitForFinished(10000)) << message;
        EXPECT_EQ(tool.exitCode(), 2) << message;
        EXPECT_TRUE(tool.readAllStandardError().contains(message)) << message;
    }
}
