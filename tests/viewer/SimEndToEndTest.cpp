#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "SatelliteColour.h"
#include "SetupPanel.h"
#include "TrafficView.h"
#include "StatusPanel.h"
#include "ViewerWindow.h"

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

// A four-constellation receiver in Munich, far outside the grid: the panel
// follows its fix and draws bars in every system's hue.
TEST(SimEndToEnd, MultiConstellationReceiverOutsideTheGridIsDrawnWhole) {
    const QString sim = QStringLiteral(VANTEL_BIN_DIR) + "/receiver-sim";
    if (!QFileInfo(sim).isExecutable()) GTEST_SKIP() << "receiver-sim is not built";
    QProcess process;
    process.start(sim, {"--gnss", "gps,glonass,galileo,beidou", "--nmea", "4.11", "--lat", "48.14", "--lon", "11.58",
                        "--rate", "2", "--duration", "20"});
    ASSERT_TRUE(process.waitForStarted(5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return process.canReadLine(); }, 5000));
    const std::string path = process.readLine().trimmed().toStdString();

    ViewerOptions options;
    options.extraPorts = [path] { return std::vector<std::string>{path}; };
    ViewerWindow window(options);
    window.selectPort(path);
    window.setupPanel()->toggleOpen();
    ASSERT_TRUE(window.device().isOpen());
    const auto drawsEverySystem = [&] {
        const QImage& image = window.statusPanel()->render();
        for (nmea::GnssSystem system :
             {nmea::GnssSystem::gps, nmea::GnssSystem::glonass, nmea::GnssSystem::galileo, nmea::GnssSystem::beidou}) {
            const QRgb used =
                views::satelliteColour(views::MarkStyle::ViewerBar, views::SatelliteUse::GpsUsed3D, system).rgb();
            const QRgb tracked =
                views::satelliteColour(views::MarkStyle::ViewerBar, views::SatelliteUse::GpsIdle, system).rgb();
            bool found = false;
            for (int base : {185, 300})
                for (int x = 0; x < image.width() && !found; ++x) {
                    const QRgb c = image.pixel(x, base - 1);
                    found = c == used || c == tracked;
                }
            if (!found) return false;
        }
        return true;
    };
    EXPECT_TRUE(QTest::qWaitFor(drawsEverySystem, 10000));
    EXPECT_EQ(window.device().stateCode(), ReceiverDevice::kValidFix);
    window.setupPanel()->toggleOpen();
    process.terminate();
    process.waitForFinished(5000);
}
