#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <memory>
#include <thread>

#include "Loopback.h"
#include "PortOpener.h"
#include "PtyPair.h"
#include "ScanDialog.h"
#include "SetupPanel.h"
#include "SingleInstance.h"
#include "StatusPanel.h"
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
    QListWidget* traffic() const { return setup->trafficList(); }
    bool waitForEntry(const QString& text) {
        return QTest::qWaitFor([&] { return entries(traffic()).contains(text); }, 5000);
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
    EXPECT_EQ(entries(traffic()),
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
    EXPECT_EQ(traffic()->item(0)->text(), "$GPGGA,49,,,,,,,1.0,1.0,M*00");
}

TEST_F(WindowFixture, CommandsGoOnTheWireAndDoneFollows) {
    setup->sendCommand(Command::HotStart);  // closed: ignored
    EXPECT_EQ(traffic()->count(), 0);
    setup->toggleOpen();
    QTest::mouseClick(setup->hotButton(), Qt::LeftButton);
    EXPECT_EQ(pty.receive(43), "\r\n$PSRF104,0,0,0,96000,237759,922,12,1*2B\r\n");
    ASSERT_TRUE(waitForEntry("           ...Done"));
    EXPECT_EQ(traffic()->item(1)->text(), "$PSRF104,0,0,0,96000,237759,922,12,1*");

    QTest::mouseClick(setup->powerSaveBox(), Qt::LeftButton);
    EXPECT_TRUE(setup->powerSaveBox()->isChecked());
    EXPECT_EQ(pty.receive(24), "$PSRF107,0,400,1000*08\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return traffic()->count() == 5; }, 5000));
    QTest::mouseClick(setup->augmentationBox(), Qt::LeftButton);
    EXPECT_EQ(pty.receive(19), "\r\n$PSRF108,01*03\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return traffic()->count() == 7; }, 5000));
    EXPECT_EQ(entries(traffic()).mid(3),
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
    const auto discAtZenith = [&] {
        const QImage& image = panel->render();
        for (int y = 66; y <= 80; ++y)
            for (int x = 70; x <= 86; ++x)
                if (image.pixel(x, y) == qRgb(255, 0, 0)) return true;
        return false;
    };
    setup->toggleOpen();
    pty.send("$GLGSV,1,1,01,70,90,000,40,1*00\r\n");
    pty.send("$GNRMC,010203.00,A,2500.00000,N,12130.00000,E,0.0,,140705,,,A,V*00\r\n");
    EXPECT_TRUE(QTest::qWaitFor(discAtZenith, 5000));
    EXPECT_TRUE(waitForEntry("$GNRMC,010203.00,A,2500.00000,N,12130.00000,E,0.0,,140705,,,A,V*00"));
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

TEST(SingleInstance, SecondClaimAsksTheFirstToComeForward) {
    const QString name = QString("skyscope-test-%1-%2").arg(getuid()).arg(QCoreApplication::applicationPid());
    SingleInstance first(name);
    ASSERT_TRUE(first.claim());
    int raised = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++raised; });
    std::atomic<bool> secondClaimed{true};
    // The second start runs its own blocking connect, as a second process would.
    std::thread second([&] {
        SingleInstance other(name);
        secondClaimed = other.claim();
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return raised == 1; }, 5000));
    second.join();
    EXPECT_FALSE(secondClaimed);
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return entries(setup->trafficList()).contains(shown); }, 5000));
    peer.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return setup->openButton()->text() == "Open GPS"; }, 5000));
    EXPECT_EQ(entries(setup->trafficList()).last(), "GPS Close..");
    setup->onReconnectTimer();  // the pause is the timer's
    EXPECT_TRUE(acceptOne().valid());
    EXPECT_EQ(setup->openButton()->text(), "Close GPS");
    setup->toggleOpen();
    views::setReconnectEnabled(false);
    // Leave no remembered source to the tests after this one.
    QSettings(QSettings::IniFormat, QSettings::UserScope, "vantel", "network-sources").clear();
}
