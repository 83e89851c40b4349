// The desktop window opens at its seed size and layout, grows with the
// user's resize (views scale, the traffic box takes the height) and keeps
// its size for the next run.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPaintEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include "Checksum.h"
#include "DialogUnits.h"
#include "MainWindow.h"
#include "ProgramSettings.h"
#include "PtyPair.h"
#include "TrafficBoxView.h"
#include "WindowSizeMemory.h"

using console::MainWindow;

namespace {

const QSize kLarge(1200, 700);

// The settings file the window keeps its size in, emptied around each test.
QString settingsFile() {
    return views::ProgramSettings(QStringLiteral("vantel")).fileName();
}

class WindowSize : public ::testing::Test {
protected:
    void SetUp() override { QFile::remove(settingsFile()); }
    void TearDown() override { QFile::remove(settingsFile()); }
};

// 35 satellites of GPS, SBAS, GLONASS, Galileo, BeiDou and QZSS (receiver-sim, NMEA 4.11).
const char kFiveSystemSky[] =
    "$GNGSA,A,3,01,05,13,14,18,19,22,31,32,40,,,1.1,0.7,0.9,1*3A\r\n"
    "$GPGSV,4,1,16,01,82,292,44,05,58,201,41,13,32,100,32,14,84,315,49,1*6A\r\n"
    "$GPGSV,4,2,16,15,05,205,24,18,43,143,31,19,77,254,43,22,81,255,45,1*69\r\n"
    "$GPGSV,4,3,16,23,12,248,25,28,10,233,22,29,13,068,24,30,06,139,24,1*6F\r\n"
    "$GPGSV,4,4,16,31,77,162,46,32,81,246,44,40,56,234,38,48,38,134,34,1*61\r\n"
    "$GLGSV,2,1,05,70,61,215,38,72,25,179,28,78,75,118,43,79,33,118,30,1*73\r\n"
    "$GLGSV,2,2,05,80,55,156,35,1*41\r\n"
    "$GAGSV,2,1,06,02,10,005,26,07,06,201,20,16,52,123,40,19,34,081,34,7*71\r\n"
    "$GAGSV,2,2,06,32,73,263,42,35,12,073,25,7*77\r\n"
    "$GBGSV,2,1,06,02,81,069,44,04,52,291,38,20,24,103,25,26,76,045,47,1*73\r\n"
    "$GBGSV,2,2,06,35,17,038,24,44,57,176,40,1*7B\r\n"
    "$GQGSV,1,1,02,05,59,344,40,06,75,088,47,1*6E\r\n";

// Four GPS satellites, two of them used: the markers of a GPS-only receiver.
const char kGpsSky[] =
    "$GPGSA,A,3,05,13,,,,,,,,,,,1.8,0.9,1.5*31\r\n"
    "$GPGSV,1,1,04,05,58,201,41,13,32,100,32,14,84,315,49,22,81,255,45*79\r\n";

// Shows the window on the pty and feeds it `sentences`; true once the
// receiver model holds `satellites` satellites.
bool showsSky(MainWindow& w, PtyPair& pty, const char* sentences, std::size_t satellites) {
    w.selectPort(QString::fromStdString(pty.slavePath()), 9600);
    w.show();
    w.openClose();
    pty.send(sentences);
    return QTest::qWaitFor([&] { return w.receiverStatus().sky.satellites().size() == satellites; }, 5000);
}

// Counts the paint events a widget gets.
struct PaintCounter : QObject {
    explicit PaintCounter(QWidget& w) { w.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++count;
        return false;
    }
    int count = 0;
};

}  // namespace

TEST_F(WindowSize, OpensAtTheSeedSizeAndLayout) {
    MainWindow w;
    w.show();
    EXPECT_EQ(w.size(), console::mainWindowSize());
    EXPECT_EQ(w.minimumSize(), console::mainWindowSize());
    EXPECT_EQ(w.controls().skyArea, dlu::rect(1, 1, 120, 116));
    EXPECT_EQ(w.controls().barsArea, dlu::rect(1, 117, 120, 49));
    for (const auto& [widget, start] : w.controls().startPlaces) {
        if (widget == w.controls().barsScroll) continue;
        EXPECT_EQ(widget->geometry(), start) << widget->objectName().toStdString();
    }
}

