// The NMEA log, the stopwatch and the replay, driven through the window.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "FakePrompts.h"
#include "MainWindow.h"
#include "PtyPair.h"
#include "SerialPort.h"
#include "TrafficBoxView.h"

using console::MainWindow;
using console::Source;
using console::TimerId;

namespace {

const std::string kGga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
const std::string kGsa3D = "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39\r\n";

QByteArray contentsOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const std::string& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

class Recording : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        auto fake = std::make_unique<FakePrompts>();
        prompts = fake.get();
        w.setPrompts(std::move(fake));
    }
    QString file(const char* name) { return dir.filePath(QString::fromLatin1(name)); }
    const console::MainWindowControls& c() { return w.controls(); }
    void openPort() {
        ASSERT_TRUE(pty.ok());
        w.selectPort(QString::fromStdString(pty.slavePath()), 9600);
        w.openClose();
        ASSERT_EQ(w.openSource(), Source::port);
    }
    bool receive(const std::string& bytes, const QString& shown) {
        pty.send(bytes);
        return QTest::qWaitFor([&] { return c().trafficBox->text().contains(shown); }, 5000);
    }
    void startReplay(const std::string& recording) {
        writeFile(file("replay.txt"), recording);
        w.selectReplayFile(file("replay.txt"));
        w.openClose();
        ASSERT_EQ(w.openSource(), Source::replay) << c().statusLine->text().toStdString();
    }

    QTemporaryDir dir;
    PtyPair pty;
    MainWindow w;
    FakePrompts* prompts = nullptr;
};

}  // namespace

TEST_F(Recording, LogHoldsTheReceivedBytesExactlyAndNoCommand) {
    openPort();
    prompts->savePath = file("log.txt");
    c().logButton->click();
    ASSERT_TRUE(w.logging());
    EXPECT_EQ(c().logButton->text(), "Stop Log");

    ASSERT_TRUE(receive(kGga, "$GPGGA"));
    c().coldButton->click();
    c().logButton->click();
    EXPECT_FALSE(w.logging());
    EXPECT_EQ(c().logButton->text(), "Start Log");
    EXPECT_EQ(contentsOf(file("log.txt")), QByteArray::fromStdString(kGga));
}

// Closing the window while a line still waits for its end (within the 200 ms
// before the flush) keeps that text in the log.
TEST(RecordingAtClose, TextWaitingForItsLineEndReachesTheLog) {
    QTemporaryDir dir;
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    {
        MainWindow w;
        auto fake = std::make_unique<FakePrompts>();
        fake->savePath = path;
        w.setPrompts(std::move(fake));
        w.selectPort(QString::fromStdString(pty.slavePath()), 9600);
        w.openClose();
        ASSERT_EQ(w.openSource(), Source::port);
        w.controls().logButton->click();
        ASSERT_TRUE(w.logging());
        pty.send(kGga + "$GPGSA,A,3,04");
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.timerActive(TimerId::flush); }, 5000));
    }
    EXPECT_EQ(contentsOf(path), QByteArray::fromStdString(kGga.substr(0, kGga.size() - 1) + "\n$GPGSA,A,3,04"));
}

TEST_F(Recording, AnExistingLogFileIsLeftAloneUnlessOverwriteIsConfirmed) {
    writeFile(file("old.txt"), "keep me");
    prompts->savePath = file("old.txt");
    c().logButton->click();
    EXPECT_EQ(prompts->asked, file("old.txt"));
    EXPECT_FALSE(w.logging());
    EXPECT_EQ(c().logButton->text(), "Start Log");
    EXPECT_EQ(contentsOf(file("old.txt")), "keep me");

    prompts->overwrite = true;
    c().logButton->click();
    EXPECT_TRUE(w.logging());
    c().logButton->click();
    EXPECT_EQ(contentsOf(file("old.txt")), "");
}

TEST_F(Recording, ALogThatCannotBeCreatedIsReportedAndStaysOff) {
    prompts->savePath = file("no-such-folder/log.txt");
    c().logButton->click();
    EXPECT_EQ(prompts->failed, file("no-such-folder/log.txt"));
    EXPECT_FALSE(w.logging());
    EXPECT_EQ(c().logButton->text(), "Start Log");
}

TEST_F(Recording, TheFileButtonStopsTheLogWhetherOrNotAFileIsChosen) {
    writeFile(file("replay.txt"), kGga);
    for (const QString& chosen : {QString(), file("replay.txt")}) {
        prompts->savePath = file("log.txt");
        prompts->overwrite = true;
        c().logButton->click();
        ASSERT_TRUE(w.logging());
        prompts->openPath = chosen;
        c().fileButton->click();
        EXPECT_FALSE(w.logging()) << chosen.toStdString();
        EXPECT_EQ(c().logButton->text(), "Start Log");
    }
    EXPECT_EQ(w.selectedSource(), Source::replay);
}

