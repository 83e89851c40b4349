#include "ViewPaint.h"

#include <QPaintEngine>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QStaticText>
#include <QTransform>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace views::paint {

namespace {

// The groove of a classic etched frame: shadow outside top-left, highlight
// inside; highlight outside bottom-right, shadow inside.
const QColor kShadow(160, 160, 160);
const QColor kHighlight(255, 255, 255);

// The tools were laid out for the device fonts "System" and "NewsTimeRoman"
// / "NewsRoman"; DejaVu ships with Debian and has the same proportions.
const char* const kSansFamily = "DejaVu Sans";
const char* const kSerifFamily = "DejaVu Serif";

void hLine(QPainter& p, int x0, int x1, int y, QColor c) {
    if (x1 >= x0) p.fillRect(QRect(QPoint(x0, y), QPoint(x1, y)), c);
}
void vLine(QPainter& p, int x, int y0, int y1, QColor c) {
    if (y1 >= y0) p.fillRect(QRect(QPoint(x, y0), QPoint(x, y1)), c);
}

}  // namespace

QRect ltrb(int left, int top, int right, int bottom) {
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

QImage picture(QSize size, const ViewLook& look) {
    const qreal ratio = look.devicePixelRatio > 0 ? look.devicePixelRatio : 1.0;
    QImage image(QSize(std::max(1, static_cast<int>(std::ceil(size.width() * ratio))),
                       std::max(1, static_cast<int>(std::ceil(size.height() * ratio)))),
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    return image;
}

const QImage& keptBackground(Background kind, QSize size, const ViewLook& look,
                             const std::function<void(QPainter&)>& draw, const std::vector<int>& shape) {
    struct Kept {
        Background kind;
        std::vector<int> shape;
        QSize size;
        ViewLook look;
        QImage image;
    };
    static thread_local std::vector<Kept> kept;
    constexpr std::size_t kMaxKept = 8;
    const auto same = [&](const Kept& k) {
        return k.kind == kind && k.shape == shape && k.size == size && k.look == look;
    };
    auto it = std::find_if(kept.begin(), kept.end(), same);
    if (it == kept.end()) {
        if (kept.size() >= kMaxKept) kept.erase(kept.begin());
        QImage image = picture(size, look);
        {
            QPainter p(&image);
            draw(p);
        }
        kept.push_back({kind, shape, size, look, std::move(image)});
        it = kept.end() - 1;
    }
    return it->image;
}

QImage fromBackground(Background kind, QSize size, const ViewLook& look, const std::function<void(QPainter&)>& draw,
                      const std::vector<int>& shape) {
    // A deep copy: the caller paints on it, the kept one stays as it is.
    return keptBackground(kind, size, look, draw, shape).copy();
}

void etchedFrame(QPainter& p, int left, int top, int right, int bottom) {
    if (right - left < 2 || bottom - top < 2) return;
    hLine(p, left, right - 2, top, kShadow);
    vLine(p, left, top, bottom - 2, kShadow);
    hLine(p, left, right - 1, bottom - 1, kHighlight);
    vLine(p, right - 1, top, bottom - 1, kHighlight);
    hLine(p, left + 1, right - 3, top + 1, kHighlight);
    vLine(p, left + 1, top + 1, bottom - 3, kHighlight);
    hLine(p, left + 1, right - 2, bottom - 2, kShadow);
    vLine(p, right - 2, top + 1, bottom - 2, kShadow);
}

QFont sizedFont(Face face, int height, int width) {
    // Each view asks for its font at every paint; measuring the natural
    // width means finding the font's engine, so each size is made once.
    struct Made {
        Face face;
        int height;
        int width;
        QFont font;
    };
    static thread_local std::vector<Made> made;
    for (const Made& m : made)
        if (m.face == face && m.height == height && m.width == width) return m.font;
    constexpr std::size_t kMaxMade = 32;
    if (made.size() >= kMaxMade) made.clear();
    QFont font(face == Face::Sans ? kSansFamily : kSerifFamily);
    font.setStyleHint(face == Face::Sans ? QFont::SansSerif : QFont::Serif);
    // Labels are a few pixels high: crisp glyphs in the exact colour read
    // better there than smoothed ones, as on the receivers' own screens.
    font.setStyleStrategy(QFont::NoAntialias);
    font.setPixelSize(std::max(1, height));
    const int natural = QFontMetrics(font).averageCharWidth();
    if (natural > 0 && width > 0) font.setStretch(std::clamp(100 * width / natural, 1, 4000));
    made.push_back({face, height, width, font});
    return font;
}

namespace {

// Unsmoothed drawing fills whole pixels, so pixels drawn once on a clear
// image land on the very same pixels wherever a plain painter moves by
// whole pixels: no smoothing, no scaling (the device transform holds the
// screen's pixel ratio too), no opacity, plain blending.
bool blendsPlainly(const QPainter& p) {
    return !(p.renderHints() & QPainter::Antialiasing) && p.compositionMode() == QPainter::CompositionMode_SourceOver &&
           p.opacity() == 1.0;
}
bool copiesWholePixels(const QPainter& p) {
    const QTransform t = p.deviceTransform();
    return blendsPlainly(p) && t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) &&
           t.dy() == std::floor(t.dy());
}

// What a drawing left on a clear image, cropped to the pixels it set, and
// where that crop sits from the point the drawing was made at; its runs of
// set pixels, row by row, where each of those is opaque.
struct Ink {
    QImage image;
    QPoint offset;
    bool opaque = false;  // each pixel set is opaque
};

Ink cropped(const QImage& drawn, QPoint origin) {
    int left = drawn.width(), top = drawn.height(), right = -1, bottom = -1;
    for (int y = 0; y < drawn.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        for (int x = 0; x < drawn.width(); ++x) {
            if (qAlpha(row[x]) == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return {};
    Ink ink{drawn.copy(QRect(QPoint(left, top), QPoint(right, bottom))), QPoint(left, top) - origin, true};
    for (int y = 0; y < ink.image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(ink.image.constScanLine(y));
        for (int x = 0; x < ink.image.width(); ++x) ink.opaque = ink.opaque && (row[x] == 0 || qAlpha(row[x]) == 255);
    }
    return ink;
}

}  // namespace

// The image a painter draws into, where kept pixels are written straight
// into it: what a scope made them for, while the painter moves as it did.
struct Direct {
    const QPainter* painter = nullptr;
    uchar* bits = nullptr;
    qsizetype stride = 0;
    QPoint shift;             // device pixels from logical ones
    std::vector<QRect> clip;  // device pixels the painter may set
};
namespace {

thread_local Direct* directNow = nullptr;

const Direct* directFor(const QPainter& p) {
    if (!directNow || directNow->painter != &p) return nullptr;
    const QTransform t = p.deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != directNow->shift.x() || t.dy() != directNow->shift.y())
        return nullptr;
    return directNow;
}

// Ink's opaque pixels written over the image at `at` (logical), within the
// painter's clip: the pixels drawImage would set. The clear pixels around
// them are 0 and leave what lies under them.
void writeInk(const Direct& d, const Ink& ink, QPoint at) {
    const QPoint origin = at + ink.offset + d.shift;
    const QRect box(origin, ink.image.size());
    for (const QRect& clip : d.clip) {
        const QRect r = clip & box;
        if (r.isEmpty()) continue;
        const int width = r.width();
        const uchar* const inkBits = ink.image.constBits();
        const qsizetype inkStride = ink.image.bytesPerLine();
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const auto* from =
                reinterpret_cast<const QRgb*>(inkBits + (y - origin.y()) * inkStride) + (r.left() - origin.x());
            auto* to = reinterpret_cast<QRgb*>(d.bits + y * d.stride) + r.left();
            int x = 0;
#if defined(__SSE2__)
            // Four pixels at a time, the last four of the row overlapping
            // those before them (writing a pixel twice sets it the same).
            const auto four = [&](int at) {
                const __m128i ink4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
                const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + at));
                const __m128i clear = _mm_cmpeq_epi32(ink4, _mm_setzero_si128());
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), _mm_or_si128(ink4, _mm_and_si128(under, clear)));
            };
            if (width >= 4) {
                for (; x + 4 <= width; x += 4) four(x);
                if (x < width) four(width - 4);
                continue;
            }
#endif
            for (; x < width; ++x)
                if (from[x] != 0) to[x] = from[x];
        }
    }
}