TEST_F(WindowSize, GrowingScalesTheViewsAndGivesTheTrafficBoxTheHeight) {
    MainWindow w;
    w.show();
    const auto& c = w.controls();
    const QRect sky = c.skyArea, bars = c.barsArea, traffic = c.trafficBox->geometry();
    const QRect cold = c.coldButton->geometry();
    w.resize(kLarge);
    ASSERT_EQ(w.size(), kLarge);

    EXPECT_GT(c.skyArea.width(), sky.width() * 2);
    EXPECT_GT(c.skyArea.height(), sky.height() * 2);
    EXPECT_GT(c.barsArea.width(), bars.width() * 2);
    EXPECT_EQ(c.barsArea.top() - c.skyArea.bottom(), bars.top() - sky.bottom());
    EXPECT_EQ(w.skyPicture().deviceIndependentSize().toSize(), c.skyArea.size());
    // Every extra row goes to the traffic box; the rows below it stay at the bottom.
    EXPECT_EQ(c.trafficBox->height(), traffic.height() + kLarge.height() - console::mainWindowSize().height());
    EXPECT_GT(c.trafficBox->width(), traffic.width());
    EXPECT_EQ(kLarge.height() - c.coldButton->geometry().bottom(), console::mainWindowSize().height() - cold.bottom());
    EXPECT_LE(c.trafficBox->geometry().right(), kLarge.width());
    // The controls stand beside the views, not over them.
    EXPECT_GT(c.openButton->x(), c.skyArea.right());
    EXPECT_GT(c.trafficBox->x(), c.barsArea.right());
}

// Wrapped, the bars of 35 satellites need about four rows of readable labels.
TEST_F(WindowSize, BarsOfManySatellitesScrollAtTheStartSizeAndWrapWhenLarge) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    MainWindow w;
    ASSERT_TRUE(showsSky(w, pty, kFiveSystemSky, 35));
    const QScrollBar* scroll = w.controls().barsScroll;

    const QImage first = w.barsPicture();
    EXPECT_FALSE(scroll->isHidden());
    EXPECT_GT(scroll->maximum(), 0);
    w.controls().barsScroll->setValue(scroll->maximum());
    EXPECT_NE(w.barsPicture(), first);

    // A new sky repaints the bars, not their scroll bar, which did not change.
    PaintCounter windowPaints(w), scrollPaints(*w.controls().barsScroll);
    QTest::qWait(50);
    windowPaints.count = scrollPaints.count = 0;
    pty.send(kFiveSystemSky);
    ASSERT_TRUE(QTest::qWaitFor([&] { return windowPaints.count > 0; }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(scrollPaints.count, 0);

    w.resize(1600, 1000);
    w.barsPicture();
    EXPECT_TRUE(scroll->isHidden());
    EXPECT_EQ(w.barsPicture().deviceIndependentSize().toSize(), w.controls().barsArea.size());
}

// The window paints its sky and bars straight onto the screen: what it
// shows must be the very pictures, whatever the window's size and the
// receiver's sky, and where the bars are scrolled to.
TEST_F(WindowSize, TheSkyAndTheBarsOnScreenAreTheirPictures) {
    struct Case {
        const char* name;
        const char* sentences;
        std::size_t satellites;
    };
    const auto shown = [](MainWindow& w, const QRect& area) {
        return w.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    };
    for (const Case& c : {Case{"GPS only", kGpsSky, 4}, Case{"five systems", kFiveSystemSky, 35}}) {
        PtyPair pty;
        ASSERT_TRUE(pty.ok());
        MainWindow w;
        ASSERT_TRUE(showsSky(w, pty, c.sentences, c.satellites)) << c.name;
        for (const QSize size : {console::mainWindowSize(), kLarge}) {
            w.resize(size);
            EXPECT_EQ(shown(w, w.controls().skyArea), w.skyPicture().convertToFormat(QImage::Format_RGB32)) << c.name;
            QScrollBar* scroll = w.controls().barsScroll;
            for (const bool scrolled : {false, true}) {
                if (scrolled) scroll->setValue(scroll->maximum());
                const QImage bars = shown(w, console::barsPictureArea(w.controls()));
                EXPECT_EQ(bars, w.barsPicture().convertToFormat(QImage::Format_RGB32)) << c.name << scrolled;
            }
        }
    }
}

// The sentences with every GSV field `field` (counted from the first
// satellite's number, 0) changed by `by`.
std::string changedSky(const char* sentences, int field, int by) {
    std::string out;
    for (std::string_view rest = sentences; !rest.empty();) {
        std::string_view line = rest.substr(0, rest.find("\r\n"));
        rest.remove_prefix(std::min(rest.size(), line.size() + 2));
        std::string text(line.substr(0, line.find('*')));
        if (text.find("GSV") != std::string::npos) {
            std::vector<std::string> fields;
            for (std::size_t at = 0;;) {
                const std::size_t comma = text.find(',', at);
                fields.push_back(text.substr(at, comma - at));
                if (comma == std::string::npos) break;
                at = comma + 1;
            }
            for (std::size_t i = 4 + static_cast<std::size_t>(field);
                 i + 3 - static_cast<std::size_t>(field) < fields.size(); i += 4)
                if (!fields[i].empty()) fields[i] = std::to_string(std::stoi(fields[i]) + by);
            text.clear();
            for (std::size_t i = 0; i < fields.size(); ++i) text += (i ? "," : "") + fields[i];
        }
        out += nmea::withChecksum(text) + "\r\n";
    }
    return out;
}

// Paint regions a widget gets.
struct PaintRegions : QObject {
    explicit PaintRegions(QWidget& w) { w.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
    QRegion painted;
};

// Satellites move by a degree in a minute or more: an epoch whose sky looks
// as the one shown (only the signal levels changed) paints the bars, not
// the sky, and the screen still shows the sky's picture; a satellite that
// moved paints it again.
TEST_F(WindowSize, AnUnchangedSkyIsNotPaintedAgainAndAMovedOneIs) {
    struct Case {
        const char* name;
        const char* sentences;
        std::size_t satellites;
    };
    for (const Case& c : {Case{"GPS only", kGpsSky, 4}, Case{"five systems", kFiveSystemSky, 35}}) {
        PtyPair pty;
        ASSERT_TRUE(pty.ok());
        MainWindow w;
        ASSERT_TRUE(showsSky(w, pty, c.sentences, c.satellites)) << c.name;
        const QRect sky = w.controls().skyArea;
        const auto onScreen = [&] {
            return w.screen()->grabWindow(w.winId()).toImage().copy(sky).convertToFormat(QImage::Format_RGB32);
        };
        const auto firstSatellite = [&] { return w.receiverStatus().sky.satellites()[0]; };
        QTest::qWait(50);
        PaintRegions regions(w);
        const int snr = firstSatellite().snr;
        pty.send(changedSky(c.sentences, 3, 1));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return firstSatellite().snr == snr + 1 && !regions.painted.isEmpty(); }, 5000))
            << c.name;
        QTest::qWait(50);
        EXPECT_TRUE(regions.painted.intersects(console::barsPictureArea(w.controls()))) << c.name;
        EXPECT_FALSE(regions.painted.intersects(sky)) << c.name;
        EXPECT_EQ(onScreen(), w.skyPicture().convertToFormat(QImage::Format_RGB32)) << c.name;

        regions.painted = QRegion();
        const int azimuth = firstSatellite().azimuth;
        pty.send(changedSky(c.sentences, 2, 1));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return firstSatellite().azimuth == azimuth + 1 && regions.painted.intersects(sky); }, 5000))
            << c.name;
        QTest::qWait(50);
        EXPECT_EQ(onScreen(), w.skyPicture().convertToFormat(QImage::Format_RGB32)) << c.name;
    }
}

