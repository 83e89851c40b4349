#include "GlyphTable.h"

#include <QPaintDevice>
#include <QTextLayout>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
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
    qreal penEnd = 0;  // where the pen stands after the text: no ink counted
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
    s.penEnd = line.cursorToX(static_cast<int>(text.size()));
    s.ascent = line.ascent();
    s.descent = line.descent();
    return s;
}

}  // namespace

GlyphTable::GlyphTable(const QFont& font, std::optional<int> dpi)
    : font_(font), dpi_(dpi), device_(1, 1, QImage::Format_RGB32) {
    if (dpi) {
        const int dotsPerMetre = qRound(*dpi / 0.0254);
        device_.setDotsPerMeterX(dotsPerMetre);
        device_.setDotsPerMeterY(dotsPerMetre);
    }
    const Shaped reference = shape(QStringLiteral("0"), font_, device());
    usable_ = (!dpi || device_.logicalDpiY() == *dpi) && reference.oneRun && reference.glyphs.size() == 1;
    face_ = reference.face;
    ascent_ = reference.ascent;
    descent_ = reference.descent;
}

// Each glyph with its pen position, then the line's width and where the
// pen stands after the last glyph (short of the width by any ink of the last
// glyph past its advance).
template <typename Put>
bool GlyphTable::walk(const QString& text, Put put, qreal& width, qreal& penEnd) {
    if (!usable_) return false;
    qreal x = 0;
    penEnd = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const std::optional<Glyph> g = glyph(text[i]);
        if (!g) return false;
        put(i, *g, x);
        if (i + 1 == n) {
            penEnd = x + g->pen;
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

bool GlyphTable::place(const QString& text, QList<quint32>& glyphs, QList<QPointF>& positions, QList<QPointF>& ink,
                       qreal& width) {
    glyphs.resize(text.size());
    positions.resize(text.size());
    ink.resize(text.size());
    quint32* index = glyphs.data();
    QPointF* at = positions.data();
    QPointF* extent = ink.data();
    qreal penEnd = 0;
    return walk(
        text,
        [&](qsizetype i, const Glyph& g, qreal x) {
            index[i] = g.index;
            at[i] = QPointF(x, 0);
            extent[i] = QPointF(x + g.inkLeft, x + g.inkRight);
        },
        width, penEnd);
}

bool GlyphTable::pens(const QString& text, QList<quint32>& glyphs, std::vector<qreal>& x, qreal& width) {
    glyphs.resize(text.size());
    x.resize(static_cast<std::size_t>(text.size()) + 1);
    quint32* index = glyphs.data();
    qreal* pen = x.data();
    return walk(
        text,
        [&](qsizetype i, const Glyph& g, qreal at) {
            index[i] = g.index;
            pen[i] = at;
        },
        width, x.back());
}

// A copy: a later look-up may grow the table and move its entries.
// Latin-1, all that NMEA traffic holds, is kept in plain arrays: a look-up
// per character of every line the traffic box shows.
std::optional<GlyphTable::Glyph> GlyphTable::glyph(QChar c) {
    const char16_t u = c.unicode();
    if (u < kLatin) {
        if (!latinKnown_[u]) {
            latin_[u] = shapeGlyph(c);
            latinKnown_[u] = true;
        }
        return latin_[u];
    }
    auto it = glyphs_.constFind(u);
    if (it == glyphs_.constEnd()) it = glyphs_.insert(u, shapeGlyph(c));
    return *it;
}

std::optional<GlyphTable::Glyph> GlyphTable::shapeGlyph(QChar c) {
    // Surrogates, marks and controls are the engine's business.
    if (c.isSurrogate() || c.isMark() || !c.isPrint()) return std::nullopt;
    const Shaped s = shape(QString(c), font_, device());
    if (!(s.oneRun && s.face == face_ && s.glyphs.size() == 1 && s.ascent == ascent_ && s.descent == descent_ &&
          s.positions[0].x() == 0))
        return std::nullopt;
    const QRectF box = face_.boundingRect(s.glyphs[0]);
    return Glyph{s.glyphs[0], s.width, s.penEnd, std::min<qreal>(0, box.left()) - kSmoothing,
                 std::max(s.width, box.right()) + kSmoothing};
}

// How far the second glyph of the pair stands from the first. Steps are
// whole 64ths of a pixel, which a float holds exactly.
std::optional<qreal> GlyphTable::pairStep(QChar a, QChar b) {
    const char16_t ua = a.unicode(), ub = b.unicode();
    if (ua < kLatin && ub < kLatin) {
        auto& row = latinPairs_[ua];
        if (!row) {
            row = std::make_unique<std::array<float, kLatin>>();
            row->fill(std::numeric_limits<float>::quiet_NaN());
        }
        float& kept = (*row)[ub];
        if (std::isnan(kept)) {
            const std::optional<qreal> step = shapePair(a, b);
            kept = step ? static_cast<float>(*step) : std::numeric_limits<float>::infinity();
        }
        if (std::isinf(kept)) return std::nullopt;
        return kept;
    }
    const quint32 key = (quint32(ua) << 16) | ub;
    auto it = pairs_.constFind(key);
    if (it != pairs_.constEnd()) return *it;
    if (pairs_.size() >= kMaxPairs) pairs_.clear();
    return *pairs_.insert(key, shapePair(a, b));
}

std::optional<qreal> GlyphTable::shapePair(QChar a, QChar b) {
    const std::optional<Glyph> first = glyph(a);
    const std::optional<Glyph> second = glyph(b);
    const QChar pair[] = {a, b};
    const Shaped s = shape(QString(pair, 2), font_, device());
    if (first && second && s.oneRun && s.face == face_ && s.glyphs.size() == 2 && s.glyphs[0] == first->index &&
        s.glyphs[1] == second->index && s.positions[0].x() == 0 && s.positions[0].y() == s.positions[1].y() &&
        s.width == s.positions[1].x() + second->advance && static_cast<float>(s.positions[1].x()) == s.positions[1].x())
        return s.positions[1].x();
    return std::nullopt;
}

std::optional<GlyphTable::LineEnd> GlyphTable::lineEnd(QChar a, QChar b) {
    const quint32 key = (quint32(a.unicode()) << 16) | b.unicode();
    auto it = ends_.constFind(key);
    if (it != ends_.constEnd()) return *it;
    if (ends_.size() >= kMaxPairs) ends_.clear();
    // A blank hangs past the line's end: a character after it makes the
    // break.
    const bool blank = b == u' ';
    const QChar pair[] = {a, b, u'0'};
    QTextLayout layout(QString(pair, blank ? 3 : 2), font_, device());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) line.setLineWidth(0);
    layout.endLayout();
    std::optional<LineEnd> end;
    const std::optional<Glyph> first = glyph(a);
    const std::optional<qreal> step = pairStep(a, b);
    if (usable_ && first && step && layout.lineCount() == 2 && layout.lineAt(0).textLength() == (blank ? 2 : 1)) {
        const qreal box = layout.lineAt(0).naturalTextWidth();
        // Before a blank the glyph fits as it does alone, where it is not
        // kerned with the blank.
        if (!blank)
            end = LineEnd{box, box};
        else if (*step == first->pen && box == first->pen)
            end = LineEnd{box, first->advance};
    }
    return *ends_.insert(key, end);
}

GlyphTable& tableFor(const QFont& font, const QWidget& widget) {
    static std::vector<std::unique_ptr<GlyphTable>> tables;
    constexpr std::size_t kMaxFonts = 8;
    const std::optional<int> dpi = widget.logicalDpiY();
    for (auto& t : tables)
        if (t->serves(font, dpi)) return *t;
    if (tables.size() >= kMaxFonts) tables.clear();
    tables.push_back(std::make_unique<GlyphTable>(font, dpi));
    return *tables.back();
}

}  // namespace views
