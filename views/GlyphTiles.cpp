#include "GlyphTiles.h"

#include "ViewPaint.h"

#include <QGlyphRun>
#include <QPaintEngine>
#include <algorithm>
#include <cmath>

namespace views {

namespace {
// A font of a text view holds a few hundred glyphs at a few places within
// a pixel; past this many tiles the cache starts again rather than grow.
constexpr std::size_t kMaxTiles = 8192;
// Free pixels around a glyph's box when it is drawn alone: smoothing and
// the place within a pixel reach a pixel or two past the box.
constexpr int kTileMargin = 3;

// A coordinate in 64ths of a pixel, as the engine places glyphs; nothing
// for one that falls between (the engine would round it its own way).
std::optional<qint64> sixtyFourths(qreal v) {
    const qreal scaled = v * 64;
    if (!(std::abs(scaled) < qreal(1LL << 40))) return std::nullopt;
    const auto whole = static_cast<qint64>(scaled);
    if (static_cast<qreal>(whole) != scaled) return std::nullopt;
    return whole;
}
}  // namespace

std::optional<TileCanvas> TileCanvas::of(const QPainter& p, std::optional<QColor> background) {
    const std::optional<paint::RasterTarget> target = paint::rasterTarget(p);
    if (!target) return std::nullopt;
    const QImage* image = target->image;
    const QPen& pen = p.pen();
    if (pen.style() == Qt::NoPen || pen.brush().style() != Qt::SolidPattern ||
        (background && background->alpha() != 255))
        return std::nullopt;
    TileCanvas c;
    c.format = image->format();
    c.image = image;
    c.shift = target->shift;
    c.hints = p.renderHints();
    c.pen = pen.color().rgba();
    if (background) c.background = background->rgba();
    std::optional<std::vector<QRect>> clip = paint::deviceClip(p, *image);
    if (!clip) return std::nullopt;
    c.clip = std::move(*clip);
    return c;
}

GlyphTiles& tilesFor(const QRawFont& face) {
    static std::vector<std::unique_ptr<GlyphTiles>> kept;
    constexpr std::size_t kMaxFaces = 8;
    for (auto& t : kept)
        if (t->face() == face) return *t;
    if (kept.size() >= kMaxFaces) kept.clear();
    kept.push_back(std::make_unique<GlyphTiles>(face));
    return *kept.back();
}

GlyphTiles::GlyphTiles(QRawFont face) : face_(std::move(face)) {}

std::size_t GlyphTiles::styleIndex(const Style& style) {
    for (std::size_t i = 0; i < styles_.size(); ++i)
        if (styles_[i] == style) return i;
    if (styles_.size() >= kMaxStyles) {
        styles_.clear();
        tiles_.clear();
        recent_.fill({});
    }
    styles_.push_back(style);
    return styles_.size() - 1;
}

const GlyphTiles::Tile& GlyphTiles::tile(quint32 glyph, int subX, int subY, std::size_t styleAt) {
    const quint64 key = quint64{glyph} << 15 | static_cast<quint64>(styleAt) << 12 | static_cast<quint64>(subX) << 6 |
                        static_cast<quint64>(subY);
    // A line asks for the same few dozen tiles as the lines before it.
    auto& recent = recent_[(key * 0x9E3779B97F4A7C15u) >> (64 - kRecentBits)];
    if (recent.second && recent.first == key) return *recent.second;
    const auto found = tiles_.find(key);
    Tile& t = found != tiles_.end() ? found->second : tiles_[key];
    recent = {key, &t};
    if (found != tiles_.end()) return t;
    const QRectF box = face_.boundingRect(glyph);
    if (!box.isValid() && !box.isNull()) return t;
    const int left = static_cast<int>(std::ceil(-box.left())) + kTileMargin;
    const int top = static_cast<int>(std::ceil(-box.top())) + kTileMargin;
    const int width = left + static_cast<int>(std::ceil(box.right())) + kTileMargin + 1;
    const int height = top + static_cast<int>(std::ceil(box.bottom())) + kTileMargin + 1;
    if (width <= 0 || height <= 0 || width > 1024 || height > 1024) return t;
    const Style& style = styles_[styleAt];
    QImage drawn(width, height, style.format);
    drawn.fill(static_cast<uint>(style.background));
    {
        QPainter p(&drawn);
        p.setRenderHints(p.renderHints(), false);
        p.setRenderHints(style.hints, true);
        p.setPen(QColor::fromRgba(style.pen));
        QGlyphRun run;
        run.setRawFont(face_);
        run.setGlyphIndexes({glyph});
        run.setPositions({QPointF(left + subX / 64.0, top + subY / 64.0)});
        p.drawGlyphRun(QPointF(), run);
    }
    int inkLeft = width, inkTop = height, inkRight = -1, inkBottom = -1;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            if (row[x] == style.background) continue;
            inkLeft = std::min(inkLeft, x);
            inkRight = std::max(inkRight, x);
            inkTop = std::min(inkTop, y);
            inkBottom = std::max(inkBottom, y);
        }
    }
    // Ink on the edge may have been cut there.
    if (inkRight >= 0 && (inkLeft == 0 || inkTop == 0 || inkRight == width - 1 || inkBottom == height - 1)) return t;
    t.usable = true;
    if (inkRight < 0) return t;  // a blank
    const QRect crop(QPoint(inkLeft, inkTop), QPoint(inkRight, inkBottom));
    t.size = crop.size();
    t.offset = crop.topLeft() - QPoint(left, top);
    t.pixels.reserve(static_cast<std::size_t>(crop.width()) * static_cast<std::size_t>(crop.height()));
    t.spans.resize(static_cast<std::size_t>(crop.height()));
    for (int y = 0; y < crop.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(drawn.constScanLine(crop.top() + y)) + crop.left();
        t.pixels.insert(t.pixels.end(), row, row + crop.width());
        int first = crop.width(), last = -1;
        for (int x = 0; x < crop.width(); ++x) {
            if (row[x] == style.background) continue;
            first = std::min(first, x);
            last = x;
        }
        t.spans[static_cast<std::size_t>(y)] = last < 0 ? std::pair(0, 0) : std::pair(first, last + 1);
    }
    return t;
}

