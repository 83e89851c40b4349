#include "ViewPaint.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace views::paint {

namespace {

// The groove of a classic etched frame: shadow outside top-left, highlight
// inside; highlight outside bottom-right, shadow inside.
const QColor kShadow(160, 160, 160);
const QColor kHighlight(255, 255, 255);

// The tools were laid out for the device fonts "System" and "NewsTimeRoman"
// / "NewsRoman"; DejaVu ships with Debian and has the same proportions.
const char* const kSansFamily = "DejaVu Sans";
const char* const kSerifFamily = "DejaVu Serif";

void hLine(QPainter& p, int x0, int x1, int y, QColor c) {
    if (x1 >= x0) p.fillRect(QRect(QPoint(x0, y), QPoint(x1, y)), c);
}
void vLine(QPainter& p, int x, int y0, int y1, QColor c) {
    if (y1 >= y0) p.fillRect(QRect(QPoint(x, y0), QPoint(x, y1)), c);
}

}  // namespace

QRect ltrb(int left, int top, int right, int bottom) {
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

QImage picture(QSize size, const ViewLook& look) {
    const qreal ratio = look.devicePixelRatio > 0 ? look.devicePixelRatio : 1.0;
    QImage image(QSize(std::max(1, static_cast<int>(std::ceil(size.width() * ratio))),
                       std::max(1, static_cast<int>(std::ceil(size.height() * ratio)))),
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    return image;
}

void etchedFrame(QPainter& p, int left, int top, int right, int bottom) {
    if (right - left < 2 || bottom - top < 2) return;
    hLine(p, left, right - 2, top, kShadow);
    vLine(p, left, top, bottom - 2, kShadow);
    hLine(p, left, right - 1, bottom - 1, kHighlight);
    vLine(p, right - 1, top, bottom - 1, kHighlight);
    hLine(p, left + 1, right - 3, top + 1, kHighlight);
    vLine(p, left + 1, top + 1, bottom - 3, kHighlight);
    hLine(p, left + 1, right - 2, bottom - 2, kShadow);
    vLine(p, right - 2, top + 1, bottom - 2, kShadow);
}

QFont sizedFont(Face face, int height, int width) {
    QFont font(face == Face::Sans ? kSansFamily : kSerifFamily);
    font.setStyleHint(face == Face::Sans ? QFont::SansSerif : QFont::Serif);
    // Labels are a few pixels high: crisp glyphs in the exact colour read
    // better there than smoothed ones, as on the receivers' own screens.
    font.setStyleStrategy(QFont::NoAntialias);
    font.setPixelSize(std::max(1, height));
    const int natural = QFontMetrics(font).averageCharWidth();
    if (natural > 0 && width > 0) font.setStretch(std::clamp(100 * width / natural, 1, 4000));
    return font;
}

void label(QPainter& p, const QString& text, int x, int y, VAnchor anchor, QColor colour,
           std::optional<QColor> background) {
    const QFontMetrics fm(p.font());
    const int w = fm.horizontalAdvance(text);
    const int h = fm.height();
    int top = y;
    if (anchor == VAnchor::Bottom) top = y - h;
    if (anchor == VAnchor::Centre) top = y - h / 2;
    const QRect box(x - w / 2, top, w, h);
    if (background) p.fillRect(box, *background);
    p.setPen(colour);
    p.drawText(QPoint(box.left(), top + fm.ascent()), text);
}

}  // namespace views::paint
