#include <gtest/gtest.h>
#include <unistd.h>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "HandheldWindow.h"
#include "Pixels.h"

using handheld::HandheldWindow;

namespace {

const QColor kWhite(255, 255, 255);
const QColor kSpokeLabel(200, 200, 0);

// Records message boxes instead of showing them.
struct RecordedBoxes {
    QStringList texts;
    HandheldWindow::MessageBox seam() {
        return [this](QWidget*, const QString& text) { texts << text; };
    }
};

}  // namespace

TEST(HandheldStartUp, CaptionSizeAndInitialTexts) {
    HandheldWindow w;
    const auto& c = w.controls();
    EXPECT_EQ(w.windowTitle(), "VantelCe V0.10");
    // 138 x 159 dialog units: the pocket device's 240 x 320 screen.
    EXPECT_NEAR(w.width(), 240, 4);
    EXPECT_NEAR(w.height(), 320, 4);
    const std::pair<QLabel*, const char*> fields[] = {
        {c.latitude, "N000\u00B000'00.00\""},
        {c.longitude, "E000\u00B000'00.00\""},
        {c.version, "Unkonwn"},
        {c.ttff, "00:00:00"},
        {c.fix, "NA"},
        {c.hdop, "00.0"},
        {c.pdop, "00.0"},
        {c.vdop, "00.0"},
        {c.speed, "0km/h"},
        {c.course, "0\u00B0"},
        {c.altitude, "0m"},
        {c.utcTime, "00:00:00"},
        {c.inView, "12"},
        {c.used, "0"},
    };
    for (const auto& [label, text] : fields) EXPECT_EQ(label->text(), QString::fromUtf8(text)) << text;
    EXPECT_EQ(c.openButton->text(), "Open");
    for (QPushButton* b : c.portCommands()) EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_EQ(c.hotButton->text(), "Hot");
    EXPECT_EQ(c.warmButton->text(), "Warm");
    EXPECT_EQ(c.coldButton->text(), "Cold");
    EXPECT_EQ(c.defaultButton->text(), "Def.");
    EXPECT_EQ(c.nmeaButton->text(), "NMEA");
    EXPECT_FALSE(w.timerActive(handheld::TimerId::ttff));
}

TEST(HandheldStartUp, PortListStartsOnCom8) {
    HandheldWindow w;
    QComboBox* list = w.controls().portList;
    ASSERT_GE(list->count(), 16);
    EXPECT_EQ(list->itemText(0), "COM1");
    EXPECT_EQ(list->itemText(15), "COM16");
    EXPECT_EQ(list->currentText(), "COM8");
    EXPECT_EQ(w.portName(), "COM8:");

    w.selectPort("COM3");
    EXPECT_EQ(w.portName(), "COM3:");
    w.selectPort("COM12:");
    EXPECT_EQ(list->currentText(), "COM12");
    const int before = list->count();
    w.selectPort("/dev/vantel-test-device");
    EXPECT_EQ(list->count(), before + 1);
    EXPECT_EQ(w.portName(), "/dev/vantel-test-device");
    w.selectPort("COM1");
    w.selectPort("/dev/vantel-test-device");  // already listed: not added twice
    EXPECT_EQ(list->count(), before + 1);
}

// The bars area is 236 x 54 px: twelve cells of width 17, 19.5 px apart,
// baseline 42; PRN labels below it.
// The closed list is narrow: the two-digit ports once all read "COM1".
TEST(HandheldStartUp, PortBoxShowsTwoDigitPortsWholeAndNamesThemInItsToolTip) {
    HandheldWindow w;
    w.show();
    QComboBox* list = w.controls().portList;
    w.selectPort("COM1");
    const QImage com1 = list->grab().toImage();
    for (int n = 10; n <= 16; ++n) {
        const QString name = QStringLiteral("COM%1").arg(n);
        w.selectPort(name);
        EXPECT_NE(list->grab().toImage(), com1) << name.toStdString();
        EXPECT_EQ(list->toolTip(), name + ":");
    }
    w.selectPort("/dev/vantel-test-device-with-a-long-name");
    EXPECT_EQ(list->toolTip(), "/dev/vantel-test-device-with-a-long-name");
}

TEST(HandheldStartUp, BarsShowTwelveEmptyLabelledColumns) {
    HandheldWindow w;
    const QImage bars = w.barsPicture();
    ASSERT_EQ(bars.size(), QSize(236, 54));
    const int lefts[12] = {1, 20, 40, 59, 79, 98, 118, 137, 157, 176, 196, 215};
    for (int k = 0; k < 12; ++k) {
        const int left = lefts[k];
        const QRect column(left + 3, 4, 11, 34);
        EXPECT_EQ(countColour(bars, column, kWhite), column.width() * column.height()) << "column " << k;
        EXPECT_GT(countDark(bars, QRect(left + 2, 42, 13, 10)), 3) << "label of column " << k;
    }
    EXPECT_EQ(w.highestSnrSeen(), 20);
}

// The sky area is 143 x 160 px: radius 69 about (71, 80); labels sit at
// elevation 8, 63 px out.
TEST(HandheldStartUp, SkyGridHasWhiteFillAndSpokeLabels) {
    HandheldWindow w;
    const QImage sky = w.skyPicture();
    ASSERT_EQ(sky.size(), QSize(143, 160));
    EXPECT_EQ(sky.pixelColor(5, 5), kWhite);
    EXPECT_EQ(sky.pixelColor(137, 154), kWhite);
    EXPECT_EQ(sky.pixelColor(78, 52).rgb(), QColor(0, 0, 0).rgb()) << "disc between rings";
    const struct {
        const char* label;
        QPoint at;
    } spokes[] = {{"360", {71, 17}}, {"90", {134, 80}}, {"180", {71, 143}}, {"270", {8, 80}}};
    for (const auto& s : spokes)
        EXPECT_GT(countColour(sky, QRect(s.at - QPoint(8, 6), QSize(17, 13)), kSpokeLabel), 3) << s.label;
    // Twelve labels all round; nothing of that colour inside the rings.
    EXPECT_EQ(countColour(sky, QRect(41, 50, 61, 61), kSpokeLabel), 0);
    EXPECT_GT(countColour(sky, sky.rect(), kSpokeLabel), 12 * 8);
}

TEST(HandheldPortErrors, OpenShowsThePortNameAndStaysClosed) {
    if (access("/dev/ttyS15", F_OK) == 0) GTEST_SKIP() << "this machine has a /dev/ttyS15";
    HandheldWindow w;
    RecordedBoxes boxes;
    w.setMessageBox(boxes.seam());
    w.selectPort("COM16");
    QTest::mouseClick(w.controls().openButton, Qt::LeftButton);
    w.selectPort("/dev/vantel-no-such-port");
    QTest::mouseClick(w.controls().openButton, Qt::LeftButton);
    EXPECT_EQ(boxes.texts, QStringList({"COM16: port open error!\nCOM16 (/dev/ttyS15): no such device",
                                        "/dev/vantel-no-such-port port open error!\n"
                                        "/dev/vantel-no-such-port: no such device"}));
    EXPECT_FALSE(w.portOpen());
    EXPECT_EQ(w.controls().openButton->text(), "Open");
    for (QPushButton* b : w.controls().portCommands()) EXPECT_FALSE(b->isEnabled());
}

TEST(HandheldPortErrors, ChangingThePortWhileClosedOnlySelects) {
    HandheldWindow w;
    RecordedBoxes boxes;
    w.setMessageBox(boxes.seam());
    w.selectPort("/dev/vantel-no-such-port");
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_FALSE(w.portOpen());
}
