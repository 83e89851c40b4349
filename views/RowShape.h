#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QRawFont>
#include <QRectF>
#include <QString>
#include <QTextLayout>
#include <QTextOption>
#include <memory>
#include <vector>

class QPainter;

namespace views {

class GlyphTable;
class GlyphTiles;
struct TileCanvas;

// One visual line of a laid-out row: its characters and its box (what a
// QTextLine calls its natural text rectangle), in the row's coordinates.
struct RowLine {
    qsizetype start = 0;
    qsizetype length = 0;
    QRectF box;
    bool operator==(const RowLine&) const = default;
};

// How a row of the traffic box is laid out: lines as wide as `width`,
// leading included, placed one under the other at x = `left`.
struct RowSetting {
    QFont font;
    QTextOption option;
    qreal width = 0;
    qreal left = 0;
};

// A row laid out in visual lines, by the text engine or from a glyph
// table: all the traffic box asks of a row's shape, whichever made it.
class RowShape {
public:
    virtual ~RowShape();
    int lineCount() const { return static_cast<int>(lines_.size()); }
    const RowLine& line(int n) const { return lines_[static_cast<std::size_t>(n)]; }
    // The bottom of the last line, leading included (below its box).
    qreal height() const { return height_; }
    // The character place nearest to x on a line, as a text edit puts its
    // cursor there.
    virtual qsizetype xToCursor(int line, qreal x) const = 0;
    // A line's glyphs and where they are drawn, from the row's origin.
    virtual QGlyphRun glyphRun(int line) const = 0;
    // Drawn with its top left at `offset`, the selections in their format;
    // from glyph tiles where `canvas` allows it.
    virtual void draw(QPainter& painter, QPointF offset, const QList<QTextLayout::FormatRange>& selections,
                      const QRectF& clip, TileCanvas* canvas = nullptr) const = 0;

protected:
    std::vector<RowLine> lines_;
    qreal height_ = 0;
};

// Laid out by the text engine.
std::unique_ptr<RowShape> layoutRow(const QString& text, const RowSetting& setting);

// Before which positions of `text` (and at its end) a line may break in
// `mode`, as the engine breaks it.
std::vector<bool> breaksBefore(const QString& text, QTextOption::WrapMode mode);
// `text` with each ASCII digit, small and capital letter as '0', 'a' and
// 'A': the line-break rules tell these apart by class only, so texts of
// one pattern break alike.
QString breakPattern(const QString& text);

// Places rows of one setting from a glyph table without the engine: glyphs,
// pen positions and line breaks equal to what layoutRow finds. A row that
// may not come out equal (characters other than printable Latin-1, a tab, a
// pair the table refuses) is not placed here.
class RowPlacer {
public:
    // A placer of an earlier setting lends its glyph table when the font
    // is the same.
    explicit RowPlacer(const RowSetting& setting, std::unique_ptr<RowPlacer> before = nullptr);
    ~RowPlacer();
    const RowSetting& setting() const { return setting_; }
    bool serves(const RowSetting& setting) const;
    // Null when the row is refused.
    std::unique_ptr<RowShape> place(const QString& text) const;

private:
    RowSetting setting_;
    std::unique_ptr<GlyphTable> table_;
    std::shared_ptr<GlyphTiles> tiles_;
    bool usable_ = false;
    // A line's height with its leading, the step to the next line, the
    // baseline from the line's top and the line box's height.
    qreal lineHeight_ = 0;
    qreal leading_ = 0;
    qreal baseline_ = 0;
    qreal boxHeight_ = 0;
};

}  // namespace views
