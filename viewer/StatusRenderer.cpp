#include "StatusRenderer.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "SatelliteColour.h"
#include "SkyLayout.h"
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
constexpr int kTallestBar = 34;  // barHeight() of the strongest signals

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

struct Readout {
    std::string StatusReadouts::*text;
    QRect rect;
};
const Readout kReadouts[] = {
    {&StatusReadouts::date, kDateRect},           {&StatusReadouts::time, kTimeRect},
    {&StatusReadouts::longitude, kLongitudeRect}, {&StatusReadouts::latitude, kLatitudeRect},
    {&StatusReadouts::hdop, kHdopRect},           {&StatusReadouts::fixMode, kFixModeRect},
    {&StatusReadouts::direction, kDirectionRect}, {&StatusReadouts::speed, kSpeedRect},
    {&StatusReadouts::altitude, kAltitudeRect},   {&StatusReadouts::pdop, kPdopRect},
    {&StatusReadouts::grid, kGridRect},
};
// Around a read-out's rectangle or a bar's column when they are drawn again:
// room for glyph edges and smoothing that reach past the box.
constexpr int kInkMargin = 3;

// Beside other constellations: a small marker per satellite with its identity
// on a pill beside it, kept left of the read-outs and above the bars; bars
// grouped per constellation on two rows, the second one in the band under
// the picture, numbered within their system in a smaller face.
constexpr int kIdentityPoints = 7;
constexpr int kSmallestBarPoints = 6;  // for the bar numbers of a very full sky
constexpr int kSkyMarkRadius = 2;
constexpr int kPillPadding = 4;
// Left of the Date and Time labels, above the bars.
const views::Box kSkyLabelArea{1, 1, 136, 147};
const QColor kLeader(150, 150, 150);
constexpr int kSecondRowBase = 300;
constexpr int kBarRowHeight = 50;
constexpr int kBarLabelGaps[] = {3, 2, 1};  // between neighbouring bar numbers, roomy first
// The caption letter parts one constellation from the next.
constexpr int kBarGroupGap = 0;
constexpr int kCaptionGap = 2;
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
QFont measuredFittedFont(const QFont& font, QString text, int width) {
    while (text.endsWith(' ')) text.chop(1);
    QFont f = font;
    int advance = QFontMetrics(f).horizontalAdvance(text);
    if (advance <= width) return f;
    f.setStretch(std::max(kNarrowestStretch, f.stretch() * width / advance));
    while ((advance = QFontMetrics(f).horizontalAdvance(text)) > width && f.pixelSize() > kSmallestPixels)
        f.setPixelSize(f.pixelSize() - 1);
    return f;
}

// The panel is drawn once a second with mostly the same texts: each text's
// fitted font is measured once for its box and kept (bounded).
QFont fittedFont(const QFont& font, const QString& text, int width) {
    struct Kept {
        QFont font;
        QString text;
        int width;
        QFont fitted;
    };
    static thread_local std::vector<Kept> kept;
    constexpr std::size_t kMaxKept = 64;
    for (const Kept& k : kept)
        if (k.width == width && k.text == text && k.font == font) return k.fitted;
    if (kept.size() >= kMaxKept) kept.erase(kept.begin());
    kept.push_back({font, text, width, measuredFittedFont(font, text, width)});
    return kept.back().fitted;
}

// A satellite's identity is measured for its pill whenever any satellite
// moved; the identities stay, so their widths are kept (bounded).
int keptAdvance(const QFont& font, const QString& text) {
    struct Kept {
        QFont font;
        QString text;
        int advance;
    };
    static thread_local std::vector<Kept> kept;
    constexpr std::size_t kMaxKept = 2 * FixRecord::kMaxSatellites;
    for (const Kept& k : kept)
        if (k.text == text && k.font == font) return k.advance;
    if (kept.size() >= kMaxKept) kept.erase(kept.begin());
    kept.push_back({font, text, QFontMetrics(font).horizontalAdvance(text)});
    return kept.back().advance;
}

void drawText(QPainter& p, const QRect& rect, const std::string& text) {
    const QString t = QString::fromLatin1(text);
    const QFont font = p.font();
    p.setFont(fittedFont(font, t, rect.width()));
    p.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, t);
    p.setFont(font);
}

