#include "StatusRenderer.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "SatelliteColour.h"
#include "WinRect.h"

namespace viewer {
namespace {

constexpr QSize kBackgroundSize(242, 244);
constexpr QPoint kSkyCentre(78, 73);
constexpr int kHorizonRadius = 63;
constexpr int kElevation45Radius = 31;  // 45 degrees at 0.7 px per degree
constexpr int kBarColumnWidth = 20;
constexpr int kBarBase = 185;
constexpr int kBarLabelTop = 186;
constexpr int kSnrTextTop = 170;
constexpr int kGuideTop = 150;
constexpr int kGuideBottom = 203;

const QColor kGlobe(226, 238, 250);
const QColor kRing(70, 90, 120);
const QColor kGrid(150, 165, 185);
const QColor kGuide(215, 215, 215);
const QColor kLabel(90, 90, 90);

const QRect kDateRect(165, 13, 75, 17);
const QRect kTimeRect(165, 37, 75, 13);
const QRect kLongitudeRect(160, 70, 80, 15);
const QRect kLatitudeRect(160, 100, 80, 15);
const QRect kHdopRect(185, 117, 55, 13);
const QRect kFixModeRect(150, 132, 90, 14);
const QRect kDirectionRect(65, 207, 55, 18);
const QRect kSpeedRect(175, 207, 65, 18);
const QRect kAltitudeRect(65, 225, 55, 20);
const QRect kPdopRect(175, 225, 65, 20);

struct Label {
    const char* text;
    QRect rect;
    int align;
};
// Each label sits left of or above the value it names.
const Label kLabels[] = {
    {"Date", QRect(126, 15, 36, 13), Qt::AlignRight},     {"Time", QRect(126, 37, 36, 13), Qt::AlignRight},
    {"Longitude", QRect(150, 56, 90, 13), Qt::AlignLeft}, {"Latitude", QRect(150, 86, 90, 13), Qt::AlignLeft},
    {"Dop", QRect(150, 117, 33, 13), Qt::AlignLeft},      {"Direction", QRect(4, 209, 58, 13), Qt::AlignLeft},
    {"Altitude", QRect(4, 228, 58, 13), Qt::AlignLeft},   {"Speed", QRect(124, 209, 48, 13), Qt::AlignLeft},
    {"PDop", QRect(124, 228, 48, 13), Qt::AlignLeft},
};

void drawGlobe(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kGlobe);
    p.drawEllipse(kSkyCentre, kHorizonRadius, kHorizonRadius);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kGrid, 1, Qt::DotLine));
    p.drawEllipse(kSkyCentre, kElevation45Radius, kElevation45Radius);
    p.setPen(QPen(kGrid, 1, Qt::SolidLine));
    p.drawLine(kSkyCentre.x(), kSkyCentre.y() - kHorizonRadius, kSkyCentre.x(), kSkyCentre.y() + kHorizonRadius);
    p.drawLine(kSkyCentre.x() - kHorizonRadius, kSkyCentre.y(), kSkyCentre.x() + kHorizonRadius, kSkyCentre.y());
    p.setPen(QPen(kRing, 1));
    p.drawEllipse(kSkyCentre, kHorizonRadius, kHorizonRadius);
}

void drawCompassLetters(QPainter& p) {
    p.setFont(viewerFont(8, true));
    const struct {
        const char* text;
        QPoint at;
    } letters[] = {{"N", {0, -kHorizonRadius}},
                   {"E", {kHorizonRadius, 0}},
                   {"S", {0, kHorizonRadius}},
                   {"W", {-kHorizonRadius, 0}}};
    for (const auto& l : letters) {
        const QRect box(kSkyCentre + l.at - QPoint(6, 6), QSize(13, 13));
        p.setPen(QPen(kRing, 1));
        p.setBrush(Qt::white);
        p.drawEllipse(box);
        p.drawText(box, Qt::AlignCenter, l.text);
    }
}

void drawGuideLines(QPainter& p) {
    // One line per 10 dB (30 px = 43 dB) up from the bar base line.
    p.setPen(QPen(kGuide, 1));
    for (int y = kBarBase; y >= kGuideTop; y -= 7) p.drawLine(0, y, kBackgroundSize.width() - 1, y);
    p.drawLine(0, kGuideBottom, kBackgroundSize.width() - 1, kGuideBottom);
    p.setPen(QPen(kGrid, 1));
    p.drawLine(0, kBarBase, kBackgroundSize.width() - 1, kBarBase);
}

