#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <iterator>

#include "SatelliteColour.h"
#include "StatusRenderer.h"

using namespace viewer;

namespace {

const QRgb kUsedDisc = qRgb(0, 0, 255);
const QRgb kUnusedDisc = qRgb(255, 0, 0);
const QRgb kUsedBar = qRgb(0, 0, 200);
const QRgb kUnusedOutline = qRgb(200, 0, 0);

struct RenderFixture : ::testing::Test {
    QImage background = drawBackgroundPicture();
    QImage surface{240, 320, QImage::Format_RGB32};
    FixRecord record;

    void addSatellite(int i, int prn, int elevation, int azimuth, int snr, bool used) {
        record.satellites[i] = {prn, elevation, azimuth, snr};
        // A GSA lists at most twelve used satellites; the every-constellation
        // records mark the rest by their own `used`.
        if (used && i < FixRecord::kUsedFields)
            record.satellitesUsed[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(prn);
        record.satellitesInView = static_cast<std::uint8_t>(std::max<int>(record.satellitesInView, i + 1));
    }
    void render() { renderStatus(surface, background, &record, ClockFace{2005, 7, 14, 1, 2, 3}); }

    // Centre of the box holding every pixel of `colour` inside `area`.
    QPoint centreOf(QRgb colour, const QRect& area) const {
        QRect box;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (surface.pixel(x, y) == colour) box |= QRect(x, y, 1, 1);
        return box.isNull() ? QPoint(-1, -1) : box.center();
    }
};

}  // namespace

TEST_F(RenderFixture, BackgroundPictureHasItsSize) {
    EXPECT_EQ(background.size(), QSize(242, 244));
    EXPECT_NE(background.pixel(78, 40), qRgb(255, 255, 255));  // inside the globe
}

TEST_F(RenderFixture, ZenithAndEastHorizonLandWhereTheGeometrySays) {
    addSatellite(0, 5, 90, 0, 0, true);
    addSatellite(1, 7, 0, 90, 0, false);
    render();
    const QPoint zenith = centreOf(kUsedDisc, QRect(50, 45, 56, 56));
    EXPECT_LE(std::abs(zenith.x() - 78), 1);
    EXPECT_LE(std::abs(zenith.y() - 73), 1);
    const QPoint east = centreOf(kUnusedDisc, QRect(115, 45, 50, 56));
    EXPECT_LE(std::abs(east.x() - 140), 1);
    EXPECT_LE(std::abs(east.y() - 73), 1);
}

TEST_F(RenderFixture, BarHeightsFollowSnrAndUseColours) {
    addSatellite(0, 3, 30, 0, 43, false);
    addSatellite(1, 4, 30, 90, 44, true);
    render();
    EXPECT_EQ(surface.pixel(9, 185 - 30), kUnusedOutline);  // 30 px tall: rows 155..184
    EXPECT_NE(surface.pixel(9, 185 - 31), kUnusedOutline);
    EXPECT_EQ(surface.pixel(9, 160), qRgb(255, 255, 255));
    EXPECT_EQ(surface.pixel(29, 185 - 34), kUsedBar);  // 34 px: 50 x 30 / 43
    EXPECT_NE(surface.pixel(29, 185 - 35), kUsedBar);
    EXPECT_EQ(surface.pixel(29, 184), kUsedBar);
    EXPECT_NE(surface.pixel(29, 185), kUsedBar);
}

TEST_F(RenderFixture, FourteenInViewDrawsTwelveColumns) {
    for (int i = 0; i < 12; ++i) addSatellite(i, i + 1, 10, 30 * i, 30, true);
    record.satellitesInView = 14;
    render();
    for (int i = 0; i < 12; ++i) EXPECT_EQ(surface.pixel(20 * i + 9, 184), kUsedBar) << i;
}

TEST_F(RenderFixture, NoRecordShowsTheBackgroundOnly) {
    addSatellite(0, 5, 90, 0, 40, true);
    renderStatus(surface, background, nullptr, ClockFace{});
    QImage expected(surface.size(), QImage::Format_RGB32);
    expected.fill(Qt::white);
    for (int y = 0; y < background.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) expected.setPixel(x, y, background.pixel(x, y));
    EXPECT_EQ(surface, expected);
}

// A multi-constellation receiver's 40 satellites are all drawn: markers, and
// bars grouped per system on two rows. A GPS-only receiver's panel keeps
// drawing its first twelve.
TEST_F(RenderFixture, FortySatellitesDrawEveryMarkerAndEveryBar) {
    for (int i = 0; i < 39; ++i) addSatellite(i, i + 1, 0, 9 * i, 30, false);
    addSatellite(39, 40, 90, 0, 30, false);
    record.satellitesUsed[0] = 40;
    render();
    EXPECT_EQ(centreOf(kUsedDisc, QRect(50, 45, 56, 56)), QPoint(-1, -1)) << "GPS only: the 40th is not drawn";

    record.multiSystem = true;
    const char systems[] = "GRECJ";
    for (int i = 0; i < 40; ++i) {
        record.satellites[i].system = systems[i / 8];
        record.satellites[i].svid = i % 8 + 1;
        record.satellites[i].used = true;
    }
    render();
    const auto usedBar = [](char letter) {
        for (int k = 0; k < nmea::kSystemCount; ++k) {
            const auto system = static_cast<nmea::GnssSystem>(k);
            if (nmea::systemLetter(system) == letter)
                return views::satelliteColour(views::MarkStyle::ViewerBar, views::SatelliteUse::GpsUsed3D, system)
                    .rgb();
        }
        return QRgb{};
    };
    int bars = 0;
    for (int base : {185, 300}) {
        QRgb previous = 0;
        for (int x = 0; x < surface.width(); ++x) {
            const QRgb c = surface.pixel(x, base - 2);
            const bool inBar = std::any_of(std::begin(systems), std::end(systems) - 1,
                                           [&](char letter) { return c == usedBar(letter); });
            if (inBar && c != previous) ++bars;
            previous = inBar ? c : 0;
        }
    }
    EXPECT_EQ(bars, 40);
    const QRgb zenithDisc =
        views::satelliteColour(views::MarkStyle::ViewerDisc, views::SatelliteUse::GpsUsed3D, nmea::GnssSystem::qzss)
            .rgb();
    EXPECT_EQ(surface.pixel(78, 73), zenithDisc) << "the 40th satellite's marker";
}

// The panel kept from fix to fix draws again only what changed; whatever
// changes (clock, signals, a satellite's place, its use, the fix lost, a
// new size), its picture is the one drawn whole.
TEST_F(RenderFixture, KeptPictureIsThePictureDrawnWhole) {
    for (const bool multiSystem : {false, true}) {
        SCOPED_TRACE(multiSystem ? "every constellation" : "GPS only");
        record = FixRecord{};
        record.multiSystem = multiSystem;
        record.status = 'A';
        record.fixMode = '3';
        record.fixTime = {2024, 5, 0, 1, 8, 30, 0, 0};
        for (int i = 0; i < (multiSystem ? 30 : 12); ++i) {
            addSatellite(i, i + 1, 10 + 2 * i, 12 * i, 20 + i, i % 3 != 0);
            record.satellites[i].system = "GREC"[i % 4];
            record.satellites[i].svid = i + 1;
            record.satellites[i].used = i % 3 != 0;
        }
        StatusPicture picture;
        QSize size(240, 320);
        const auto matches = [&](const char* step) {
            const FixRecord* shown = record.status != 0 ? &record : nullptr;
            const ClockFace now{2024, 5, 1, 8, 30, record.fixTime.second};
            picture.update(size, QImage::Format_RGB32, background, shown, now);
            QImage whole(size, QImage::Format_RGB32);
            renderStatus(whole, background, shown, now);
            EXPECT_EQ(picture.image(), whole) << step;
        };
        matches("first fix");
        for (int second = 1; second <= 3; ++second) {
            record.fixTime.second = static_cast<std::uint16_t>(second);
            record.satellites[second].snr += 9;
            record.satellites[second + 4].snr = second == 2 ? 0 : 44;
            matches("a second later, signals moved");
        }
        record.speed = 35;
        record.altitude = 1234;
        matches("speed and altitude");
        record.satellites[7].azimuth += 40;
        matches("a satellite moved");
        record.satellites[8].used = !record.satellites[8].used;
        record.satellitesUsed[8] = record.satellitesUsed[8] ? 0 : 9;
        matches("a satellite's use changed");
        record.status = 0;
        matches("fix gone");
        record.status = 'A';
        matches("fix back");
        size = QSize(240, 260);
        matches("smaller panel");
    }
}

TEST_F(RenderFixture, KeptPictureNamesOnlyWhatChanged) {
    addSatellite(0, 5, 45, 90, 30, true);
    addSatellite(1, 9, 60, 270, 35, true);
    record.fixTime = {2024, 5, 0, 1, 8, 30, 0, 0};
    StatusPicture picture;
    const QSize size(240, 320);
    const auto update = [&] { return picture.update(size, QImage::Format_RGB32, background, &record, ClockFace{}); };
    EXPECT_EQ(update(), QRegion(QRect(QPoint(0, 0), size))) << "the first picture is new everywhere";
    EXPECT_TRUE(update().isEmpty()) << "nothing changed";
    record.fixTime.second = 1;
    const QRegion clock = update();
    EXPECT_TRUE(clock.contains(QPoint(170, 40))) << "the time read-out";
    EXPECT_FALSE(clock.intersects(QRect(0, 0, 140, 150))) << "the sky";
    EXPECT_FALSE(clock.intersects(QRect(0, 150, 240, 50))) << "the bars";
    record.satellites[0].azimuth = 100;
    const QRegion moved = update();
    EXPECT_TRUE(moved.contains(QPoint(skyPoint(100, 45).x, skyPoint(100, 45).y))) << "where it is now";
    EXPECT_TRUE(moved.contains(QPoint(skyPoint(90, 45).x, skyPoint(90, 45).y))) << "where it was";
    EXPECT_FALSE(moved.contains(QPoint(skyPoint(270, 60).x, skyPoint(270, 60).y))) << "the other satellite";
    EXPECT_FALSE(moved.intersects(QRect(0, 150, 240, 50))) << "the bars";
}
