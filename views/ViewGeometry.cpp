#include "ViewGeometry.h"

#include <cstddef>

#include <ReceiverStatus.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace views {

namespace {

constexpr double kDegreesToRadians = 0.017453277777777776;
constexpr double kPerDegreeOfElevation = 0.011111111111111112;
constexpr int kHandheldInViewSlots = 16;
constexpr int kDesktopMaxFontWidth = 12;
constexpr int kHandheldFontHeight = 12;
constexpr int kHandheldFontWidth = 6;
constexpr int kHandheldScaleLimit = 70;

// Elevations far outside 0..90 come from damaged sentences; keep the cast to
// int defined instead of letting them overflow.
int truncToInt(double v) {
    if (!(v > INT_MIN)) return INT_MIN;
    if (!(v < INT_MAX)) return INT_MAX;
    return static_cast<int>(v);
}

}  // namespace

Point skyPoint(double azimuth, double elevation, double r, int cx, int cy) {
    const double angle = (azimuth + 360 - 90) * kDegreesToRadians;
    const double d = (90 - elevation) * r * kPerDegreeOfElevation;
    return {truncToInt(std::cos(angle) * d + cx), truncToInt(std::sin(angle) * d + cy)};
}

SkyFrame skyFrame(Variant variant, int width, int height) {
    SkyFrame frame;
    frame.radius = (std::min(width, height) - 4) / 2;
    frame.cx = width / 2;
    frame.cy = height / 2 + (variant == Variant::Desktop ? 1 : 0);
    return frame;
}

int ringRadius(double r, int i) {
    return static_cast<int>(i * r / 6);
}

int inViewListSize(Variant variant) {
    return variant == Variant::Desktop ? nmea::ReceiverStatus::kInViewSlots : kHandheldInViewSlots;
}

int drawnCount(Variant variant, const nmea::ReceiverStatus& status) {
    return std::clamp(status.satellitesInView, 0, inViewListSize(variant));
}

BarLayout barLayout(Variant variant, int width, int height, int count) {
    BarLayout l;
    l.count = count;
    if (count <= 0) return l;
    const int n = count;
    if (variant == Variant::Desktop) {
        l.cellWidth = (width - n - 2) / n;
        l.fontWidth = std::min(l.cellWidth * 3 / 8, kDesktopMaxFontWidth);
        l.fontHeight = 2 * l.fontWidth;
        l.baseline = height - 2 * l.fontWidth - 2;
        l.step = static_cast<double>(width - 2 * n - 3) / n + 2.0;
    } else {
        l.cellWidth = (width - 2 * n - 3) / n;
        l.fontWidth = kHandheldFontWidth;
        l.fontHeight = kHandheldFontHeight;
        l.baseline = height - kHandheldFontHeight;
        l.step = static_cast<double>(width - 2 * n - 2) / n + 2.0;
    }
    return l;
}

int cellLeft(const BarLayout& layout, int k) {
    return static_cast<int>(k * layout.step) + 1;
}

int barTop(int highest, int snr, int baseline) {
    const std::int64_t scale = std::max(highest, 1);
    const std::int64_t span = (baseline - 2) - 2;
    const std::int64_t t = 2 + (scale - snr) * span / scale;
    return static_cast<int>(std::clamp<std::int64_t>(t, 2, std::max(2, baseline - 2)));
}

bool raisesScale(Variant variant, int snr) {
    return variant == Variant::Desktop || snr < kHandheldScaleLimit;
}

int raisedScale(Variant variant, const nmea::ReceiverStatus& status, int highest) {
    const int n = drawnCount(variant, status);
    for (int k = 0; k < n; ++k) {
        const int snr = drawnRecord(status, status.inViewList[static_cast<size_t>(k)]).snr;
        if (raisesScale(variant, snr)) highest = std::max(highest, snr);
    }
    return highest;
}

SatelliteUse satelliteUse(const nmea::ReceiverStatus& status, std::int32_t prn) {
    const bool used = drawnRecord(status, prn).usedInFix;
    if (nmea::ReceiverStatus::isSbas(prn)) {
        if (used) return SatelliteUse::SbasUsed;
        return status.sbasInUse ? SatelliteUse::SbasActive : SatelliteUse::SbasIdle;
    }
    if (!used) return SatelliteUse::GpsIdle;
    return status.fix3D ? SatelliteUse::GpsUsed3D : SatelliteUse::GpsUsed;
}

const nmea::SatelliteRecord& drawnRecord(const nmea::ReceiverStatus& status, std::int32_t prn) {
    static const nmea::SatelliteRecord none{};
    const nmea::SatelliteRecord* record = status.recordOf(prn);
    return record ? *record : none;
}

bool hiddenInSky(const nmea::SatelliteRecord& record) {
    return (record.azimuth == 0 || record.elevation == 0) && record.snr == 0;
}

}  // namespace views