bool GlyphTiles::draw(TileCanvas& canvas, std::span<const quint32> glyphs, std::span<const QPointF> positions) {
    const std::size_t n = std::min(glyphs.size(), positions.size());
    if (n == 0) return true;
    // Each glyph's place in 64ths of a pixel.
    at_.clear();
    for (std::size_t i = 0; i < n; ++i) {
        const std::optional<qint64> x = sixtyFourths(positions[i].x() + canvas.shift.x());
        const std::optional<qint64> y = sixtyFourths(positions[i].y() + canvas.shift.y());
        if (!x || !y) {
            canvas.inkBottom = INT_MAX;
            return false;
        }
        at_.push_back({*x, *y});
    }
    // Without a background given, the one under the first glyph, which the
    // whole line's place must show.
    QRgb background = 0;
    if (canvas.background) {
        background = *canvas.background;
    } else {
        // A pixel the line may set: the first of the clip within the box of
        // the face's line from the first glyph to the last.
        const int ascent = static_cast<int>(std::ceil(face_.ascent())),
                  descent = static_cast<int>(std::ceil(face_.descent()));
        const int baseline = static_cast<int>(at_[0].y >> 6);
        const QRect line(QPoint(static_cast<int>(at_[0].x >> 6), baseline - ascent),
                         QPoint(static_cast<int>(at_.back().x >> 6) + 1, baseline + descent));
        const auto near =
            std::find_if(canvas.clip.begin(), canvas.clip.end(), [&](const QRect& r) { return r.intersects(line); });
        if (!canvas.image || near == canvas.clip.end()) return false;
        const QPoint first = (*near & line).topLeft();
        background = reinterpret_cast<const QRgb*>(canvas.image->constScanLine(first.y()))[first.x()];
        if (canvas.format == QImage::Format_ARGB32_Premultiplied && qAlpha(background) != 255) return false;
    }
    if (tiles_.size() + n > kMaxTiles) {
        styles_.clear();
        tiles_.clear();
        recent_.fill({});
    }
    const std::size_t style = styleIndex({canvas.format, canvas.hints, canvas.pen, background});
    placed_.clear();
    // The ink's box, grown glyph by glyph (QRect's union is a call each).
    int inkLeft = INT_MAX, inkTop = INT_MAX, inkRight = INT_MIN, inkBottom = INT_MIN;
    for (std::size_t i = 0; i < n; ++i) {
        const Tile& t = tile(glyphs[i], static_cast<int>(at_[i].x & 63), static_cast<int>(at_[i].y & 63), style);
        if (!t.usable) {
            canvas.inkBottom = INT_MAX;
            return false;
        }
        if (t.pixels.empty()) continue;
        const QPoint at(static_cast<int>(at_[i].x >> 6) + t.offset.x(), static_cast<int>(at_[i].y >> 6) + t.offset.y());
        placed_.push_back({&t, at});
        inkLeft = std::min(inkLeft, at.x());
        inkTop = std::min(inkTop, at.y());
        inkRight = std::max(inkRight, at.x() + t.size.width() - 1);
        inkBottom = std::max(inkBottom, at.y() + t.size.height() - 1);
    }
    if (placed_.empty()) return true;
    const QRect ink(QPoint(inkLeft, inkTop), QPoint(inkRight, inkBottom));
    if (canvas.background) {
        const bool clear = ink.top() >= canvas.inkBottom;
        canvas.inkBottom = std::max(canvas.inkBottom, ink.bottom() + 1);
        if (!clear) return false;
    } else {
        // The line's place shows the background wherever it may be drawn
        // (outside the clip nothing is copied).
        for (const QRect& clip : canvas.clip) {
            const QRect r = clip & ink;
            for (int y = r.top(); y <= r.bottom(); ++y) {
                const auto* row = reinterpret_cast<const QRgb*>(canvas.image->constScanLine(y)) + r.left();
                if (std::any_of(row, row + r.width(), [background](QRgb v) { return v != background; })) return false;
            }
        }
    }
    // Inks that meet blend one over the other: on each scanline each
    // glyph's ink must start right of where the ones before it ended.
    reach_.assign(static_cast<std::size_t>(ink.height()), INT_MIN);
    for (const auto& [t, at] : placed_) {
        int* reach = reach_.data() + (at.y() - ink.top());
        for (std::size_t s = 0; s < t->spans.size(); ++s) {
            const auto [first, end] = t->spans[s];
            if (first == end) continue;
            if (at.x() + first < reach[s]) return false;
            reach[s] = at.x() + end;
        }
    }
    // The pixels replace what lies under them: the background, given or
    // found there, with each glyph's ink over it, within the clip. The
    // engine draws into these very bytes: a QImage it paints on is not
    // shared while it does.
    uchar* const bits = const_cast<uchar*>(canvas.image->constBits());
    const qsizetype stride = canvas.image->bytesPerLine();
    const auto row = [&](int y) { return reinterpret_cast<QRgb*>(bits + y * stride); };
    for (const QRect& clip : canvas.clip) {
        const QRect r = clip & ink;
        if (r.isEmpty()) continue;
        if (canvas.background)
            for (int y = r.top(); y <= r.bottom(); ++y) std::fill_n(row(y) + r.left(), r.width(), background);
        if (r == ink) {
            // The whole line within this part of the clip, as a line mostly
            // is: each span copied as it stands.
            for (const auto& [t, at] : placed_) {
                const QRgb* pixels = t->pixels.data();
                QRgb* to = row(at.y()) + at.x();
                for (const auto& [first, end] : t->spans) {
                    std::copy(pixels + first, pixels + end, to + first);
                    pixels += t->size.width();
                    to = reinterpret_cast<QRgb*>(reinterpret_cast<uchar*>(to) + stride);
                }
            }
            continue;
        }
        for (const auto& [t, at] : placed_) {
            const int from = std::max(r.top() - at.y(), 0);
            const int to = std::min(r.bottom() + 1 - at.y(), static_cast<int>(t->spans.size()));
            const QRgb* pixels = t->pixels.data() + static_cast<std::ptrdiff_t>(from) * t->size.width();
            for (int s = from; s < to; ++s, pixels += t->size.width()) {
                const auto [first, end] = t->spans[static_cast<std::size_t>(s)];
                const int left = std::max(at.x() + first, r.left()), right = std::min(at.x() + end, r.right() + 1);
                if (left < right)
                    std::copy(pixels + (left - at.x()), pixels + (right - at.x()), row(at.y() + s) + left);
            }
        }
    }
    return true;
}

}  // namespace views