QRect inkBox(const QRect& box) {
    return box.adjusted(-kInkMargin, -kInkMargin, kInkMargin, kInkMargin);
}

// The read-outs whose box meets `area` (all of them for a whole picture).
void drawReadouts(QPainter& p, const StatusReadouts& s, const QRegion& area) {
    p.setFont(viewerFont(10));
    p.setPen(Qt::black);
    for (const Readout& r : kReadouts)
        if (area.intersects(inkBox(r.rect))) drawText(p, r.rect, s.*r.text);
}

// Drawn with the read-outs whenever a fix is shown, but never changes.
void drawGridLabel(QPainter& p) {
    p.setFont(viewerFont(7));
    p.setPen(kLabel);
    drawLabel(p, kGridLabel);
}

// A GPS-only receiver's marks (no system) keep the classic shades.
QColor markColour(views::MarkStyle style, const SatelliteMark& m) {
    return views::satelliteColour(style, m.used ? views::SatelliteUse::GpsUsed3D : views::SatelliteUse::GpsIdle,
                                  m.system);
}

void drawBarLabel(QPainter& p, const SatelliteMark& m, int w, int h) {
    p.setPen(Qt::black);
    p.drawText(QRect(kBarColumnWidth * m.column, kBarLabelTop, w, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               QString::fromLatin1(m.label));
}

// Everything a bar's signal changes lies in this box, above its label.
QRect classicBarBox(const SatelliteMark& m) {
    const int left = kBarColumnWidth * m.column;
    return edges(left + 2, kBarBase - kTallestBar, left + 16, kBarBase);
}

void drawBarSignal(QPainter& p, const SatelliteMark& m) {
    if (m.snr == 0) return;
    const int left = kBarColumnWidth * m.column;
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

// Columns past the panel's right edge are left out: 12 fit.
bool classicColumnFits(const SatelliteMark& m, int width) {
    return kBarColumnWidth * (m.column + 1) <= width;
}

// A GPS-only receiver's bar labels, as they have always been drawn.
void drawClassicBarLabels(QPainter& p, const std::vector<SatelliteMark>& marks, int width) {
    p.setFont(viewerFont(10));
    const QFontMetrics metrics(p.font());
    for (const SatelliteMark& m : marks)
        if (classicColumnFits(m, width))
            drawBarLabel(p, m, metrics.horizontalAdvance(QString::fromLatin1(m.label)), metrics.height());
}

// A GPS-only receiver's satellites: a disc around each number.
std::vector<SkyItem> classicSkyItems(const std::vector<SatelliteMark>& marks) {
    const QFontMetrics metrics(viewerFont(10));
    std::vector<SkyItem> items;
    for (const SatelliteMark& m : marks) {
        const int w = metrics.horizontalAdvance(QString::fromLatin1(m.label));
        const int h = metrics.height();
        const int x = m.sky.x, y = m.sky.y;
        SkyItem item;
        item.at = QPoint(x, y);
        item.disc = edges(x - w / 2 - 1, y - h / 2 - 1, x + w / 2 + 1, y + h / 2 + 1);
        item.label = QRect(x - w / 2, y - h / 2, w, h);
        item.fill = markColour(views::MarkStyle::ViewerDisc, m);
        item.textColour = Qt::white;
        item.text = QString::fromLatin1(m.discText);
        items.push_back(std::move(item));
    }
    return items;
}

void drawClassicSky(QPainter& p, const std::vector<SkyItem>& items, const QRegion& area) {
    p.setFont(viewerFont(10));
    for (const SkyItem& item : items) {
        if (!area.intersects(inkBox(item.disc)) && !area.intersects(inkBox(item.label))) continue;
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(item.fill);
        p.drawEllipse(item.disc);
        p.setPen(item.textColour);
        p.drawText(item.label, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, item.text);
    }
}

void drawClassicSignals(QPainter& p, const std::vector<SatelliteMark>& marks, int width, const QRegion& area) {
    p.setFont(viewerFont(10));
    for (const SatelliteMark& m : marks)
        if (classicColumnFits(m, width) && area.intersects(inkBox(classicBarBox(m)))) drawBarSignal(p, m);
}

QColor labelColour(const SatelliteMark& m) {
    return m.used ? Qt::white : Qt::black;
}

// Every system's identities are three characters or more: a smaller,
// condensed face.
QFont identityFont(int points) {
    QFont font = viewerFont(points);
    font.setStretch(QFont::Condensed);
    return font;
}

views::Point point(const SkyPoint& s) {
    return {s.x, s.y};
}

// The zenith first: that is where the labels crowd, and the first served get
// the places next to their markers.
std::vector<std::size_t> zenithFirst(const std::vector<SatelliteMark>& marks) {
    std::vector<std::size_t> order(marks.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto fromZenith = [](const SkyPoint& s) {
        return (s.x - kSkyCentre.x()) * (s.x - kSkyCentre.x()) + (s.y - kSkyCentre.y()) * (s.y - kSkyCentre.y());
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return fromZenith(marks[a].sky) < fromZenith(marks[b].sky); });
    return order;
}

// A small marker at each satellite's place and its identity on a pill of the
// marker's colour beside it, set where it covers no other label or marker;
// a pill set apart keeps a thin leader to its marker.
std::vector<SkyItem> identitySkyItems(const std::vector<SatelliteMark>& all) {
    std::vector<SatelliteMark> marks;
    for (std::size_t i : zenithFirst(all)) marks.push_back(all[i]);
    const QFont font = identityFont(kIdentityPoints);
    const int height = QFontMetrics(font).height();
    std::vector<views::LabelRequest> requests;
    for (const SatelliteMark& m : marks)
        requests.push_back({point(m.sky), keptAdvance(font, QString::fromLatin1(m.discText)) + kPillPadding, height});
    const std::vector<views::LabelSpot> spots = views::placeLabels(requests, kSkyMarkRadius, kSkyLabelArea);
    std::vector<SkyItem> items;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const views::Box& b = spots[i].box;
        SkyItem item;
        item.at = QPoint(marks[i].sky.x, marks[i].sky.y);
        item.label = QRect(b.left, b.top, b.width, b.height);
        item.leader = spots[i].leader;
        if (item.leader)
            item.leaderEnd =
                QPoint(std::clamp(item.at.x(), b.left, b.right()), std::clamp(item.at.y(), b.top, b.bottom()));
        item.fill = markColour(views::MarkStyle::ViewerDisc, marks[i]);
        item.textColour = labelColour(marks[i]);
        item.text = QString::fromLatin1(marks[i].discText);
        items.push_back(std::move(item));
    }
    return items;
}

QRect markerBox(const SkyItem& item) {
    return QRect(item.at - QPoint(kSkyMarkRadius, kSkyMarkRadius),
                 QSize(2 * kSkyMarkRadius + 1, 2 * kSkyMarkRadius + 1));
}

QRect leaderBox(const SkyItem& item) {
    return QRect(item.at, item.leaderEnd).normalized();
}

// Leaders first, then markers, then pills, each over all the ones before.
void drawIdentitySky(QPainter& p, const std::vector<SkyItem>& items, const QRegion& area) {
    p.setFont(identityFont(kIdentityPoints));
    p.setRenderHint(QPainter::Antialiasing, true);
    for (const SkyItem& item : items) {
        if (!item.leader || !area.intersects(inkBox(leaderBox(item)))) continue;
        p.setPen(QPen(kLeader, 1));
        p.drawLine(item.at, item.leaderEnd);
    }
    p.setPen(Qt::NoPen);
    for (const SkyItem& item : items) {
        if (!area.intersects(inkBox(markerBox(item)))) continue;
        p.setBrush(item.fill);
        p.drawEllipse(item.at, kSkyMarkRadius, kSkyMarkRadius);
    }
    for (const SkyItem& item : items) {
        if (!area.intersects(inkBox(item.label))) continue;
        const QRect& box = item.label;
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(item.fill);
        p.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), box.height() / 2.0, box.height() / 2.0);
        p.setPen(item.textColour);
        p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, item.text);
    }
    p.setRenderHint(QPainter::Antialiasing, false);
}

