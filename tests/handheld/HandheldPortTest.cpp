// The window on a pseudo-terminal: the test plays the receiver.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <functional>
#include <string_view>
#include <thread>

#include "EmptyLineFloods.h"
#include "HandheldWindow.h"
#include "Loopback.h"
#include "NmeaMessageDialog.h"
#include "Pixels.h"
#include "PortOpener.h"
#include "PtyPair.h"
#include "TrafficBoxView.h"

using handheld::HandheldWindow;
using handheld::TimerId;
using namespace std::chrono_literals;

namespace {

const char kGsv1[] = "$GPGSV,3,1,10,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45*00\r\n";
const char kGsv2[] = "$GPGSV,3,2,10,15,10,050,30,17,05,120,30,19,80,000,50,22,33,180,44*00\r\n";
const char kGsv3[] = "$GPGSV,3,3,10,24,50,270,40,31,30,210,38*00\r\n";

class HandheldPort : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        w.setMessageBox([this](QWidget*, const QString& text) { boxes << text; });
        w.selectPort(QString::fromStdString(pty.slavePath()));
        QTest::mouseClick(c().openButton, Qt::LeftButton);
        ASSERT_TRUE(w.portOpen()) << boxes.join(' ').toStdString();
    }
    // The receiver sends `bytes`; waits until the traffic box shows `shown`.
    bool receive(const std::string& bytes, const QString& shown) {
        pty.send(bytes);
        return QTest::qWaitFor([&] { return c().trafficBox->text().contains(shown); }, 5000);
    }
    bool receive(const std::string& line) {
        return receive(line, QString::fromLatin1(line.substr(0, line.find('\r')).c_str()));
    }
    const handheld::HandheldControls& c() { return w.controls(); }

    PtyPair pty;
    HandheldWindow w;
    QStringList boxes;
};

}  // namespace