void drawLabels(QPainter& p) {
    p.setFont(viewerFont(7));
    p.setPen(kLabel);
    for (const Label& l : kLabels) p.drawText(l.rect, l.align | Qt::AlignVCenter | Qt::TextSingleLine, l.text);
}

void drawText(QPainter& p, const QRect& rect, const std::string& text) {
    p.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QString::fromLatin1(text));
}

void drawReadouts(QPainter& p, const StatusReadouts& s) {
    p.setPen(Qt::black);
    drawText(p, kDateRect, s.date);
    drawText(p, kTimeRect, s.time);
    drawText(p, kLongitudeRect, s.longitude);
    drawText(p, kLatitudeRect, s.latitude);
    drawText(p, kHdopRect, s.hdop);
    drawText(p, kFixModeRect, s.fixMode);
    drawText(p, kDirectionRect, s.direction);
    drawText(p, kSpeedRect, s.speed);
    drawText(p, kAltitudeRect, s.altitude);
    drawText(p, kPdopRect, s.pdop);
}

QColor markColour(views::MarkStyle style, const SatelliteMark& m) {
    return views::satelliteColour(style, m.used ? views::SatelliteUse::GpsUsed3D : views::SatelliteUse::GpsIdle);
}

void drawSkyMark(QPainter& p, const SatelliteMark& m, int w, int h) {
    const int x = m.sky.x, y = m.sky.y;
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(markColour(views::MarkStyle::ViewerDisc, m));
    p.drawEllipse(edges(x - w / 2 - 1, y - h / 2 - 1, x + w / 2 + 1, y + h / 2 + 1));
    p.setPen(Qt::white);
    p.drawText(QRect(x - w / 2, y - h / 2, w, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               QString::fromLatin1(m.discText));
}

void drawBar(QPainter& p, const SatelliteMark& m, int w, int h) {
    const int left = kBarColumnWidth * m.column;
    p.setPen(Qt::black);
    p.drawText(QRect(left, kBarLabelTop, w, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               QString::fromLatin1(m.label));
    if (m.snr == 0) return;
    const QRect bar = edges(left + 2, kBarBase - m.barHeight, left + 16, kBarBase).normalized();
    if (m.used) {
        p.fillRect(bar, markColour(views::MarkStyle::ViewerBar, m));
        p.setPen(Qt::white);
    } else {
        p.fillRect(bar, Qt::white);
        p.setPen(QPen(markColour(views::MarkStyle::ViewerBar, m), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(bar.adjusted(0, 0, -1, -1));
        p.setPen(Qt::black);
    }
    p.drawText(edges(left + 2, kSnrTextTop, left + 16, kBarBase), Qt::AlignCenter | Qt::TextSingleLine,
               QString::fromLatin1(m.snrText));
}

}  // namespace

QFont viewerFont(int points, bool bold) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    QFont font;
    font.setPixelSize(std::max(1, static_cast<int>(points * dpi / 72)));
    font.setWeight(bold ? QFont::DemiBold : QFont::Normal);
    // The read-out rectangles were laid out for a narrow face; most Linux
    // default faces are wider, so they are drawn slightly condensed.
    font.setStretch(QFont::SemiCondensed);
    return font;
}

QImage drawBackgroundPicture() {
    QImage image(kBackgroundSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    drawGlobe(p);
    p.setRenderHint(QPainter::Antialiasing, false);
    drawGuideLines(p);
    p.setRenderHint(QPainter::Antialiasing, true);
    drawCompassLetters(p);
    drawLabels(p);
    return image;
}

void renderStatus(QImage& surface, const QImage& background, const FixRecord* record, const ClockFace& now) {
    surface.fill(Qt::white);
    QPainter p(&surface);
    p.drawImage(0, 0, background);
    if (!record) return;
    p.setFont(viewerFont(10));
    const StatusReadouts s = describeFix(*record, now);
    drawReadouts(p, s);
    const QFontMetrics metrics(p.font());
    for (const SatelliteMark& m : s.satellites) {
        const QString label = QString::fromLatin1(m.label);
        const int w = metrics.horizontalAdvance(label);
        const int h = metrics.height();
        drawSkyMark(p, m, w, h);
        // Columns past the panel's right edge are left out: 12 fit.
        if (kBarColumnWidth * (m.column + 1) <= surface.width()) drawBar(p, m, w, h);
    }
}

}  // namespace viewer
