#include "AppIcon.h"

#include <QPainter>
#include <QPixmap>

namespace viewer {

QIcon appIcon() {
    QIcon icon;
    for (int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal s = size / 32.0;
        p.setPen(QPen(QColor(40, 70, 120), 2 * s));
        p.setBrush(QColor(200, 225, 250));
        p.drawEllipse(QRectF(2 * s, 2 * s, 28 * s, 28 * s));
        p.setPen(QPen(QColor(110, 140, 180), 1 * s));
        p.drawLine(QPointF(16 * s, 3 * s), QPointF(16 * s, 29 * s));
        p.drawLine(QPointF(3 * s, 16 * s), QPointF(29 * s, 16 * s));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 255));
        p.drawEllipse(QRectF(19 * s, 7 * s, 7 * s, 7 * s));
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace viewer