// Everything a satellite's marker and label can touch.
QRegion skyItemInk(const SkyItem& item, bool multiSystem) {
    if (!multiSystem) return QRegion(inkBox(item.disc)) + inkBox(item.label);
    QRegion ink = QRegion(inkBox(markerBox(item))) + inkBox(item.label);
    if (item.leader) ink += inkBox(leaderBox(item));
    return ink;
}

std::vector<SkyItem> skyItems(const StatusReadouts& s) {
    return s.multiSystem ? identitySkyItems(s.satellites) : classicSkyItems(s.satellites);
}

void drawSky(QPainter& p, const std::vector<SkyItem>& items, bool multiSystem, const QRegion& area) {
    if (multiSystem) {
        drawIdentitySky(p, items, area);
    } else {
        drawClassicSky(p, items, area);
    }
}

constexpr int kBarBases[] = {kBarBase, kSecondRowBase};

QRect groupedBarBox(const views::BarSlot& slot) {
    return edges(slot.left, kBarBases[slot.row] - kTallestBar, slot.left + slot.width, kBarBases[slot.row]);
}

void drawGroupedSignal(QPainter& p, const SatelliteMark& m, const views::BarSlot& slot) {
    if (m.snr == 0) return;
    const int base = kBarBases[slot.row];
    const QRect bar = edges(slot.left + 1, base - m.barHeight, slot.left + slot.width - 1, base).normalized();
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

QFont captionFont(const QFont& identity) {
    QFont bold = identity;
    bold.setWeight(QFont::Bold);
    bold.setStretch(QFont::Unstretched);
    return bold;
}

views::BarsPlan tryBars(QPainter& p, const std::vector<nmea::GnssSystem>& systems,
                        const std::vector<SatelliteMark>& marks, int width, int rows, int points, int gap) {
    p.setFont(identityFont(points));
    const QFontMetrics metrics(p.font());
    // Two digits set the column; SBAS's three widen only their own.
    std::vector<int> wider;
    for (const SatelliteMark& m : marks)
        wider.push_back(metrics.horizontalAdvance(QString::fromLatin1(m.number)) + gap);
    const int lead = QFontMetrics(captionFont(p.font())).horizontalAdvance(QStringLiteral("W")) + kCaptionGap;
    views::BarsMetrics bars{metrics.horizontalAdvance(QStringLiteral("00")) + gap, kBarGroupGap, kBarRowHeight, lead, {}};
    bars.widerColumns = wider;
    return views::planBars(systems, width, rows * kBarRowHeight, bars);
}

// The bars of the roomiest gap and then the largest face that put every one
// on the rows; the tightest otherwise, its columns past the edge left out.
views::BarsPlan planGroupedBars(QPainter& p, const std::vector<SatelliteMark>& marks, int width, int rows) {
    std::vector<nmea::GnssSystem> systems;
    for (const SatelliteMark& m : marks) systems.push_back(*m.system);
    views::BarsPlan plan;
    for (int gap : kBarLabelGaps)
        for (int points = kIdentityPoints; points >= kSmallestBarPoints; --points) {
            plan = tryBars(p, systems, marks, width, rows, points, gap);
            if (!plan.scrolls(width)) return plan;
        }
    return plan;
}

bool slotFits(const views::BarSlot& slot, int width) {
    return slot.left + slot.width <= width;
}

// Bars grouped per constellation on one row, or two where the panel is tall
// enough: the second in the band under the picture. Each group (and each
// row it wraps onto) opens with its system letter in the system's hue.
// Drawn here: the second row's guide lines, the numbers and the letters;
// the plan is kept for the bars themselves.
views::BarsPlan drawGroupedBarFrames(QPainter& p, const std::vector<SatelliteMark>& marks, const QSize& surface) {
    const int rows = surface.height() > kSecondRowBase + QFontMetrics(identityFont(kIdentityPoints)).height() ? 2 : 1;
    const views::BarsPlan plan = planGroupedBars(p, marks, surface.width(), rows);
    if (plan.rows > 1) drawGuideLines(p, kSecondRowBase, surface.width());
    const QFont font = p.font();
    const int height = QFontMetrics(font).height();
    p.setPen(Qt::black);
    for (std::size_t k = 0; k < plan.columns.size(); ++k) {
        const views::BarSlot& slot = plan.columns[k];
        if (!slotFits(slot, surface.width())) continue;
        p.drawText(QRect(slot.left, kBarBases[slot.row] + 1, slot.width, height), Qt::AlignHCenter | Qt::AlignTop,
                   QString::fromLatin1(marks[k].number));
    }
    p.setFont(captionFont(font));
    for (const views::GroupLead& lead : plan.leads) {
        if (lead.slot.left >= surface.width()) continue;
        p.setPen(views::systemColour(*marks[lead.firstColumn].system));
        p.drawText(QRect(lead.slot.left, kBarBases[lead.slot.row] + 1,
                         plan.columns[lead.firstColumn].left - lead.slot.left, height),
                   Qt::AlignHCenter | Qt::AlignTop,
                   QString(QChar::fromLatin1(nmea::systemLetter(*marks[lead.firstColumn].system))));
    }
    p.setFont(font);
    return plan;
}

void drawGroupedSignals(QPainter& p, const std::vector<SatelliteMark>& marks, const views::BarsPlan& plan, int width,
                        const QRegion& area) {
    for (std::size_t k = 0; k < plan.columns.size(); ++k) {
        const views::BarSlot& slot = plan.columns[k];
        if (slotFits(slot, width) && area.intersects(inkBox(groupedBarBox(slot)))) drawGroupedSignal(p, marks[k], slot);
    }
}

// What a fix shows that stays while its satellites keep their number: the
// background, the bars' labels. Returns the bars' plan (none for a GPS-only
// receiver). The satellites in the sky go over it; they never reach down
// to the bars.
views::BarsPlan drawBaseLayer(QPainter& p, const QImage& background, const StatusReadouts& s, const QSize& size) {
    p.drawImage(0, 0, background);
    views::BarsPlan plan;
    if (!s.multiSystem) {
        drawClassicBarLabels(p, s.satellites, size.width());
    } else {
        plan = drawGroupedBarFrames(p, s.satellites, size);
    }
    drawGridLabel(p);
    return plan;
}

// The signal bars and read-outs that meet `area`, over the sky layer.
void drawSignalsAndReadouts(QPainter& p, const StatusReadouts& s, const views::BarsPlan& plan, const QSize& size,
                            const QRegion& area) {
    if (!s.multiSystem) {
        drawClassicSignals(p, s.satellites, size.width(), area);
    } else {
        drawGroupedSignals(p, s.satellites, plan, size.width(), area);
    }
    drawReadouts(p, s, area);
}

// A satellite as the sky layer draws it: all of it but its signal.
SatelliteMark withoutSignal(SatelliteMark m) {
    m.snr = 0;
    m.barHeight = 0;
    m.snrText.clear();
    return m;
}

// A satellite as its signal bar shows it: all of it but its place and its
// text in the sky.
SatelliteMark withoutSky(SatelliteMark m) {
    m.sky = {};
    m.discText.clear();
    return m;
}

// A satellite as the base layer draws it: its bar's label.
SatelliteMark barLabelOnly(SatelliteMark m) {
    SatelliteMark label;
    label.column = m.column;
    label.label = std::move(m.label);
    label.system = m.system;
    label.number = std::move(m.number);
    return label;
}

bool sameMarks(const std::vector<SatelliteMark>& a, const std::vector<SatelliteMark>& b,
               SatelliteMark (*part)(SatelliteMark)) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](const SatelliteMark& x, const SatelliteMark& y) { return part(x) == part(y); });
}