void fillDirect(const Direct& d, const QRect& logical, QRgb colour) {
    const QRect box = logical.translated(d.shift);
    for (const QRect& clip : d.clip) {
        const QRect r = clip & box;
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::fill_n(reinterpret_cast<QRgb*>(d.bits + y * d.stride) + r.left(), r.width(), colour);
    }
}

// What `draw` leaves on a clear image of `size`, drawing at `origin`.
Ink inkDrawn(QSize size, QPoint origin, const std::function<void(QPainter&)>& draw) {
    QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        QPainter p(&drawn);
        draw(p);
    }
    return cropped(drawn, origin);
}

// Labels are the same few hundred texts (numbers, identities, SNR values)
// drawn again at every epoch: each is shaped and measured once per font and
// kept, since shaping is most of what drawing a label costs; so are the
// pixels of its crisp text in each colour it is drawn in.
struct ShapedLabel {
    QStaticText text;
    int width = 0;
    int height = 0;
    int ascent = 0;
    std::vector<std::pair<QRgb, Ink>> inks;
};

ShapedLabel& shaped(const QFont& font, const QString& text) {
    // One table per font (the sky, the bars and the legend each use one);
    // a new size, after a resize, or an unusual flood of texts starts the
    // tables again rather than let them grow.
    struct Table {
        QFont font;
        QHash<QString, ShapedLabel> labels;
    };
    static thread_local std::vector<Table> tables;
    constexpr std::size_t kMaxFonts = 8;
    constexpr qsizetype kMaxLabels = 2048;
    // A painter hands out copies of the font it was given until it is given
    // another: recognising a copy is a pointer test, comparing fonts is not.
    auto table = std::find_if(tables.begin(), tables.end(), [&](const Table& t) { return t.font.isCopyOf(font); });
    if (table == tables.end()) {
        table = std::find_if(tables.begin(), tables.end(), [&](const Table& t) { return t.font == font; });
        if (table != tables.end()) table->font = font;
    }
    if (table == tables.end()) {
        if (tables.size() >= kMaxFonts) tables.clear();
        tables.push_back({font, {}});
        table = tables.end() - 1;
    }
    QHash<QString, ShapedLabel>& cache = table->labels;
    if (cache.size() >= kMaxLabels) cache.clear();
    auto it = cache.find(text);
    if (it == cache.end()) {
        const QFontMetrics fm(font);
        ShapedLabel l;
        l.text.setText(text);
        l.text.setTextFormat(Qt::PlainText);
        l.text.prepare(QTransform(), font);
        l.width = fm.horizontalAdvance(text);
        l.height = fm.height();
        l.ascent = fm.ascent();
        it = cache.insert(text, std::move(l));
    }
    return *it;
}