TEST_F(WindowSize, IsRememberedForTheNextWindow) {
    {
        MainWindow w;
        w.show();
        w.resize(700, 450);
        w.close();
    }
    MainWindow next;
    EXPECT_EQ(next.size(), QSize(700, 450));
}

TEST_F(WindowSize, StoredSizesAreCheckedBeforeUse) {
    const QSize minimum = console::mainWindowSize();
    const QSize screen(1280, 800);
    struct Case {
        const char* name;
        QVariant stored;
        QSize expected;
    };
    const Case cases[] = {
        {"nothing stored", QVariant(), minimum},
        {"a sound size", QSize(900, 500), QSize(900, 500)},
        {"smaller than the start", QSize(100, 100), minimum},
        {"larger than the screen", QSize(5000, 3000), screen},
        {"negative", QSize(-5, -5), minimum},
        {"text", QStringLiteral("big"), minimum},
    };
    for (const Case& k : cases)
        EXPECT_EQ(console::rememberedWindowSize(k.stored, minimum, screen), k.expected) << k.name;
}

TEST_F(WindowSize, ADamagedSettingsFileOpensAtTheStartSize) {
    QDir().mkpath(QFileInfo(settingsFile()).path());
    QFile f(settingsFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[window]\nsize=@Size(900\n\xff\xfe\x00garbage=[[[\n", 40);
    f.close();
    MainWindow w;
    EXPECT_EQ(w.size(), console::mainWindowSize());
}
