#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include <poll.h>
#include <unistd.h>

#include "EmptyLineFloods.h"
#include "MainWindow.h"
#include "PortSettingsDialog.h"
#include "PtyPair.h"
#include "SerialPort.h"
#include "TrafficBoxView.h"

using console::MainWindow;
using console::Source;
using console::TimerId;
using namespace std::chrono_literals;

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// True when nothing holds the device any more (the window's open is exclusive).
bool released(const std::string& path) {
    serial::SerialPort probe;
    return probe.open(path, 2048, 2048) == serial::kOk;
}

class PortFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        w.selectPort(qs(pty.slavePath()), 9600);
    }
    void open() {
        QTest::mouseClick(c().openButton, Qt::LeftButton);
        ASSERT_EQ(w.openSource(), Source::port) << c().statusLine->text().toStdString();
    }
    // The receiver sends `bytes`; waits until the window has shown `shown`.
    bool receive(const std::string& bytes, const QString& shown) {
        pty.send(bytes);
        return QTest::qWaitFor([&] { return c().trafficBox->text().contains(shown); }, 5000);
    }
    const console::MainWindowControls& c() { return w.controls(); }

    PtyPair pty;
    MainWindow w;
};

}  // namespace

TEST(MainWindowPort, OpenOnAMissingPortReportsItAndStaysClosed) {
    MainWindow w;
    w.selectPort("/dev/vantel-no-such-port", 9600);
    QTest::mouseClick(w.controls().openButton, Qt::LeftButton);
    EXPECT_EQ(w.controls().statusLine->text(), "/dev/vantel-no-such-port open ERR!");
    // The reason in a box that waits for its OK without stopping the window.
    auto* box = w.findChild<QMessageBox*>("port open failure");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "/dev/vantel-no-such-port: no such device");
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(w.controls().openButton->text(), "OPEN");
    EXPECT_EQ(w.openSource(), Source::none);
    EXPECT_FALSE(w.controls().coldButton->isEnabled());
}

TEST_F(PortFixture, OpenAndCloseShowTheirStatusAndEnableCommands) {
    open();
    EXPECT_EQ(c().statusLine->text(), qs(pty.slavePath() + " open OK!\r\n"));
    EXPECT_EQ(c().openButton->text(), "CLOSE");
    EXPECT_TRUE(c().portLabel->isEnabled());
    EXPECT_TRUE(c().coldButton->isEnabled());
    EXPECT_FALSE(c().pktv300Button->isEnabled());

    QTest::mouseClick(c().openButton, Qt::LeftButton);
    EXPECT_EQ(c().statusLine->text(), qs(pty.slavePath() + " closed!\r\n"));
    EXPECT_EQ(c().openButton->text(), "OPEN");
    EXPECT_FALSE(c().coldButton->isEnabled());
    EXPECT_TRUE(released(pty.slavePath()));
}

TEST_F(PortFixture, ComWhileOpenClosesTheOldPortAndOpensTheNewOne) {
    open();
    PtyPair other;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<console::PortSettingsDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->portList()->lineEdit()->setText(qs(other.slavePath()));
        dialog->baudList()->setCurrentText("4800");
        dialog->okButton()->click();
    });
    QTest::mouseClick(c().comButton, Qt::LeftButton);

    EXPECT_EQ(c().statusLine->text(), qs(other.slavePath() + " open OK!\r\n"));
    EXPECT_EQ(c().portLabel->text(), qs(other.slavePath() + " 4800"));
    EXPECT_EQ(w.openSource(), Source::port);
    EXPECT_TRUE(released(pty.slavePath()));
    EXPECT_FALSE(released(other.slavePath()));
}

TEST_F(PortFixture, RestartAndQueryButtonsPutTheFramedSentenceOnTheLine) {
    open();
    struct Case {
        QPushButton* button;
        const char* status;
        const char* wire;
    };
    const Case cases[] = {
        {c().factoryButton, "Factory Reset", "\r\n$PKTVL111,FACTORY*1C\r\n"},
        {c().hotButton, "TTFF Hot Start", "\r\n$PKTVL111,HOT*1B\r\n"},
        {c().warmButton, "TTFF Warm Start", "\r\n$PKTVL111,WARM*41\r\n"},
        {c().coldButton, "TTFF Cold Start", "\r\n$PKTVL111,COLD*4C\r\n"},
        {c().versionButton, "Get Version", "\r\n$PKTVL600*63\r\n"},
        {c().settingsButton, "Get Setting Report", "\r\n$PKTVL603*60\r\n"},
        {c().noiseButton, "Noise Measure", "\r\n$PKTVL603*60\r\n"},
        {c().exitIspButton, "Exit ISP Mode", "\r\nABORT\r\n"},
    };
    for (const Case& k : cases) {
        k.button->click();
        std::string wire = k.wire;
        EXPECT_EQ(pty.receive(wire.size()), wire) << k.status;
        EXPECT_EQ(c().statusLine->text(), k.status);
        EXPECT_EQ(pty.drain(50ms), "") << k.status;
    }
}