// The label's text in `colour`, drawn once on a clear image with room
// around it for glyphs that reach past their advance or line.
const Ink& inkOf(ShapedLabel& l, const QPainter& p, QColor colour) {
    const QRgb key = colour.rgba();
    for (const auto& [rgb, ink] : l.inks)
        if (rgb == key) return ink;
    const int room = l.height + 2;
    Ink ink = inkDrawn(QSize(l.width + 2 * room, l.height + 2 * room), QPoint(room, room), [&](QPainter& ip) {
        ip.setRenderHints(p.renderHints());
        ip.setFont(p.font());
        ip.setPen(colour);
        ip.drawStaticText(QPoint(room, room), l.text);
    });
    return l.inks.emplace_back(key, std::move(ink)).second;
}

}  // namespace

int labelWidth(const QFont& font, const QString& text) {
    return shaped(font, text).width;
}

void label(QPainter& p, const QString& text, int x, int y, VAnchor anchor, QColor colour,
           std::optional<QColor> background) {
    ShapedLabel& l = shaped(p.font(), text);
    int top = y;
    if (anchor == VAnchor::Bottom) top = y - l.height;
    if (anchor == VAnchor::Centre) top = y - l.height / 2;
    const QRect box(x - l.width / 2, top, l.width, l.height);
    const Direct* direct = directFor(p);
    if (background) {
        if (direct && background->alpha() == 255)
            fillDirect(*direct, box, background->rgba());
        else
            p.fillRect(box, *background);
    }
    const QPoint at(box.left(), top);
    // Writing straight, the painter is known to move by whole pixels.
    if ((p.font().styleStrategy() & QFont::NoAntialias) && colour.alpha() == 255 &&
        (direct ? blendsPlainly(p) : copiesWholePixels(p))) {
        const Ink& ink = inkOf(l, p, colour);
        if (direct && ink.opaque)
            writeInk(*direct, ink, at);
        else if (!ink.image.isNull())
            p.drawImage(at + ink.offset, ink.image);
        return;
    }
    p.setPen(colour);
    p.drawStaticText(at, l.text);
}

