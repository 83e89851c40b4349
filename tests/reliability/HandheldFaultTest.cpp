// The handheld window when the receiver goes away and when another program
// holds the port.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "FaultSupport.h"
#include "HandheldWindow.h"
#include "PtyPair.h"

namespace reliability {
namespace {

class HandheldFaults : public ::testing::Test {
protected:
    HandheldFaults() {
        w.setMessageBox([this](QWidget*, const QString& text) { shown << text; });
    }
    const handheld::HandheldControls& c() const { return w.controls(); }

    QTemporaryDir dir;
    handheld::HandheldWindow w;
    QStringList shown;
};

TEST_F(HandheldFaults, DeviceLossClosesThePortIdlesAndReopens) {
    const QString link = dir.filePath("gps0");
    SimReceiver sim;
    ASSERT_TRUE(sim.start(link, {"--rate", "5", "--hangup-after", "3"}));
    w.selectPort(link);
    w.openClose();
    ASSERT_TRUE(w.portOpen()) << shown.join('|').toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c().fix->text() == "3D"; }, 10000));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.portOpen(); }, 20000)) << "the loss went unnoticed";
    EXPECT_EQ(c().openButton->text(), "Open");
    EXPECT_FALSE(c().coldButton->isEnabled());
    const double idleCpu = cpuWhileIdle(2000);
    EXPECT_LT(idleCpu, 0.5) << "CPU keeps running after the device went away";
    RecordProperty("cpu_seconds_in_2s_after_loss", std::to_string(idleCpu));

    ASSERT_TRUE(sim.waitForExit(5000));
    SimReceiver again;
    ASSERT_TRUE(again.start(link, {"--rate", "5", "--lat", "48.1173", "--lon", "11.5"}));
    w.openClose();
    ASSERT_TRUE(w.portOpen()) << shown.join('|').toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return c().latitude->text().startsWith("N048"); }, 10000));
    EXPECT_TRUE(shown.isEmpty()) << shown.join('|').toStdString();
    w.openClose();
}

TEST_F(HandheldFaults, PortHeldByAnotherProgramFailsThenOpensOnceFree) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    PortHolder holder;
    ASSERT_TRUE(holder.hold(pty.slavePath()));
    w.selectPort(QString::fromStdString(pty.slavePath()));
    w.openClose();
    EXPECT_FALSE(w.portOpen());
    EXPECT_EQ(shown, QStringList{w.portName() + " port open error!\n" + w.portName() + ": in use by another program"});
    EXPECT_EQ(c().openButton->text(), "Open");
    EXPECT_FALSE(c().coldButton->isEnabled());

    holder.release();
    w.openClose();
    ASSERT_TRUE(w.portOpen());
    pty.send("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return c().latitude->text().startsWith("N048"); }, 5000));
    w.openClose();
}

}  // namespace
}  // namespace reliability
