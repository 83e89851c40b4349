#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <memory>
#include <thread>

#include "Loopback.h"
#include "PortOpener.h"
#include "PtyPair.h"
#include "SatelliteColour.h"
#include "ScanDialog.h"
#include "SetupPanel.h"
#include "SingleInstance.h"
#include "StatusPanel.h"
#include "TrafficView.h"
#include "ViewerWindow.h"

using namespace viewer;
using namespace std::chrono_literals;

namespace {

const std::string kRmc = "$GPRMC,010203,A,2500.0000,N,12100.0000,E,0.0,0.0,140705,,*00\r\n";

QStringList entries(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

// COM1 is a pseudo-terminal the test plays the receiver on; other names fail.
struct WindowFixture : ::testing::Test {
    PtyPair pty;
    std::unique_ptr<ViewerWindow> window;
    SetupPanel* setup = nullptr;

    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        ViewerOptions options;
        options.resolve = [this](std::string_view name) {
            return name == "COM1:" ? pty.slavePath() : std::string("/nonexistent/tty");
        };
        window = std::make_unique<ViewerWindow>(options);
        setup = window->setupPanel();
    }
    TrafficView* traffic() const { return setup->trafficList(); }
    bool waitForEntry(const QString& text) {
        return QTest::qWaitFor([&] { return traffic()->lines().contains(text); }, 5000);
    }
};

}  // namespace

TEST_F(WindowFixture, OpenAndCloseSetCaptionsMessagesAndEnabledStates) {
    EXPECT_FALSE(setup->hotButton()->isEnabled());
    EXPECT_TRUE(setup->scanButton()->isEnabled());
    EXPECT_EQ(setup->portList()->currentText(), "COM1:");
    EXPECT_EQ(setup->baudList()->currentText(), "4800");
    EXPECT_EQ(setup->portList()->count(), 10);

    QTest::mouseClick(setup->openButton(), Qt::LeftButton);
    EXPECT_EQ(setup->openButton()->text(), "Close GPS");
    for (QWidget* w : {static_cast<QWidget*>(setup->hotButton()), static_cast<QWidget*>(setup->coldButton()),
                       static_cast<QWidget*>(setup->warmButton()), static_cast<QWidget*>(setup->powerSaveBox()),
                       static_cast<QWidget*>(setup->augmentationBox())}) {
        EXPECT_TRUE(w->isEnabled());
    }
    EXPECT_FALSE(setup->scanButton()->isEnabled());
    pty.send("noise\r\n" + kRmc);
    ASSERT_TRUE(waitForEntry(QString::fromStdString(kRmc.substr(0, kRmc.size() - 2))));

    QTest::mouseClick(setup->openButton(), Qt::LeftButton);
    EXPECT_EQ(setup->openButton()->text(), "Open GPS");
    EXPECT_TRUE(setup->scanButton()->isEnabled());
    EXPECT_FALSE(setup->coldButton()->isEnabled());
    EXPECT_EQ(traffic()->lines(),
              (QStringList{"GPS Open...", QString::fromStdString(kRmc.substr(0, kRmc.size() - 2)), "GPS Close.."}));
}

TEST_F(WindowFixture, FailedOpenShowsMessageAndStaysClosed) {
    setup->portList()->setCurrentIndex(1);
    QString shownText, shownTitle;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        shownText = box->text();
        shownTitle = box->windowTitle();
        box->accept();
    });
    setup->toggleOpen();
    EXPECT_EQ(shownText, "Can not open COMPORT.");
    EXPECT_EQ(shownTitle, "Skyscope");
    EXPECT_FALSE(window->device().isOpen());
    EXPECT_EQ(setup->openButton()->text(), "Open GPS");
    EXPECT_EQ(traffic()->count(), 0);
}

TEST_F(WindowFixture, TrafficListDropsOldestReceivedLineBeyond100) {
    setup->toggleOpen();
    std::string burst;
    for (int i = 0; i < 150; ++i) burst += "$GPGGA," + std::to_string(i) + ",,,,,,,1.0,1.0,M*00\r\n";
    pty.send(burst);
    ASSERT_TRUE(waitForEntry("$GPGGA,149,,,,,,,1.0,1.0,M*00"));
    EXPECT_EQ(traffic()->count(), 101);
    EXPECT_EQ(traffic()->lines().at(0), "$GPGGA,49,,,,,,,1.0,1.0,M*00");
}