namespace {
// The pixels of a line a pixel wide from `a` to `b` (device pixels), as the
// engine sets them without smoothing: along the longer axis, from its lower
// end, every pixel from end to end; across it, the line taken at each
// pixel's middle in sixteen-bit fixed point, its step cut toward zero. A
// line that climbs starts half a step in (rounded to the nearest); one that
// falls starts at its end.
template <typename Put>
void eachLinePixel(QPoint a, QPoint b, Put put) {
    int x1 = a.x(), y1 = a.y(), x2 = b.x(), y2 = b.y();
    const bool alongX = std::abs(x2 - x1) >= std::abs(y2 - y1);
    if (!alongX) {
        std::swap(x1, y1);
        std::swap(x2, y2);
    }
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const qint64 run = x2 - x1, rise = qint64{y2 - y1} << 16;
    if (run == 0) {
        put(a.x(), a.y());
        return;
    }
    const qint64 step = rise / run;
    qint64 at = (qint64{y1} << 16) + (rise >= 0 ? (rise + run) / (2 * run) : 0);
    for (int k = 0; k <= run; ++k, at += step) {
        const int across = static_cast<int>(at >> 16);
        if (alongX)
            put(x1 + k, across);
        else
            put(across, x1 + k);
    }
}
}  // namespace

void paintOwnBackground(QWidget& widget, QPalette::ColorRole role) {
    const QBrush& background = widget.palette().brush(role);
    widget.setAttribute(Qt::WA_OpaquePaintEvent, background.style() == Qt::SolidPattern && background.isOpaque() &&
                                                     !widget.testAttribute(Qt::WA_StyledBackground));
}

void fillBackground(QPainter& p, const QWidget& widget, QPalette::ColorRole role, const QRegion& region) {
    const QBrush& background = widget.palette().brush(role);
    for (const QRect& r : region) p.fillRect(r, background);
}

void lines(QPainter& p, std::span<const QLine> lines, QColor colour) {
    const Direct* direct = colour.alpha() == 255 && blendsPlainly(p) ? directFor(p) : nullptr;
    std::vector<QLine> left;
    if (!direct) left.assign(lines.begin(), lines.end());
    const QRgb rgb = colour.rgba();
    for (const QLine& l : direct ? lines : std::span<const QLine>()) {
        const QLine at = l.translated(direct->shift);
        const QRect box(QPoint(std::min(at.x1(), at.x2()), std::min(at.y1(), at.y2())),
                        QPoint(std::max(at.x1(), at.x2()), std::max(at.y1(), at.y2())));
        const auto within =
            std::find_if(direct->clip.begin(), direct->clip.end(), [&](const QRect& c) { return c.contains(box); });
        // A line the clip cuts is cut by the engine its own way.
        if (within == direct->clip.end()) {
            left.push_back(l);
            continue;
        }
        eachLinePixel(at.p1(), at.p2(),
                      [&](int x, int y) { reinterpret_cast<QRgb*>(direct->bits + y * direct->stride)[x] = rgb; });
    }
    if (left.empty()) return;
    p.setPen(QPen(colour, 1));
    p.drawLines(left.data(), static_cast<int>(left.size()));
}

