#include "ReadOutLabel.h"

#include <QCoreApplication>
#include <QGlyphRun>
#include <QList>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRawFont>
#include <QStyleOption>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "GlyphTable.h"
#include "GlyphTiles.h"
#include "ViewPaint.h"

namespace views {
namespace {

// Characters of left-to-right text and neutrals: nothing the bidirectional
// algorithm would move.
bool leftToRight(const QString& text) {
    for (QChar c : text) {
        switch (c.direction()) {
            case QChar::DirL:
            case QChar::DirEN:
            case QChar::DirES:
            case QChar::DirET:
            case QChar::DirCS:
            case QChar::DirON:
            case QChar::DirWS:
                continue;
            default:
                return false;
        }
    }
    return true;
}

}  // namespace

ReadOutLabel::ReadOutLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    fillOwnBackground();
}

// A label is transparent: each repaint of one paints the window under it
// first, in a pass of its own. A read-out on a plain window fills its
// background with the same colour itself and spares that pass; with an
// opaque colour it does so in its own paint, sparing the painter the
// background pass would take.
void ReadOutLabel::fillOwnBackground() {
    setAutoFillBackground(palette().brush(backgroundRole()).style() == Qt::SolidPattern);
    paint::paintOwnBackground(*this, backgroundRole());
}

void ReadOutLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) fillOwnBackground();
    QLabel::changeEvent(event);
}

// Where a label puts a single left-aligned, vertically centred line: the
// contents rectangle less margin and indent, the line box centred in it.
// The last text placed is kept with what it was placed for: a new text is
// compared with the old one's placement, then painted from its own.
const std::optional<ReadOutLabel::Placed>& ReadOutLabel::placed(const QString& shown) {
    const PlacedFor now{shown,       font(),       contentsRect(),    margin(),   indent(),
                        alignment(), textFormat(), layoutDirection(), wordWrap(), buddy() != nullptr,
                        isEnabled()};
    if (!last_ || !(last_->first == now)) last_.emplace(now, place(shown));
    return last_->second;
}

std::optional<ReadOutLabel::Placed> ReadOutLabel::place(const QString& shown) {
    const Qt::Alignment align = alignment();
    if (shown.isEmpty() || !isEnabled() || textFormat() != Qt::PlainText || wordWrap() || buddy() ||
        layoutDirection() != Qt::LeftToRight || (align & Qt::AlignHorizontal_Mask) != Qt::AlignLeft ||
        (align & Qt::AlignVertical_Mask) != Qt::AlignVCenter || !pixmap().isNull() || movie() || !leftToRight(shown))
        return std::nullopt;
    GlyphTable& table = tableFor(font(), *this);
    Placed p;
    if (!table.place(shown, p.glyphs, p.positions, p.ink, p.width)) return std::nullopt;
    p.area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    int shift = indent();
    if (shift < 0 && frameWidth()) shift = fontMetrics().horizontalAdvance(u'x') / 2 - margin();
    if (shift > 0) p.area.setLeft(p.area.left() + shift);
    p.lineHeight = table.ascent() + table.descent();
    p.top = p.area.y() + (p.area.height() - p.lineHeight) / 2;
    p.baseline = p.top + table.ascent();
    p.face = table.face();
    return p;
}

// The read-outs of one window whose new texts wait for its next paint. The
// window's update request comes before it paints: each read-out then asks
// for its repaint, which that very paint takes.
class HeldRepaints : public QObject {
public:
    static void hold(ReadOutLabel& label) {
        QWidget* window = label.window();
        static thread_local std::vector<std::pair<QPointer<QWidget>, QPointer<HeldRepaints>>> kept;
        std::erase_if(kept, [](const auto& k) { return !k.first || !k.second; });
        auto it = std::find_if(kept.begin(), kept.end(), [&](const auto& k) { return k.first == window; });
        if (it == kept.end()) {
            auto* held = new HeldRepaints(window);
            window->installEventFilter(held);
            it = kept.insert(kept.end(), {window, held});
        }
        HeldRepaints& held = *it->second;
        held.labels_.emplace_back(&label);
        if (!held.asked_) {
            held.asked_ = true;
            QCoreApplication::postEvent(window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
        }
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::UpdateRequest) return false;
        asked_ = false;
        const std::vector<QPointer<ReadOutLabel>> labels = std::exchange(labels_, {});
        for (const QPointer<ReadOutLabel>& label : labels)
            if (label) label->repaintChanged();
        return false;
    }

private:
    explicit HeldRepaints(QObject* parent) : QObject(parent) {}
    std::vector<QPointer<ReadOutLabel>> labels_;
    bool asked_ = false;
};

void ReadOutLabel::showText(const QString& shown) {
    if (shown == text()) return;
    if (!updatesEnabled() || !isVisible()) {
        onScreen_.reset();
        setText(shown);
        return;
    }
    // The label's own text change repaints its whole contents: held, and
    // only the glyphs that changed are repainted, old ink and new.
    const bool held = onScreen_.has_value();
    if (!held) onScreen_ = text();
    setAttribute(Qt::WA_UpdatesDisabled, true);
    setText(shown);
    setAttribute(Qt::WA_UpdatesDisabled, false);
    if (!held) HeldRepaints::hold(*this);
}

