#include "ReadOutLabel.h"

#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPaintEvent>
#include <QPainter>
#include <QRawFont>
#include <QStyleOption>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace views {
namespace {

// The text engine's own result for a short text on one line: glyphs,
// their pen positions from x = 0, the face and the line's extent.
struct Shaped {
    bool oneRun = false;
    QRawFont face;
    QList<quint32> glyphs;
    QList<QPointF> positions;
    qreal width = 0;
    qreal ascent = 0;
    qreal descent = 0;
};

Shaped shape(const QString& text, const QFont& font, QPaintDevice* device) {
    QTextLayout layout(text, font, device);
    QTextOption option;
    // As a label lays out its one line: trailing spaces count.
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    Shaped s;
    if (!line.isValid() || layout.lineCount() != 1) return s;
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1) return s;
    s.oneRun = true;
    s.face = runs[0].rawFont();
    s.glyphs = runs[0].glyphIndexes();
    s.positions = runs[0].positions();
    s.width = line.naturalTextWidth();
    s.ascent = line.ascent();
    s.descent = line.descent();
    return s;
}

// Glyphs of one font. Each character is shaped alone once, each pair of
// neighbours once. A pair places its two glyphs as they are alone, the
// second one after the first one's advance, kerned or not: kerning moves the
// second glyph by the pair's own amount and leaves the second glyph's advance
// as it is, so that the next pair is kerned on its own in turn. Then a text
// of such pairs is placed exactly as the engine places it. A pair that joins
// its glyphs, changes one, moves the second within its advance or draws from
// another face is not placed here.
class GlyphTable {
public:
    // Shaped on an image of the label's resolution, which is all of the
    // device the engine asks about.
    GlyphTable(const QFont& font, int dpi) : font_(font), dpi_(dpi), device_(1, 1, QImage::Format_RGB32) {
        const int dotsPerMetre = qRound(dpi / 0.0254);
        device_.setDotsPerMeterX(dotsPerMetre);
        device_.setDotsPerMeterY(dotsPerMetre);
        const Shaped reference = shape(QStringLiteral("0"), font_, &device_);
        usable_ = device_.logicalDpiY() == dpi && reference.oneRun && reference.glyphs.size() == 1;
        face_ = reference.face;
        ascent_ = reference.ascent;
        descent_ = reference.descent;
    }
    bool serves(const QFont& font, int dpi) const { return dpi == dpi_ && font == font_; }
    const QRawFont& face() const { return face_; }
    qreal ascent() const { return ascent_; }
    qreal descent() const { return descent_; }

    // False when some character or pair is not placed here.
    // `ink` gets each glyph's horizontal extent on the line, a pixel of
    // smoothing either side included.
    bool place(const QString& text, QList<quint32>& glyphs, QList<QPointF>& positions, QList<QPointF>& ink,
               qreal& width) {
        if (!usable_) return false;
        glyphs.resize(text.size());
        positions.resize(text.size());
        ink.resize(text.size());
        qreal x = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const std::optional<Glyph> g = glyph(text[i]);
            if (!g) return false;
            glyphs[i] = g->index;
            positions[i] = QPointF(x, 0);
            ink[i] = QPointF(x + g->inkLeft, x + g->inkRight);
            if (i + 1 == text.size()) {
                x += g->advance;
            } else {
                const std::optional<qreal> step = pairStep(text[i], text[i + 1]);
                if (!step) return false;
                x += *step;
            }
        }
        width = x;
        return true;
    }

private:
    struct Glyph {
        quint32 index = 0;
        qreal advance = 0;
        qreal inkLeft = 0;  // from the pen position
        qreal inkRight = 0;
    };
    // Past these, a table starts again rather than grow (a receiver's
    // version text may bring a few new characters, never thousands).
    static constexpr qsizetype kMaxPairs = 4096;
    static constexpr qreal kSmoothing = 2;

    // A copy: a later look-up may grow the table and move its entries.
    std::optional<Glyph> glyph(QChar c) {
        // Surrogates, marks and controls are the engine's business.
        if (c.isSurrogate() || c.isMark() || !c.isPrint()) return std::nullopt;
        auto it = glyphs_.constFind(c.unicode());
        if (it == glyphs_.constEnd()) {
            const Shaped s = shape(QString(c), font_, &device_);
            std::optional<Glyph> g;
            if (s.oneRun && s.face == face_ && s.glyphs.size() == 1 && s.ascent == ascent_ && s.descent == descent_ &&
                s.positions[0].x() == 0) {
                const QRectF box = face_.boundingRect(s.glyphs[0]);
                g = Glyph{s.glyphs[0], s.width, std::min<qreal>(0, box.left()) - kSmoothing,
                          std::max(s.width, box.right()) + kSmoothing};
            }
            it = glyphs_.insert(c.unicode(), g);
        }
        return *it;
    }

    // How far the second glyph of the pair stands from the first.
    std::optional<qreal> pairStep(QChar a, QChar b) {
        const quint32 key = (quint32(a.unicode()) << 16) | b.unicode();
        auto it = pairs_.constFind(key);
        if (it != pairs_.constEnd()) return *it;
        if (pairs_.size() >= kMaxPairs) pairs_.clear();
        const std::optional<Glyph> first = glyph(a);
        const std::optional<Glyph> second = glyph(b);
        const QChar pair[] = {a, b};
        const Shaped s = shape(QString(pair, 2), font_, &device_);
        std::optional<qreal> step;
        if (first && second && s.oneRun && s.face == face_ && s.glyphs.size() == 2 && s.glyphs[0] == first->index &&
            s.glyphs[1] == second->index && s.positions[0].x() == 0 && s.positions[0].y() == s.positions[1].y() &&
            s.width == s.positions[1].x() + second->advance)
            step = s.positions[1].x();
        pairs_.insert(key, step);
        return step;
    }

    QFont font_;
    int dpi_;
    QImage device_;
    bool usable_ = false;
    QRawFont face_;
    qreal ascent_ = 0;
    qreal descent_ = 0;
    QHash<char16_t, std::optional<Glyph>> glyphs_;
    QHash<quint32, std::optional<qreal>> pairs_;
};

