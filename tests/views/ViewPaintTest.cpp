// The labels and discs the views copy from kept pixels must set exactly the
// pixels that drawing them with QPainter sets, over any background, at any
// place (also half outside the picture or a clip), and painters that cannot
// copy them must still draw them.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStaticText>
#include <functional>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <ViewPaint.h>

namespace {

using views::paint::VAnchor;

// A background where every pixel differs from its neighbours, so that a
// pixel left alone or set wrongly shows.
QImage patterned(qreal ratio = 1) {
    QImage img(120, 60, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, qRgb((x * 37) % 256, (y * 53) % 256, (x * y) % 256));
    img.setDevicePixelRatio(ratio);
    return img;
}

struct PainterSetup {
    const char* name;
    std::function<void(QPainter&)> apply;
    qreal ratio = 1;          // of the picture painted on
    bool wholePixels = true;  // moves by whole pixels, opaque: pixels may be written straight
};

const PainterSetup kSetups[] = {
    {"plain", [](QPainter&) {}},
    {"moved", [](QPainter& p) { p.translate(7, -3); }},
    {"clipped", [](QPainter& p) { p.setClipRect(QRect(20, 10, 50, 25)); }},
    {"scaled", [](QPainter& p) { p.scale(2, 2); }, 1, false},
    {"half pixel", [](QPainter& p) { p.translate(0.5, 0.5); }, 1, false},
    {"translucent", [](QPainter& p) { p.setOpacity(0.5); }, 1, false},
    {"on a picture for a screen of twice the pixels", [](QPainter&) {}, 2, false},
    {"clipped to two boxes", [](QPainter& p) { p.setClipRegion(QRegion(10, 5, 40, 20) + QRegion(70, 30, 30, 25)); }},
    {"clipped by a path",
     [](QPainter& p) {
         QPainterPath path;
         path.addEllipse(QRectF(15, 5, 90, 50));
         p.setClipPath(path);
     }},
};

// Drawn as they come, or written straight into the picture's pixels.
const bool kWritten[] = {false, true};

int differing(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// What `ours` leaves on the picture of `setup` (drawn as it comes, or
// written straight into its pixels), and what `engine`, the engine's own
// drawing of the same, leaves there.
template <typename Ours, typename Engine>
std::pair<QImage, QImage> drawnBoth(const PainterSetup& setup, bool written, Ours ours, Engine engine) {
    QImage got = patterned(setup.ratio);
    QImage want = got;
    {
        QPainter p(&got);
        setup.apply(p);
        std::optional<views::paint::DirectPixels> direct;
        if (written) direct.emplace(p);
        ours(p);
    }
    {
        QPainter p(&want);
        setup.apply(p);
        engine(p);
    }
    return {got, want};
}

TEST(ViewPaintTest, LabelsSetThePixelsTheirTextDrawnSets) {
    const QString texts[] = {"G12", "R05", "360", "C231", "Wjy(", "ff", "7", "", " ", QString::fromUtf8("é€")};
    const QColor colours[] = {QColor(255, 255, 255), QColor(0, 0, 0), QColor(230, 120, 40), QColor(0, 90, 200, 128)};
    const QPoint places[] = {{60, 30}, {2, 1}, {118, 58}, {-4, 30}};
    for (const bool written : kWritten)
        for (const PainterSetup& setup : kSetups)
            for (const QFont& font :
                 {views::paint::sizedFont(views::paint::Face::Sans, 13, 0),
                  views::paint::sizedFont(views::paint::Face::Sans, 9, 4),
                  views::paint::sizedFont(views::paint::Face::Serif, 24, 0), QFont("DejaVu Sans", 11)})
                for (const QString& text : texts)
                    for (const QColor& colour : colours)
                        for (const QPoint& at : places)
                            for (VAnchor anchor : {VAnchor::Top, VAnchor::Bottom, VAnchor::Centre})
                                for (std::optional<QColor> background :
                                     {std::optional<QColor>(), std::optional(QColor(40, 40, 40))}) {
                                    if (written && !setup.wholePixels) continue;
                                    const auto [got, want] = drawnBoth(
                                        setup, written,
                                        [&](QPainter& p) {
                                            p.setFont(font);
                                            views::paint::label(p, text, at.x(), at.y(), anchor, colour, background);
                                        },
                                        [&](QPainter& p) {
                                            p.setFont(font);
                                            const QFontMetrics fm(font);
                                            const int width = fm.horizontalAdvance(text);
                                            int top = at.y();
                                            if (anchor == VAnchor::Bottom) top -= fm.height();
                                            if (anchor == VAnchor::Centre) top -= fm.height() / 2;
                                            const QRect box(at.x() - width / 2, top, width, fm.height());
                                            if (background) p.fillRect(box, *background);
                                            p.setPen(colour);
                                            QStaticText st(text);
                                            st.setTextFormat(Qt::PlainText);
                                            p.drawStaticText(box.topLeft(), st);
                                        });
                                    ASSERT_TRUE(got == want)
                                        << differing(got, want) << " pixels differ: " << setup.name << " "
                                        << font.family().toStdString() << " " << font.pixelSize() << "px \""
                                        << text.toStdString() << "\" " << colour.name(QColor::HexArgb).toStdString()
                                        << " at " << at.x() << "," << at.y() << " anchor " << static_cast<int>(anchor)
                                        << (background ? " on a background" : "") << (written ? ", written" : "");
                                }
}

TEST(ViewPaintTest, DiscsSetThePixelsAnUnsmoothedEllipseSets) {
    const QColor colours[] = {QColor(0, 200, 0), QColor(255, 255, 255), QColor(200, 0, 0, 100)};
    const QPoint centres[] = {{60, 30}, {0, 0}, {119, 59}, {-3, 58}, {61, -2}};
    for (const bool written : kWritten)
        for (const PainterSetup& setup : kSetups)
            for (int radius = 0; radius <= 12; ++radius)
                for (const QColor& colour : colours)
                    for (const QPoint& centre : centres) {
                        if (written && !setup.wholePixels) continue;
                        const auto [got, want] = drawnBoth(
                            setup, written, [&](QPainter& p) { views::paint::disc(p, centre, radius, colour); },
                            [&](QPainter& p) {
                                p.setPen(Qt::NoPen);
                                p.setBrush(colour);
                                p.drawEllipse(centre, radius, radius);
                            });
                        ASSERT_TRUE(got == want)
                            << differing(got, want) << " pixels differ: " << setup.name << " radius " << radius << " "
                            << colour.name(QColor::HexArgb).toStdString() << " at " << centre.x() << "," << centre.y()
                            << (written ? ", written" : "");
                    }
}

// Seeded lines of every slope and length, some crossing the picture's or the
// clip's edge, and some only a point.
TEST(ViewPaintTest, LinesSetThePixelsAnUnsmoothedPenOfOnePixelSets) {
    std::mt19937 seeded(20261226);
    std::vector<QLine> lines;
    for (int i = 0; i < 400; ++i) {
        const int x = static_cast<int>(seeded() % 140) - 10, y = static_cast<int>(seeded() % 80) - 10;
        const int reach = 1 + static_cast<int>(seeded() % 70);
        const auto off = [&] { return static_cast<int>(seeded() % static_cast<unsigned>(2 * reach + 1)) - reach; };
        lines.emplace_back(x, y, i % 50 == 0 ? x : x + off(), i % 50 == 0 ? y : y + off());
    }
    const QColor colours[] = {QColor(170, 170, 170), QColor(200, 0, 0, 100)};
    for (const bool written : kWritten)
        for (const PainterSetup& setup : kSetups)
            for (const QColor& colour : colours)
                for (std::size_t first = 0; first < lines.size(); first += 20) {
                    if (written && !setup.wholePixels) continue;
                    const std::span<const QLine> some = std::span(lines).subspan(first, 20);
                    const auto [got, want] = drawnBoth(
                        setup, written, [&](QPainter& p) { views::paint::lines(p, some, colour); },
                        [&](QPainter& p) {
                            p.setPen(QPen(colour, 1));
                            p.drawLines(some.data(), static_cast<int>(some.size()));
                        });
                    ASSERT_TRUE(got == want) << differing(got, want) << " pixels differ: " << setup.name << " "
                                             << colour.name(QColor::HexArgb).toStdString() << ", lines from " << first
                                             << (written ? ", written" : "");
                }
}

}  // namespace