TEST_F(PortFixture, ColdRestartEmptiesTheSkyAndCountsUntilTheFix) {
    open();
    ASSERT_TRUE(receive("$GPGSV,1,1,01,07,45,120,38*46\r\n", "$GPGSV"));
    c().version->setText("2.05");
    c().coldButton->click();
    EXPECT_EQ(c().version->text(), "unknown");
    EXPECT_EQ(c().ttffField->text(), "00:00:00");
    EXPECT_TRUE(w.timerActive(TimerId::ttff));
    EXPECT_TRUE(w.receiverStatus().ttffRunning);
    EXPECT_EQ(w.receiverStatus().inViewList[0], 0);
    EXPECT_EQ(w.receiverStatus().gpsSatellites[6].snr, 0);
    EXPECT_EQ(w.receiverStatus().satellitesInView, 12);

    for (int i = 0; i < 41; ++i) w.onTtffTick();
    EXPECT_EQ(c().ttffField->text(), "00:00:41");
    ASSERT_TRUE(receive("$GPGSA,A,1,,,,,,,,,,,,,,,*1E\r\n", "$GPGSA,A,1"));
    EXPECT_TRUE(w.timerActive(TimerId::ttff));
    ASSERT_TRUE(receive("$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39\r\n", "$GPGSA,A,3"));
    EXPECT_FALSE(w.timerActive(TimerId::ttff));
    EXPECT_FALSE(w.receiverStatus().ttffRunning);
    EXPECT_EQ(c().ttffField->text(), "00:00:41");
    EXPECT_EQ(c().fix->text(), "3D");
    EXPECT_EQ(c().usedCount->text(), "5");
    EXPECT_EQ(c().pdop->text(), "2.5");

    // The receiver announcing its version after a restart starts the count again.
    ASSERT_TRUE(receive("$PKTV600 Talvoro TQ2250,Talvoro Version 2.05*40\r\n", "$PKTV600"));
    EXPECT_EQ(c().version->text(), "2.05");
    EXPECT_EQ(c().ttffField->text(), "00:00:00");
    EXPECT_TRUE(w.timerActive(TimerId::ttff));
}

TEST_F(PortFixture, EnterIspWritesSentenceThenTokensAfterTheirPauses) {
    open();
    struct Arrival {
        std::string bytes;
        std::chrono::steady_clock::time_point at;
    };
    std::vector<Arrival> arrivals;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        std::string all;
        while (!done && all.size() < 25) {
            std::string got = pty.receive(1, 20ms);
            if (got.empty()) continue;
            all += got;
            arrivals.push_back({got, std::chrono::steady_clock::now()});
        }
    });
    c().enterIspButton->click();
    EXPECT_EQ(c().statusLine->text(), "Enter ISP Mode");
    QTest::qWait(100);
    done = true;
    reader.join();

    std::string all;
    for (const Arrival& a : arrivals) all += a.bytes;
    ASSERT_EQ(all, "\r\n$PKTVL601,9600*41\r\nXJQJ");
    auto arrivalOf = [&](size_t offset) {
        size_t seen = 0;
        for (const Arrival& a : arrivals) {
            seen += a.bytes.size();
            if (seen > offset) return a.at;
        }
        return arrivals.back().at;
    };
    // Lower bounds only: the pauses are at least this long however busy the machine.
    EXPECT_GE(arrivalOf(21) - arrivalOf(20), 150ms);  // "XJ" after the sentence's last byte
    EXPECT_GE(arrivalOf(23) - arrivalOf(22), 70ms);   // "QJ" after "XJ"
}

TEST_F(PortFixture, ReceivedLinesAreEchoedParsedAndShown) {
    open();
    ASSERT_TRUE(receive("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n", "$GPGGA"));
    EXPECT_EQ(c().trafficBox->text(), "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\n");
    EXPECT_EQ(c().latHemisphere->text(), "N048");
    EXPECT_EQ(c().latMinutes->text(), "07'02.28\"");
    EXPECT_EQ(c().lonHemisphere->text(), "E011");
    EXPECT_EQ(c().lonMinutes->text(), "31'00.00\"");
    EXPECT_EQ(c().altitude->text(), "545.4m");
    EXPECT_EQ(c().utcTime->text(), "12:35:19");
}

