#include "SignalBars.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include <ReceiverStatus.h>

#include <QFontMetrics>
#include <QPainter>

#include "SatelliteColour.h"
#include "SkyLayout.h"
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
// Bars of every system: a column holds its label with this much to spare,
// constellations stand this far apart (in columns), and a row is at least
// this many label heights tall.
constexpr int kLabelPadding = 4;
constexpr int kGroupGapDivisor = 3;
constexpr int kRowInLabels = 4;
constexpr char kRestFormat[] = "+%1";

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

// The empty column and its satellite's number under it: what stays the
// same from one epoch to the next. The number's box starts at the baseline,
// below the bar, which ends two rows above it, and below the SNR drawn over
// or above the bar.
void drawEmptyColumn(QPainter& p, Variant v, const BarLayout& l, int k, std::int32_t prn) {
    const int left = cellLeft(l, k);
    const Cell c{left, left + l.cellWidth, l.baseline};
    paint::etchedFrame(p, c.left, 1, c.right, c.baseline);
    p.fillRect(paint::ltrb(c.left + 1, 2, c.right - 2, c.baseline - 2), columnColour(v));
    if (l.fontWidth > 0) drawPrn(p, v, c, l.cellWidth, prn);
}

void drawColumn(QPainter& p, const nmea::ReceiverStatus& status, Variant v, const BarLayout& l, int k, int highest) {
    const std::int32_t prn = status.inViewList[static_cast<size_t>(k)];
    const int snr = drawnRecord(status, prn).snr;
    const int left = cellLeft(l, k);
    const Cell c{left, left + l.cellWidth, l.baseline};

    const int top = barTop(highest, snr, c.baseline);
    p.fillRect(paint::ltrb(c.left + 1, top, c.right - 2, c.baseline - 2), barColour(v, satelliteUse(status, prn)));
    if (l.fontWidth > 0) drawSnr(p, v, c, l.cellWidth, snr, top);
}

// A sky satellite's column in the cell from `left` over `top`..`bottom`
// (label row included).
struct SkyCell {
    int left;
    int width;
    int top;
    int bottom;
};

int skyBaseline(const QFontMetrics& fm, const SkyCell& c) {
    return c.bottom - fm.height() - 1;
}

// The empty column and the satellite's identity under it: what stays the
// same from one epoch to the next.
void drawSkyColumn(QPainter& p, Variant v, const nmea::Satellite& s, const SkyCell& c) {
    const int baseline = skyBaseline(QFontMetrics(p.font()), c);
    const QString label = identityText(s.id);
    paint::label(p, label, c.left + c.width / 2, baseline, paint::VAnchor::Top, kDark, columnColour(v));
    paint::etchedFrame(p, c.left, c.top, c.left + c.width, baseline);
    p.fillRect(paint::ltrb(c.left + 1, c.top + 1, c.left + c.width - 2, baseline - 2), columnColour(v));
}

// The bar over the column and its SNR.
void drawSkyBar(QPainter& p, const nmea::Satellite& s, QColor colour, const SkyCell& c, int highest) {
    const QFontMetrics fm(p.font());
    const int baseline = skyBaseline(fm, c);
    const int snr = s.snr;
    const int barTopRow = c.top + barTop(highest, snr, baseline - c.top);
    p.fillRect(paint::ltrb(c.left + 1, barTopRow, c.left + c.width - 2, baseline - 2), colour);
    if (snr <= 0 || snr >= kUnlabelledSnr) return;
    const bool inside = (baseline - 2) - barTopRow > fm.height();
    if (inside) {
        paint::label(p, QString::number(snr), c.left + c.width / 2, barTopRow, paint::VAnchor::Top, kLight);
    } else {
        paint::label(p, QString::number(snr), c.left + c.width / 2, barTopRow, paint::VAnchor::Bottom, kDark);
    }
}