// One table per font and resolution the read-outs use.
GlyphTable& tableFor(const QFont& font, const QWidget& widget) {
    static std::vector<std::unique_ptr<GlyphTable>> tables;
    constexpr std::size_t kMaxFonts = 8;
    const int dpi = widget.logicalDpiY();
    for (auto& t : tables)
        if (t->serves(font, dpi)) return *t;
    if (tables.size() >= kMaxFonts) tables.clear();
    tables.push_back(std::make_unique<GlyphTable>(font, dpi));
    return *tables.back();
}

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
// background with the same colour itself and spares that pass.
void ReadOutLabel::fillOwnBackground() {
    setAutoFillBackground(palette().window().style() == Qt::SolidPattern);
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

void ReadOutLabel::showText(const QString& shown) {
    if (shown == text()) return;
    // Texts that follow each other faster than the window paints (a replay
    // at its fastest) repaint the field whole, once: comparing each with
    // the one before would cost more than it spares.
    if (repaintPending_) {
        setText(shown);
        return;
    }
    const std::optional<Placed> before = placed(text());
    const std::optional<Placed>& after = placed(shown);
    repaintPending_ = true;
    if (!before || !after || !updatesEnabled() || !isVisible()) {
        setText(shown);
        return;
    }
    // The label's own text change repaints its whole contents: held, and
    // only the glyphs that changed are repainted, old ink and new.
    setAttribute(Qt::WA_UpdatesDisabled, true);
    setText(shown);
    setAttribute(Qt::WA_UpdatesDisabled, false);
    const QRect contents = contentsRect();
    const auto repaint = [&](qreal from, qreal to) {
        const int left = after->area.x() + static_cast<int>(std::floor(from));
        const int right = after->area.x() + static_cast<int>(std::ceil(to));
        update(QRect(left, contents.top(), right - left, contents.height()) & contents);
    };
    const auto inkOf = [](const Placed& p, qsizetype from, qsizetype to) {
        QPointF span(std::numeric_limits<qreal>::max(), std::numeric_limits<qreal>::lowest());
        for (qsizetype i = from; i < to; ++i)
            span = QPointF(std::min(span.x(), p.ink[i].x()), std::max(span.y(), p.ink[i].y()));
        return span;
    };
    const qsizetype oldCount = before->glyphs.size(), newCount = after->glyphs.size();
    const auto same = [&](qsizetype i, qsizetype j) {
        return before->glyphs[i] == after->glyphs[j] && before->positions[i] == after->positions[j];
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
            const QPointF old = inkOf(*before, i, end), now = inkOf(*after, i, end);
            repaint(std::min(old.x(), now.x()), std::max(old.y(), now.y()));
            i = end;
        }
        return;
    }
    // Everything between what both share at the start and at the end.
    qsizetype head = 0;
    while (head < oldCount && head < newCount && same(head, head)) ++head;
    qsizetype tail = 0;
    while (tail < oldCount - head && tail < newCount - head && same(oldCount - 1 - tail, newCount - 1 - tail)) ++tail;
    const QPointF old = inkOf(*before, head, oldCount - tail), now = inkOf(*after, head, newCount - tail);
    repaint(std::min(old.x(), now.x()), std::max(old.y(), now.y()));
}

void ReadOutLabel::paintEvent(QPaintEvent* event) {
    repaintPending_ = false;
    const std::optional<Placed>& p = placed(text());
    if (!p) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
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
    const QRegion& repainted = event->region();
    for (qsizetype i = 0; i < p->glyphs.size(); ++i) {
        const int left = p->area.x() + static_cast<int>(std::floor(p->ink[i].x()));
        const int right = p->area.x() + static_cast<int>(std::ceil(p->ink[i].y()));
        if (!repainted.intersects(QRect(left, 0, right - left, height()))) continue;
        glyphs.push_back(p->glyphs[i]);
        positions.push_back(p->positions[i]);
    }
    if (glyphs.isEmpty()) return;
    QGlyphRun run;
    run.setRawFont(p->face);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter.drawGlyphRun(QPointF(p->area.x(), p->baseline), run);
}

void showReadOut(QLabel& label, const QString& text) {
    if (auto* readOut = dynamic_cast<ReadOutLabel*>(&label))
        readOut->showText(text);
    else
        label.setText(text);
}

}  // namespace views
