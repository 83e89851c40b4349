#include "RowShape.h"

#include <QHash>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <climits>
#include <cmath>
#include <span>

#include "GlyphTable.h"
#include "GlyphTiles.h"

namespace views {
namespace {

// The engine's own layout of a row.
class EngineRow : public RowShape {
public:
    EngineRow(const QString& text, const RowSetting& setting) : layout_(text, setting.font) {
        layout_.setTextOption(setting.option);
        layout_.setCacheEnabled(true);
        qreal y = 0;
        layout_.beginLayout();
        for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(setting.width);
            line.setPosition(QPointF(setting.left, y));
            y += line.height();
            if (line.leading() < 0) y += std::ceil(line.leading());
        }
        layout_.endLayout();
        height_ = layout_.boundingRect().bottom();
        for (int n = 0; n < layout_.lineCount(); ++n) {
            const QTextLine line = layout_.lineAt(n);
            lines_.push_back({line.textStart(), line.textLength(), line.naturalTextRect()});
        }
    }
    qsizetype xToCursor(int line, qreal x) const override { return layout_.lineAt(line).xToCursor(x); }
    QGlyphRun glyphRun(int line) const override {
        const QList<QGlyphRun> runs = layout_.lineAt(line).glyphRuns();
        return runs.size() == 1 ? runs[0] : QGlyphRun();
    }
    void draw(QPainter& painter, QPointF offset, const QList<QTextLayout::FormatRange>& selections, const QRectF& clip,
              TileCanvas* canvas = nullptr) const override {
        // What the engine draws is not known here.
        if (canvas) canvas->inkBottom = INT_MAX;
        layout_.draw(&painter, offset, selections, clip);
    }
    const QTextLayout& layout() const { return layout_; }

private:
    QTextLayout layout_;
};

// Where the engine may end a line: before the characters its line-break
// rules allow, or anywhere. Printable Latin-1 holds no combining marks, so
// every character is a grapheme of its own.
std::vector<bool> breaksFound(const QString& text, QTextOption::WrapMode mode) {
    std::vector<bool> breaks(static_cast<std::size_t>(text.size()) + 1, mode == QTextOption::WrapAnywhere);
    if (mode != QTextOption::WrapAnywhere) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
        for (qsizetype p = finder.toNextBoundary(); p > 0; p = finder.toNextBoundary())
            if (finder.boundaryReasons() & QTextBoundaryFinder::BreakOpportunity)
                breaks[static_cast<std::size_t>(p)] = true;
    }
    // The engine ends a line after blanks even where the rules keep them
    // with what follows (a blank before a comma).
    for (qsizetype p = 1; p < text.size(); ++p)
        if (text[p - 1] == u' ' && text[p] != u' ') breaks[static_cast<std::size_t>(p)] = true;
    breaks.back() = true;
    return breaks;
}

}  // namespace

QString breakPattern(const QString& text) {
    QString pattern = text;
    for (QChar& c : pattern) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            c = u'0';
        else if (u >= u'a' && u <= u'z')
            c = u'a';
        else if (u >= u'A' && u <= u'Z')
            c = u'A';
    }
    return pattern;
}

std::vector<bool> breaksBefore(const QString& text, QTextOption::WrapMode mode) {
    if (mode == QTextOption::WrapAnywhere) return breaksFound(text, mode);
    // The line-break rules tell ASCII digits apart from other characters,
    // and letters likewise, but not one digit or letter of a case from
    // another: every GSV of a receiver's listing breaks as the one of the
    // epoch before, found once.
    static thread_local QHash<QString, std::vector<bool>> kept;
    constexpr qsizetype kMaxKept = 4096;
    QString pattern = breakPattern(text);
    const auto it = kept.constFind(pattern);
    if (it != kept.constEnd()) return *it;
    if (kept.size() >= kMaxKept) kept.clear();
    return *kept.insert(std::move(pattern), breaksFound(text, mode));
}

namespace {

// A row placed from the glyph table: pen positions of each character (and
// of the end), lines broken as the engine breaks them.
class PlacedRow : public RowShape {
public:
    PlacedRow(const QString& text, const RowSetting& setting, QRawFont face, std::shared_ptr<GlyphTiles> tiles,
              QList<quint32> glyphs, std::vector<qreal> x, qreal baseline, std::vector<RowLine> lines,
              std::vector<qsizetype> counted, qreal height)
        : text_(text),
          setting_(setting),
          face_(std::move(face)),
          tiles_(std::move(tiles)),
          glyphs_(std::move(glyphs)),
          x_(std::move(x)),
          baseline_(baseline),
          counted_(std::move(counted)) {
        lines_ = std::move(lines);
        height_ = height;
    }