TEST_F(HandheldPort, OpenAndCloseSwitchCaptionAndCommands) {
    EXPECT_EQ(c().openButton->text(), "Close");
    for (QPushButton* b : c().portCommands()) EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
    QTest::mouseClick(c().openButton, Qt::LeftButton);
    EXPECT_FALSE(w.portOpen());
    EXPECT_EQ(c().openButton->text(), "Open");
    for (QPushButton* b : c().portCommands()) EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(HandheldPort, RestartButtonsSendTheFramedSentenceAndStartTtff) {
    const std::pair<QPushButton*, const char*> cases[] = {
        {c().hotButton, "\r\n$PKTVL111,HOT*1B\r\n"},
        {c().warmButton, "\r\n$PKTVL111,WARM*41\r\n"},
        {c().coldButton, "\r\n$PKTVL111,COLD*4C\r\n"},
        {c().defaultButton, "\r\n$PKTVL111,FACTORY*1C\r\n"},
    };
    for (const auto& [button, wire] : cases) {
        w.onTtffTick();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(pty.receive(std::string(wire).size()), wire);
        EXPECT_EQ(c().ttff->text(), "00:00:00");
        EXPECT_TRUE(w.timerActive(TimerId::ttff));
        EXPECT_TRUE(w.receiverStatus().ttffRunning);
        EXPECT_EQ(w.receiverStatus().ttffSeconds, 0u);
    }
}

TEST_F(HandheldPort, OnlyAFixStopsTheMeasurement) {
    QTest::mouseClick(c().coldButton, Qt::LeftButton);
    w.onTtffTick();
    w.onTtffTick();
    EXPECT_EQ(c().ttff->text(), "00:00:02");
    ASSERT_TRUE(receive("$GPGSA,A,1,,,,,,,,,,,,,,,*1E\r\n"));
    EXPECT_EQ(c().fix->text(), "NA");
    EXPECT_TRUE(w.timerActive(TimerId::ttff));
    w.onTtffTick();
    EXPECT_EQ(c().ttff->text(), "00:00:03");
    ASSERT_TRUE(receive("$GPGSA,A,2,04,05,,,,,,,,,,,3.1,2.2,2.5*00\r\n"));
    EXPECT_EQ(c().fix->text(), "2D");
    EXPECT_EQ(c().used->text(), "2");
    EXPECT_EQ(c().hdop->text(), "2.2");
    EXPECT_EQ(c().pdop->text(), "3.1");
    EXPECT_EQ(c().vdop->text(), "2.5");
    EXPECT_FALSE(w.timerActive(TimerId::ttff));
    EXPECT_FALSE(w.receiverStatus().ttffRunning);
    EXPECT_EQ(c().ttff->text(), "00:00:03");
}

// Once the port is closed no receiver can report the fix that would stop
// the count: the measurement ends where it stood, whichever way the port went.
TEST_F(HandheldPort, ClosingThePortEndsTheMeasurement) {
    PtyPair other;
    ASSERT_TRUE(other.ok());
    const std::pair<const char*, std::function<void()>> closes[] = {
        {"Close", [&] { QTest::mouseClick(c().openButton, Qt::LeftButton); }},
        {"another port chosen", [&] { w.selectPort(QString::fromStdString(other.slavePath())); }},
        {"receiver unplugged", [&] { pty.hangUp(); }},
    };
    for (const auto& [name, close] : closes) {
        if (w.portOpen()) QTest::mouseClick(c().openButton, Qt::LeftButton);
        w.selectPort(QString::fromStdString(pty.slavePath()));
        QTest::mouseClick(c().openButton, Qt::LeftButton);
        ASSERT_TRUE(w.portOpen()) << name;
        QTest::mouseClick(c().coldButton, Qt::LeftButton);
        w.onTtffTick();
        w.onTtffTick();
        close();
        if (std::string_view(name) == "receiver unplugged") {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !w.portOpen(); }, 5000));
        }
        EXPECT_FALSE(w.timerActive(TimerId::ttff)) << name;
        EXPECT_FALSE(w.receiverStatus().ttffRunning) << name;
        w.onTtffTick();
        EXPECT_EQ(c().ttff->text(), "00:00:02") << name;
    }
}

TEST_F(HandheldPort, OnlyItsReceiversVersionReplyRestartsTtff) {
    const char* others[] = {
        "$PKTV600 Talvoro TQ2250X,Firmware Version 9.9*00\r\n",
        "$PKTV600,Firmware Version 9.9*00\r\n",
        "$PKTVL600,Firmware Version 9.9*00\r\n",
    };
    for (const char* line : others) ASSERT_TRUE(receive(line)) << line;
    EXPECT_EQ(c().version->text(), "Unkonwn");
    EXPECT_FALSE(w.timerActive(TimerId::ttff));

    ASSERT_TRUE(receive("$GPGSV,1,1,01,07,40,083,46*00\r\n"));
    ASSERT_TRUE(receive("$PKTV600 Talvoro TQ2250,Firmware Version 1.2*00\r\n"));
    EXPECT_EQ(c().version->text(), "1.2");
    EXPECT_EQ(c().ttff->text(), "00:00:00");
    EXPECT_TRUE(w.timerActive(TimerId::ttff));
    EXPECT_EQ(w.receiverStatus().gpsSatellites[6].snr, 46) << "the status is not cleared";
}

TEST_F(HandheldPort, ReadOutsComeWithoutAChecksumTest) {
    ASSERT_TRUE(receive("$GPGGA,123519,4807.038,N,12100.000,W,1,08,0.9,545.4,M,46.9,M,,*FF\r\n"));
    ASSERT_TRUE(receive("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*zz\r\n"));
    EXPECT_EQ(c().latitude->text(), QString::fromUtf8("N048\u00B007'02.28\""));
    EXPECT_EQ(c().longitude->text(), QString::fromUtf8("W121\u00B000'00.00\""));
    EXPECT_EQ(c().altitude->text(), "545.4m");
    EXPECT_EQ(c().utcTime->text(), "12:35:19");
    EXPECT_EQ(c().speed->text(), "41 km/h");
    EXPECT_EQ(c().course->text(), QString::fromUtf8("84\u00B0"));
}

