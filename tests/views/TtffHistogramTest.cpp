#include <TtffHistogram.h>
#include <gtest/gtest.h>

#include "SceneFixture.h"

namespace views {
namespace {

using namespace views::test;

const QSize kArea(420, 200);
const QColor kBar = histogramColour(HistogramInk::bar);
const QColor kBackground = histogramColour(HistogramInk::background);

// Plot area x 34..409, y 22..165; bin i spans x 34 + 376 i / n .. 34 + 376 (i + 1) / n
// less a pixel each side.
TEST(TtffHistogramTest, BarsScaleToTheFullestBinAndFillThePlotWidth) {
    campaign::Histogram h;
    h.firstMs = 1000;
    h.binMs = 500;
    h.counts = {1, 2};
    h.highest = 2;
    const QImage image = drawTtffHistogram(h, kArea);
    ASSERT_EQ(image.size(), kArea);
    EXPECT_EQ(at(image, 300, 22), kBar) << "the fullest bin reaches the top";
    EXPECT_EQ(at(image, 100, 60), kBackground) << "half the count, half the height";
    EXPECT_EQ(at(image, 100, 120), kBar);
    EXPECT_EQ(at(image, 35, 120), kBar);
    EXPECT_EQ(at(image, 408, 100), kBar);
    EXPECT_EQ(at(image, 409, 100), kBackground) << "a gap before the plot's right edge";
    EXPECT_EQ(at(image, 221, 100), kBackground) << "a gap between the bars";

    const QImage empty = drawTtffHistogram(campaign::Histogram{}, kArea);
    EXPECT_EQ(countPixels(empty, empty.rect(), exactly(kBar)), 0);
}

}  // namespace
}  // namespace views
