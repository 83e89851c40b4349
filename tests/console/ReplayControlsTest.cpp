// The replay's controls: seek, step, pause, jump to a time, speeds, the bar,
// drag and drop, recent files, and the log of a replay.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <cstdio>

#include "Checksum.h"
#include "FakePrompts.h"
#include "MainWindow.h"
#include "MainWindowLayout.h"
#include "ProgramSettings.h"
#include "RecentFiles.h"
#include "ReplayBar.h"
#include "TrafficBoxView.h"

using console::MainWindow;
using console::Source;
using console::TimerId;

namespace {

// A 1 Hz receiver from 23:59:00 on: GGA, GSA, RMC every second; GSV of
// satellites that rise and set only every fifth second, as many send it.
std::string epochAt(int i, const std::string& lineEnd = "\r\n") {
    const int s = (23 * 3600 + 59 * 60 + i) % 86400;
    char t[16];
    std::snprintf(t, sizeof t, "%02d%02d%02d.00", s / 3600, s / 60 % 60, s % 60);
    const auto line = [&](const std::string& body) { return nmea::withChecksum(body) + lineEnd; };
    const std::string fix = i < 3 ? "1" : "3";
    std::string out = line("$GPGGA," + std::string(t) + ",4807.0" + std::to_string(10 + i % 80) + ",N,01131.000,E," +
                           (i < 3 ? "0" : "1") + ",08,0.9," + std::to_string(500 + i) + ".0,M,46.9,M,,");
    out += line("$GPGSA,A," + fix + ",04,05,09," + std::to_string(10 + i % 20) + ",,,,,,,,,2.5,1.3,2.1");
    if (i % 5 == 0) {
        const int first = 1 + (i / 5) % 20;
        out += line("$GPGSV,1,1,04," + std::to_string(first) + ",40,100,3" + std::to_string(i % 10) + "," +
                    std::to_string(first + 1) + ",20,200,25," + std::to_string(first + 2) + ",60,300,40," +
                    std::to_string(first + 3) + ",10,050,20");
    }
    out +=
        line("$GPRMC," + std::string(t) + ",A,4807.038,N,01131.000,E," + std::to_string(i % 30) + ".0,084.4,311226,,");
    return out;
}

std::string recording(int epochs, const std::string& lineEnd = "\r\n") {
    std::string out;
    for (int i = 0; i < epochs; ++i) out += epochAt(i, lineEnd);
    return out;
}

void writeFile(const QString& path, const std::string& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void writeGzip(const QString& path, const std::string& bytes) {
    gzFile gz = gzopen(path.toLocal8Bit().constData(), "wb");
    ASSERT_NE(gz, nullptr);
    gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(gz);
}

QByteArray contentsOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every read-out the window shows, and the sky it would draw.
struct Shown {
    std::vector<QString> readOuts;
    std::vector<int> inView;
    bool operator==(const Shown&) const = default;
};

Shown shownBy(const MainWindow& w) {
    const console::MainWindowControls& c = w.controls();
    Shown s;
    for (QLabel* l : {c.latHemisphere, c.latMinutes, c.lonHemisphere, c.lonMinutes, c.altitude, c.speed, c.course,
                      c.pdop, c.hdop, c.vdop, c.usedCount, c.inViewCount, c.fix, c.version, c.date, c.utcTime})
        s.readOuts.push_back(l->text());
    for (const auto prn : w.receiverStatus().inViewList) s.inView.push_back(prn);
    return s;
}

std::ostream& operator<<(std::ostream& out, const Shown& s) {
    for (const QString& r : s.readOuts) out << r.toStdString() << " | ";
    return out;
}

class ReplayControls : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        auto fake = std::make_unique<FakePrompts>();
        prompts = fake.get();
        w.setPrompts(std::move(fake));
    }
    QString file(const char* name) { return dir.filePath(QString::fromLatin1(name)); }
    // Opened, with its index complete; its timer is stopped, so that only
    // the test moves it on (the waits here run the event loop).
    void open(MainWindow& window, const QString& path) {
        window.selectReplayFile(path);
        window.openClose();
        ASSERT_EQ(window.openSource(), Source::replay) << window.controls().statusLine->text().toStdString();
        window.pauseReplay(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.replayIndex().finished(); }, 10000));
        window.onIndexTick();
    }
    void openRecording(int epochs) {
        writeFile(file("rec.txt"), recording(epochs));
        open(w, file("rec.txt"));
    }
    static void playTo(MainWindow& window, std::size_t epoch) {
        for (int i = 0; i < 10000 && window.replayEpoch() < epoch && window.openSource() == Source::replay; ++i)
            window.onReplayTick();
        ASSERT_EQ(window.replayEpoch(), epoch);
    }
    // What a fresh window shows once it has played from the start to `epoch`.
    Shown playedTo(std::size_t epoch) {
        MainWindow fresh;
        open(fresh, file("rec.txt"));
        playTo(fresh, epoch);
        return shownBy(fresh);
    }
    const console::MainWindowControls& c() { return w.controls(); }

    QTemporaryDir dir;
    MainWindow w;
    FakePrompts* prompts = nullptr;
};

}  // namespace

