#include "SkyPlot.h"

#include <cstddef>

#include <ReceiverStatus.h>

#include <QPainter>

#include "SatelliteColour.h"
#include "ViewPaint.h"

namespace views {

namespace {

const QColor kDisc(0, 0, 0);
const QColor kGrid(128, 128, 128);
const QColor kMarkerText(255, 255, 255);
const QColor kHandheldFill(255, 255, 255);
const QColor kSpokeLabel(200, 200, 0);
constexpr int kMarkerRadius = 10;
constexpr int kMarkerTextDrop = 7;  // text bottom below the marker centre
constexpr int kSpokeLabelElevation = 8;
constexpr int kRings = 5;
constexpr int kSpokeStep = 30;

// Label font: height 1/24 of the area, width 2/3 of that.
QFont skyLabelFont(int areaHeight) {
    const int height = areaHeight / 24;
    return paint::sizedFont(paint::Face::Sans, height, 2 * height / 3);
}

void drawGrid(QPainter& p, const SkyFrame& f, Variant variant) {
    const int r = static_cast<int>(f.radius);
    p.setPen(Qt::NoPen);
    p.setBrush(kDisc);
    p.drawEllipse(QPoint(f.cx, f.cy), r, r);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kGrid, 1, Qt::SolidLine));
    for (int i = 1; i <= kRings; ++i) {
        const int ring = ringRadius(f.radius, i);
        p.drawEllipse(QPoint(f.cx, f.cy), ring, ring);
    }
    p.setPen(QPen(kGrid, 1, variant == Variant::Desktop ? Qt::DotLine : Qt::DashLine));
    for (int az = 0; az < 360; az += kSpokeStep) {
        const Point end = skyPoint(az, 0, f.radius, f.cx, f.cy);
        p.drawLine(f.cx, f.cy, end.x, end.y);
    }
}

void drawSpokeLabels(QPainter& p, const SkyFrame& f) {
    for (int az = 0; az < 360; az += kSpokeStep) {
        const Point at = skyPoint(az, kSpokeLabelElevation, f.radius, f.cx, f.cy);
        const QString text = QString::number(az == 0 ? 360 : az);
        paint::label(p, text, at.x, at.y, paint::VAnchor::Centre, kSpokeLabel);
    }
}

void drawMarkers(QPainter& p, const nmea::ReceiverStatus& status, const SkyFrame& f) {
    const int n = drawnCount(Variant::Desktop, status);
    for (int k = 0; k < n; ++k) {
        const std::int32_t prn = status.inViewList[static_cast<size_t>(k)];
        const nmea::SatelliteRecord& rec = drawnRecord(status, prn);
        if (hiddenInSky(rec)) continue;
        const Point at = skyPoint(rec.azimuth, rec.elevation, f.radius, f.cx, f.cy);
        p.setPen(Qt::NoPen);
        p.setBrush(markerColour(satelliteUse(status, prn)));
        p.drawEllipse(QPoint(at.x, at.y), kMarkerRadius, kMarkerRadius);
        paint::label(p, QString::number(prn), at.x, at.y + kMarkerTextDrop, paint::VAnchor::Bottom, kMarkerText);
    }
}

}  // namespace

QColor markerColour(SatelliteUse use) {
    return satelliteColour(MarkStyle::DesktopMarker, use);
}

QImage drawSkyPlot(const nmea::ReceiverStatus& status, QSize size, const ViewLook& look) {
    QImage image = paint::picture(size, look);
    const int w = size.width();
    const int h = size.height();
    const bool handheld = look.variant == Variant::Handheld;
    QPainter p(&image);
    p.fillRect(QRect(0, 0, w, h), look.face);
    paint::etchedFrame(p, 0, 0, w, h);
    p.fillRect(paint::ltrb(2, 2, w - 2, h - 2), handheld ? kHandheldFill : look.face);

    const SkyFrame frame = skyFrame(look.variant, w, h);
    if (frame.radius < 1) return image;
    p.setFont(skyLabelFont(h));
    drawGrid(p, frame, look.variant);
    if (handheld) {
        drawSpokeLabels(p, frame);
    } else {
        drawMarkers(p, status, frame);
    }
    return image;
}

}  // namespace views
