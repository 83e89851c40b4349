#include "SkyPlot.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include <ReceiverStatus.h>

#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>

#include "SatelliteColour.h"
#include "SkyLayout.h"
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
// Every system's marks: a marker that shrinks with the plot so that a
// crowded zenith stays apart, labels beside it at a readable size.
constexpr int kMarkRadiusMin = 4;
constexpr int kMarkRadiusMax = 10;
constexpr int kMarkRadiusPerRadius = 16;   // plot radius / this
constexpr int kLabelPixelsPerHeight = 36;  // labels grow with large plots
constexpr int kHandheldMarkRadius = 3;
constexpr int kLabelLighter = 170;  // label = marker shade lightened, for the black disc
const QColor kLeader(170, 170, 170);
const QColor kLegendText(0, 0, 0);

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

// The classic receiver's markers, each with its number.
void classicMarks(const nmea::ReceiverStatus& status, const SkyFrame& f, std::vector<SkyScene::Mark>& out) {
    const int n = drawnCount(Variant::Desktop, status);
    for (int k = 0; k < n; ++k) {
        const std::int32_t prn = status.inViewList[static_cast<size_t>(k)];
        const nmea::SatelliteRecord& rec = drawnRecord(status, prn);
        if (hiddenInSky(rec)) continue;
        const Point at = skyPoint(rec.azimuth, rec.elevation, f.radius, f.cx, f.cy);
        out.push_back({{nmea::GnssSystem::gps, prn}, at, markerColour(satelliteUse(status, prn)).rgba()});
    }
}

void drawMarkers(QPainter& p, const std::vector<SkyScene::Mark>& marks) {
    for (const SkyScene::Mark& m : marks) {
        paint::disc(p, QPoint(m.at.x, m.at.y), kMarkerRadius, QColor::fromRgba(m.colour));
        paint::label(p, QString::number(m.id.svid), m.at.x, m.at.y + kMarkerTextDrop, paint::VAnchor::Bottom,
                     kMarkerText);
    }
}

void everySystemMarks(const nmea::ReceiverStatus& status, const SkyFrame& f, MarkStyle style,
                      std::vector<SkyScene::Mark>& out) {
    std::vector<std::pair<int, SkyScene::Mark>> marks;
    for (const nmea::Satellite& s : sortedSatellites(status.sky)) {
        if ((s.azimuth == 0 || s.elevation == 0) && s.snr == 0) continue;
        const QColor c = satelliteColour(style, skyUse(s, status.fix3D), s.id.system);
        marks.push_back({s.elevation, {s.id, skyPoint(s.azimuth, s.elevation, f.radius, f.cx, f.cy), c.rgba()}});
    }
    // The highest first: the zenith is where they crowd, and the first
    // served get the places next to their markers.
    std::stable_sort(marks.begin(), marks.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& m : marks) out.push_back(m.second);
}

QFont identityFont(const ViewLook& look, int areaHeight) {
    return paint::sizedFont(paint::Face::Sans, std::max(look.readablePixels, areaHeight / kLabelPixelsPerHeight), 0);
}

// The label's shade of a marker's: its colour lightened, worked out once a
// colour (the shades are a dozen).
QColor labelShade(QRgb marker) {
    static thread_local QHash<QRgb, QColor> kept;
    auto it = kept.constFind(marker);
    if (it == kept.constEnd()) {
        if (kept.size() >= 256) kept.clear();
        it = kept.insert(marker, QColor::fromRgba(marker).lighter(kLabelLighter));
    }
    return *it;
}

void drawIdentityMarks(QPainter& p, const std::vector<SkyScene::Mark>& marks, const SkyFrame& f, int w, int h) {
    const int radius = std::clamp(static_cast<int>(f.radius) / kMarkRadiusPerRadius, kMarkRadiusMin, kMarkRadiusMax);
    const int lineHeight = QFontMetrics(p.font()).height();
    std::vector<QString> texts;
    std::vector<LabelRequest> requests;
    texts.reserve(marks.size());
    requests.reserve(marks.size());
    for (const SkyScene::Mark& m : marks) {
        texts.push_back(identityText(m.id));
        requests.push_back({m.at, paint::labelWidth(p.font(), texts.back()), lineHeight});
    }
    const std::vector<LabelSpot> spots = placeLabels(requests, radius, Box{2, 2, w - 4, h - 4});
    std::vector<QLine> leaders;
    leaders.reserve(marks.size());
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const Box& b = spots[i].box;
        if (spots[i].leader) {
            const int x = std::clamp(marks[i].at.x, b.left, b.right());
            const int y = std::clamp(marks[i].at.y, b.top, b.bottom());
            leaders.emplace_back(marks[i].at.x, marks[i].at.y, x, y);
        }
    }
    paint::lines(p, leaders, kLeader);
    for (const SkyScene::Mark& m : marks) paint::disc(p, QPoint(m.at.x, m.at.y), radius, QColor::fromRgba(m.colour));
    // Labels over every marker, so that none is hidden by a later marker.
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const Box& b = spots[i].box;
        paint::label(p, texts[i], b.left + b.width / 2, b.top, paint::VAnchor::Top, labelShade(marks[i].colour));
    }
}

