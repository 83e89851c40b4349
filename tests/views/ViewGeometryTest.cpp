#include <cstddef>

#include <ReceiverStatus.h>
#include <ViewGeometry.h>
#include <gtest/gtest.h>

namespace views {
namespace {

struct SkyCase {
    double az, el, r;
    int cx, cy;
    Point expected;
};

TEST(SkyPointTest, MapsAzimuthAndElevationWithTheToolsFactors) {
    const SkyCase cases[] = {
        // 3.14159 / 180 is a little short of pi / 180: north and east land a
        // pixel off the axis after truncation, as they always did.
        {0, 0, 90, 100, 100, {99, 10}},     {90, 0, 90, 100, 100, {189, 99}},    {180, 0, 90, 100, 100, {100, 189}},
        {270, 0, 90, 100, 100, {10, 100}},  {123, 90, 90, 100, 100, {100, 100}}, {45, 45, 88, 90, 95, {121, 63}},
        {30, 60, 10, -50, -50, {-48, -52}},  // truncation toward zero, not floor
    };
    for (const SkyCase& c : cases) {
        EXPECT_EQ(skyPoint(c.az, c.el, c.r, c.cx, c.cy), c.expected) << "az " << c.az << " el " << c.el;
    }
}

TEST(SkyPointTest, DamagedElevationDoesNotOverflow) {
    const Point p = skyPoint(0, -2147483647.0, 500, 0, 0);
    EXPECT_EQ(p.y, INT_MIN);
}

TEST(SkyFrameTest, DesktopCentreSitsOneRowLowerThanHandheld) {
    const SkyFrame d = skyFrame(Variant::Desktop, 180, 188);
    EXPECT_EQ(d.radius, 88.0);
    EXPECT_EQ(d.cx, 90);
    EXPECT_EQ(d.cy, 95);
    const SkyFrame h = skyFrame(Variant::Handheld, 123, 130);
    EXPECT_EQ(h.radius, 59.0);
    EXPECT_EQ(h.cx, 61);
    EXPECT_EQ(h.cy, 65);
    EXPECT_EQ(ringRadius(88.0, 5), 73);
    EXPECT_EQ(ringRadius(59.0, 1), 9);
}

TEST(BarLayoutTest, DesktopAndHandheldFormulas) {
    const BarLayout d = barLayout(Variant::Desktop, 180, 79, 12);
    EXPECT_EQ(d.cellWidth, 13);
    EXPECT_EQ(d.fontWidth, 4);
    EXPECT_EQ(d.fontHeight, 8);
    EXPECT_EQ(d.baseline, 69);
    EXPECT_DOUBLE_EQ(d.step, 14.75);
    EXPECT_EQ(cellLeft(d, 0), 1);
    EXPECT_EQ(cellLeft(d, 5), 74);
    EXPECT_EQ(cellLeft(d, 11), 163);

    const BarLayout h = barLayout(Variant::Handheld, 236, 54, 12);
    EXPECT_EQ(h.cellWidth, 17);
    EXPECT_EQ(h.fontHeight, 12);
    EXPECT_EQ(h.fontWidth, 6);
    EXPECT_EQ(h.baseline, 42);
    EXPECT_DOUBLE_EQ(h.step, 19.5);
    EXPECT_EQ(cellLeft(h, 3), 59);
}

TEST(BarLayoutTest, FontWidthCapsAtTwelve) {
    const BarLayout one = barLayout(Variant::Desktop, 400, 100, 1);
    EXPECT_EQ(one.cellWidth, 397);
    EXPECT_EQ(one.fontWidth, 12);
    EXPECT_EQ(one.baseline, 74);
}

TEST(BarLayoutTest, NoCellsWhenTooNarrowOrEmpty) {
    EXPECT_FALSE(barLayout(Variant::Desktop, 50, 79, 52).drawsCells());
    EXPECT_FALSE(barLayout(Variant::Handheld, 40, 54, 16).drawsCells());
    EXPECT_FALSE(barLayout(Variant::Desktop, 180, 79, 0).drawsCells());
    EXPECT_TRUE(barLayout(Variant::Desktop, 180, 79, 52).drawsCells());
}

TEST(BarTopTest, ScalesAgainstHighestAndStaysInsideColumn) {
    struct Case {
        int highest, snr, baseline, expected;
    };
    const Case cases[] = {
        {45, 45, 69, 2},         {45, 30, 69, 23}, {45, 0, 69, 67},
        {20, 10, 69, 34},        {20, 75, 42, 2},  // above the scale: the whole column
        {20, -5, 69, 67},                          // damaged value: nothing
        {0, 10, 69, 2},                            // no scale yet: never divide by zero
        {2147483647, 0, 69, 67},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(barTop(c.highest, c.snr, c.baseline), c.expected) << c.highest << "/" << c.snr;
    }
}

TEST(DrawnCountTest, ClampsToTheToolsListSize) {
    nmea::ReceiverStatus s;
    s.satellitesInView = 60;
    EXPECT_EQ(drawnCount(Variant::Desktop, s), 52);
    EXPECT_EQ(drawnCount(Variant::Handheld, s), 16);
    s.satellitesInView = -3;
    EXPECT_EQ(drawnCount(Variant::Desktop, s), 0);
    s.satellitesInView = 12;
    EXPECT_EQ(drawnCount(Variant::Handheld, s), 12);
}

TEST(RaisedScaleTest, NeverLowersAndHandheldIgnoresSeventyAndAbove) {
    nmea::ReceiverStatus s;
    s.inViewList[0] = 7;
    s.inViewList[1] = 120;
    s.gpsSatellites[6].snr = 75;
    s.sbasSatellites[0].snr = 33;
    EXPECT_EQ(raisedScale(Variant::Desktop, s, 20), 75);
    EXPECT_EQ(raisedScale(Variant::Handheld, s, 20), 33);
    EXPECT_EQ(raisedScale(Variant::Desktop, s, 90), 90);
    s.satellitesInView = 1;  // only the first entry counts
    EXPECT_EQ(raisedScale(Variant::Handheld, s, 20), 20);
}

TEST(SatelliteUseTest, ByUseFixAndSbasState) {
    nmea::ReceiverStatus s;
    s.gpsSatellites[4].usedInFix = true;   // PRN 5
    s.sbasSatellites[2].usedInFix = true;  // PRN 122
    EXPECT_EQ(satelliteUse(s, 5), SatelliteUse::GpsUsed);
    EXPECT_EQ(satelliteUse(s, 6), SatelliteUse::GpsIdle);
    EXPECT_EQ(satelliteUse(s, 122), SatelliteUse::SbasUsed);
    EXPECT_EQ(satelliteUse(s, 121), SatelliteUse::SbasIdle);
    EXPECT_EQ(satelliteUse(s, 139), SatelliteUse::GpsIdle);  // no record: not SBAS, not used
    s.fix3D = true;
    s.sbasInUse = true;
    EXPECT_EQ(satelliteUse(s, 5), SatelliteUse::GpsUsed3D);
    EXPECT_EQ(satelliteUse(s, 121), SatelliteUse::SbasActive);
}

TEST(DrawnRecordTest, UnknownPrnsReadAsZero) {
    nmea::ReceiverStatus s;
    for (auto& r : s.gpsSatellites) r.snr = 40;
    for (int prn : {0, 33, 119, 139, -4}) {
        EXPECT_EQ(drawnRecord(s, prn).snr, 0) << prn;
    }
    EXPECT_EQ(drawnRecord(s, 32).snr, 40);
}

}  // namespace
}  // namespace views