// The columns lie apart from the bars and the SNRs drawn over them (an SNR
// stays inside its column or above it), so the frame and the columns are
// kept for the satellites they show and where they show them (their font
// follows the look, which the kept background is keyed by too); the bars
// are drawn over that at each epoch.
void drawSkyBars(QPainter& p, const ViewLook& look, QSize size, std::span<const nmea::Satellite> sats,
                 std::span<const SkyCell> cells, bool fix3D, int highest,
                 const std::function<void(QPainter&)>& drawFrame, std::optional<QRect> clip) {
    const Variant v = look.variant;
    std::vector<int> shape;
    for (const nmea::Satellite& s : sats) shape.push_back(nmea::indexOf(s.id.system) << 16 | (s.id.svid & 0xffff));
    for (const SkyCell& c : cells) shape.insert(shape.end(), {c.left, c.width, c.top, c.bottom});
    const QFont font = p.font();
    p.drawImage(QPoint(0, 0), paint::keptBackground(
                                  paint::Background::SkyColumns, size, look,
                                  [&](QPainter& bp) {
                                      drawFrame(bp);
                                      bp.setFont(font);
                                      if (clip) bp.setClipRect(*clip);
                                      for (std::size_t k = 0; k < sats.size(); ++k)
                                          drawSkyColumn(bp, v, sats[k], cells[k]);
                                  },
                                  shape));
    if (clip) p.setClipRect(*clip);
    const MarkStyle style = v == Variant::Desktop ? MarkStyle::DesktopBar : MarkStyle::HandheldBar;
    {
        const paint::DirectPixels direct(p);
        for (std::size_t k = 0; k < sats.size(); ++k)
            drawSkyBar(p, sats[k], satelliteColour(style, skyUse(sats[k], fix3D), sats[k].id.system), cells[k],
                       highest);
    }
    if (clip) p.setClipping(false);
}

int highestInSky(Variant v, std::span<const nmea::Satellite> sats, int highest) {
    for (const nmea::Satellite& s : sats)
        if (raisesScale(v, s.snr)) highest = std::max(highest, s.snr);
    return highest;
}

// Kept for the satellites of the last call: the bars ask again at every
// epoch for the satellites they showed before.
int columnFor(const QFont& font, std::span<const nmea::Satellite> sats) {
    struct Last {
        QFont font;
        std::vector<nmea::SatelliteId> ids;
        int column = -1;
    };
    static thread_local Last last;
    const auto sameIds = [&] {
        return std::ranges::equal(sats, last.ids, [](const nmea::Satellite& s, const nmea::SatelliteId& id) {
            return s.id.system == id.system && s.id.svid == id.svid;
        });
    };
    if (last.column >= 0 && (last.font.isCopyOf(font) || last.font == font) && sameIds()) return last.column;
    int widest = paint::labelWidth(font, QStringLiteral("00"));
    for (const nmea::Satellite& s : sats) widest = std::max(widest, paint::labelWidth(font, identityText(s.id)));
    last.font = font;
    last.ids.clear();
    for (const nmea::Satellite& s : sats) last.ids.push_back(s.id);
    last.column = widest + kLabelPadding;
    return last.column;
}

// Desktop: every satellite, grouped by constellation, wrapped or scrolled.
void drawDesktopSkyBars(QPainter& p, const std::vector<nmea::Satellite>& sats, bool fix3D, QSize size,
                        const ViewLook& look, int highest, BarsScroll* scroll,
                        const std::function<void(QPainter&)>& drawFrame) {
    const QFontMetrics fm(p.font());
    std::vector<nmea::GnssSystem> systems;
    for (const nmea::Satellite& s : sats) systems.push_back(s.id.system);
    const int column = columnFor(p.font(), sats);
    const int inner = size.width() - 2;
    const BarsPlan plan = planBars(systems, inner, size.height() - 2,
                                   {column, std::max(2, column / kGroupGapDivisor), kRowInLabels * fm.height(), 0, {}});
    const int maxOffset = std::max(0, plan.contentWidth - inner);
    const int offset = scroll ? std::clamp(scroll->offset, 0, maxOffset) : 0;
    if (scroll) *scroll = {offset, plan.scrolls(inner) ? plan.contentWidth : 0};
    std::vector<nmea::Satellite> shown;
    std::vector<SkyCell> cells;
    for (std::size_t k = 0; k < sats.size(); ++k) {
        const BarSlot& slot = plan.columns[k];
        const int left = 1 + slot.left - offset;
        if (left + plan.columnWidth < 0 || left > size.width()) continue;
        const int top = 1 + slot.row * plan.rowHeight;
        shown.push_back(sats[k]);
        cells.push_back({left, plan.columnWidth - 1, top, top + plan.rowHeight});
    }
    drawSkyBars(p, look, size, shown, cells, fix3D, highest, drawFrame, QRect(1, 1, inner, size.height() - 2));
}

