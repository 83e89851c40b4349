// --noise-m: position errors with the spread asked for, drifting slowly,
// the same for the same seed, and on the ellipsoid's scale.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "PositionNoise.h"
#include "SimProcess.h"

namespace {

using sim::PositionNoise;

TEST(PositionNoise, SpreadAndDriftFollowTheGaussMarkovProcess) {
    constexpr double kSigma = 4.0;
    constexpr int kEpochs = 400'000;  // at 1 Hz, thousands of correlation times
    PositionNoise noise(kSigma, 7);
    double east2 = 0, up2 = 0, lagged = 0;
    PositionNoise::Offset previous = noise.at(0);
    for (int i = 1; i <= kEpochs; ++i) {
        const PositionNoise::Offset o = noise.at(i);
        east2 += o.east * o.east;
        up2 += o.up * o.up;
        lagged += o.east * previous.east;
        previous = o;
    }
    // Correlated samples: the effective count is about n / (2 tau), so a
    // few per cent is a generous bound on the spread.
    EXPECT_NEAR(std::sqrt(east2 / kEpochs), kSigma, 0.05 * kSigma);
    EXPECT_NEAR(std::sqrt(up2 / kEpochs), PositionNoise::kVerticalScale * kSigma, 0.05 * kSigma);
    // One second apart the error keeps e^(-1/60) of itself: it drifts.
    EXPECT_NEAR(lagged / east2, std::exp(-1.0 / PositionNoise::kHorizontalSeconds), 0.01);
}

TEST(PositionNoise, TheSeedDecidesTheErrors) {
    PositionNoise a(3, 11), b(3, 11), c(3, 12);
    for (int i = 0; i < 5; ++i) {
        const auto x = a.at(i), y = b.at(i), z = c.at(i);
        EXPECT_EQ(x.east, y.east);
        EXPECT_EQ(x.up, y.up);
        EXPECT_NE(x.north, z.north);
    }
}

// At the equator: 0.001 degree is 110.574 m of latitude and 111.319 m of
// longitude on WGS-84.
TEST(PositionNoise, DisplacementUsesTheEllipsoidsRadii) {
    double lat = 0, lon = 0, alt = 10;
    PositionNoise::displace({111.319490788, 110.574275816, -3}, lat, lon, alt);
    EXPECT_NEAR(lat, 0.001, 1e-9);
    EXPECT_NEAR(lon, 0.001, 1e-9);
    EXPECT_DOUBLE_EQ(alt, 7);
}

std::set<std::string> ggaPositions(const std::string& text) {
    std::set<std::string> out;
    for (std::size_t at = text.find("GGA,"); at != std::string::npos; at = text.find("GGA,", at + 1)) {
        const std::size_t from = text.find(',', at + 4) + 1;
        out.insert(text.substr(from, text.find(",M,", from) - from));
    }
    return out;
}

TEST(PositionNoise, TheSimulatorScattersItsFixes) {
    SimProcess sim;
    ASSERT_TRUE(sim.start({"--noise-m", "5", "--rate", "10", "--seed", "3", "--start-time", "2024-05-01T12:00:00Z"}));
    ASSERT_TRUE(sim.openClient());
    for (int i = 0; i < 40 && ggaPositions(sim.received()).size() < 6; ++i) sim.readFor(SimProcess::ms(250));
    sim.stop();
    EXPECT_GE(ggaPositions(sim.received()).size(), 6u);
}

TEST(PositionNoise, ANegativeSpreadIsRefused) {
    SimProcess sim;
    EXPECT_FALSE(sim.start({"--noise-m", "-1"}));
}

}  // namespace