void disc(QPainter& p, QPoint centre, int radius, QColor colour) {
    const Direct* direct = directFor(p);
    if (colour.alpha() != 255 || !(direct ? blendsPlainly(p) : copiesWholePixels(p))) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(centre, radius, radius);
        return;
    }
    static thread_local QHash<quint64, Ink> kept;
    constexpr qsizetype kMaxKept = 512;
    const quint64 key = (quint64{colour.rgba()} << 32) | static_cast<quint32>(radius);
    auto it = kept.find(key);
    if (it == kept.end()) {
        if (kept.size() >= kMaxKept) kept.clear();
        const int middle = std::max(radius, 0) + 2;
        it =
            kept.insert(key, inkDrawn(QSize(2 * middle + 1, 2 * middle + 1), QPoint(middle, middle), [&](QPainter& dp) {
                            dp.setPen(Qt::NoPen);
                            dp.setBrush(colour);
                            dp.drawEllipse(QPoint(middle, middle), radius, radius);
                        }));
    }
    if (direct && it->opaque)
        writeInk(*direct, *it, centre);
    else if (!it->image.isNull())
        p.drawImage(centre + it->offset, it->image);
}

std::optional<std::vector<QRect>> deviceClip(const QPainter& p, const QImage& device) {
    // A clip given as a path is the engine's own to fill: only a rectangle
    // is known here pixel for pixel.
    QRect allowed = device.rect();
    if (p.hasClipping()) {
        const QTransform t = p.deviceTransform();
        if (t.type() > QTransform::TxTranslate) return std::nullopt;
        const QRegion user = p.clipRegion();
        const QRectF bounds = p.clipBoundingRect();
        if (user.rectCount() != 1 || QRectF(user.boundingRect()) != bounds) return std::nullopt;
        allowed &= QRectF(bounds.translated(t.dx(), t.dy())).toRect();
    }
    // The system clip's rectangles do not overlap; each is cut to the rest.
    std::vector<QRect> out;
    const QPaintEngine* engine = p.paintEngine();
    const QRegion system = engine ? engine->systemClip() : QRegion();
    if (system.isEmpty()) {
        if (!allowed.isEmpty()) out.push_back(allowed);
        return out;
    }
    out.reserve(static_cast<std::size_t>(system.rectCount()));
    for (const QRect& r : system)
        if (const QRect c = r & allowed; !c.isEmpty()) out.push_back(c);
    return out;
}

std::optional<RasterTarget> rasterTarget(const QPainter& p) {
    const QPaintEngine* engine = p.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !p.isActive()) return std::nullopt;
    const QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image) return std::nullopt;
    const auto* image = static_cast<const QImage*>(device);
    if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied)
        return std::nullopt;
    const QTransform t = p.deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()) ||
        std::abs(t.dx()) > 1e6 || std::abs(t.dy()) > 1e6)
        return std::nullopt;
    if (p.compositionMode() != QPainter::CompositionMode_SourceOver || p.opacity() != 1.0) return std::nullopt;
    return RasterTarget{image, QPoint(static_cast<int>(t.dx()), static_cast<int>(t.dy()))};
}

DirectPixels::DirectPixels(QPainter& p) {
    if (directNow || !copiesWholePixels(p)) return;
    const std::optional<RasterTarget> target = rasterTarget(p);
    if (!target) return;
    const QImage* image = target->image;
    const QPoint shift = target->shift;
    std::optional<std::vector<QRect>> clip = deviceClip(p, *image);
    if (!clip) return;
    direct_ = std::make_unique<Direct>();
    direct_->painter = &p;
    // The engine draws into these very bytes: a QImage it paints on is
    // not shared while it does.
    direct_->bits = const_cast<uchar*>(image->constBits());
    direct_->stride = image->bytesPerLine();
    direct_->shift = shift;
    direct_->clip = std::move(*clip);
    directNow = direct_.get();
}

DirectPixels::~DirectPixels() {
    if (direct_ && directNow == direct_.get()) directNow = nullptr;
}

}  // namespace views::paint