// Carriage return ends a line; line feeds are dropped; past 30 lines the
// oldest 20 go.
TEST_F(HandheldPort, TrafficBoxShowsLinesAtCarriageReturnAndKeepsItShort) {
    ASSERT_TRUE(receive("half\nway\r\n", "halfway"));
    EXPECT_EQ(c().trafficBox->text(), "halfway\n");
    std::string lines;
    for (int i = 2; i <= 40; ++i) lines += "line " + std::to_string(i) + "\r\n";
    ASSERT_TRUE(receive(lines, "line 40"));
    const QStringList shown = c().trafficBox->text().split('\n');
    ASSERT_EQ(shown.size(), 21);  // 20 lines and the empty one after the last line end
    EXPECT_EQ(shown.first(), "line 21");
    EXPECT_EQ(shown[19], "line 40");
}

// LF-only line ends never complete a line on the handheld: the box keeps the
// newest few kilobytes of such a line instead of all of it.
TEST_F(HandheldPort, TrafficBoxStaysShortWhenNoCarriageReturnComes) {
    std::string stream;
    for (int i = 0; i < 3000; ++i)
        stream += "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,," + std::to_string(i) + "\n";
    // More than the terminal holds: written from a thread while the window reads.
    std::thread feeder([&] { pty.send(stream + "\r\n"); });
    const bool shown = QTest::qWaitFor([&] { return c().trafficBox->text().contains(",2999"); }, 20000);
    if (!shown) pty.hangUp();  // lets the feeder's write end
    feeder.join();
    ASSERT_TRUE(shown);
    // Each 4 KB piece of the unfinished line trims it: one piece on top at most.
    EXPECT_LE(c().trafficBox->text().size(), 2 * 4096 + 1);
    EXPECT_FALSE(c().trafficBox->text().contains(",1\n"));
    ASSERT_TRUE(receive("line\r\n"));
    EXPECT_TRUE(c().trafficBox->text().endsWith(",2999\nline\n"));
}

// Empty lines by the hundred thousand, whatever their line ends, leave the
// box within its 30 lines and 20 more, and the line after them is shown; and
// the box remembers nothing of what it dropped (no undo history).
TEST_F(HandheldPort, FloodsOfEmptyLinesKeepTheTrafficBoxBounded) {
    for (const EmptyLineFlood& flood : emptyLineFloods()) {
        const std::string after = std::string("$GPTXT,01,01,02,after ") + flood.name;
        ASSERT_TRUE(floodUntilShown(pty, flood, after, *c().trafficBox)) << flood.name;
        EXPECT_LE(c().trafficBox->lineCount(), 51) << flood.name;
        EXPECT_EQ(c().trafficBox->line(c().trafficBox->lineCount() - 2), QString::fromStdString(after)) << flood.name;
    }
}

TEST_F(HandheldPort, GsvGroupWithALostMessageIsNeitherCountedNorDrawn) {
    const QImage bars = w.barsPicture();
    const QImage sky = w.skyPicture();
    ASSERT_TRUE(receive(kGsv1));
    ASSERT_TRUE(receive(kGsv3));
    EXPECT_EQ(c().inView->text(), "12");
    EXPECT_EQ(w.barsPicture(), bars);

    pty.send(std::string(kGsv1) + kGsv2 + kGsv3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return c().inView->text() == "10"; }, 5000));
    const QImage drawn = w.barsPicture();
    EXPECT_NE(drawn, bars);
    EXPECT_EQ(w.highestSnrSeen(), 50);
    // Ten cells of width 21, 23.4 px apart: the tenth (PRN 31, SNR 38 of 50)
    // starts at x 211 and has a grey bar from row 11.
    const QRect tenth(214, 28, 14, 9);
    EXPECT_EQ(countColour(drawn, tenth, QColor(150, 150, 150)), tenth.width() * tenth.height());
    EXPECT_EQ(w.skyPicture(), sky) << "the sky grid has no markers";
}

