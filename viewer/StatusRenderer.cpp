#include "StatusRenderer.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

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
// Tall enough for the descenders of "Acquiring".
const QRect kFixModeRect(150, 132, 90, 16);
const QRect kDirectionRect(65, 207, 55, 18);
const QRect kSpeedRect(175, 207, 65, 18);
const QRect kAltitudeRect(65, 225, 55, 20);
const QRect kPdopRect(175, 225, 65, 20);
// Under the picture, in the band that was blank.
const QRect kGridRect(65, 245, 175, 18);

// Beside other constellations: grouped bars on two rows, the second one in
// the band under the picture; a smaller face for the three-character discs
// and the bar numbers.
constexpr int kSecondRowBase = 300;
constexpr int kGroupedPoints = 7;
constexpr int kSmallestGroupedPoints = 6;  // for the bar numbers of a very full sky
constexpr int kLeaderMinimum = 3;  // a disc moved further than this points at its place
// Where moved discs may go: left of the read-outs, above the bars.
constexpr SkyPoint kSkyArea{149, 148};
// Read-outs too wide for their rectangle are condensed down to this stretch,
// then set smaller.
constexpr int kNarrowestStretch = 62;
constexpr int kSmallestPixels = 8;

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
// Under the picture: drawn with the read-outs.
const Label kGridLabel = {"Grid", QRect(4, 248, 58, 13), Qt::AlignLeft};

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

// The guide lines of a bar row whose base line is at `base`.
void drawGuideLines(QPainter& p, int base, int width) {
    // One line per 10 dB (30 px = 43 dB) up from the bar base line.
    p.setPen(QPen(kGuide, 1));
    for (int y = base; y >= base - (kBarBase - kGuideTop); y -= 7) p.drawLine(0, y, width - 1, y);
    p.drawLine(0, base + (kGuideBottom - kBarBase), width - 1, base + (kGuideBottom - kBarBase));
    p.setPen(QPen(kGrid, 1));
    p.drawLine(0, base, width - 1, base);
}

void drawLabel(QPainter& p, const Label& l) {
    p.drawText(l.rect, l.align | Qt::AlignVCenter | Qt::TextSingleLine, l.text);
}

void drawLabels(QPainter& p) {
    p.setFont(viewerFont(7));
    p.setPen(kLabel);
    for (const Label& l : kLabels) drawLabel(p, l);
}

// The painter's font when the text fits `width`, else a condensed and then
// smaller one that does: no read-out runs past the panel's edge. Trailing
// blanks of the formats draw nothing and do not count.
QFont fittedFont(const QFont& font, QString text, int width) {
    while (text.endsWith(' ')) text.chop(1);
    QFont f = font;
    int advance = QFontMetrics(f).horizontalAdvance(text);
    if (advance <= width) return f;
    f.setStretch(std::max(kNarrowestStretch, f.stretch() * width / advance));
    while ((advance = QFontMetrics(f).horizontalAdvance(text)) > width && f.pixelSize() > kSmallestPixels)
        f.setPixelSize(f.pixelSize() - 1);
    return f;
}

void drawText(QPainter& p, const QRect& rect, const std::string& text) {
    const QString t = QString::fromLatin1(text);
    const QFont font = p.font();
    p.setFont(fittedFont(font, t, rect.width()));
    p.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, t);
    p.setFont(font);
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
    drawText(p, kGridRect, s.grid);
    const QFont font = p.font();
    p.setFont(viewerFont(7));
    p.setPen(kLabel);
    drawLabel(p, kGridLabel);
    p.setFont(font);
}

std::optional<nmea::GnssSystem> systemOf(char letter) {
    for (int i = 0; i < nmea::kSystemCount; ++i) {
        const auto system = static_cast<nmea::GnssSystem>(i);
        if (letter != 0 && nmea::systemLetter(system) == letter) return system;
    }
    return std::nullopt;
}

