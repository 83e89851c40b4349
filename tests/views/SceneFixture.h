#pragma once

// A receiver status built satellite by satellite, and pixel helpers for
// tests that look at rendered views.

#include <cstddef>

#include <ReceiverStatus.h>

#include <QColor>
#include <QImage>
#include <QRect>
#include <functional>

namespace views::test {

struct Sat {
    int prn;
    int elevation;
    int azimuth;
    int snr;
    bool used = false;
};

inline nmea::ReceiverStatus scene(std::initializer_list<Sat> sats) {
    nmea::ReceiverStatus s;
    int k = 0;
    for (const Sat& sat : sats) {
        s.inViewList[static_cast<size_t>(k++)] = sat.prn;
        auto* rec = const_cast<nmea::SatelliteRecord*>(s.recordOf(sat.prn));
        if (!rec) continue;
        rec->elevation = sat.elevation;
        rec->azimuth = sat.azimuth;
        rec->snr = sat.snr;
        rec->usedInFix = sat.used;
    }
    s.satellitesInView = k == 0 ? 12 : k;
    return s;
}

inline QColor at(const QImage& img, int x, int y) {
    return img.pixelColor(x, y);
}

inline int countPixels(const QImage& img, const QRect& region, const std::function<bool(QColor)>& match) {
    int n = 0;
    const QRect r = region.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (match(img.pixelColor(x, y))) ++n;
    return n;
}

inline auto exactly(QColor c) {
    return [c](QColor p) { return p.rgb() == c.rgb(); };
}
inline bool dark(QColor p) {
    return p.red() < 90 && p.green() < 90 && p.blue() < 90;
}
inline bool whitish(QColor p) {
    return p.red() > 215 && p.green() > 215 && p.blue() > 215;
}

}  // namespace views::test
