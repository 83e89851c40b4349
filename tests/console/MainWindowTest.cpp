#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include "MainWindow.h"
#include "TrafficBoxView.h"

using console::MainWindow;

namespace {

std::vector<QPushButton*> commandButtons(const console::MainWindowControls& c) {
    return {c.factoryButton,  c.hotButton,      c.warmButton,    c.coldButton,    c.versionButton,
            c.settingsButton, c.setBaudButton,  c.pktv101Button, c.pktv104Button, c.datumButton,
            c.pktv107Button,  c.setNmeaButton,  c.pktv110Button, c.pktv111Button, c.lowPowerButton,
            c.pktv113Button,  c.enterIspButton, c.noiseButton,   c.pktv300Button};
}

// Runs `check` on the modal dialog that `open` shows, then closes it.
template <typename Dialog, typename Check>
void onNextModal(Check check) {
    QTimer::singleShot(0, [check] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        check(dialog);
    });
}

}  // namespace

TEST(MainWindowStartUp, ShowsThePortAndDisablesEveryCommand) {
    MainWindow w;
    const auto& c = w.controls();
    EXPECT_EQ(w.windowTitle(), "Vantel 1.0.0");
    EXPECT_EQ(c.portLabel->text(), "COM1 9600");
    EXPECT_EQ(c.openButton->text(), "OPEN");
    EXPECT_FALSE(c.portLabel->isEnabled());
    EXPECT_TRUE(c.fileLabel->isHidden());
    EXPECT_TRUE(c.speedSelector->isHidden());
    EXPECT_EQ(c.speedSelector->currentText(), "X10");
    for (QPushButton* b : commandButtons(c)) EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    for (QPushButton* b :
         {c.openButton, c.comButton, c.fileButton, c.logButton, c.ttffButton, c.timerButton, c.exitIspButton})
        EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
}

TEST(MainWindowStartUp, ReadOutsStartAtTheirTexts) {
    MainWindow w;
    const auto& c = w.controls();
    const std::pair<QLabel*, const char*> fields[] = {
        {c.latHemisphere, "N000 00'00.00\""},
        {c.lonHemisphere, "E000 00'00.00\""},
        {c.latMinutes, "00'00.00\""},
        {c.lonMinutes, "00'00.00\""},
        {c.altitude, "0m"},
        {c.speed, "0 Km/h"},
        {c.course, "0 "},
        {c.pdop, "0.00"},
        {c.hdop, "0.00"},
        {c.vdop, "0.00"},
        {c.usedCount, "0"},
        {c.inViewCount, "0"},
        {c.fix, "NA"},
        {c.ttffField, "00:00:00"},
        {c.stopwatchField, "00:00:00"},
        {c.version, "unknown"},
        {c.date, "  Date"},
        {c.utcTime, "00:00:00"},
        {c.statusLine, ""},
    };
    for (const auto& [label, text] : fields) EXPECT_EQ(label->text(), QString::fromLatin1(text)) << text;
}

TEST(MainWindowStartUp, SecondaryButtonsExistButAreNeverShown) {
    MainWindow w;
    w.show();
    const auto& c = w.controls();
    for (QPushButton* b :
         {c.pktv101Button, c.pktv104Button, c.pktv107Button, c.pktv110Button, c.pktv111Button, c.pktv113Button,
          c.pktv300Button, c.enterIspButton, c.exitIspButton, c.versionButton, c.settingsButton, c.closeButton})
        EXPECT_FALSE(b->isVisible()) << b->text().toStdString();
    EXPECT_TRUE(c.noiseButton->isVisible());
}

TEST(MainWindowAbout, F1ShowsTheAboutBox) {
    MainWindow w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    bool seen = false;
    onNextModal<QMessageBox>([&seen](QMessageBox* box) {
        seen = true;
        EXPECT_EQ(box->windowTitle(), "About VTL Lite");
        EXPECT_TRUE(box->text().contains("Vantel"));
        EXPECT_TRUE(box->text().contains("1.0.0"));
        ASSERT_NE(box->button(QMessageBox::Ok), nullptr);
        box->button(QMessageBox::Ok)->click();
    });
    QTest::keyClick(&w, Qt::Key_F1);
    EXPECT_TRUE(seen);
}

class TrafficBox : public ::testing::Test {
protected:
    // Fills the box so it holds `lines` lines (the last one empty, after CR LF).
    void fill(int lines) {
        std::string text;
        for (int i = 1; i < lines; ++i) text += "line " + std::to_string(i) + "\r\n";
        w.appendToTrafficBox(text);
        ASSERT_EQ(box()->lineCount(), lines);
    }
    views::TrafficBoxView* box() { return w.controls().trafficBox; }
    QString firstLine() { return box()->line(0); }

    MainWindow w;
};

TEST_F(TrafficBox, At201LinesLosesItsFirst20BeforeTheNextText) {
    fill(201);
    w.appendToTrafficBox("$GPGGA\r\n");
    EXPECT_EQ(firstLine(), "line 21");
    EXPECT_EQ(box()->lineCount(), 201 - 20 + 1);
    EXPECT_TRUE(box()->text().endsWith("$GPGGA\n"));
}

// A receiver that ends its lines with CR alone sends no LF, so its text comes
// in big pieces full of line breaks; and one at the wrong rate sends no line
// end at all. Neither may grow the box without bound.
TEST_F(TrafficBox, StaysBoundedWithoutLineFeeds) {
    std::string crOnly;
    for (int i = 0; i < 5000; ++i)
        crOnly += "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,," + std::to_string(i) + "\r";
    for (int burst = 0; burst < 4; ++burst) w.appendToTrafficBox(crOnly);
    EXPECT_LE(box()->lineCount(), 201);
    EXPECT_TRUE(box()->text().endsWith(",4999\n"));

    w.appendToTrafficBox(std::string(1 << 20, 'x'));
    EXPECT_LE(box()->line(box()->lineCount() - 1).size(), 4096);
}

TEST_F(TrafficBox, At200LinesKeepsEverything) {
    fill(200);
    w.appendToTrafficBox("x");
    EXPECT_EQ(firstLine(), "line 1");
    EXPECT_TRUE(box()->text().endsWith("line 199\nx"));
}
