#include <SkyPlot.h>
#include <gtest/gtest.h>

#include "SceneFixture.h"

namespace views {
namespace {

using namespace views::test;

// 180 x 188 pixels: R = 88, centre (90, 95).
const QSize kArea(180, 188);
const ViewLook kDesktop{Variant::Desktop, QColor(239, 239, 239), 1.0};
const ViewLook kHandheld{Variant::Handheld, QColor(239, 239, 239), 1.0};
const QColor kGreen(0, 180, 80), kBlue(0, 80, 180), kGrey(128, 128, 128), kRed(255, 0, 0), kPink(220, 130, 150);

int markerPixels(const QImage& img) {
    int n = 0;
    for (QColor c : {kGreen, kBlue, kRed, kPink}) n += countPixels(img, img.rect(), exactly(c));
    return n;
}

TEST(SkyPlotTest, EmptyStatusShowsDiscRingsAndSpokesOnly) {
    const QImage img = drawSkyPlot(nmea::ReceiverStatus{}, kArea, kDesktop);
    ASSERT_EQ(img.size(), kArea);
    EXPECT_EQ(at(img, 5, 5), kDesktop.face);
    EXPECT_EQ(at(img, 90, 95 - 80), QColor(0, 0, 0));  // disc between ring 5 and the edge
    EXPECT_EQ(at(img, 90 + 73, 95), kGrey);            // ring of 15 degrees on the east spoke
    EXPECT_EQ(markerPixels(img), 0);
}

TEST(SkyPlotTest, MarkerColourFollowsUseFixAndSbasState) {
    struct Case {
        const char* name;
        int prn;
        bool used, fix3D, sbasInUse;
        QColor colour;
    };
    const Case cases[] = {
        {"GPS used, 3D", 5, true, true, false, kGreen},
        {"GPS used, 2D", 5, true, false, false, kBlue},
        {"GPS not used", 5, false, true, true, kGrey},
        {"SBAS used", 122, true, false, false, kRed},
        {"SBAS idle, SBAS in use", 122, false, false, true, kRed},
        {"SBAS idle", 122, false, false, false, kPink},
    };
    for (const Case& c : cases) {
        nmea::ReceiverStatus s = scene({{c.prn, 45, 90, 40, c.used}});
        s.fix3D = c.fix3D;
        s.sbasInUse = c.sbasInUse;
        const QImage img = drawSkyPlot(s, kArea, kDesktop);
        // The point of az 90, el 45 is (133, 94); sample left of the label.
        EXPECT_EQ(at(img, 133 - 8, 94), c.colour) << c.name;
        EXPECT_EQ(at(img, 133, 94 - 8), c.colour) << c.name;
    }
}

TEST(SkyPlotTest, ZenithIsTheCentreWhateverTheAzimuth) {
    for (int az : {0, 137, 359}) {
        const QImage img = drawSkyPlot(scene({{7, 90, az, 30, true}}), kArea, kDesktop);
        EXPECT_EQ(at(img, 90 - 8, 95), kBlue) << az;
        EXPECT_EQ(at(img, 90 + 8, 95), kBlue) << az;
        EXPECT_EQ(at(img, 90, 95 - 8), kBlue) << az;
    }
}

TEST(SkyPlotTest, NorthOnTheHorizonIsDrawnAtTheTopOfTheOuterCircle) {
    const QImage img = drawSkyPlot(scene({{9, 0, 0, 35, true}}), kArea, kDesktop);
    // skyPoint(0, 0) is (89, 7): the marker straddles the disc's edge.
    EXPECT_EQ(at(img, 89 - 8, 7), kBlue);
    EXPECT_EQ(at(img, 89, 2), kBlue);
    EXPECT_EQ(at(img, 89, 30), QColor(0, 0, 0));
}

TEST(SkyPlotTest, SatellitesWithoutPositionAndSignalAreLeftOut) {
    struct Case {
        const char* name;
        Sat sat;
        bool drawn;
    };
    const Case cases[] = {
        {"all zero", {3, 0, 0, 0, true}, false},
        {"azimuth 0, no signal", {3, 40, 0, 0, true}, false},
        {"elevation 0, no signal", {3, 0, 200, 0, true}, false},
        {"position, no signal", {3, 40, 200, 0, true}, true},
        {"no record", {77, 40, 200, 30, true}, false},
        {"empty entry", {0, 0, 0, 0, false}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(markerPixels(drawSkyPlot(scene({c.sat}), kArea, kDesktop)) > 0, c.drawn) << c.name;
    }
}

TEST(SkyPlotTest, CountBeyondTheListDrawsOnlyTheList) {
    nmea::ReceiverStatus s = scene({{5, 45, 90, 40, true}});
    s.satellitesInView = 100000;
    EXPECT_GT(markerPixels(drawSkyPlot(s, kArea, kDesktop)), 0);
    s.satellitesInView = -1;
    EXPECT_EQ(markerPixels(drawSkyPlot(s, kArea, kDesktop)), 0);
}

TEST(SkyPlotTest, TinyAreaDrawsFrameOnly) {
    const QImage img = drawSkyPlot(scene({{5, 45, 90, 40, true}}), QSize(5, 5), kDesktop);
    EXPECT_EQ(img.size(), QSize(5, 5));
    EXPECT_EQ(markerPixels(img), 0);
}

TEST(SkyGridTest, HandheldShowsWhiteAreaAzimuthLabelsAndNoMarkers) {
    nmea::ReceiverStatus s = scene({{5, 45, 90, 40, true}, {122, 20, 300, 40, true}});
    s.fix3D = true;
    const QSize area(123, 130);  // R 59, centre (61, 65)
    const QImage img = drawSkyPlot(s, area, kHandheld);
    EXPECT_EQ(markerPixels(img), 0);
    EXPECT_EQ(at(img, 3, 3), QColor(255, 255, 255));
    EXPECT_EQ(at(img, 119, 126), QColor(255, 255, 255));
    auto yellow = [](QColor c) { return c.red() > 120 && c.green() > 120 && c.blue() < 60; };
    // The label of each spoke sits about its point at elevation 8.
    struct Label {
        int az, x, y;
    };
    for (Label l : {Label{0, 60, 11}, Label{90, 114, 64}, Label{180, 61, 118}, Label{270, 7, 65}}) {
        EXPECT_GT(countPixels(img, QRect(l.x - 8, l.y - 5, 17, 11), yellow), 0) << "azimuth " << l.az;
    }
    EXPECT_EQ(countPixels(drawSkyPlot(s, area, kDesktop), img.rect(), yellow), 0);
}

}  // namespace
}  // namespace views