// Swatch and name of each system, or swatch and letter where names do not
// fit beside the disc; nothing where neither does.
void drawLegend(QPainter& p, const std::vector<nmea::GnssSystem>& systems, const SkyFrame& f, int w, int h) {
    const QFontMetrics fm(p.font());
    const int swatch = fm.height() * 2 / 3;
    for (bool names : {true, false}) {
        std::vector<QString> texts;
        std::vector<int> widths;
        for (nmea::GnssSystem s : systems) {
            texts.push_back(names ? QString::fromLatin1(nmea::systemName(s).data(),
                                                        static_cast<qsizetype>(nmea::systemName(s).size()))
                                  : QString(QLatin1Char(nmea::systemLetter(s))));
            widths.push_back(swatch + 2 + paint::labelWidth(p.font(), texts.back()));
        }
        const auto boxes = legendBoxes(widths, fm.height(), f, w, h);
        if (!boxes) continue;
        for (std::size_t i = 0; i < systems.size(); ++i) {
            const Box& b = (*boxes)[i];
            p.fillRect(QRect(b.left, b.top + (b.height - swatch) / 2, swatch, swatch), systemColour(systems[i]));
            const int width = widths[i] - swatch - 2;
            paint::label(p, texts[i], b.left + swatch + 2 + width / 2, b.top, paint::VAnchor::Top, kLegendText);
        }
        return;
    }
}

void drawEverySystem(QPainter& p, const SkyScene& scene, const SkyFrame& f) {
    if (scene.look.variant == Variant::Handheld) {
        for (const SkyScene::Mark& m : scene.marks)
            paint::disc(p, QPoint(m.at.x, m.at.y), kHandheldMarkRadius, QColor::fromRgba(m.colour));
        return;
    }
    p.setFont(identityFont(scene.look, scene.size.height()));
    drawIdentityMarks(p, scene.marks, f, scene.size.width(), scene.size.height());
    if (scene.systems.size() > 1) drawLegend(p, scene.systems, f, scene.size.width(), scene.size.height());
}

}  // namespace

QColor markerColour(SatelliteUse use) {
    return satelliteColour(MarkStyle::DesktopMarker, use);
}

SkyScene skyScene(const nmea::ReceiverStatus& status, QSize size, const ViewLook& look) {
    SkyScene scene;
    scene.size = size;
    scene.look = look;
    const SkyFrame frame = skyFrame(look.variant, size.width(), size.height());
    if (frame.radius < 1) return scene;
    const bool handheld = look.variant == Variant::Handheld;
    scene.everySystem = drawsEverySystem(status.sky);
    if (scene.everySystem) {
        everySystemMarks(status, frame, handheld ? MarkStyle::HandheldBar : MarkStyle::DesktopMarker, scene.marks);
        if (!handheld) scene.systems = systemsInSky(status.sky);
    } else if (!handheld) {
        classicMarks(status, frame, scene.marks);
    }
    return scene;
}

void paintSkyScene(QPainter& p, const SkyScene& scene) {
    const int w = scene.size.width();
    const int h = scene.size.height();
    const ViewLook& look = scene.look;
    const bool handheld = look.variant == Variant::Handheld;
    const SkyFrame frame = skyFrame(look.variant, w, h);
    p.drawImage(QPoint(0, 0),
                paint::keptBackground(handheld ? paint::Background::SkyHandheld : paint::Background::SkyDesktop,
                                      scene.size, look, [&](QPainter& bp) {
                                          bp.fillRect(QRect(0, 0, w, h), look.face);
                                          paint::etchedFrame(bp, 0, 0, w, h);
                                          bp.fillRect(paint::ltrb(2, 2, w - 2, h - 2),
                                                      handheld ? kHandheldFill : look.face);
                                          if (frame.radius < 1) return;
                                          bp.setFont(skyLabelFont(h));
                                          drawGrid(bp, frame, look.variant);
                                          if (handheld) drawSpokeLabels(bp, frame);
                                      }));
    if (frame.radius < 1) return;
    p.setFont(skyLabelFont(h));
    const paint::DirectPixels direct(p);
    if (scene.everySystem) {
        drawEverySystem(p, scene, frame);
    } else {
        drawMarkers(p, scene.marks);
    }
}

void paintSkyPlot(QPainter& p, const nmea::ReceiverStatus& status, QSize size, const ViewLook& look) {
    paintSkyScene(p, skyScene(status, size, look));
}

QImage drawSkyPlot(const nmea::ReceiverStatus& status, QSize size, const ViewLook& look) {
    QImage image = paint::picture(size, look);
    QPainter p(&image);
    paintSkyPlot(p, status, size, look);
    return image;
}

}  // namespace views