void ReadOutLabel::repaintChanged() {
    if (!onScreen_) return;
    const QString before = *std::exchange(onScreen_, std::nullopt);
    if (before == text() || !isVisible()) return;
    const std::optional<Placed> old = placed(before);
    const std::optional<Placed>& now = placed(text());
    if (!old || !now) {
        update();
        return;
    }
    const QRect contents = contentsRect();
    const auto repaint = [&](qreal from, qreal to) {
        const int left = now->area.x() + static_cast<int>(std::floor(from));
        const int right = now->area.x() + static_cast<int>(std::ceil(to));
        update(QRect(left, contents.top(), right - left, contents.height()) & contents);
    };
    const auto inkOf = [](const Placed& p, qsizetype from, qsizetype to) {
        QPointF span(std::numeric_limits<qreal>::max(), std::numeric_limits<qreal>::lowest());
        for (qsizetype i = from; i < to; ++i)
            span = QPointF(std::min(span.x(), p.ink[i].x()), std::max(span.y(), p.ink[i].y()));
        return span;
    };
    const qsizetype oldCount = old->glyphs.size(), newCount = now->glyphs.size();
    const auto same = [&](qsizetype i, qsizetype j) {
        return old->glyphs[i] == now->glyphs[j] && old->positions[i] == now->positions[j];
    };
    if (oldCount == newCount) {
        // Each run of changed glyphs: a time's seconds, a position's last
        // digits.
        for (qsizetype i = 0; i < newCount;) {
            if (same(i, i)) {
                ++i;
                continue;
            }
            qsizetype end = i + 1;
            while (end < newCount && !same(end, end)) ++end;
            const QPointF was = inkOf(*old, i, end), is = inkOf(*now, i, end);
            repaint(std::min(was.x(), is.x()), std::max(was.y(), is.y()));
            i = end;
        }
        return;
    }
    // Everything between what both share at the start and at the end.
    qsizetype head = 0;
    while (head < oldCount && head < newCount && same(head, head)) ++head;
    qsizetype tail = 0;
    while (tail < oldCount - head && tail < newCount - head && same(oldCount - 1 - tail, newCount - 1 - tail)) ++tail;
    const QPointF was = inkOf(*old, head, oldCount - tail), is = inkOf(*now, head, newCount - tail);
    repaint(std::min(was.x(), is.x()), std::max(was.y(), is.y()));
}

void ReadOutLabel::paintEvent(QPaintEvent* event) {
    const auto fill = [&](QPainter& painter) {
        if (testAttribute(Qt::WA_OpaquePaintEvent))
            paint::fillBackground(painter, *this, backgroundRole(), event->region());
    };
    const std::optional<Placed>& p = placed(text());
    if (!p) {
        if (testAttribute(Qt::WA_OpaquePaintEvent)) {
            QPainter painter(this);
            fill(painter);
        }
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    fill(painter);
    // The frame lies outside the contents, which a changed text repaints.
    if (!contentsRect().contains(event->rect())) drawFrame(&painter);
    // A line that overflows its place is clipped to it, as the engine does.
    if (!QRectF(p->area).contains(QRectF(p->area.x(), p->top, p->width, p->lineHeight)))
        painter.setClipRect(QRectF(p->area), Qt::IntersectClip);
    QStyleOption option;
    option.initFrom(this);
    painter.setPen(QPen(option.palette.brush(foregroundRole()), painter.pen().widthF()));
    // Only the glyphs whose ink reaches into the repainted part: the others
    // would be clipped away whole.
    QList<quint32> glyphs;
    QList<QPointF> positions;
    glyphs.reserve(p->glyphs.size());
    positions.reserve(p->glyphs.size());
    const QRegion& repainted = event->region();
    const bool oneBox = repainted.rectCount() == 1;
    const QRect box = repainted.boundingRect();
    for (qsizetype i = 0; i < p->glyphs.size(); ++i) {
        const int left = p->area.x() + static_cast<int>(std::floor(p->ink[i].x()));
        const int right = p->area.x() + static_cast<int>(std::ceil(p->ink[i].y()));
        const QRect column(left, 0, right - left, height());
        if (!(oneBox ? box.intersects(column) : repainted.intersects(column))) continue;
        glyphs.push_back(p->glyphs[i]);
        positions.push_back(p->positions[i]);
    }
    if (glyphs.isEmpty()) return;
    const QPointF origin(p->area.x(), p->baseline);
    // Copied from the face's glyph tiles where the field shows one colour
    // under the glyphs, as it does but for the frame.
    if (std::optional<TileCanvas> canvas = TileCanvas::of(painter, std::nullopt)) {
        static thread_local std::vector<QPointF> at;
        at.clear();
        for (const QPointF& q : positions) at.push_back(origin + q);
        if (tilesFor(p->face).draw(*canvas, std::span(glyphs.constData(), at.size()), at)) return;
    }
    QGlyphRun run;
    run.setRawFont(p->face);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter.drawGlyphRun(origin, run);
}

void showReadOut(QLabel& label, const QString& text) {
    if (auto* readOut = dynamic_cast<ReadOutLabel*>(&label))
        readOut->showText(text);
    else
        label.setText(text);
}

void showReadOut(QLabel& label, std::string_view utf8) {
    // Most of an epoch's read-outs come again as they were: a text of plain
    // ASCII is compared where it stands, without a new string.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }) &&
        label.text() == QLatin1StringView(utf8.data(), static_cast<qsizetype>(utf8.size())))
        return;
    showReadOut(label, QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

}  // namespace views