// Handheld: the strongest that fit, with the count of the others.
void drawHandheldSkyBars(QPainter& p, const std::vector<nmea::Satellite>& sats, bool fix3D, QSize size,
                         const ViewLook& look, int highest, const std::function<void(QPainter&)>& drawFrame) {
    const QFontMetrics fm(p.font());
    const QString widestRest = QString::fromLatin1(kRestFormat).arg(sats.size());
    const int restWidth = fm.horizontalAdvance(widestRest) + kLabelPadding;
    const auto pickFor = [&](int column) {
        int room = (size.width() - 2) / column;
        if (room < static_cast<int>(sats.size())) room = (size.width() - 2 - restWidth) / column;
        return strongest(sats, room);
    };
    // The columns fit the labels of the satellites shown, not of all.
    StrongestPick pick = pickFor(columnFor(p.font(), sats));
    int column = columnFor(p.font(), pick.shown);
    pick = pickFor(column);
    if (const int widest = columnFor(p.font(), pick.shown); widest > column) {
        column = widest;
        pick = pickFor(column);
    }
    std::vector<SkyCell> cells;
    for (std::size_t k = 0; k < pick.shown.size(); ++k)
        cells.push_back({1 + static_cast<int>(k) * column, column - 1, 1, size.height()});
    drawSkyBars(p, look, size, pick.shown, cells, fix3D, highest, drawFrame, std::nullopt);
    if (pick.rest > 0)
        paint::label(p, QString::fromLatin1(kRestFormat).arg(pick.rest), size.width() - 1 - restWidth / 2,
                     size.height() / 2, paint::VAnchor::Centre, kDark);
}

void drawEverySystem(QPainter& p, const nmea::ReceiverStatus& status, QSize size, const ViewLook& look,
                     int& highestSnrSeen, BarsScroll* scroll, const std::function<void(QPainter&)>& drawFrame) {
    const std::vector<nmea::Satellite> sats = sortedSatellites(status.sky);
    highestSnrSeen = highestInSky(look.variant, sats, highestSnrSeen);
    if (look.variant == Variant::Desktop) {
        p.setFont(paint::sizedFont(paint::Face::Sans, look.readablePixels, 0));
        drawDesktopSkyBars(p, sats, status.fix3D, size, look, highestSnrSeen, scroll, drawFrame);
    } else {
        // The pocket screen's labels are condensed to fit more columns.
        p.setFont(paint::sizedFont(paint::Face::Sans, look.readablePixels, look.readablePixels / 2));
        drawHandheldSkyBars(p, sats, status.fix3D, size, look, highestSnrSeen, drawFrame);
    }
}

}  // namespace

QColor barColour(Variant variant, SatelliteUse use) {
    return satelliteColour(variant == Variant::Desktop ? MarkStyle::DesktopBar : MarkStyle::HandheldBar, use);
}

void paintSignalBars(QPainter& p, const nmea::ReceiverStatus& status, QSize size, const ViewLook& look,
                     int& highestSnrSeen, BarsScroll* scroll) {
    const Variant v = look.variant;
    const int w = size.width();
    const int h = size.height();
    const auto drawFrame = [&](QPainter& fp) {
        fp.fillRect(QRect(0, 0, w, h), v == Variant::Desktop ? look.face : kHandheldColumn);
        paint::etchedFrame(fp, 0, 0, w, h);
    };
    const auto drawEmpty = [&] {
        p.drawImage(QPoint(0, 0), paint::keptBackground(paint::Background::Bars, size, look, drawFrame));
    };
    if (scroll) scroll->contentWidth = 0;
    if (drawsEverySystem(status.sky)) return drawEverySystem(p, status, size, look, highestSnrSeen, scroll, drawFrame);

    highestSnrSeen = raisedScale(v, status, highestSnrSeen);
    const BarLayout layout = barLayout(v, w, h, drawnCount(v, status));
    if (!layout.drawsCells()) return drawEmpty();
    // The columns' frames, fills and numbers lie apart from the bars and the
    // SNRs drawn over them, so they are kept with the frame for the
    // satellites they show.
    const QFont font = paint::sizedFont(paint::Face::Serif, layout.fontHeight, layout.fontWidth);
    std::vector<int> shape;
    for (int k = 0; k < layout.count; ++k) shape.push_back(status.inViewList[static_cast<size_t>(k)]);
    p.drawImage(QPoint(0, 0), paint::keptBackground(
                                  paint::Background::BarColumns, size, look,
                                  [&](QPainter& bp) {
                                      drawFrame(bp);
                                      bp.setFont(font);
                                      for (int k = 0; k < layout.count; ++k)
                                          drawEmptyColumn(bp, v, layout, k, shape[static_cast<size_t>(k)]);
                                  },
                                  shape));
    p.setFont(font);
    const paint::DirectPixels direct(p);
    for (int k = 0; k < layout.count; ++k) drawColumn(p, status, v, layout, k, highestSnrSeen);
}

QImage drawSignalBars(const nmea::ReceiverStatus& status, QSize size, const ViewLook& look, int& highestSnrSeen,
                      BarsScroll* scroll) {
    QImage image = paint::picture(size, look);
    QPainter p(&image);
    paintSignalBars(p, status, size, look, highestSnrSeen, scroll);
    return image;
}

}  // namespace views