TEST_F(WindowFixture, CommandsGoOnTheWireAndDoneFollows) {
    setup->sendCommand(Command::HotStart);  // closed: ignored
    EXPECT_EQ(traffic()->count(), 0);
    setup->toggleOpen();
    QTest::mouseClick(setup->hotButton(), Qt::LeftButton);
    EXPECT_EQ(pty.receive(43), "\r\n$PSRF104,0,0,0,96000,237759,922,12,1*2B\r\n");
    ASSERT_TRUE(waitForEntry("           ...Done"));
    EXPECT_EQ(traffic()->lines().at(1), "$PSRF104,0,0,0,96000,237759,922,12,1*");

    QTest::mouseClick(setup->powerSaveBox(), Qt::LeftButton);
    EXPECT_TRUE(setup->powerSaveBox()->isChecked());
    EXPECT_EQ(pty.receive(24), "$PSRF107,0,400,1000*08\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return traffic()->count() == 5; }, 5000));
    QTest::mouseClick(setup->augmentationBox(), Qt::LeftButton);
    EXPECT_EQ(pty.receive(19), "\r\n$PSRF108,01*03\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return traffic()->count() == 7; }, 5000));
    EXPECT_EQ(traffic()->lines().mid(3),
              (QStringList{"$PSRF107,0,400,1000*", "           ...Done", "$PSRF108,01*", "           ...Done"}));
}

TEST_F(WindowFixture, DeviceVanishingClosesTheLinkCleanly) {
    setup->toggleOpen();
    pty.send(kRmc);
    ASSERT_TRUE(QTest::qWaitFor([&] { return traffic()->count() == 2; }, 5000));
    std::this_thread::sleep_for(50ms);
    pty.hangUp();
    ASSERT_TRUE(waitForEntry("GPS Close.."));
    EXPECT_FALSE(window->device().isOpen());
    EXPECT_EQ(setup->openButton()->text(), "Open GPS");
    EXPECT_TRUE(setup->scanButton()->isEnabled());
}

TEST_F(WindowFixture, StatusPanelDrawsFixOnlyWhileOpen) {
    StatusPanel* panel = window->statusPanel();
    const QImage closed = panel->render().copy();
    setup->toggleOpen();
    pty.send("$GPGSV,1,1,01,05,90,000,40*00\r\n" + kRmc);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->render() != closed; }, 5000));
    setup->toggleOpen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->attached(); }, 5000));
    EXPECT_EQ(panel->render(), closed);
}

// A receiver of several constellations sends its fix as $GNRMC only.
TEST_F(WindowFixture, GnStreamMovesThePanelAtEachGnrmc) {
    StatusPanel* panel = window->statusPanel();
    const QRgb glonassTracked =
        views::satelliteColour(views::MarkStyle::ViewerDisc, views::SatelliteUse::GpsIdle, nmea::GnssSystem::glonass)
            .rgb();
    const auto discAtZenith = [&] {
        const QImage& image = panel->render();
        for (int y = 66; y <= 80; ++y)
            for (int x = 64; x <= 92; ++x)
                if (image.pixel(x, y) == glonassTracked) return true;
        return false;
    };
    setup->toggleOpen();
    pty.send("$GLGSV,1,1,01,70,90,000,40,1*00\r\n");
    pty.send("$GNRMC,010203.00,A,2500.00000,N,12130.00000,E,0.0,,140705,,,A,V*00\r\n");
    EXPECT_TRUE(QTest::qWaitFor(discAtZenith, 5000));
    EXPECT_TRUE(waitForEntry("$GNRMC,010203.00,A,2500.00000,N,12130.00000,E,0.0,,140705,,,A,V*00"));
    setup->toggleOpen();
}

// The panel used to keep its first picture for any fix outside the grid's
// positive quadrant (here: Munich) while the traffic list ran on.
TEST_F(WindowFixture, FixInEuropeUpdatesThePanel) {
    StatusPanel* panel = window->statusPanel();
    const QImage closed = panel->render().copy();
    setup->toggleOpen();
    pty.send(kRmc);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->render() != closed; }, 5000));
    ASSERT_TRUE(waitForEntry(QString::fromStdString(kRmc).trimmed()));
    QCoreApplication::processEvents();
    const QImage taiwan = panel->render().copy();
    pty.send("$GPRMC,010204,A,4807.0380,N,01131.0000,E,0.0,0.0,140705,,*00\r\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->render() != taiwan; }, 5000));
    setup->toggleOpen();
}