QRegion signalBox(const StatusReadouts& s, const views::BarsPlan& plan, std::size_t k) {
    return inkBox(s.multiSystem ? groupedBarBox(plan.columns[k]) : classicBarBox(s.satellites[k]));
}

// `area` of `image` laid bare down to `under`, to be drawn over again.
void restore(QImage& image, const QImage& under, const QRegion& area) {
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& r : area) p.drawImage(r.topLeft(), under, r);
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
    if (!record) {
        QPainter(&surface).drawImage(0, 0, background);
        return;
    }
    const StatusReadouts s = describeFix(*record, now);
    const QRect whole(QPoint(0, 0), surface.size());
    QPainter base(&surface);
    const views::BarsPlan plan = drawBaseLayer(base, background, s, surface.size());
    base.end();
    QPainter sky(&surface);
    drawSky(sky, skyItems(s), s.multiSystem, whole);
    sky.end();
    QPainter p(&surface);
    drawSignalsAndReadouts(p, s, plan, surface.size(), whole);
}

QRegion StatusPicture::update(QSize size, QImage::Format format, const QImage& background, const FixRecord* record,
                              const ClockFace& now) {
    const bool sameSurface =
        picture_.size() == size && picture_.format() == format && background_ == background.cacheKey();
    const QRect whole(QPoint(0, 0), size);
    if (size.isEmpty()) return {};  // a panel not laid out yet
    if (!record) {
        if (sameSurface && !shown_) return {};
        shown_.reset();
        base_ = sky_ = QImage();
        picture_ = QImage(size, format);
        background_ = background.cacheKey();
        renderStatus(picture_, background, nullptr, now);
        return whole;
    }
    StatusReadouts s = describeFix(*record, now);
    if (!sameSurface || !shown_ || shown_->readouts.multiSystem != s.multiSystem ||
        !sameMarks(shown_->readouts.satellites, s.satellites, barLabelOnly)) {
        drawAll(background, std::move(s), size, format);
        return whole;
    }
    QRegion changed;
    if (!sameMarks(shown_->readouts.satellites, s.satellites, withoutSignal)) changed = redrawSky(skyItems(s));
    return drawChanges(std::move(s), changed);
}

