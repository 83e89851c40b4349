#include "GridProjector.h"

#include <cmath>

#include "Numbers.h"

namespace viewer {
namespace {

// Radians per arc-second (the sine of one arc-second) and its powers, as stored
// constants so that the integer results stay bit-for-bit stable.
constexpr double kS1 = 4.84813681e-06;
constexpr double kS2 = 2.3504430528476973e-11;
constexpr double kS3 = 1.1395269484319695e-16;
constexpr double kS4 = 5.524582544680002e-22;
constexpr double kS5 = 2.6783931994746587e-27;
constexpr double kE2 = 0.006694380035512704;
constexpr double kEp2 = 0.006739496788261468;
constexpr double kM0 = 6367449.145751466;
constexpr double kM2 = -16038.50790843719;
constexpr double kM4 = 16.83174944682878;
constexpr double kM6 = -0.02161377767777991;
constexpr double kM8 = -3.0784770786103945e-05;
constexpr double kScaledAxis = 6377499.1863;
constexpr double kScale = 0.9999;
constexpr double kCentralMeridianSec = 435600;
constexpr double kFalseEasting = 250000;
constexpr double kShiftEasting = -841.4727;
constexpr double kShiftNorthing = 206.138;
constexpr double kEast1 = 10000, kEast3 = 166666666666.66666, kEast5 = 8.333333333333334e+17;
constexpr double kNorth2 = 5e7, kNorth4 = 416666666666666.7, kNorth6 = 1.388888888888889e+21;

}  // namespace

GridPosition project(double latDegrees, double latMinutes, double latSeconds, double lonDegrees, double lonMinutes,
                     double lonSeconds) {
    const double phiSec = latDegrees * 3600 + latMinutes * 60 + latSeconds;
    const double lambdaSec = lonDegrees * 3600 + lonMinutes * 60 + lonSeconds;
    const double phi = phiSec * kS1;
    const double s = std::sin(phi);
    const double c = std::cos(phi);
    const double t2 = (s / c) * (s / c);
    const double t4 = t2 * t2;
    const double eta2 = kEp2 * c * c;
    const double m = kEp2 * s * s;
    const double p = (lambdaSec - kCentralMeridianSec) * 0.0001;
    const double nu = kScaledAxis / std::sqrt(1 - kE2 * s * s);
    const double arc = kM0 * phi + kM2 * std::sin(2 * phi) + kM4 * std::sin(4 * phi) + kM6 * std::sin(6 * phi) +
                       kM8 * std::sin(8 * phi);
    const double c3 = c * c * c;
    const double c5 = c3 * c * c;

    double easting = kFalseEasting + nu * c * kS1 * kEast1 * p +
                     nu * c3 * kS3 * (1 - t2 + eta2) * kEast3 * std::pow(p, 3) +
                     nu * c5 * kS5 * (5 - 18 * t2 + t4 + 14 * eta2 - 58 * m) * kEast5 * std::pow(p, 5);
    double northing = kScale * arc + nu * s * c * kS2 * kNorth2 * p * p +
                      nu * s * c3 * kS4 * (5 - t2 + 9 * eta2 + 4 * eta2 * eta2) * kNorth4 * std::pow(p, 4) +
                      nu * s * c5 * (kS3 * kS3) * (61 - 58 * t2 + t4 + 270 * eta2 - 330 * m) * kNorth6 * std::pow(p, 6);
    easting += kShiftEasting;
    northing += kShiftNorthing;
    return {easting, northing};
}

GridPoint projectFix(const FixRecord& r) {
    const GridPosition g = project(r.latDegrees, r.latMinutes, r.latSeconds, r.lonDegrees, r.lonMinutes, r.lonSeconds);
    return {truncateToInt32(g.easting), truncateToInt32(g.northing)};
}

bool insideGrid(const FixRecord& r, const GridPoint& g) {
    return r.northSouth == 'N' && r.eastWest == 'E' && g.easting > 0 && g.northing > 0;
}

}  // namespace viewer