namespace {

// Plays receivers on two pseudo-terminals: a GPRMC every 200 ms on each.
struct TwoReceivers {
    PtyPair com3, com5;
    std::atomic<bool> running{true};
    std::thread feeder{[this] {
        while (running) {
            for (PtyPair* p : {&com3, &com5}) {
                [[maybe_unused]] ssize_t n = ::write(p->masterFd(), kRmc.data(), kRmc.size());
            }
            std::this_thread::sleep_for(200ms);
        }
    }};
    ~TwoReceivers() {
        running = false;
        feeder.join();
    }
    ViewerOptions options() {
        ViewerOptions o;
        o.resolve = [this](std::string_view name) {
            if (name == "COM3:") return com3.slavePath();
            if (name == "COM5:") return com5.slavePath();
            return std::string("/nonexistent/tty");
        };
        return o;
    }
};

std::vector<std::string> comNames() {
    std::vector<std::string> names;
    for (int n = 1; n <= 10; ++n) names.push_back("COM" + std::to_string(n) + ":");
    return names;
}

}  // namespace

TEST(ScanDialog, FindsReceiversOnCom3AndCom5AndOkSelectsThirdEntry) {
    TwoReceivers receivers;
    ViewerOptions options = receivers.options();
    ViewerWindow window(options);
    SetupPanel* setup = window.setupPanel();
    QStringList listed;
    QString firstHeader, secondHeader;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<ScanDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "GPS Scanning");
        firstHeader = dialog->headerText();
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->currentIndex() == 0; }, 5000));
        secondHeader = dialog->headerText();
        EXPECT_TRUE(QTest::qWaitFor([&] { return entries(dialog->resultList()).contains("Scan completed."); }, 60000));
        listed = entries(dialog->resultList());
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    setup->scan();
    EXPECT_EQ(firstHeader, "Scanning finished");
    EXPECT_EQ(secondHeader, "Baudrate 4800 Scanning COM1...");
    EXPECT_EQ(listed, (QStringList{"Scan COM1...(Open failed)", "Scan COM2...(Open failed)", "Scan COM3...Found GPS!",
                                   "Scan COM4...(Open failed)", "Scan COM5...Found GPS!", "Scan COM6...(Open failed)",
                                   "Scan COM7...(Open failed)", "Scan COM8...(Open failed)",
                                   "Scan COM9...(Open failed)", "Scan COM10...(Open failed)", "Scan completed."}));
    EXPECT_EQ(setup->portList()->currentIndex(), 2);
    EXPECT_EQ(setup->portList()->currentText(), "COM3:");
}

TEST(ScanDialog, CancelAfterAFindGivesMinusOne) {
    TwoReceivers receivers;
    ViewerOptions options = receivers.options();
    ScanDialog dialog(comNames(), 9600, options);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.foundIndex() == 2; }, 10000));
    EXPECT_EQ(dialog.headerText(), "Baudrate 9600 Scanning COM3...");
    dialog.reject();
    EXPECT_EQ(dialog.foundIndex(), -1);
}

TEST(ScanDialog, SilentPortIsNoneAfterTheWaitAndLaterEntriesFollowCom10) {
    PtyPair silent;
    ViewerOptions options;
    options.resolve = [&](std::string_view name) {
        return name == "/dev/ttyUSB7" ? silent.slavePath() : std::string("/nonexistent/tty");
    };
    options.scan = {10ms, 300ms};
    std::vector<std::string> names = comNames();
    names.push_back("/dev/ttyUSB7");
    ScanDialog dialog(names, 4800, options);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return entries(dialog.resultList()).contains("Scan completed."); }, 10000));
    const QStringList listed = entries(dialog.resultList());
    ASSERT_EQ(listed.size(), 12);
    EXPECT_EQ(listed[10], "Scan /dev/ttyUSB7...(None)");
    EXPECT_EQ(dialog.foundIndex(), -1);
    EXPECT_EQ(dialog.headerText(), "Scanning finished");
}

// A by-id device name is wider than the list: its middle gives way so that
// the result stays in sight; the tooltip keeps the whole line.
TEST(ScanDialog, LongDeviceNameKeepsItsResultInSight) {
    const std::string longName = "/dev/serial/by-id/usb-Prolific_Technology_Inc._USB-Serial_Controller_D-if00-port0";
    PtyPair silent;
    ViewerOptions options;
    options.resolve = [&](std::string_view name) {
        return name == longName ? silent.slavePath() : std::string("/nonexistent/tty");
    };
    options.scan = {10ms, 300ms};
    std::vector<std::string> names = comNames();
    names.push_back(longName);
    ScanDialog dialog(names, 4800, options);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return entries(dialog.resultList()).contains("Scan completed."); }, 10000));
    const QListWidgetItem* item = dialog.resultList()->item(10);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->text().startsWith("Scan /dev/")) << item->text().toStdString();
    EXPECT_TRUE(item->text().endsWith("port0...(None)")) << item->text().toStdString();
    EXPECT_LE(dialog.resultList()->fontMetrics().horizontalAdvance(item->text()),
              dialog.resultList()->viewport()->width());
    EXPECT_EQ(item->toolTip().toStdString(), "Scan " + longName + "...(None)");
}