TEST_F(Recording, StopwatchCountsHoursMinutesAndSecondsAndWrapsAtADay) {
    c().timerButton->click();
    EXPECT_EQ(c().timerButton->text(), "Stop");
    EXPECT_TRUE(w.timerActive(TimerId::stopwatch));
    const std::pair<int, const char*> marks[] = {{60, "00:01:00"}, {3600, "01:00:00"}, {86400, "00:00:00"}};
    int ticks = 0;
    for (const auto& [at, shown] : marks) {
        while (ticks < at) w.onStopwatchTick(), ++ticks;
        EXPECT_EQ(c().stopwatchField->text(), shown) << at;
    }
    w.onStopwatchTick();
    c().timerButton->click();
    EXPECT_EQ(c().timerButton->text(), "Timer");
    EXPECT_FALSE(w.timerActive(TimerId::stopwatch));
    EXPECT_EQ(c().stopwatchField->text(), "00:00:01");
    c().timerButton->click();
    EXPECT_EQ(c().stopwatchField->text(), "00:00:00");
}

TEST_F(Recording, ReplayParsesUpToTheFirstGgaThenTheGgaAtTheNextTick) {
    startReplay(kGsa3D + kGga + "$GPGSA,A,1,,,,,,,,,,,,,,,*1E\r\n" + kGga);
    EXPECT_EQ(c().statusLine->text(), "Replay NMEA File");
    EXPECT_EQ(c().openButton->text(), "CLOSE");
    EXPECT_FALSE(c().fileLabel->isHidden());
    EXPECT_TRUE(c().fileLabel->isEnabled());
    EXPECT_TRUE(w.timerActive(TimerId::replay));
    EXPECT_FALSE(c().coldButton->isEnabled());

    w.onReplayTick();
    EXPECT_EQ(c().fix->text(), "3D");
    EXPECT_EQ(c().latHemisphere->text(), "N000 00'00.00\"");
    w.onReplayTick();
    EXPECT_EQ(c().latHemisphere->text(), "N048");
    EXPECT_EQ(c().fix->text(), "NA");
    // Shown line by line, as received: no empty line after the held GGA.
    EXPECT_TRUE(c().trafficBox->text().contains("*47\n$GPGSA,A,1,")) << c().trafficBox->text().toStdString();
}

TEST_F(Recording, EndOfFileClosesTheReplay) {
    startReplay(kGga + "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n$GPGSA,A,3");
    for (int i = 0; i < 5 && w.openSource() == Source::replay; ++i) w.onReplayTick();
    EXPECT_EQ(w.openSource(), Source::none);
    EXPECT_EQ(c().statusLine->text(), "NMEA File Closed");
    EXPECT_EQ(c().openButton->text(), "OPEN");
    EXPECT_FALSE(w.timerActive(TimerId::replay));
    EXPECT_EQ(c().speed->text(), "41km/h");
    // The unterminated last line is shown but not parsed.
    EXPECT_TRUE(c().trafficBox->text().endsWith("$GPGSA,A,3"));
    EXPECT_EQ(c().fix->text(), "NA");
}

TEST_F(Recording, AReplayFileThatCannotBeOpenedIsReportedWithItsReason) {
    w.selectReplayFile(file("missing.txt"));
    w.openClose();
    EXPECT_EQ(c().statusLine->text(), "Replay NMEA File ERR!");
    EXPECT_EQ(prompts->refused, file("missing.txt"));
    EXPECT_EQ(prompts->refusedWhy, "No such file or directory");
    EXPECT_EQ(w.openSource(), Source::none);
    EXPECT_EQ(c().openButton->text(), "OPEN");
}

// A FIFO, a terminal or a device would block the window in open() or read();
// a file without line ends would spin it for as long as it lasts.
TEST_F(Recording, WhatIsNoRecordingIsRefusedWithAMessageAndNothingOpens) {
    const QString fifo = file("fifo");
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    ASSERT_TRUE(pty.ok());
    const QString sparse = file("sparse.img");
    {
        QFile f(sparse);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64{2} << 30));
    }
    const std::pair<QString, const char*> cases[] = {
        {fifo, "Not a regular file"},
        {QString::fromStdString(pty.slavePath()), "Not a regular file"},
        {QStringLiteral("/dev/zero"), "Not a regular file"},
        {sparse, "No line end in its first 1048576 bytes"},
    };
    for (const auto& [path, why] : cases) {
        prompts->refused.clear();
        w.selectReplayFile(path);
        w.openClose();
        EXPECT_EQ(w.openSource(), Source::none) << path.toStdString();
        EXPECT_EQ(c().statusLine->text(), "Replay NMEA File ERR!") << path.toStdString();
        EXPECT_EQ(prompts->refused, path);
        EXPECT_TRUE(prompts->refusedWhy.startsWith(QLatin1String(why))) << prompts->refusedWhy.toStdString();
        EXPECT_EQ(c().statusLine->toolTip(), prompts->refusedWhy);
    }
}

