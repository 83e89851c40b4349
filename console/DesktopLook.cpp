#include "DesktopLook.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace console {
namespace {

constexpr const char* kSansFace = "DejaVu Sans";
constexpr const char* kSerifFace = "DejaVu Serif";
// Dialog units assume the usual 8-point dialog font.
constexpr int kDialogPointSize = 8;

}  // namespace

void installDesktopFonts() {
    QFont::insertSubstitution(QStringLiteral("System"), QString::fromLatin1(kSansFace));
    QFont::insertSubstitution(QStringLiteral("NewsTimeRoman"), QString::fromLatin1(kSerifFace));
    QFont dialogFont(QString::fromLatin1(kSansFace), kDialogPointSize);
    QApplication::setFont(dialogFont);
}

QIcon vantelIcon() {
    QIcon icon;
    for (int size : {16, 32, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::black);
        p.setPen(QPen(QColor(128, 128, 128), size / 16.0));
        p.drawEllipse(QRectF(0.5, 0.5, size - 1.0, size - 1.0));
        p.drawEllipse(QRectF(size / 4.0, size / 4.0, size / 2.0, size / 2.0));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 180, 80));
        p.drawEllipse(QPointF(size * 0.68, size * 0.32), size / 8.0, size / 8.0);
        p.setBrush(QColor(0, 80, 180));
        p.drawEllipse(QPointF(size * 0.3, size * 0.62), size / 8.0, size / 8.0);
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace console
