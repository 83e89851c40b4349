#include <gtest/gtest.h>

#include "GridProjector.h"

using namespace viewer;

TEST(GridProjector, KnownPointsTruncateToExpectedGrid) {
    const struct {
        double latD, latM, latS, lonD, lonM, lonS;
        int easting, northing;
    } cases[] = {
        {25, 0, 0, 121, 0, 0, 249158, 2765983},
        {24, 0, 0, 120, 0, 0, 147413, 2655590},
        {48, 7, 2.28, 11, 31, 0, -4488931, 13677079},
    };
    for (const auto& c : cases) {
        const GridPosition g = project(c.latD, c.latM, c.latS, c.lonD, c.lonM, c.lonS);
        EXPECT_EQ(static_cast<int>(g.easting), c.easting) << c.latD << " " << c.lonD;
        EXPECT_EQ(static_cast<int>(g.northing), c.northing) << c.latD << " " << c.lonD;
    }
}