TEST_F(PortFixture, ALongBurstIsReadToTheLastLine) {
    open();
    // 6000 lines, about 400 KB, written as fast as the line takes them.
    std::string burst;
    for (int i = 0; i < 6000; ++i) {
        char utc[8];
        std::snprintf(utc, sizeof utc, "%02d%02d%02d", i / 3600, i / 60 % 60, i % 60);
        burst += "$GPGGA," + std::string(utc) + ",4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*00\r\n";
    }
    burst += "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
    // Written from a thread, as the receiver would, and given up after a
    // while so that a window that stops reading fails the test, not hangs it.
    std::thread sender([&] {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        size_t done = 0;
        while (done < burst.size() && std::chrono::steady_clock::now() < deadline) {
            ssize_t n = ::write(pty.masterFd(), burst.data() + done, burst.size() - done);
            if (n > 0) done += static_cast<size_t>(n);
            pollfd p{pty.masterFd(), POLLOUT, 0};
            if (n <= 0) ::poll(&p, 1, 100);
        }
    });
    // The box follows within a frame of the read-outs.
    const QString last = qs("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\n");
    const bool shown = QTest::qWaitFor(
        [&] { return c().utcTime->text() == "12:35:19" && c().trafficBox->text().endsWith(last); }, 20000);
    sender.join();
    ASSERT_TRUE(shown);
    EXPECT_EQ(c().trafficBox->line(c().trafficBox->lineCount() - 3),
              "$GPGGA,013959,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*00");
}

// Empty lines by the hundred thousand, whatever their line ends, leave the
// box within its 200 lines and 20 more, and the line after them is shown.
TEST_F(PortFixture, FloodsOfEmptyLinesKeepTheTrafficBoxBounded) {
    open();
    for (const EmptyLineFlood& flood : emptyLineFloods()) {
        const std::string after = std::string("$GPTXT,01,01,02,after ") + flood.name;
        ASSERT_TRUE(floodUntilShown(pty, flood, after, *c().trafficBox)) << flood.name;
        EXPECT_LE(c().trafficBox->lineCount(), 221) << flood.name;
        EXPECT_EQ(c().trafficBox->line(c().trafficBox->lineCount() - 2), qs(after)) << flood.name;
    }
}

TEST_F(PortFixture, TextWithoutLineEndIsShownWhenTheFlushTimerFires) {
    open();
    pty.send("login:");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.timerActive(TimerId::flush); }, 5000));
    EXPECT_EQ(c().trafficBox->text(), "");
    w.onFlushTimer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c().trafficBox->text() == "login:"; }, 5000));
    EXPECT_FALSE(w.timerActive(TimerId::flush));
}

TEST_F(PortFixture, AVanishedDeviceClosesThePortSoItCanBeReopened) {
    open();
    pty.hangUp();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.openSource() == Source::none; }, 5000));
    EXPECT_EQ(c().statusLine->text(), qs(pty.slavePath() + " closed!\r\n"));
    EXPECT_EQ(c().openButton->text(), "OPEN");
    EXPECT_FALSE(c().coldButton->isEnabled());
}

TEST_F(PortFixture, AGsvGroupRedrawsTheViewsAndTheBarScaleNeverShrinks) {
    open();
    // Inside the marker of a satellite at the zenith, clear of its label
    // and of the spokes: 8 px from the centre (90, 95), 15 degrees east of north.
    auto marker = [&] { return w.skyPicture().pixelColor(92, 87); };
    EXPECT_EQ(marker(), QColor(0, 0, 0));
    EXPECT_EQ(w.highestSnrSeen(), 20);

    ASSERT_TRUE(receive("$GPGSV,1,1,01,07,90,000,45*47\r\n", "$GPGSV"));
    EXPECT_EQ(marker(), QColor(128, 128, 128));
    EXPECT_EQ(w.highestSnrSeen(), 45);
    EXPECT_EQ(c().inViewCount->text(), "1");
    ASSERT_TRUE(receive("$GPGSA,A,3,07,,,,,,,,,,,,2.5,1.3,2.1*33\r\n", "$GPGSA"));
    ASSERT_TRUE(receive("$GPGSV,1,1,01,07,90,000,30*45\r\n", ",30*45"));
    EXPECT_EQ(marker(), QColor(0, 180, 80));
    EXPECT_EQ(w.highestSnrSeen(), 45);

    c().hotButton->click();
    EXPECT_EQ(marker(), QColor(0, 0, 0));
    EXPECT_EQ(w.highestSnrSeen(), 45);
}
