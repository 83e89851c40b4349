// The main window as the campaign window's host: reachable only with the
// port open, restarts through the window's own road, restart buttons locked
// while a campaign runs, a device loss ending the campaign with its runs.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include "Checksum.h"
#include "MainWindow.h"
#include "PtyPair.h"

using console::MainWindow;
using console::Source;

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

constexpr int kHotIndex = 0;
const std::string kHotRestartOnTheWire = "\r\n$PKTVL111,HOT*1B\r\n";

class CampaignHostFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    void openPort(PtyPair& on) {
        w.selectPort(qs(on.slavePath()), 9600);
        if (w.openSource() == Source::none) w.openClose();
        ASSERT_EQ(w.openSource(), Source::port);
    }
    void pressCtrlT() { QTest::keyClick(&w, Qt::Key_T, Qt::ControlModifier); }
    // Opens the context menu and reports its campaign entry; triggers it when enabled.
    bool contextEntryEnabled() {
        bool enabled = false;
        bool found = false;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* a : menu->actions()) {
                if (a->text() != "TTFF campaign") continue;
                found = true;
                enabled = a->isEnabled();
            }
            menu->close();
            if (enabled) w.campaignAction()->trigger();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), w.mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(&w, &event);
        EXPECT_TRUE(found) << "no campaign entry in the context menu";
        return enabled;
    }
    // One hot run against the pty's "receiver", campaign window settings applied.
    void startHotCampaign(int runs) {
        pressCtrlT();
        ASSERT_NE(w.campaignWindow(), nullptr);
        auto* cw = w.campaignWindow();
        cw->findChild<QComboBox*>("mode")->setCurrentIndex(kHotIndex);
        cw->findChild<QSpinBox*>("runs")->setValue(runs);
        cw->findChild<QSpinBox*>("pause")->setValue(0);
        QTest::mouseClick(cw->findChild<QPushButton*>("start"), Qt::LeftButton);
        ASSERT_EQ(pty.receive(kHotRestartOnTheWire.size()), kHotRestartOnTheWire);
    }
    // The receiver answers the restart and reaches a 3D fix.
    void answerWithFix() {
        for (const char* s :
             {"$PKTV600 Talvoro TQ2250,Firmware Version 1.2", "$GPGSA,A,3,02,03,05,,,,,,,,,,1.5,0.9,1.2",
              "$GPGSV,1,1,04,02,64,079,40,03,83,354,46,05,84,181,44,09,05,319,51"})
            pty.send(nmea::withChecksum(s) + "\r\n");
    }
    std::vector<QPushButton*> restartButtons() {
        const auto& c = w.controls();
        return {c.factoryButton, c.hotButton, c.warmButton, c.coldButton, c.pktv111Button};
    }
    bool restartButtonsEnabled() {
        bool all = true, none = true;
        for (QPushButton* b : restartButtons()) (b->isEnabled() ? none : all) = false;
        EXPECT_TRUE(all || none) << "restart buttons disagree";
        return all;
    }
    int tableRows() { return w.campaignWindow()->findChild<QTableWidget*>("runs table")->rowCount(); }

    PtyPair pty;
    MainWindow w;
};

}  // namespace

TEST_F(CampaignHostFixture, CampaignWindowIsOutOfReachWithoutAnOpenPort) {
    EXPECT_FALSE(w.campaignAction()->isEnabled());
    pressCtrlT();
    EXPECT_FALSE(contextEntryEnabled());
    EXPECT_EQ(w.campaignWindow(), nullptr);

    // A replay is no port to restart either.
    QTemporaryFile recording;
    ASSERT_TRUE(recording.open());
    recording.write(nmea::withChecksum("$GPGGA,120000,,,,,0,00,,,M,,M,,").append("\r\n").c_str());
    recording.flush();
    w.selectReplayFile(recording.fileName());
    w.openClose();
    ASSERT_EQ(w.openSource(), Source::replay);
    EXPECT_FALSE(w.campaignAction()->isEnabled());
    pressCtrlT();
    EXPECT_EQ(w.campaignWindow(), nullptr);
}

TEST_F(CampaignHostFixture, CtrlTAndTheContextMenuOpenOneWindowOnceThePortIsOpen) {
    openPort(pty);
    EXPECT_TRUE(w.campaignAction()->isEnabled());
    pressCtrlT();
    console::CampaignWindow* first = w.campaignWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), "TTFF campaign");
    EXPECT_TRUE(first->findChild<QPushButton*>("start")->isEnabled());

    first->close();
    EXPECT_TRUE(contextEntryEnabled());
    EXPECT_EQ(w.campaignWindow(), first);
    EXPECT_TRUE(first->isVisible());
}

TEST_F(CampaignHostFixture, RestartButtonsAreLockedWhileACampaignRunsAndEachRunShowsAsARestart) {
    openPort(pty);
    w.controls().version->setText("2.05");
    startHotCampaign(1);
    EXPECT_EQ(w.controls().statusLine->text(), "TTFF Hot Start");
    EXPECT_EQ(w.controls().version->text(), "unknown");
    EXPECT_EQ(w.controls().ttffField->text(), "00:00:00");
    EXPECT_FALSE(restartButtonsEnabled());
    EXPECT_TRUE(w.controls().versionButton->isEnabled()) << "only the restarts are the campaign's";

    answerWithFix();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.campaignWindow()->running(); }, 5000));
    EXPECT_EQ(tableRows(), 1);
    EXPECT_EQ(w.campaignWindow()->campaign()->runs()[0].outcome, campaign::Outcome::fixed);
    EXPECT_TRUE(restartButtonsEnabled());
    EXPECT_EQ(w.controls().fix->text(), "3D") << "the main window read the same bytes";
}

TEST_F(CampaignHostFixture, DeviceLossEndsTheCampaignKeepsItsRunsAndFreesTheButtons) {
    openPort(pty);
    startHotCampaign(3);
    answerWithFix();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.campaignWindow()->campaign()->currentRun() == 2; }, 5000));
    EXPECT_EQ(pty.receive(kHotRestartOnTheWire.size()), kHotRestartOnTheWire);

    pty.hangUp();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.openSource() == Source::none; }, 5000));
    console::CampaignWindow* cw = w.campaignWindow();
    EXPECT_FALSE(cw->running());
    ASSERT_EQ(cw->campaign()->runs().size(), 2u);
    EXPECT_EQ(cw->campaign()->runs()[0].outcome, campaign::Outcome::fixed);
    EXPECT_EQ(cw->campaign()->runs()[1].outcome, campaign::Outcome::deviceLost);
    EXPECT_EQ(tableRows(), 2);
    EXPECT_EQ(cw->findChild<QLabel*>("status")->text(), "The device went away after 2 runs");
    EXPECT_FALSE(cw->findChild<QPushButton*>("start")->isEnabled());
    EXPECT_TRUE(cw->findChild<QPushButton*>("exportCsv")->isEnabled());
    EXPECT_FALSE(w.campaignAction()->isEnabled());

    PtyPair replugged;
    openPort(replugged);
    EXPECT_TRUE(restartButtonsEnabled());
    EXPECT_TRUE(cw->findChild<QPushButton*>("start")->isEnabled());
}