// SNR 75 and 15 on a scale of 20: two cells of width 114, at x 1 and 119.
TEST_F(HandheldPort, SnrOfSeventyFiveFillsItsColumnUnlabelledAndLeavesTheScale) {
    ASSERT_TRUE(receive("$GPGSV,1,1,02,05,40,100,75,06,20,200,15*00\r\n"));
    EXPECT_EQ(w.highestSnrSeen(), 20);
    const QImage bars = w.barsPicture();
    const QColor grey(150, 150, 150);
    const QRect strong(4, 3, 108, 36);
    EXPECT_EQ(countColour(bars, strong, grey), strong.width() * strong.height()) << "full, no label";
    const QRect weak(121, 12, 108, 27);
    EXPECT_GT(countColour(bars, weak, QColor(255, 255, 255)), 5) << "15 is labelled inside its bar";
    EXPECT_EQ(bars.pixelColor(150, 8).rgb(), QColor(255, 255, 255).rgb()) << "above the weak bar";
}

TEST_F(HandheldPort, PortChangeReopensOrReportsTheFailure) {
    PtyPair other;
    ASSERT_TRUE(other.ok());
    w.selectPort(QString::fromStdString(other.slavePath()));
    EXPECT_TRUE(w.portOpen());
    EXPECT_EQ(c().openButton->text(), "Close");
    QTest::mouseClick(c().coldButton, Qt::LeftButton);
    EXPECT_EQ(other.receive(20), "\r\n$PKTVL111,COLD*4C\r\n");

    w.selectPort("/dev/vantel-no-such-port");
    EXPECT_EQ(boxes, QStringList({"COM port open error!\n/dev/vantel-no-such-port: no such device"}));
    EXPECT_FALSE(w.portOpen());
    EXPECT_EQ(c().openButton->text(), "Open");
    for (QPushButton* b : c().portCommands()) EXPECT_FALSE(b->isEnabled());
}

TEST_F(HandheldPort, DeviceLossClosesThePort) {
    pty.hangUp();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.portOpen(); }, 5000));
    EXPECT_EQ(c().openButton->text(), "Open");
    for (QPushButton* b : c().portCommands()) EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(HandheldPort, MessageDialogOkSendsBothSentencesAndKeepsTheChoice) {
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<handheld::NmeaMessageDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        QTest::mouseClick(d->messageButton(5), Qt::LeftButton);  // GPZDA
        d->rateList(5)->setCurrentIndex(7);
        d->rateList(2)->setCurrentIndex(2);
        QTest::mouseClick(d->okButton(), Qt::LeftButton);
    });
    QTest::mouseClick(c().nmeaButton, Qt::LeftButton);
    const std::string wire =
        "\r\n$PKTVL108,GGA,GSA,GSV,RMC,ZDA*15\r\n"
        "\r\n$PKTVL103,GGA,1,GSA,1,GSV,3,RMC,1,ZDA,8*08\r\n";
    EXPECT_EQ(pty.receive(wire.size()), wire);
    EXPECT_EQ(w.messageRates().selection, (std::vector<int>{0, 2, 3, 4, 6}));

    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<handheld::NmeaMessageDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->summary()->text(), "GGA1 GSA1 GSV3 RMC1 ZDA8 ");
        QTest::mouseClick(d->clearButton(), Qt::LeftButton);
        QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
    });
    QTest::mouseClick(c().nmeaButton, Qt::LeftButton);
    EXPECT_EQ(pty.drain(200ms), "");
    EXPECT_EQ(w.messageRates().selection.size(), 5u);
}

