#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "ViewerWindow.h"
#include "SetupPanel.h"
#include "TrafficView.h"
#include "StatusPanel.h"

using namespace viewer;

namespace {

bool anyStartsWith(const TrafficView* list, const QString& prefix) {
    for (const QString& e : list->lines())
        if (e.startsWith(prefix)) return true;
    return false;
}

}  // namespace

// The whole viewer against the simulated receiver: it shows the fix, its
// commands reach the receiver, and it closes cleanly when the device goes.
TEST(SimEndToEnd, ShowsFixSendsCommandsAndSurvivesHangUp) {
    const QString sim = QStringLiteral(VANTEL_BIN_DIR) + "/receiver-sim";
    if (!QFileInfo(sim).isExecutable()) GTEST_SKIP() << "receiver-sim is not built";
    QTemporaryDir dir;
    const QString log = dir.filePath("commands.log");
    QProcess process;
    process.start(sim, {"--command-log", log, "--hangup-after", "6", "--rate", "2"});
    ASSERT_TRUE(process.waitForStarted(5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return process.canReadLine(); }, 5000));
    const std::string path = process.readLine().trimmed().toStdString();

    ViewerOptions options;
    options.extraPorts = [path] { return std::vector<std::string>{path}; };
    auto window = std::make_unique<ViewerWindow>(options);
    SetupPanel* setup = window->setupPanel();
    window->selectPort(path);
    setup->toggleOpen();
    ASSERT_TRUE(window->device().isOpen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return anyStartsWith(setup->trafficList(), "$GPRMC"); }, 10000));
    EXPECT_TRUE(window->statusPanel()->attached());
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->device().stateCode() == ReceiverDevice::kValidFix; }, 10000));

    QTest::mouseClick(setup->coldButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return setup->trafficList()->lines().contains("           ...Done"); }, 5000));

    EXPECT_TRUE(QTest::qWaitFor([&] { return setup->trafficList()->lines().contains("GPS Close.."); }, 15000));
    EXPECT_FALSE(window->device().isOpen());
    EXPECT_EQ(setup->openButton()->text(), "Open GPS");
    process.waitForFinished(5000);

    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("$PSRF104,0,0,0,96000,237759,922,12,4*2E"));
}