void StatusPicture::drawAll(const QImage& background, StatusReadouts s, QSize size, QImage::Format format) {
    const QRect whole(QPoint(0, 0), size);
    base_ = QImage(size, format);
    base_.fill(Qt::white);
    QPainter base(&base_);
    views::BarsPlan plan = drawBaseLayer(base, background, s, size);
    base.end();
    std::vector<SkyItem> items = skyItems(s);
    sky_ = base_.copy();
    QPainter sky(&sky_);
    drawSky(sky, items, s.multiSystem, whole);
    sky.end();
    picture_ = sky_.copy();
    background_ = background.cacheKey();
    QPainter p(&picture_);
    drawSignalsAndReadouts(p, s, plan, size, whole);
    shown_ = Shown{std::move(s), std::move(plan), std::move(items)};
}

// The satellites that moved or changed use are drawn again over the base
// layer, with whatever lies over them there, clipped to where they were and
// are now.
QRegion StatusPicture::redrawSky(std::vector<SkyItem> items) {
    const bool multiSystem = shown_->readouts.multiSystem;
    std::vector<SkyItem>& before = shown_->sky;
    QRegion changed;
    for (std::size_t k = 0; k < items.size(); ++k)
        if (k >= before.size() || before[k] != items[k]) {
            changed += skyItemInk(items[k], multiSystem);
            if (k < before.size()) changed += skyItemInk(before[k], multiSystem);
        }
    before = std::move(items);
    changed &= QRect(QPoint(0, 0), sky_.size());
    if (changed.isEmpty()) return {};
    restore(sky_, base_, changed);
    QPainter p(&sky_);
    p.setClipRegion(changed);
    drawSky(p, before, multiSystem, changed);
    return changed;
}

// The boxes of what changed are laid bare down to the sky layer, and what
// is drawn over it there is drawn again, clipped to them, in its order.
QRegion StatusPicture::drawChanges(StatusReadouts s, QRegion changed) {
    const StatusReadouts& before = shown_->readouts;
    for (const Readout& r : kReadouts)
        if (before.*r.text != s.*r.text) changed += inkBox(r.rect);
    for (std::size_t k = 0; k < s.satellites.size(); ++k)
        if (withoutSky(before.satellites[k]) != withoutSky(s.satellites[k])) changed += signalBox(s, shown_->plan, k);
    shown_->readouts = std::move(s);
    changed &= QRect(QPoint(0, 0), picture_.size());
    if (changed.isEmpty()) return {};
    restore(picture_, sky_, changed);
    QPainter p(&picture_);
    p.setClipRegion(changed);
    drawSignalsAndReadouts(p, shown_->readouts, shown_->plan, picture_.size(), changed);
    return changed;
}

}  // namespace viewer