    // Between characters, the nearer edge; left of the line its start;
    // right of its last glyph but blanks (or of its box, where that ends
    // first) the end of the last line, or on a wrapped line the place
    // before its last character, as the engine has it.
    qsizetype xToCursor(int n, qreal x) const override {
        const RowLine& l = line(n);
        const qreal at = x - l.box.x() + x_[static_cast<std::size_t>(l.start)];
        if (at > x_[static_cast<std::size_t>(inkEnd(n))] || x >= l.box.right())
            return l.start + l.length - (n + 1 < lineCount() ? 1 : 0);
        qsizetype i = l.start;
        while (i < l.start + l.length) {
            const qreal left = x_[static_cast<std::size_t>(i)], right = x_[static_cast<std::size_t>(i) + 1];
            if (at <= left + (right - left) / 2) break;
            ++i;
        }
        return i;
    }
    // Without the blanks that hang at the line's end, as the engine leaves
    // them out.
    QGlyphRun glyphRun(int n) const override {
        const RowLine& l = line(n);
        const qsizetype end = inkEnd(n);
        if (end == l.start) return {};
        QGlyphRun run;
        run.setRawFont(face_);
        run.setGlyphIndexes(glyphs_.mid(l.start, end - l.start));
        QList<QPointF> positions;
        positions.reserve(end - l.start);
        const qreal start = x_[static_cast<std::size_t>(l.start)];
        for (qsizetype i = l.start; i < end; ++i)
            positions.push_back(QPointF(l.box.x() + x_[static_cast<std::size_t>(i)] - start, l.box.y() + baseline_));
        run.setPositions(positions);
        return run;
    }
    void draw(QPainter& painter, QPointF offset, const QList<QTextLayout::FormatRange>& selections, const QRectF& clip,
              TileCanvas* canvas = nullptr) const override {
        // A selection is drawn as the engine draws it, from its own layout
        // of the row, which breaks its lines where ours are.
        if (!selections.isEmpty()) {
            if (!engine_) engine_ = std::make_unique<EngineRow>(text_, setting_);
            engine_->draw(painter, offset, selections, clip, canvas);
            return;
        }
        for (int n = 0; n < lineCount(); ++n) {
            const RowLine& l = line(n);
            if (offset.y() + l.box.bottom() < clip.top() || offset.y() + l.box.top() > clip.bottom()) continue;
            if (canvas && tiles_ && drawTiled(offset, n, *canvas)) continue;
            const QGlyphRun run = glyphRun(n);
            if (!run.glyphIndexes().isEmpty()) painter.drawGlyphRun(offset, run);
        }
    }

private:
    // The end of the characters a line's box counts: all but the blanks
    // that hang at its end.
    qsizetype inkEnd(int n) const { return counted_[static_cast<std::size_t>(n)]; }

    // Line n's glyphs at the places drawGlyphRun(offset, glyphRun(n)) takes
    // them to, from their tiles.
    bool drawTiled(QPointF offset, int n, TileCanvas& canvas) const {
        const RowLine& l = line(n);
        const qsizetype end = inkEnd(n);
        static thread_local std::vector<QPointF> positions;
        positions.clear();
        const qreal start = x_[static_cast<std::size_t>(l.start)];
        for (qsizetype i = l.start; i < end; ++i)
            positions.push_back(offset +
                                QPointF(l.box.x() + x_[static_cast<std::size_t>(i)] - start, l.box.y() + baseline_));
        return tiles_->draw(canvas, std::span(glyphs_.constData() + l.start, static_cast<std::size_t>(end - l.start)),
                            positions);
    }

    QString text_;
    RowSetting setting_;
    QRawFont face_;
    std::shared_ptr<GlyphTiles> tiles_;
    QList<quint32> glyphs_;
    std::vector<qreal> x_;
    qreal baseline_;
    std::vector<qsizetype> counted_;
    mutable std::unique_ptr<EngineRow> engine_;
};

bool placeable(const QString& text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Printable ASCII and Latin-1 but the no-break space, a blank that
        // does not hang, and the soft hyphen, which the engine shows only
        // where it breaks a line.
        if (!((u >= 0x20 && u < 0x7F) || (u > 0xA0 && u <= 0xFF && u != 0xAD))) return false;
    }
    return true;
}

}  // namespace

RowShape::~RowShape() = default;

std::unique_ptr<RowShape> layoutRow(const QString& text, const RowSetting& setting) {
    return std::make_unique<EngineRow>(text, setting);
}

