#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "StatusReadouts.h"
#include "ViewerTestText.h"

using namespace viewer;
using namespace viewer::test;

TEST(StatusReadouts, SkyPointTruncatesTowardZero) {
    const struct {
        int azimuth, elevation, x, y;
    } cases[] = {{0, 90, 78, 73},  {90, 0, 140, 73},  {0, 0, 78, 10},   {180, 0, 77, 135},
                 {270, 0, 15, 72}, {45, 45, 100, 50}, {359, 10, 77, 17}};
    for (const auto& c : cases) {
        const SkyPoint p = skyPoint(c.azimuth, c.elevation);
        EXPECT_EQ(p.x, c.x) << c.azimuth << "/" << c.elevation;
        EXPECT_EQ(p.y, c.y) << c.azimuth << "/" << c.elevation;
    }
}

TEST(StatusReadouts, BarHeightFullScaleAt43AndFixed34Above) {
    const int cases[][2] = {{1, 0}, {20, 13}, {43, 30}, {44, 34}, {99, 34}};
    for (const auto& c : cases) EXPECT_EQ(barHeight(c[0]), c[1]) << c[0];
}

namespace {
FixRecord sampleRecord() {
    FixRecord r;
    r.fixTime = {2005, 7, 0, 14, 1, 2, 3, 0};
    r.eastWest = 'E';
    r.northSouth = 'N';
    r.lonDegrees = 121;
    r.lonMinutes = 31;
    r.lonSeconds = 0;
    r.latDegrees = 25;
    r.latMinutes = 7;
    r.latSeconds = 2.28;
    r.hdop = 0.9;
    r.pdop = 12.25;
    r.course = 84;
    r.speed = 10;
    r.altitude = 545.9;
    r.fixMode = '3';
    return r;
}

}  // namespace

TEST(StatusReadouts, FormatsEveryReadout) {
    ZoneGuard zone("UTC0");
    const StatusReadouts s = describeFix(sampleRecord(), ClockFace{});
    EXPECT_EQ(s.date, "2005/07/14");
    EXPECT_EQ(s.time, "01:02:03");
    EXPECT_EQ(s.longitude, "E 121'31'0.0\" ");
    EXPECT_EQ(s.latitude, "N  25' 7'2.3\" ");
    EXPECT_EQ(s.hdop, "0.9 ");
    EXPECT_EQ(s.pdop, "12.2 ");
    EXPECT_EQ(s.fixMode, "Acquiring: 3D");
    EXPECT_EQ(s.direction, "NE84");
    EXPECT_EQ(s.speed, "18 km/hr");
    EXPECT_EQ(s.altitude, "545 m");
}

TEST(StatusReadouts, EmptyHemisphereLettersPrintNothing) {
    FixRecord r = sampleRecord();
    r.northSouth = 0;
    r.eastWest = 0;
    r.course = 5;
    const StatusReadouts s = describeFix(r, ClockFace{});
    EXPECT_EQ(s.longitude, " 121'31'0.0\" ");
    EXPECT_EQ(s.direction, " 5");
    EXPECT_EQ(s.direction.find('\0'), std::string::npos);
}

// The grid's easting and northing where the fix lies in its positive
// quadrant; elsewhere the fix is still shown, with "outside grid".
TEST(StatusReadouts, GridReadoutInsideTheGridElseOutside) {
    const struct {
        const char* name;
        char status, northSouth, eastWest;
        double latDegrees, lonDegrees;
        const char* text;
    } cases[] = {
        {"on the central meridian", 'A', 'N', 'E', 25, 121, "E 249158  N 2765983"},
        {"west of the meridian", 'A', 'N', 'E', 24, 120, "E 147413  N 2655590"},
        {"Europe: negative easting", 'A', 'N', 'E', 48, 11, "outside grid"},
        {"west of the grid", 'A', 'N', 'E', 25, 115, "outside grid"},
        {"southern mirror point", 'A', 'S', 'E', 25, 121, "outside grid"},
        {"western mirror point", 'A', 'N', 'W', 25, 121, "outside grid"},
        {"no valid fix", 'V', 'N', 'E', 25, 121, ""},
    };
    for (const auto& c : cases) {
        FixRecord r = sampleRecord();
        r.status = c.status;
        r.northSouth = c.northSouth;
        r.eastWest = c.eastWest;
        r.latDegrees = c.latDegrees;
        r.latMinutes = r.latSeconds = r.lonMinutes = r.lonSeconds = 0;
        r.lonDegrees = c.lonDegrees;
        EXPECT_EQ(describeFix(r, ClockFace{}).grid, c.text) << c.name;
    }
}

TEST(StatusReadouts, FixModeTexts) {
    const struct {
        char mode;
        const char* text;
    } cases[] = {{'1', "Acquiring: No Fix"}, {'2', "Acquiring: 2D"}, {'3', "Acquiring: 3D"}, {0, ""}, {'A', ""}};
    FixRecord r;
    for (const auto& c : cases) {
        r.fixMode = c.mode;
        EXPECT_EQ(describeFix(r, ClockFace{}).fixMode, c.text) << c.text;
    }
}

TEST(StatusReadouts, FixTimeShownInLocalZoneElseCurrentTime) {
    ZoneGuard zone("CST-8");
    const ClockFace now{2024, 1, 2, 3, 4, 5};
    EXPECT_EQ(describeFix(sampleRecord(), now).time, "09:02:03");
    FixTime late{2005, 12, 0, 31, 20, 0, 0, 0};
    const ClockFace nextDay = localFixTime(late, now);
    EXPECT_EQ(nextDay.year, 2006);
    EXPECT_EQ(nextDay.day, 1);
    for (FixTime bad : {FixTime{}, FixTime{2005, 2, 0, 30, 0, 0, 0, 0}, FixTime{2005, 7, 0, 14, 24, 0, 0, 0},
                        FixTime{2005, 13, 0, 1, 0, 0, 0, 0}}) {
        const ClockFace shown = localFixTime(bad, now);
        EXPECT_EQ(shown.year, 2024);
        EXPECT_EQ(shown.second, 5);
    }
    FixRecord r;
    EXPECT_EQ(describeFix(r, now).date, "2024/01/02");
}

TEST(StatusReadouts, SatelliteMarksCoverFirstTwelveSkipEmptyAndFlagUsed) {
    FixRecord r;
    r.satellitesInView = 14;
    for (int i = 0; i < 12; ++i) r.satellites[i] = {i + 1, 45, 90, 30 + i};
    r.satellites[3].prn = 0;
    r.satellitesUsed[0] = 2;
    r.satellitesUsed[5] = 12;
    const StatusReadouts s = describeFix(r, ClockFace{});
    ASSERT_EQ(s.satellites.size(), 11u);
    EXPECT_EQ(s.satellites[0].label, " 1");
    EXPECT_FALSE(s.satellites[0].used);
    EXPECT_TRUE(s.satellites[1].used);
    EXPECT_EQ(s.satellites[3].column, 4);
    EXPECT_TRUE(s.satellites.back().used);
    EXPECT_EQ(s.satellites.back().column, 11);

    r.satellitesInView = 2;
    EXPECT_EQ(describeFix(r, ClockFace{}).satellites.size(), 2u);
    r.satellitesInView = 0;
    EXPECT_TRUE(describeFix(r, ClockFace{}).satellites.empty());
}
