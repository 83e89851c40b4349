// Offsets on the ellipsoid against hand-worked cases, and the scatter
// figures against the circular normal distribution they describe.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Accuracy.h"
#include "Geodesy.h"

namespace {

using analysis::Enu;
using analysis::Geodetic;

struct OffsetCase {
    const char* name;
    Geodetic point;
    Enu expected;
};

// At the equator and the prime meridian: a = 6378137 m, e^2 = f(2 - f),
// 0.001 degree = 1.7453292519943e-5 rad; east = a sin(t), up = a(cos t - 1);
// north = N(1 - e^2) sin(t), up = N cos(t) - a with N = a / sqrt(1 - e^2 sin^2 t).
const OffsetCase kOffsetCases[] = {
    {"east of the origin", {0, 0.001, 0}, {111.319490788, 0, -0.000971446}},
    {"north of the origin", {0.001, 0, 0}, {0, 110.574275816, -0.000964942}},
    {"straight up", {0, 0, 100}, {0, 0, 100}},
    {"west and south", {-0.001, -0.001, 0}, {-111.319490788, -110.574275816, -0.001936}},
};

TEST(Geodesy, OffsetsFromTheEquatorMatchHandWorkedValues) {
    const analysis::LocalFrame frame({0, 0, 0});
    for (const OffsetCase& c : kOffsetCases) {
        const Enu e = frame.offsetOf(c.point);
        EXPECT_NEAR(e.east, c.expected.east, 1e-6) << c.name;
        EXPECT_NEAR(e.north, c.expected.north, 1e-6) << c.name;
        EXPECT_NEAR(e.up, c.expected.up, 1e-5) << c.name;
    }
}

// At 60 degrees north a degree of longitude is N cos(lat) long, half of the
// equator's and a little more: N = a / sqrt(1 - e^2 0.75) = 6394209.17 m.
TEST(Geodesy, EastOffsetShrinksWithLatitude) {
    const analysis::LocalFrame frame({60, 10, 0});
    const Enu e = frame.offsetOf({60, 10.001, 0});
    EXPECT_NEAR(e.east, 6394209.17 * 0.5 * std::sin(1.7453292519943e-5), 1e-3);
    EXPECT_NEAR(e.north, 0, 1e-3);
}

TEST(Geodesy, EcefRoundTripsToTheSamePosition) {
    for (const Geodetic& p : {Geodetic{25.03, 121.56, 50}, Geodetic{-33.9, -70.6, 3000}, Geodetic{89.9, 179.99, -20},
                              Geodetic{0, -180, 0}}) {
        const Geodetic back = analysis::toGeodetic(analysis::toEcef(p));
        EXPECT_NEAR(back.latitude, p.latitude, 1e-9);
        EXPECT_NEAR(std::remainder(back.longitude - p.longitude, 360.0), 0, 1e-9);
        EXPECT_NEAR(back.height, p.height, 1e-4);
    }
}

// Radial errors of a circular normal scatter follow the Rayleigh law:
// P(r <= R) = 1 - exp(-R^2 / 2 sigma^2), so R50 = sigma sqrt(2 ln 2) and
// R95 = sigma sqrt(2 ln 20); 2DRMS = 2 sigma sqrt(2).
TEST(Accuracy, CircularNormalScatterGivesTheRayleighRadii) {
    constexpr double kSigma = 3.0;
    constexpr std::size_t kPoints = 20'000;
    std::mt19937_64 rng(20240501);
    std::normal_distribution<double> normal(0.0, kSigma);
    std::vector<analysis::FixOffset> offsets(kPoints);
    for (auto& o : offsets) {
        o.enu = {normal(rng), normal(rng), normal(rng)};
        o.hasHeight = true;
    }
    const analysis::Accuracy a = analysis::accuracyOf(offsets);
    // A sample quantile's standard error is sqrt(p(1-p)/n) / f(R_p), the
    // Rayleigh density f(R) = R / sigma^2 exp(-R^2 / 2 sigma^2); allow four.
    const auto tolerance = [&](double p, double radius) {
        const double density = radius / (kSigma * kSigma) * std::exp(-radius * radius / (2 * kSigma * kSigma));
        return 4.0 * std::sqrt(p * (1 - p) / kPoints) / density;
    };
    const double r50 = kSigma * std::sqrt(2 * std::log(2.0));
    const double r95 = kSigma * std::sqrt(2 * std::log(20.0));
    EXPECT_NEAR(r50 / kSigma, 1.1774, 1e-4);
    EXPECT_NEAR(r95 / kSigma, 2.4477, 1e-4);
    EXPECT_NEAR(a.cep50, r50, tolerance(0.5, r50));
    EXPECT_NEAR(a.cep95, r95, tolerance(0.95, r95));
    EXPECT_NEAR(a.drms2, 2 * std::sqrt(2.0) * kSigma, 0.05 * kSigma);
    EXPECT_EQ(a.fixes, kPoints);
    EXPECT_EQ(a.heights, kPoints);
    // |up| is half-normal: 95 % within 1.96 sigma, where its density is
    // 2 phi(1.96) / sigma.
    const double v95 = 1.959964 * kSigma;
    const double halfNormalDensity = 2 * std::exp(-1.959964 * 1.959964 / 2) / std::sqrt(2 * M_PI) / kSigma;
    EXPECT_NEAR(a.verticalMean, 0.0, 4 * kSigma / std::sqrt(kPoints));
    EXPECT_NEAR(a.vertical95, v95, 4.0 * std::sqrt(0.95 * 0.05 / kPoints) / halfNormalDensity);
}

TEST(Accuracy, SharesCountFixKindsAndHeightsOnlyFrom3DFixes) {
    using analysis::FixKind;
    const std::vector<analysis::FixOffset> offsets = {
        {{3, 4, 10}, FixKind::fix2D, true},
        {{0, 1, 2}, FixKind::fix3D, true},
        {{0, 2, 4}, FixKind::fix3D, false},
        {{9, 9, 9}, FixKind::none, true},
    };
    const analysis::Accuracy a = analysis::accuracyOf(offsets);
    EXPECT_EQ(a.fixes, 3u);
    EXPECT_EQ(a.fixes2D, 1u);
    EXPECT_EQ(a.fixes3D, 2u);
    EXPECT_EQ(a.heights, 1u);
    EXPECT_DOUBLE_EQ(a.verticalMean, 2.0);
    EXPECT_DOUBLE_EQ(a.cep50, 2.0);  // radii 1, 2, 5
    EXPECT_DOUBLE_EQ(a.cep95, 5.0);
    EXPECT_DOUBLE_EQ(a.drms2, 2.0 * std::sqrt(30.0 / 3.0));
}

TEST(Accuracy, NoFixesGiveZeros) {
    const analysis::Accuracy a = analysis::accuracyOf({});
    EXPECT_EQ(a.fixes, 0u);
    EXPECT_EQ(a.cep50, 0.0);
}

}  // namespace