// The line metrics are the engine's own, read off a row of one character.
// Printable Latin-1 holds no right-to-left letter: a direction found from
// the text is left to right.
RowPlacer::RowPlacer(const RowSetting& setting, std::unique_ptr<RowPlacer> before) : setting_(setting) {
    if (before && before->setting_.font == setting.font) {
        table_ = std::move(before->table_);
        tiles_ = std::move(before->tiles_);
    } else {
        table_ = std::make_unique<GlyphTable>(setting.font, std::nullopt);
        tiles_ = std::make_shared<GlyphTiles>(table_->face());
    }
    const auto mode = setting.option.wrapMode();
    const EngineRow reference(QStringLiteral("0"), setting_);
    const QTextLine line = reference.layout().lineAt(0);
    const QGlyphRun run = reference.glyphRun(0);
    usable_ = (mode == QTextOption::WrapAnywhere || mode == QTextOption::WrapAtWordBoundaryOrAnywhere) &&
              setting.option.textDirection() != Qt::RightToLeft && setting.option.alignment() == Qt::AlignLeft &&
              setting.option.flags() == QTextOption::Flags() && reference.lineCount() == 1 &&
              run.glyphIndexes().size() == 1 && run.rawFont() == table_->face();
    lineHeight_ = line.height();
    leading_ = line.leading();
    boxHeight_ = reference.line(0).box.height();
    baseline_ = usable_ ? run.positions()[0].y() : 0;
}

RowPlacer::~RowPlacer() = default;

bool RowPlacer::serves(const RowSetting& setting) const {
    return setting.width == setting_.width && setting.left == setting_.left &&
           setting.option.wrapMode() == setting_.option.wrapMode() &&
           setting.option.flags() == setting_.option.flags() &&
           setting.option.alignment() == setting_.option.alignment() &&
           setting.option.textDirection() == setting_.option.textDirection() && setting.font == setting_.font;
}

std::unique_ptr<RowShape> RowPlacer::place(const QString& text) const {
    if (!usable_ || !placeable(text)) return nullptr;
    QList<quint32> glyphs;
    std::vector<qreal> x;
    qreal total = 0;
    if (!table_->pens(text, glyphs, x, total)) return nullptr;
    const qsizetype n = text.size();
    const std::vector<bool> breaks = breaksBefore(text, setting_.option.wrapMode());
    const auto at = [&x](qsizetype i) { return x[static_cast<std::size_t>(i)]; };

    // The width of a line from `s` up to `e` (its box, and what it takes
    // to fit) and the end of the characters it counts: blanks at its end
    // hang past the line, but at the end of the text they count if they
    // fit. The last glyph's ink past its advance counts, and a part of its
    // kerning with the next line's first glyph remains; for some pairs
    // that is not known.
    bool refused = false;
    struct Measure {
        qreal box = 0;
        qreal fit = 0;
        qsizetype counted = 0;
    };
    const auto measure = [&](qsizetype s, qsizetype e) -> Measure {
        if (e == n && total - at(s) <= setting_.width) return {total - at(s), total - at(s), e};
        qsizetype last = e;
        while (last > s && text[last - 1] == u' ') --last;
        if (last == s) return {0, 0, last};
        if (last == n) return {total - at(s), total - at(s), last};
        const std::optional<GlyphTable::LineEnd> end = table_->lineEnd(text[last - 1], text[last]);
        if (!end) refused = true;
        const qreal from = at(last - 1) - at(s);
        if (!end) return {from, from, last};
        return {from + end->box, from + end->fit, last};
    };
    // The first word on a line is measured by its box alone.
    const auto fits = [&](qsizetype s, qsizetype e, bool first) {
        const Measure m = measure(s, e);
        return (first ? m.box : m.fit) <= setting_.width;
    };
    std::vector<RowLine> lines;
    std::vector<qsizetype> counted;
    qreal y = 0;
    qsizetype s = 0;
    do {
        // The most whole words that fit; a first word too wide for the
        // line broken anywhere, a character at least after any blanks.
        qsizetype end = s;
        // Blanks at a line's start make a line of their own when they are
        // wider than the line, else they belong to its first word.
        qsizetype first = s;
        while (first < n && text[first] == u' ') ++first;
        if (first > s && first < n && at(first) - at(s) > setting_.width) {
            end = first;
        } else {
            // Blanks join the line before them whatever its width.
            for (qsizetype e = first + 1; e <= n && (!breaks[static_cast<std::size_t>(e)] ||
                                                     (end == e - 1 && text[end] == u' ') || fits(s, e, end == s));
                 ++e)
                if (breaks[static_cast<std::size_t>(e)]) end = e;
        }
        if (end == s && n > s) {
            end = std::min(first + 1, n);
            // Blanks join the line before them whatever its width.
            while (end < n && (text[end] == u' ' || fits(s, end + 1, false))) ++end;
        }
        const Measure m = measure(s, end);
        lines.push_back({s, end - s, QRectF(setting_.left, y, m.box, boxHeight_)});
        counted.push_back(m.counted);
        y += lineHeight_;
        if (leading_ < 0) y += std::ceil(leading_);
        s = end;
    } while (s < n);
    if (refused) return nullptr;
    const qreal height = lines.back().box.y() + lineHeight_;
    return std::make_unique<PlacedRow>(text, setting_, table_->face(), tiles_, std::move(glyphs), std::move(x),
                                       baseline_, std::move(lines), std::move(counted), height);
}

}  // namespace views
