#include "SatelliteColour.h"

#include <array>
#include <cstddef>

namespace views {

namespace {

// The classic shades, by use: used in a 3D fix, used in a 2D fix, not used,
// SBAS used, SBAS corrections active, SBAS idle.
struct ClassicShades {
    QRgb used3D;
    QRgb used2D;
    QRgb idle;
    QRgb sbasUsed;
    QRgb sbasActive;
    QRgb sbasIdle;
};

constexpr std::array<ClassicShades, 5> kClassic{{
    // DesktopMarker
    {qRgb(0, 180, 80), qRgb(0, 80, 180), qRgb(128, 128, 128), qRgb(255, 0, 0), qRgb(255, 0, 0), qRgb(220, 130, 150)},
    // DesktopBar
    {qRgb(0, 180, 60), qRgb(0, 60, 180), qRgb(150, 150, 150), qRgb(255, 0, 0), qRgb(255, 0, 0), qRgb(220, 130, 150)},
    // HandheldBar: its receivers' SBAS satellites only light up when used.
    {qRgb(0, 180, 60), qRgb(0, 60, 180), qRgb(150, 150, 150), qRgb(255, 0, 0), qRgb(150, 150, 150),
     qRgb(150, 150, 150)},
    // ViewerDisc: blue used, red not used.
    {qRgb(0, 0, 255), qRgb(0, 0, 255), qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 0, 0), qRgb(255, 0, 0)},
    // ViewerBar: filled blue used, red outline not used.
    {qRgb(0, 0, 200), qRgb(0, 0, 200), qRgb(200, 0, 0), qRgb(0, 0, 200), qRgb(200, 0, 0), qRgb(200, 0, 0)},
}};

// Hues far apart and dark enough for white labels on the used shade.
constexpr std::array<QRgb, nmea::kSystemCount> kSystemHue{
    qRgb(0, 150, 70),    // GPS: green, as the classic used marks
    qRgb(210, 0, 0),     // SBAS: red, as the classic SBAS marks
    qRgb(30, 90, 210),   // GLONASS: blue
    qRgb(140, 60, 190),  // Galileo: violet
    qRgb(215, 110, 0),   // BeiDou: orange
    qRgb(0, 140, 150),   // QZSS: teal
    qRgb(150, 95, 40),   // NavIC: brown
};

// A faded shade: a third of the hue on a mid grey, so that it still names the
// constellation but reads as "not in the fix".
QColor faded(QRgb hue) {
    constexpr int kGrey = 150;
    auto mix = [](int c) { return (c + 2 * kGrey) / 3; };
    return {mix(qRed(hue)), mix(qGreen(hue)), mix(qBlue(hue))};
}

QRgb classic(const ClassicShades& s, SatelliteUse use) {
    switch (use) {
        case SatelliteUse::GpsUsed3D:
            return s.used3D;
        case SatelliteUse::GpsUsed:
            return s.used2D;
        case SatelliteUse::GpsIdle:
            return s.idle;
        case SatelliteUse::SbasUsed:
            return s.sbasUsed;
        case SatelliteUse::SbasActive:
            return s.sbasActive;
        case SatelliteUse::SbasIdle:
            return s.sbasIdle;
    }
    return s.idle;
}

}  // namespace

bool drawnAsUsed(SatelliteUse use) {
    return use == SatelliteUse::GpsUsed3D || use == SatelliteUse::GpsUsed || use == SatelliteUse::SbasUsed ||
           use == SatelliteUse::SbasActive;
}

QColor systemColour(nmea::GnssSystem system) {
    return QColor(kSystemHue[static_cast<std::size_t>(nmea::indexOf(system))]);
}

QColor satelliteColour(MarkStyle mark, SatelliteUse use, std::optional<nmea::GnssSystem> system) {
    if (!system) return QColor(classic(kClassic[static_cast<std::size_t>(mark)], use));
    const QRgb hue = kSystemHue[static_cast<std::size_t>(nmea::indexOf(*system))];
    return drawnAsUsed(use) ? QColor(hue) : faded(hue);
}

}  // namespace views