TEST_F(ReplayControls, ASeekShowsWhatPlayingToThatEpochShows) {
    openRecording(120);
    ASSERT_EQ(w.replayIndex().epochs(), 120u);
    playTo(w, 100);
    // Backwards, forwards, near the start (fewer epochs before it than a
    // seek replays) and near the end.
    for (std::size_t target : {50u, 90u, 3u, 1u, 119u}) {
        w.seekReplay(target);
        EXPECT_EQ(w.replayEpoch(), target);
        const Shown seeked = shownBy(w);
        EXPECT_EQ(seeked, playedTo(target)) << "epoch " << target;
    }
    EXPECT_EQ(c().utcTime->text(), "00:00:58");
    EXPECT_EQ(w.replayBar()->slider->value(), 119);
    EXPECT_EQ(w.replayBar()->position->text(), "00:00:58 UTC   epoch 119 of 120");
    // The sky of the epoch: its satellites, not an empty plot.
    EXPECT_NE(w.receiverStatus().inViewList[0], 0);
    // The last epoch is the end of the file, as when it is played to.
    w.seekReplay(120);
    EXPECT_EQ(w.openSource(), Source::none);
    EXPECT_EQ(c().statusLine->text(), "NMEA File Closed");
}

TEST_F(ReplayControls, StepBackAndOnPauseAtTheEpochBeforeAndAfter) {
    openRecording(60);
    playTo(w, 40);
    w.pauseReplay(false);
    EXPECT_TRUE(w.timerActive(TimerId::replay));
    w.stepReplay(-1);
    EXPECT_TRUE(w.replayPaused());
    EXPECT_FALSE(w.timerActive(TimerId::replay));
    EXPECT_EQ(w.replayEpoch(), 39u);
    const Shown back = shownBy(w);
    EXPECT_EQ(back, playedTo(39));
    EXPECT_EQ(w.replayBar()->pauseButton->text(), "Play");
    w.stepReplay(+1);
    w.stepReplay(+1);
    EXPECT_EQ(w.replayEpoch(), 41u);
    const Shown on = shownBy(w);
    EXPECT_EQ(on, playedTo(41));
    EXPECT_TRUE(w.replayPaused());
    w.pauseReplay(false);
    EXPECT_TRUE(w.timerActive(TimerId::replay));
    EXPECT_EQ(w.replayBar()->pauseButton->text(), "Pause");
}

TEST_F(ReplayControls, KeysPauseAndStepWhileAReplayRuns) {
    openRecording(30);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    playTo(w, 10);
    w.pauseReplay(false);
    QTest::keyClick(&w, Qt::Key_Space);
    EXPECT_TRUE(w.replayPaused());
    QTest::keyClick(&w, Qt::Key_Left);
    EXPECT_EQ(w.replayEpoch(), 9u);
    QTest::keyClick(&w, Qt::Key_Right);
    QTest::keyClick(&w, Qt::Key_Right);
    EXPECT_EQ(w.replayEpoch(), 11u);
    QTest::keyClick(&w, Qt::Key_Space);
    EXPECT_FALSE(w.replayPaused());
    // Typed into the time field, the keys are text.
    w.replayBar()->utcEdit->setFocus();
    QTest::keyClicks(w.replayBar()->utcEdit, "00 ");
    EXPECT_FALSE(w.replayPaused());
    EXPECT_EQ(w.replayBar()->utcEdit->text(), "00 ");
}

TEST_F(ReplayControls, JumpsToTheFirstEpochOfAUtcTime) {
    openRecording(120);
    struct Case {
        const char* typed;
        std::size_t epoch;  // 0: stays, with the status saying why
        const char* status;
    };
    const Case cases[] = {
        {"23:59:30", 31, "Replay NMEA File"},
        {"000010", 71, "Replay NMEA File"},
        {"00:00:05.50", 67, "Replay NMEA File"},
        {"12:00:00", 0, "UTC 12:00:00 is not in the recording"},
        {"soon", 0, "Not a UTC time: \"soon\" (hh:mm:ss)"},
    };
    for (const Case& k : cases) {
        const std::size_t before = w.replayEpoch();
        w.replayBar()->utcEdit->setText(QString::fromLatin1(k.typed));
        QTest::keyClick(w.replayBar()->utcEdit, Qt::Key_Return);
        EXPECT_EQ(w.replayEpoch(), k.epoch ? k.epoch : before) << k.typed;
        EXPECT_EQ(c().statusLine->text(), k.status) << k.typed;
    }
}

TEST_F(ReplayControls, TheBarGrowsTheWindowWhileAReplayRunsAndMovesNothing) {
    w.show();
    const QSize before = w.size();
    std::vector<QRect> places;
    for (const auto& [widget, start] : c().startPlaces) places.push_back(widget->geometry());
    EXPECT_TRUE(w.replayBar()->isHidden());
    openRecording(5);
    EXPECT_FALSE(w.replayBar()->isHidden());
    EXPECT_EQ(w.size(), before + QSize(0, console::ReplayBar::barHeight()));
    EXPECT_EQ(w.replayBar()->geometry().top(), before.height());
    std::size_t i = 0;
    for (const auto& [widget, start] : c().startPlaces) EXPECT_EQ(widget->geometry(), places[i++]);
    w.openClose();
    EXPECT_TRUE(w.replayBar()->isHidden());
    EXPECT_EQ(w.size(), before);
}