TEST(HandheldNetwork, ATypedTcpSourceTakesCommandsAndItsDropClosesThePort) {
    HandheldWindow w;
    QStringList boxes;
    w.setMessageBox([&](QWidget*, const QString& text) { boxes << text; });
    const LoopbackSocket listener = loopbackSocket();
    const QString source = QString::fromStdString(listener.url());
    QLineEdit* edit = w.controls().portList->lineEdit();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, source);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(w.portName(), source);
    QTest::mouseClick(w.controls().openButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.portOpen(); }, 5000)) << boxes.join(' ').toStdString();
    for (QPushButton* b : w.controls().portCommands()) EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
    serial::UniqueFd peer = acceptWithin(listener.fd.get());
    QTest::mouseClick(w.controls().coldButton, Qt::LeftButton);
    char buf[64] = {};
    const serial::IoResult r = serial::readWithTimeout(peer.get(), buf, sizeof buf, 5000);
    EXPECT_EQ(std::string(buf, r.count), "\r\n$PKTVL111,COLD*4C\r\n");
    peer.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.portOpen(); }, 5000));
    EXPECT_EQ(w.controls().openButton->text(), "Open");
    EXPECT_TRUE(boxes.isEmpty());
}

TEST(HandheldNetwork, AUdpSourceIsReadOnlyAndARefusedOneSaysWhy) {
    HandheldWindow w;
    QStringList boxes;
    w.setMessageBox([&](QWidget*, const QString& text) { boxes << text; });
    const std::uint16_t port = freeLoopbackPort(SOCK_DGRAM);
    w.selectPort(QStringLiteral("udp://127.0.0.1:%1").arg(port));
    QTest::mouseClick(w.controls().openButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.portOpen(); }, 5000)) << boxes.join(' ').toStdString();
    for (QPushButton* b : w.controls().portCommands()) EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    const LoopbackSocket sender = loopbackSocket(SOCK_DGRAM);
    const sockaddr_in to = loopbackAddress(port);
    const std::string gsv(kGsv1);
    ::sendto(sender.fd.get(), gsv.data(), gsv.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.controls().trafficBox->text().contains("$GPGSV,3,1"); }, 5000));
    QTest::mouseClick(w.controls().openButton, Qt::LeftButton);
    EXPECT_FALSE(w.portOpen());

    const std::uint16_t gone = freeLoopbackPort();
    w.selectPort(QStringLiteral("tcp://127.0.0.1:%1").arg(gone));
    QTest::mouseClick(w.controls().openButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.isEmpty(); }, 5000));
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("tcp://127.0.0.1:%1 port open error!\ncannot connect").arg(gone)))
        << boxes[0].toStdString();
    EXPECT_FALSE(w.portOpen());
    EXPECT_EQ(w.controls().openButton->text(), "Open");
}

TEST(HandheldNetwork, ALostSourceIsConnectedAgainWhenReconnectingIsOn) {
    views::setReconnectEnabled(true);
    HandheldWindow w;
    QStringList boxes;
    w.setMessageBox([&](QWidget*, const QString& text) { boxes << text; });
    const LoopbackSocket listener = loopbackSocket();
    const auto acceptOne = [&] { return acceptWithin(listener.fd.get()); };
    w.selectPort(QString::fromStdString(listener.url()));
    QTest::mouseClick(w.controls().openButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.portOpen(); }, 5000));
    acceptOne().reset();  // accepted and dropped at once
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.portOpen(); }, 5000));
    w.onReconnectTimer();  // the pause is the timer's
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.portOpen(); }, 5000));
    EXPECT_TRUE(acceptOne().valid());
    EXPECT_TRUE(boxes.isEmpty());
    views::setReconnectEnabled(false);
}

// The fixture's window opened the pty: the next window starts on it, and
// a --port given to the program still wins.
TEST_F(HandheldPort, TheNextWindowStartsOnThePortThatOpened) {
    HandheldWindow next;
    EXPECT_EQ(next.portName(), QString::fromStdString(pty.slavePath()));
    next.selectPort("COM3");
    EXPECT_EQ(next.portName(), "COM3:");
}
