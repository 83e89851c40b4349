#include "ReadOutLabel.h"

#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QRawFont>
#include <QStyleOption>
#include <QTextLayout>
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
    bool place(const QString& text, QList<quint32>& glyphs, QList<QPointF>& positions, qreal& width) {
        if (!usable_) return false;
        glyphs.resize(text.size());
        positions.resize(text.size());
        qreal x = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const Glyph* g = glyph(text[i]);
            if (!g) return false;
            glyphs[i] = g->index;
            positions[i] = QPointF(x, 0);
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
    };
    // Past these, a table starts again rather than grow (a receiver's
    // version text may bring a few new characters, never thousands).
    static constexpr qsizetype kMaxPairs = 4096;

    const Glyph* glyph(QChar c) {
        // Surrogates, marks and controls are the engine's business.
        if (c.isSurrogate() || c.isMark() || !c.isPrint()) return nullptr;
        auto it = glyphs_.constFind(c.unicode());
        if (it == glyphs_.constEnd()) {
            const Shaped s = shape(QString(c), font_, &device_);
            std::optional<Glyph> g;
            if (s.oneRun && s.face == face_ && s.glyphs.size() == 1 && s.ascent == ascent_ && s.descent == descent_ &&
                s.positions[0].x() == 0)
                g = Glyph{s.glyphs[0], s.width};
            it = glyphs_.insert(c.unicode(), g);
        }
        return it->has_value() ? &**it : nullptr;
    }

    // How far the second glyph of the pair stands from the first.
    std::optional<qreal> pairStep(QChar a, QChar b) {
        const quint32 key = (quint32(a.unicode()) << 16) | b.unicode();
        auto it = pairs_.constFind(key);
        if (it != pairs_.constEnd()) return *it;
        if (pairs_.size() >= kMaxPairs) pairs_.clear();
        const Glyph* first = glyph(a);
        const Glyph* second = glyph(b);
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

void ReadOutLabel::paintEvent(QPaintEvent* event) {
    if (!drawQuickly()) QLabel::paintEvent(event);
}

// The label's frame as QFrame draws it, then the text where a label puts
// a single left-aligned, vertically centred line: the contents rectangle
// less margin and indent, the line box centred in it.
bool ReadOutLabel::drawQuickly() {
    const QString shown = text();
    const Qt::Alignment align = alignment();
    if (shown.isEmpty() || !isEnabled() || textFormat() != Qt::PlainText || wordWrap() || buddy() ||
        layoutDirection() != Qt::LeftToRight || (align & Qt::AlignHorizontal_Mask) != Qt::AlignLeft ||
        (align & Qt::AlignVertical_Mask) != Qt::AlignVCenter || !pixmap().isNull() || movie() || !leftToRight(shown))
        return false;
    GlyphTable& table = tableFor(font(), *this);
    QList<quint32> glyphs;
    QList<QPointF> positions;
    qreal width = 0;
    if (!table.place(shown, glyphs, positions, width)) return false;

    QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    int shift = indent();
    if (shift < 0 && frameWidth()) shift = fontMetrics().horizontalAdvance(u'x') / 2 - margin();
    if (shift > 0) area.setLeft(area.left() + shift);
    const qreal lineHeight = table.ascent() + table.descent();
    const qreal top = (area.height() - lineHeight) / 2;

    QPainter p(this);
    drawFrame(&p);
    // A line that overflows its place is clipped to it, as the engine does.
    if (!QRectF(area).contains(QRectF(area.x(), area.y() + top, width, lineHeight)))
        p.setClipRect(QRectF(area), Qt::IntersectClip);
    QStyleOption option;
    option.initFrom(this);
    p.setPen(QPen(option.palette.brush(foregroundRole()), p.pen().widthF()));
    QGlyphRun run;
    run.setRawFont(table.face());
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    p.drawGlyphRun(QPointF(area.x(), area.y() + top + table.ascent()), run);
    return true;
}

}  // namespace views
