#include "Geodesy.h"

#include <cmath>
#include <numbers>

namespace analysis {
namespace {

constexpr double kSemiMajor = 6378137.0;
constexpr double kFlattening = 1.0 / 298.257223563;
constexpr double kEccentricity2 = kFlattening * (2.0 - kFlattening);
constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
// Heighted latitude converges to below a micrometre in five rounds from
// the spherical guess anywhere outside the Earth's core.
constexpr int kLatitudeRounds = 6;

double primeVerticalRadius(double sinLat) {
    return kSemiMajor / std::sqrt(1.0 - kEccentricity2 * sinLat * sinLat);
}

}  // namespace

Ecef toEcef(const Geodetic& p) {
    const double lat = p.latitude * kRadiansPerDegree;
    const double lon = p.longitude * kRadiansPerDegree;
    const double n = primeVerticalRadius(std::sin(lat));
    const double r = (n + p.height) * std::cos(lat);
    return {r * std::cos(lon), r * std::sin(lon), (n * (1.0 - kEccentricity2) + p.height) * std::sin(lat)};
}

Geodetic toGeodetic(const Ecef& p) {
    const double lon = std::atan2(p.y, p.x);
    const double r = std::hypot(p.x, p.y);
    double lat = std::atan2(p.z, r * (1.0 - kEccentricity2));
    double height = 0;
    for (int i = 0; i < kLatitudeRounds; ++i) {
        const double n = primeVerticalRadius(std::sin(lat));
        height = r / std::cos(lat) - n;
        lat = std::atan2(p.z, r * (1.0 - kEccentricity2 * n / (n + height)));
    }
    return {lat / kRadiansPerDegree, lon / kRadiansPerDegree, height};
}

LocalFrame::LocalFrame(const Geodetic& reference)
    : reference_(reference),
      origin_(toEcef(reference)),
      sinLat_(std::sin(reference.latitude * kRadiansPerDegree)),
      cosLat_(std::cos(reference.latitude * kRadiansPerDegree)),
      sinLon_(std::sin(reference.longitude * kRadiansPerDegree)),
      cosLon_(std::cos(reference.longitude * kRadiansPerDegree)) {}

Enu LocalFrame::offsetOf(const Geodetic& p) const {
    const Ecef e = toEcef(p);
    const double dx = e.x - origin_.x, dy = e.y - origin_.y, dz = e.z - origin_.z;
    return {-sinLon_ * dx + cosLon_ * dy, -sinLat_ * cosLon_ * dx - sinLat_ * sinLon_ * dy + cosLat_ * dz,
            cosLat_ * cosLon_ * dx + cosLat_ * sinLon_ * dy + sinLat_ * dz};
}

}  // namespace analysis