TEST_F(Recording, AHoleInTheRecordingEndsTheReplayWithAMessage) {
    startReplay(kGga + std::string(2u << 20, '\0'));
    for (int i = 0; i < 100 && w.openSource() == Source::replay; ++i) w.onReplayTick();
    EXPECT_EQ(w.openSource(), Source::none);
    EXPECT_FALSE(w.timerActive(TimerId::replay));
    EXPECT_EQ(c().statusLine->text(), "Replay NMEA File ERR!");
    EXPECT_TRUE(prompts->refusedWhy.contains(QStringLiteral("from byte %1 on").arg(kGga.size())))
        << prompts->refusedWhy.toStdString();
}

// /dev/full fails every write with ENOSPC, as a full disk does.
TEST_F(Recording, AFullDiskStopsTheLogAtOnceAndSaysWhatIsMissing) {
    openPort();
    prompts->savePath = QStringLiteral("/dev/full");
    prompts->overwrite = true;
    c().logButton->click();
    ASSERT_TRUE(w.logging());
    ASSERT_TRUE(receive(kGga, "$GPGGA"));
    EXPECT_FALSE(w.logging());
    EXPECT_EQ(c().logButton->text(), "Start Log");
    EXPECT_EQ(c().statusLine->text(), "Log stopped: No space left on device");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompts->stopped.isEmpty(); }, 5000));
    EXPECT_EQ(prompts->stopped, "/dev/full");
    EXPECT_TRUE(prompts->stoppedWhy.contains(QStringLiteral("only the first 0 of the %1 bytes").arg(kGga.size())))
        << prompts->stoppedWhy.toStdString();
    // Receiving goes on; the log stays off until the user starts one.
    ASSERT_TRUE(receive(kGsa3D, "$GPGSA"));
    EXPECT_FALSE(w.logging());
}

TEST_F(Recording, ChoosingAFileWhileThePortIsOpenStartsTheReplayAtOnce) {
    openPort();
    writeFile(file("replay.txt"), kGga);
    prompts->openPath = file("replay.txt");
    c().fileButton->click();
    EXPECT_EQ(w.openSource(), Source::replay);
    EXPECT_TRUE(w.timerActive(TimerId::replay));
    EXPECT_TRUE(c().portLabel->isHidden());
    EXPECT_FALSE(c().speedSelector->isHidden());
    EXPECT_FALSE(c().coldButton->isEnabled());
    serial::SerialPort probe;
    EXPECT_EQ(probe.open(pty.slavePath(), 2048, 2048), serial::kOk);
}

TEST_F(Recording, ChoosingThePortWhileAReplayRunsStopsItAndOpensThePort) {
    startReplay(kGga);
    ASSERT_TRUE(pty.ok());
    w.selectPort(QString::fromStdString(pty.slavePath()), 4800);
    EXPECT_EQ(w.openSource(), Source::port);
    EXPECT_FALSE(w.timerActive(TimerId::replay));
    EXPECT_EQ(c().portLabel->text(), QString::fromStdString(pty.slavePath() + " 4800"));
}

TEST_F(Recording, DuringAReplayTtffCountsOneSecondPerEpochUntilTheFix) {
    const std::string noFix = "$GPGSA,A,1,,,,,,,,,,,,,,,*1E\r\n";
    startReplay(kGga + noFix + kGga + noFix + kGga + kGsa3D + kGga + noFix + kGga);
    c().ttffButton->click();
    EXPECT_EQ(c().ttffField->text(), "00:00:00");
    EXPECT_FALSE(w.timerActive(TimerId::ttff));
    for (int i = 0; i < 6; ++i) w.onReplayTick();
    // Epochs 1 and 2 pass without a fix; the third one reports 3D.
    EXPECT_EQ(c().ttffField->text(), "00:00:03");
    EXPECT_FALSE(w.receiverStatus().ttffRunning);
}

TEST_F(Recording, TheSpeedSelectorSetsTheNextTickPeriod) {
    startReplay(kGga + kGga + kGga);
    c().speedSelector->setCurrentText("X60");
    EXPECT_EQ(w.replayPeriodMs(), 16);
    c().speedSelector->setCurrentText("X1");
    EXPECT_EQ(w.replayPeriodMs(), 1000);
}
