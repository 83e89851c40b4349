#include "SignalBars.h"

#include <cstddef>

#include <ReceiverStatus.h>

#include <QPainter>

#include "SatelliteColour.h"
#include "ViewPaint.h"

namespace views {

namespace {

const QColor kDesktopColumn(239, 235, 222);
const QColor kHandheldColumn(255, 255, 255);
const QColor kDark(0, 0, 0);
const QColor kLight(255, 255, 255);
constexpr int kUnlabelledSnr = 70;  // and above: no number is written
constexpr int kDesktopInsideAbove = 10;
constexpr int kHandheldInsideHeight = 11;
constexpr int kHandheldPrnRaise = 1;  // the PRN box starts one row above the baseline

struct Cell {
    int left;
    int right;
    int baseline;
};

QColor columnColour(Variant v) {
    return v == Variant::Desktop ? kDesktopColumn : kHandheldColumn;
}

void drawPrn(QPainter& p, Variant v, const Cell& c, int cellWidth, std::int32_t prn) {
    const QString text = QString::number(prn);
    const int x = c.left + cellWidth / 2;
    if (v == Variant::Desktop) {
        paint::label(p, text, x, c.baseline, paint::VAnchor::Top, kDark, kDesktopColumn);
    } else {
        paint::label(p, text, x, c.baseline - kHandheldPrnRaise, paint::VAnchor::Top, kDark, kHandheldColumn);
    }
}

// The SNR goes inside the bar when there is room for it, above it otherwise.
void drawSnr(QPainter& p, Variant v, const Cell& c, int cellWidth, int snr, int top) {
    if (snr <= 0 || snr >= kUnlabelledSnr) return;
    const QString text = QString::number(snr);
    const bool inside =
        v == Variant::Desktop ? snr > kDesktopInsideAbove : (c.baseline - 2) - top > kHandheldInsideHeight;
    const int x = v == Variant::Desktop ? (c.left + 1) + ((c.right - 2) - (c.left + 1)) / 2 : c.left + cellWidth / 2;
    if (inside) {
        // Transparent: white on the column's light background would vanish.
        paint::label(p, text, x, top, paint::VAnchor::Top, kLight);
    } else {
        paint::label(p, text, x, top, paint::VAnchor::Bottom, kDark, columnColour(v));
    }
}

void drawColumn(QPainter& p, const nmea::ReceiverStatus& status, Variant v, const BarLayout& l, int k, int highest) {
    const std::int32_t prn = status.inViewList[static_cast<size_t>(k)];
    const int snr = drawnRecord(status, prn).snr;
    const int left = cellLeft(l, k);
    const Cell c{left, left + l.cellWidth, l.baseline};

    if (l.fontWidth > 0) drawPrn(p, v, c, l.cellWidth, prn);
    paint::etchedFrame(p, c.left, 1, c.right, c.baseline);
    p.fillRect(paint::ltrb(c.left + 1, 2, c.right - 2, c.baseline - 2), columnColour(v));
    const int top = barTop(highest, snr, c.baseline);
    p.fillRect(paint::ltrb(c.left + 1, top, c.right - 2, c.baseline - 2), barColour(v, satelliteUse(status, prn)));
    if (l.fontWidth > 0) drawSnr(p, v, c, l.cellWidth, snr, top);
}

}  // namespace

QColor barColour(Variant variant, SatelliteUse use) {
    return satelliteColour(variant == Variant::Desktop ? MarkStyle::DesktopBar : MarkStyle::HandheldBar, use);
}

QImage drawSignalBars(const nmea::ReceiverStatus& status, QSize size, const ViewLook& look, int& highestSnrSeen) {
    const Variant v = look.variant;
    QImage image = paint::picture(size, look);
    const int w = size.width();
    const int h = size.height();
    QPainter p(&image);
    p.fillRect(QRect(0, 0, w, h), v == Variant::Desktop ? look.face : kHandheldColumn);
    paint::etchedFrame(p, 0, 0, w, h);

    highestSnrSeen = raisedScale(v, status, highestSnrSeen);
    const BarLayout layout = barLayout(v, w, h, drawnCount(v, status));
    if (!layout.drawsCells()) return image;
    p.setFont(paint::sizedFont(paint::Face::Serif, layout.fontHeight, layout.fontWidth));
    for (int k = 0; k < layout.count; ++k) drawColumn(p, status, v, layout, k, highestSnrSeen);
    return image;
}

}  // namespace views
