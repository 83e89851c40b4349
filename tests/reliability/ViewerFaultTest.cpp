// The viewer when the receiver goes away and when another program holds the port.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "FaultSupport.h"
#include "ViewerWindow.h"
#include "PtyPair.h"
#include "SetupPanel.h"

namespace reliability {
namespace {

bool listHas(const QListWidget* list, const QString& prefix) {
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith(prefix)) return true;
    return false;
}

class ViewerFaults : public ::testing::Test {
protected:
    void makeWindow(const std::string& port) {
        viewer::ViewerOptions options;
        options.extraPorts = [port] { return std::vector<std::string>{port}; };
        window = std::make_unique<viewer::ViewerWindow>(options);
        window->selectPort(port);
        setup = window->setupPanel();
    }
    // Opens through the panel, where a message box is expected; returns its text.
    QString openExpectingMessage() {
        QString shown;
        QTimer::singleShot(0, setup, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                detail = box->informativeText();
                box->accept();
            }
        });
        setup->toggleOpen();
        QTest::qWait(0);  // the timer has fired before `shown` goes
        return shown;
    }

    QString detail;  // the reason under the box's own text
    QTemporaryDir dir;
    std::unique_ptr<viewer::ViewerWindow> window;
    viewer::SetupPanel* setup = nullptr;
};

TEST_F(ViewerFaults, DeviceLossClosesTheLinkIdlesAndReopens) {
    const QString link = dir.filePath("gps0");
    SimReceiver sim;
    ASSERT_TRUE(sim.start(link, {"--rate", "5", "--hangup-after", "3"}));
    makeWindow(link.toStdString());
    setup->toggleOpen();
    ASSERT_TRUE(window->device().isOpen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return listHas(setup->trafficList(), "$GPRMC"); }, 10000));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->device().isOpen(); }, 20000)) << "the loss went unnoticed";
    EXPECT_EQ(setup->openButton()->text(), "Open GPS");
    const double idleCpu = cpuWhileIdle(2000);
    EXPECT_LT(idleCpu, 0.5) << "CPU keeps running after the device went away";
    RecordProperty("cpu_seconds_in_2s_after_loss", std::to_string(idleCpu));

    ASSERT_TRUE(sim.waitForExit(5000));
    SimReceiver again;
    ASSERT_TRUE(again.start(link, {"--rate", "5"}));
    setup->trafficList()->clear();
    setup->toggleOpen();
    ASSERT_TRUE(window->device().isOpen());
    EXPECT_TRUE(QTest::qWaitFor([&] { return listHas(setup->trafficList(), "$GPRMC"); }, 10000));
    setup->toggleOpen();
}

TEST_F(ViewerFaults, PortHeldByAnotherProgramFailsThenOpensOnceFree) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    PortHolder holder;
    ASSERT_TRUE(holder.hold(pty.slavePath()));
    makeWindow(pty.slavePath());
    EXPECT_EQ(openExpectingMessage(), "Can not open COMPORT.");
    EXPECT_EQ(detail, QString::fromStdString(pty.slavePath() + ": in use by another program"));
    EXPECT_FALSE(window->device().isOpen());
    EXPECT_EQ(setup->openButton()->text(), "Open GPS");
    EXPECT_TRUE(setup->scanButton()->isEnabled());

    holder.release();
    setup->toggleOpen();
    ASSERT_TRUE(window->device().isOpen());
    pty.send("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return listHas(setup->trafficList(), "$GPRMC"); }, 5000));
    setup->toggleOpen();
}

}  // namespace
}  // namespace reliability