// The log holds what was replayed as the file holds it, whatever its line
// ends; of a gzip file, the text it holds.
TEST_F(ReplayControls, ALogWrittenDuringAReplayIsTheReplayedBytes) {
    const std::string crlf = recording(12);
    struct Case {
        const char* name;
        std::string bytes;
        bool gzip;
    };
    const Case cases[] = {
        {"CR LF", crlf, false},
        {"LF", recording(12, "\n"), false},
        {"CR", recording(12, "\r"), false},
        {"byte-order mark, comments, mixed line ends, last line open",
         "\xEF\xBB\xBF# bench log\r\n" + epochAt(0, "\n") + "# moved\n" + epochAt(1, "\r") + epochAt(2) + "$GPGSA,A,3",
         false},
        {"gzip", crlf, true},
    };
    for (const Case& k : cases) {
        const QString path = file(k.gzip ? "rec.nmea.gz" : "rec.nmea");
        if (k.gzip)
            writeGzip(path, k.bytes);
        else
            writeFile(path, k.bytes);
        w.selectReplayFile(path);
        w.openClose();
        ASSERT_EQ(w.openSource(), Source::replay) << k.name;
        prompts->savePath = file("log.txt");
        prompts->overwrite = true;
        c().logButton->click();
        ASSERT_TRUE(w.logging()) << k.name;
        for (int i = 0; i < 100 && w.openSource() == Source::replay; ++i) w.onReplayTick();
        EXPECT_EQ(w.openSource(), Source::none) << k.name;
        c().logButton->click();
        EXPECT_EQ(contentsOf(file("log.txt")), QByteArray::fromStdString(k.bytes)) << k.name;
        EXPECT_FALSE(c().trafficBox->text().contains(QChar(0xEF))) << k.name;
    }
}

TEST_F(ReplayControls, AsFastAsItPaintsPlaysManyEpochsPerTick) {
    openRecording(300);
    ASSERT_TRUE(w.setReplaySpeed("max"));
    EXPECT_EQ(c().speedSelector->currentText(), "Max");
    EXPECT_EQ(w.replayPeriodMs(), 0);
    EXPECT_FALSE(w.setReplaySpeed("X7"));
    prompts->savePath = file("log.txt");
    c().logButton->click();
    for (int i = 0; i < 1000 && w.openSource() == Source::replay; ++i) w.onReplayTick();
    EXPECT_EQ(w.openSource(), Source::none);
    c().logButton->click();
    EXPECT_EQ(contentsOf(file("log.txt")), QByteArray::fromStdString(recording(300)));
    EXPECT_EQ(shownBy(w).readOuts[15], "00:03:59");
    EXPECT_TRUE(
        c().trafficBox->text().trimmed().endsWith(QString::fromStdString(epochAt(299)).trimmed().split("\r\n").last()));
}

TEST_F(ReplayControls, AStartTimeWaitsForTheIndexThenPlaysFromThere) {
    writeFile(file("rec.txt"), recording(100));
    ASSERT_FALSE(w.setReplayStart("25:00:00"));
    ASSERT_TRUE(w.setReplayStart("00:00:20"));
    w.selectReplayFile(file("rec.txt"));
    w.openClose();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.replayIndex().finished(); }, 10000));
    w.onIndexTick();
    EXPECT_EQ(w.replayEpoch(), 81u);
    EXPECT_EQ(c().utcTime->text(), "00:00:20");
    EXPECT_FALSE(w.replayPaused());
    EXPECT_TRUE(w.timerActive(TimerId::replay));
    // Once only: the next replay starts at the beginning.
    w.openClose();
    w.openClose();
    EXPECT_EQ(w.replayEpoch(), 0u);
}

TEST_F(ReplayControls, ADroppedFileIsReplayedAndRemembered) {
    writeFile(file("dropped.txt"), recording(5));
    w.show();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file("dropped.txt"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &drop);
    EXPECT_EQ(w.openSource(), Source::replay);
    EXPECT_EQ(c().fileLabel->toolTip(), file("dropped.txt"));
    const views::ProgramSettings stored(QStringLiteral("vantel"));
    EXPECT_EQ(console::recentReplayFiles(stored).value(0), file("dropped.txt"));
}

TEST(RecentFiles, NewestFirstOnceAndAtMostEight) {
    using console::withRecent;
    EXPECT_EQ(withRecent({}, "a"), QStringList({"a"}));
    EXPECT_EQ(withRecent({"a", "b", "c"}, "c"), QStringList({"c", "a", "b"}));
    EXPECT_EQ(withRecent({"1", "2", "3", "4", "5", "6", "7", "8"}, "9").size(), 8);
    EXPECT_EQ(withRecent({"1", "2", "3", "4", "5", "6", "7", "8"}, "9").last(), "7");
}