// The closed box shows the end of a long device name (where by-id names
// differ); its tooltip and the opened list give the whole of it.
TEST(SetupPanel, LongPortNameIsWholeInTooltipAndList) {
    const std::string longName = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    ViewerOptions options;
    options.extraPorts = [&] { return std::vector<std::string>{longName}; };
    ViewerWindow window(options);
    QComboBox* ports = window.setupPanel()->portList();
    EXPECT_EQ(ports->toolTip(), "COM1:");
    window.selectPort(longName);
    EXPECT_EQ(ports->toolTip().toStdString(), longName);
    EXPECT_EQ(ports->itemData(ports->currentIndex(), Qt::ToolTipRole).toString().toStdString(), longName);
    EXPECT_GE(ports->view()->minimumWidth(), ports->fontMetrics().horizontalAdvance(QString::fromStdString(longName)));
}

TEST(SingleInstance, SecondClaimAsksTheFirstToComeForward) {
    QTemporaryDir dir;
    const InstancePlace place{dir.filePath("instance"), {}};
    SingleInstance first(place);
    ASSERT_EQ(first.claim(), SingleInstance::Claim::Owner);
    int raised = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++raised; });
    std::atomic<SingleInstance::Claim> secondClaim{SingleInstance::Claim::Owner};
    // The second start runs its own blocking connect, as a second process would.
    std::thread second([&] {
        SingleInstance other(place);
        secondClaim = other.claim();
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return raised == 1; }, 5000));
    second.join();
    EXPECT_EQ(secondClaim.load(), SingleInstance::Claim::Raised);
}

// The traffic list measures lines itself: the widest line held can be
// scrolled fully into sight, and once it has left the list the range shrinks.
TEST(TrafficView, HorizontalRangeFollowsTheWidestLineHeld) {
    TrafficView view;
    view.resize(120, 60);
    view.show();
    const QString wide = "$GPGSV,3,1,12,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45*75";
    view.addLine("$GPGGA");
    view.addLine(wide);
    const int reach = view.horizontalScrollBar()->maximum() + view.viewport()->width();
    EXPECT_GE(reach, QFontMetrics(view.font()).horizontalAdvance(wide));
    for (int i = 0; i < 2; ++i) view.addLine("$GPRMC", 1);
    EXPECT_EQ(view.lines(), (QStringList{"$GPRMC", "$GPRMC"}));
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);
}

TEST_F(WindowFixture, TheNextWindowStartsOnThePortAndRateThatOpened) {
    setup->baudList()->setCurrentText("38400");
    setup->portList()->setCurrentIndex(0);
    setup->toggleOpen();
    ASSERT_TRUE(window->device().isOpen());
    setup->toggleOpen();
    setup->portList()->setCurrentIndex(4);
    setup->baudList()->setCurrentText("4800");
    ViewerWindow next;
    EXPECT_EQ(next.setupPanel()->portList()->currentText(), "COM1:");
    EXPECT_EQ(next.setupPanel()->baudList()->currentText(), "38400");
}

// A source typed into the port box: a loopback bridge the test plays, which
// drops the connection; with reconnecting on the panel connects again.
TEST(ViewerNetwork, ATypedTcpSourceIsReadAndReconnectedAfterADrop) {
    const LoopbackSocket listener = loopbackSocket();
    const QString source = QString::fromStdString(listener.url());
    const auto acceptOne = [&] { return acceptWithin(listener.fd.get()); };
    views::setReconnectEnabled(true);
    ViewerWindow window(ViewerOptions{});
    SetupPanel* setup = window.setupPanel();
    setup->portList()->lineEdit()->setText(source);
    QTest::mouseClick(setup->openButton(), Qt::LeftButton);
    serial::UniqueFd peer = acceptOne();
    ASSERT_TRUE(peer.valid());
    EXPECT_TRUE(setup->hotButton()->isEnabled());
    ::send(peer.get(), kRmc.data(), kRmc.size(), MSG_NOSIGNAL);
    const QString shown = QString::fromStdString(kRmc.substr(0, kRmc.size() - 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return setup->trafficList()->lines().contains(shown); }, 5000));
    peer.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return setup->openButton()->text() == "Open GPS"; }, 5000));
    EXPECT_EQ(setup->trafficList()->lines().last(), "GPS Close..");
    setup->onReconnectTimer();  // the pause is the timer's
    EXPECT_TRUE(acceptOne().valid());
    EXPECT_EQ(setup->openButton()->text(), "Close GPS");
    setup->toggleOpen();
    views::setReconnectEnabled(false);
    // Leave no remembered source to the tests after this one.
    QSettings(QSettings::IniFormat, QSettings::UserScope, "vantel", "network-sources").clear();
}
