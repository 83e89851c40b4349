#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRawFont>
#include <QRect>
#include <array>
#include <climits>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace views {

// Where glyphs are drawn by tiles: a painter that moves by whole pixels on
// an image of the raster engine, the pen's colour and the plain background
// under the text. Given, the background is drawn over earlier text of the
// same paint only below `inkBottom` (device pixels): above it, ink drawn
// before may lie. Not given, it is read from the image under each line,
// which must be of one colour there.
struct TileCanvas {
    QImage::Format format = QImage::Format_Invalid;
    const QImage* image = nullptr;
    QPoint shift;  // device pixels from logical ones
    QPainter::RenderHints hints;
    QRgb pen = 0;
    std::optional<QRgb> background;
    std::vector<QRect> clip;  // device pixels the painter may set
    int inkBottom = INT_MIN;
    // Null where tiles cannot stand for the painter's own drawing. Tiles
    // are written into the image itself: the canvas is good while the
    // painter draws, its clip and place unchanged.
    static std::optional<TileCanvas> of(const QPainter& p, std::optional<QColor> background);
};

class GlyphTiles;
// The tiles of a face, shared by the widgets that draw it; a reference is
// good until the next call.
GlyphTiles& tilesFor(const QRawFont& face);

// Smoothed glyphs of one face, each drawn once on the background at each
// place it takes within a pixel, and kept as those pixels. The engine
// blends a glyph's coverage into what lies under it, so on a plain
// background the pixels it leaves are the glyph's own, wherever it stands:
// a line of glyphs whose inks do not meet is then those pixels side by side,
// written into the image in place.
class GlyphTiles {
public:
    explicit GlyphTiles(QRawFont face);
    const QRawFont& face() const { return face_; }
    // Draws the glyphs at their logical positions as drawGlyphRun would on
    // `canvas`, and moves its ink bottom below them. False, with nothing
    // drawn, where that would not come out equal (inks that meet, or ink
    // above the canvas's ink bottom); `inkBottom` then tells how far down
    // the glyphs reach, where that is known.
    bool draw(TileCanvas& canvas, std::span<const quint32> glyphs, std::span<const QPointF> positions);

private:
    // A glyph's pixels, cropped to its ink, and where they stand from the
    // pixel its position falls in; per scanline the columns its ink spans.
    struct Tile {
        std::vector<QRgb> pixels;  // rows of `size.width()`
        QSize size;
        QPoint offset;
        std::vector<std::pair<int, int>> spans;
        bool usable = false;
    };
    struct Style {
        QImage::Format format;
        QPainter::RenderHints hints;
        QRgb pen, background;
        bool operator==(const Style&) const = default;
    };
    const Tile& tile(quint32 glyph, int subX, int subY, std::size_t style);
    std::size_t styleIndex(const Style& style);

    QRawFont face_;
    // Tiles of a few styles are kept side by side (a read-out of another
    // colour); more start the tiles again.
    static constexpr std::size_t kMaxStyles = 8;
    std::vector<Style> styles_;
    // Node-based: a line holds on to its tiles while it asks for more.
    std::unordered_map<quint64, Tile> tiles_;
    static constexpr int kRecentBits = 10;
    std::array<std::pair<quint64, const Tile*>, std::size_t{1} << kRecentBits> recent_{};
    struct Placed {
        const Tile* tile;
        QPoint at;
    };
    std::vector<Placed> placed_;
    struct At {
        qint64 x, y;
    };
    std::vector<At> at_;
    std::vector<int> reach_;
};

}  // namespace views