// A GPS-only receiver's marks (system 0) keep the classic shades.
QColor markColour(views::MarkStyle style, const SatelliteMark& m) {
    return views::satelliteColour(style, m.used ? views::SatelliteUse::GpsUsed3D : views::SatelliteUse::GpsIdle,
                                  systemOf(m.system));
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

// A GPS-only receiver's sky and bars, as they have always been drawn.
void drawClassicSatellites(QPainter& p, const std::vector<SatelliteMark>& marks, int width) {
    const QFontMetrics metrics(p.font());
    for (const SatelliteMark& m : marks) {
        const QString label = QString::fromLatin1(m.label);
        const int w = metrics.horizontalAdvance(label);
        const int h = metrics.height();
        drawSkyMark(p, m, w, h);
        // Columns past the panel's right edge are left out: 12 fit.
        if (kBarColumnWidth * (m.column + 1) <= width) drawBar(p, m, w, h);
    }
}

QColor labelColour(const SatelliteMark& m) {
    return m.used ? Qt::white : Qt::black;
}

// Three-character labels in a smaller face, on pills moved clear of each
// other; a moved pill keeps a thin leader to its satellite's place.
QFont groupedFont(int points) {
    QFont font = viewerFont(points);
    font.setStretch(QFont::Condensed);
    return font;
}

void drawGroupedSky(QPainter& p, const std::vector<SatelliteMark>& marks) {
    p.setFont(groupedFont(kGroupedPoints));
    const QFontMetrics metrics(p.font());
    std::vector<SkyPoint> at, size;
    for (const SatelliteMark& m : marks) {
        at.push_back(m.sky);
        size.push_back({metrics.horizontalAdvance(QString::fromLatin1(m.discText)) + 4, metrics.height()});
    }
    const std::vector<SkyPoint> placed = spreadDiscs(at, size, kSkyArea);
    p.setRenderHint(QPainter::Antialiasing, true);
    for (std::size_t i = 0; i < marks.size(); ++i) {
        if (std::abs(placed[i].x - at[i].x) + std::abs(placed[i].y - at[i].y) <= kLeaderMinimum) continue;
        const QColor c = markColour(views::MarkStyle::ViewerDisc, marks[i]);
        p.setPen(QPen(c, 1));
        p.drawLine(at[i].x, at[i].y, placed[i].x, placed[i].y);
        p.setBrush(c);
        p.drawEllipse(QPoint(at[i].x, at[i].y), 2, 2);
    }
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const QRect box(placed[i].x - size[i].x / 2, placed[i].y - size[i].y / 2, size[i].x, size[i].y);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(markColour(views::MarkStyle::ViewerDisc, marks[i]));
        p.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), size[i].y / 2.0, size[i].y / 2.0);
        p.setPen(labelColour(marks[i]));
        p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, QString::fromLatin1(marks[i].discText));
    }
    p.setRenderHint(QPainter::Antialiasing, false);
}

QString barLabel(const SatelliteMark& m) {
    return QString::fromLatin1(m.system != 0 ? m.number : m.label);
}

void drawGroupedBar(QPainter& p, const SatelliteMark& m, const BarPlace& place, int base, int labelHeight) {
    p.setPen(Qt::black);
    p.drawText(QRect(place.left, base + 1, place.width, labelHeight), Qt::AlignHCenter | Qt::AlignTop, barLabel(m));
    if (m.snr == 0) return;
    const QRect bar = edges(place.left + 1, base - m.barHeight, place.left + place.width - 1, base).normalized();
    const QColor c = markColour(views::MarkStyle::ViewerBar, m);
    if (m.used) {
        p.fillRect(bar, c);
        return;
    }
    p.fillRect(bar, Qt::white);
    p.setPen(QPen(c, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(bar.adjusted(0, 0, -1, -1));
}

// Bars grouped per constellation on one or two rows, each group led by its
// system letter in the system's hue.
// The layout of the largest label face that puts every bar on the rows.
BarLayout fitBars(QPainter& p, const std::vector<SatelliteMark>& marks, const BarArea& area) {
    BarLayout layout;
    for (int points = kGroupedPoints; points >= kSmallestGroupedPoints; --points) {
        p.setFont(groupedFont(points));
        const QFontMetrics metrics(p.font());
        std::vector<int> labelWidth;
        for (const SatelliteMark& m : marks) labelWidth.push_back(metrics.horizontalAdvance(barLabel(m)));
        layout = groupedBars(marks, labelWidth, area);
        if (layout.bars.size() == marks.size()) break;
    }
    return layout;
}

// Bars grouped per constellation on one or two rows, each group led by its
// system letter in the system's hue.
void drawGroupedBars(QPainter& p, const std::vector<SatelliteMark>& marks, const QSize& surface) {
    BarArea area;
    area.width = surface.width();
    area.rows = surface.height() > kSecondRowBase + QFontMetrics(groupedFont(kGroupedPoints)).height() ? 2 : 1;
    const BarLayout layout = fitBars(p, marks, area);
    const int labelHeight = QFontMetrics(p.font()).height();
    const int bases[] = {kBarBase, kSecondRowBase};
    if (layout.rowsUsed > 1) drawGuideLines(p, kSecondRowBase, surface.width());
    for (const BarPlace& place : layout.bars)
        drawGroupedBar(p, marks[place.mark], place, bases[place.row], labelHeight);
    QFont bold = p.font();
    bold.setWeight(QFont::Bold);
    bold.setStretch(QFont::Unstretched);
    p.setFont(bold);
    for (const GroupCaption& c : layout.captions) {
        p.setPen(views::systemColour(*systemOf(c.system)));
        p.drawText(QRect(c.left, bases[c.row] + 1, area.captionWidth, labelHeight), Qt::AlignHCenter | Qt::AlignTop,
                   QString(QChar::fromLatin1(c.system)));
    }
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
    drawGuideLines(p, kBarBase, kBackgroundSize.width());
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
    if (!s.multiSystem) {
        drawClassicSatellites(p, s.satellites, surface.width());
        return;
    }
    drawGroupedSky(p, s.satellites);
    drawGroupedBars(p, s.satellites, surface.size());
}

}  // namespace viewer
