#include <SignalBars.h>
#include <gtest/gtest.h>

#include "SceneFixture.h"

namespace views {
namespace {

using namespace views::test;

// Desktop 180 x 79 with 12 columns: cell width 13, step 14.75, baseline 69;
// column k spans x = left + 1 .. left + 10, y = 2 .. 66.
const QSize kArea(180, 79);
const int kLeft[12] = {1, 15, 30, 45, 60, 74, 89, 104, 119, 133, 148, 163};
const ViewLook kDesktop{Variant::Desktop, QColor(239, 239, 239), 1.0};
const ViewLook kHandheld{Variant::Handheld, QColor(239, 239, 239), 1.0};
const QColor kColumn(239, 235, 222);

// First row, from the top, where the column's left edge shows `colour`.
int topRow(const QImage& img, int left, QColor colour, int bottom = 66) {
    for (int y = 2; y <= bottom; ++y)
        if (img.pixelColor(left + 1, y) == colour) return y;
    return -1;
}

nmea::ReceiverStatus twelve(std::initializer_list<Sat> first) {
    nmea::ReceiverStatus s = scene(first);
    s.satellitesInView = 12;
    return s;
}

TEST(SignalBarsTest, AfterResetTwelveEmptyFramedColumnsLabelledZero) {
    int highest = kInitialHighestSnr;
    const QImage img = drawSignalBars(nmea::ReceiverStatus{}, kArea, kDesktop, highest);
    ASSERT_EQ(img.size(), kArea);
    EXPECT_EQ(highest, 20);
    for (int k = 0; k < 12; ++k) {
        const int left = kLeft[k];
        EXPECT_EQ(countPixels(img, QRect(left + 2, 3, 8, 63), exactly(kColumn)), 8 * 63) << "column " << k;
        EXPECT_EQ(at(img, left, 1), QColor(160, 160, 160)) << "frame of column " << k;
        EXPECT_GT(countPixels(img, QRect(left, 69, 13, 9), dark), 0) << "label of column " << k;
    }
}

TEST(SignalBarsTest, BarHeightsAgainstHighestSeenAndTheScaleNeverShrinks) {
    const QColor grey(150, 150, 150);
    int highest = kInitialHighestSnr;
    QImage img = drawSignalBars(twelve({{1, 10, 10, 45}, {2, 10, 10, 30}}), kArea, kDesktop, highest);
    EXPECT_EQ(highest, 45);
    EXPECT_EQ(topRow(img, kLeft[0], grey), 2);
    EXPECT_EQ(topRow(img, kLeft[1], grey), 23);

    img = drawSignalBars(twelve({{2, 10, 10, 30}}), kArea, kDesktop, highest);
    EXPECT_EQ(highest, 45);
    EXPECT_EQ(topRow(img, kLeft[0], grey), 23);
}

TEST(SignalBarsTest, BarColourFollowsUseFixAndSbasState) {
    struct Case {
        const char* name;
        Variant variant;
        int prn;
        bool used, fix3D, sbasInUse;
        QColor colour;
    };
    const Case cases[] = {
        {"GPS used, 3D", Variant::Desktop, 5, true, true, false, {0, 180, 60}},
        {"GPS used, 2D", Variant::Desktop, 5, true, false, false, {0, 60, 180}},
        {"GPS not used", Variant::Desktop, 5, false, true, false, {150, 150, 150}},
        {"SBAS used", Variant::Desktop, 130, true, false, false, {255, 0, 0}},
        {"SBAS idle, SBAS in use", Variant::Desktop, 130, false, false, true, {255, 0, 0}},
        {"SBAS idle", Variant::Desktop, 130, false, false, false, {220, 130, 150}},
        {"handheld GPS used, 3D", Variant::Handheld, 5, true, true, false, {0, 180, 60}},
        {"handheld GPS used, 2D", Variant::Handheld, 5, true, false, false, {0, 60, 180}},
        {"handheld SBAS used", Variant::Handheld, 130, true, false, false, {255, 0, 0}},
        {"handheld SBAS idle, SBAS in use", Variant::Handheld, 130, false, false, true, {150, 150, 150}},
    };
    for (const Case& c : cases) {
        nmea::ReceiverStatus s = twelve({{c.prn, 30, 30, 40, c.used}});
        s.fix3D = c.fix3D;
        s.sbasInUse = c.sbasInUse;
        int highest = kInitialHighestSnr;
        const ViewLook look{c.variant, QColor(239, 239, 239), 1.0};
        const QImage img = drawSignalBars(s, kArea, look, highest);
        EXPECT_EQ(at(img, 5, c.variant == Variant::Desktop ? 60 : 50), c.colour) << c.name;
    }
}

TEST(SignalBarsTest, SnrLabelAboveInsideOrNone) {
    // Scale 70: tops at 57 (SNR 10), 56 (SNR 11) and 2 (SNR 70).
    int highest = kInitialHighestSnr;
    const QImage img = drawSignalBars(twelve({{1, 9, 9, 10}, {2, 9, 9, 11}, {3, 9, 9, 70}}), kArea, kDesktop, highest);
    const auto above = [](int k, int top) { return QRect(kLeft[k] + 1, top - 10, 10, 10); };
    const auto inside = [](int k, int top) { return QRect(kLeft[k] + 1, top, 10, 10); };
    EXPECT_GT(countPixels(img, above(0, 57), dark), 0);
    EXPECT_EQ(countPixels(img, inside(0, 57), whitish), 0);
    EXPECT_GT(countPixels(img, inside(1, 56), whitish), 0);
    EXPECT_EQ(countPixels(img, above(1, 56), dark), 0);
    EXPECT_EQ(countPixels(img, QRect(kLeft[2] + 1, 2, 10, 65), whitish), 0);
    EXPECT_EQ(topRow(img, kLeft[2], QColor(150, 150, 150)), 2);
}

TEST(SignalBarsTest, CountsThatLeaveNoRoomDrawNoColumns) {
    nmea::ReceiverStatus s = scene({{5, 45, 90, 40, true}});
    struct Case {
        int width, count;
    };
    // Zero or negative counts, cells under a pixel, and cells too narrow
    // for a column inside their frame.
    for (Case c : {Case{50, 0}, Case{50, -7}, Case{50, 52}, Case{50, 1000}, Case{180, 52}}) {
        s.satellitesInView = c.count;
        int highest = kInitialHighestSnr;
        const QImage img = drawSignalBars(s, QSize(c.width, 79), kDesktop, highest);
        EXPECT_EQ(countPixels(img, QRect(2, 2, c.width - 4, 75), exactly(kColumn)), 0) << c.width << "/" << c.count;
        EXPECT_EQ(countPixels(img, img.rect(), exactly(QColor(0, 60, 180))), 0) << c.width << "/" << c.count;
    }
}

// Handheld 236 x 54 with 12 columns: cell width 17, step 19.5, baseline 42;
// column k spans x = left + 1 .. left + 14, y = 2 .. 39.
TEST(HandheldBarsTest, EmptyColumnsAreWhiteAndLabelledZero) {
    int highest = kInitialHighestSnr;
    const QImage img = drawSignalBars(nmea::ReceiverStatus{}, QSize(236, 54), kHandheld, highest);
    for (int k : {0, 11}) {
        const int left = static_cast<int>(k * 19.5) + 1;
        EXPECT_EQ(countPixels(img, QRect(left + 2, 3, 12, 36), exactly(QColor(255, 255, 255))), 12 * 36) << k;
        EXPECT_GT(countPixels(img, QRect(left, 41, 17, 13), dark), 0) << k;
    }
}

TEST(HandheldBarsTest, SeventyFiveFillsTheColumnUnlabelledAndLeavesTheScale) {
    const QColor grey(150, 150, 150);
    int highest = kInitialHighestSnr;
    const QImage img = drawSignalBars(twelve({{1, 9, 9, 75}, {2, 9, 9, 10}}), QSize(236, 54), kHandheld, highest);
    EXPECT_EQ(highest, 20);
    EXPECT_EQ(topRow(img, 1, grey, 39), 2);
    EXPECT_EQ(countPixels(img, QRect(2, 2, 14, 38), whitish), 0);
    // SNR 10 against 20: top at 21, a bar 18 rows high, labelled inside in white.
    EXPECT_EQ(topRow(img, 20, grey, 39), 21);
    EXPECT_GT(countPixels(img, QRect(21, 21, 14, 12), whitish), 0);
}

}  // namespace
}  // namespace views
