// The window against receiver-sim, in real time.
#include <gtest/gtest.h>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "HandheldWindow.h"
#include "SimProcess.h"
#include "TrafficBoxView.h"

using handheld::HandheldWindow;
using handheld::TimerId;

// The sim answers a restart at once with its version reply (which starts
// the measurement again) and reports its first 2D fix 3 s after the command.
TEST(HandheldAgainstSim, ColdStartTtffStopsAtTheSimulatedTime) {
    SimProcess sim;
    ASSERT_TRUE(sim.start({"--ttff-cold", "3", "--restart-pause", "0", "--seed", "5"}));
    HandheldWindow w;
    w.setMessageBox([](QWidget*, const QString& text) { ADD_FAILURE() << text.toStdString(); });
    w.selectPort(QString::fromStdString(sim.slavePath()));
    w.openClose();
    ASSERT_TRUE(w.portOpen());
    const auto& c = w.controls();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.fix->text() == "3D"; }, 10000)) << "no fix before the restart";
    EXPECT_NE(c.latitude->text(), QString::fromUtf8("N000\u00B000'00.00\""));
    EXPECT_NE(c.utcTime->text(), "00:00:00");

    QTest::mouseClick(c.coldButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.version->text() != "Unkonwn"; }, 10000)) << "no version reply";
    EXPECT_EQ(c.version->text(), "1.2");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.timerActive(TimerId::ttff); }, 20000)) << "no fix after the restart";
    EXPECT_TRUE(c.fix->text() == "2D" || c.fix->text() == "3D") << c.fix->text().toStdString();
    EXPECT_GE(w.receiverStatus().ttffSeconds, 2u);
    EXPECT_LE(w.receiverStatus().ttffSeconds, 4u);
    EXPECT_FALSE(c.trafficBox->text().isEmpty());
}
