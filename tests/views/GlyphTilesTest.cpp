// Lines copied from glyph tiles must set exactly the pixels drawGlyphRun
// sets on the same background: any font, any place within a pixel, moved
// and clipped painters, translucent pens, both image formats of the
// screen. Where they could not, nothing is copied and the caller draws.
#include <gtest/gtest.h>

#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <functional>
#include <vector>

#include <GlyphTiles.h>

namespace {

using views::GlyphTiles;
using views::TileCanvas;

struct Line {
    QRawFont face;
    std::vector<quint32> glyphs;
    std::vector<QPointF> positions;
};

// The engine's glyphs of `text` on one line, from `origin`.
Line lineOf(const QString& text, const QFont& font, QPointF origin) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    EXPECT_EQ(runs.size(), 1);
    Line l{runs[0].rawFont(), {}, {}};
    const QList<QPointF> at = runs[0].positions();
    for (qsizetype i = 0; i < runs[0].glyphIndexes().size(); ++i) {
        l.glyphs.push_back(runs[0].glyphIndexes()[i]);
        l.positions.push_back(origin + at[i]);
    }
    return l;
}

QGlyphRun runOf(const Line& l) {
    QGlyphRun run;
    run.setRawFont(l.face);
    run.setGlyphIndexes(QList<quint32>(l.glyphs.begin(), l.glyphs.end()));
    run.setPositions(QList<QPointF>(l.positions.begin(), l.positions.end()));
    return run;
}

struct PainterSetup {
    const char* name;
    std::function<void(QPainter&)> apply;
};

QFont font(const char* family, int pixels, bool bold = false, bool italic = false) {
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

TEST(GlyphTiles, LinesSetThePixelsTheirGlyphsDrawnSet) {
    const QFont fonts[] = {QFont(), font("DejaVu Sans", 11), font("DejaVu Sans Mono", 13),
                           font("DejaVu Serif", 9, true), font("DejaVu Sans", 26, false, true)};
    const QString texts[] = {QStringLiteral("$GPGSV,3,1,12,02,10,031,25,05,16,062,31*7A"),
                             QStringLiteral("$PKTV600 Talvoro TQ2250,Version 2.31 2008-05-12*hh"),
                             QStringLiteral(" !\"#%&'()*+-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`{|}~"),
                             QStringLiteral("Wjy(ff) gq|"), QString::fromUtf8("é Ç ñ ß ÿ")};
    // Where each line's box starts (glyphs stand on its baseline below).
    const QPointF origins[] = {{4, 2}, {4.25, 3 + 13.0 / 64}, {-9.5, 8}, {30 + 1.0 / 64, -4}};
    const QColor pens[] = {QColor(0, 0, 0), QColor(20, 60, 200), QColor(200, 0, 0, 120)};
    const QColor backgrounds[] = {QColor(255, 255, 255), QColor(40, 44, 52)};
    const PainterSetup setups[] = {
        {"plain", [](QPainter&) {}},
        {"moved", [](QPainter& p) { p.translate(7, -3); }},
        {"clipped", [](QPainter& p) { p.setClipRect(QRect(25, 4, 120, 9)); }},
        {"unsmoothed text", [](QPainter& p) { p.setRenderHint(QPainter::TextAntialiasing, false); }},
    };
    int copied = 0, cases = 0, sentencesRefused = 0;
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied})
        for (const QFont& f : fonts)
            for (const QString& text : texts) {
                for (const QPointF origin : origins) {
                    const Line line = lineOf(text, f, origin);
                    GlyphTiles tiles(line.face);
                    for (const QColor& pen : pens)
                        for (const QColor& background : backgrounds)
                            for (const PainterSetup& setup : setups)
                                for (const bool readBack : {false, true}) {
                                    SCOPED_TRACE(testing::Message()
                                                 << setup.name << ", " << f.family().toStdString() << " "
                                                 << f.pixelSize() << ", \"" << text.toStdString() << "\" at "
                                                 << origin.x() << "," << origin.y() << ", pen " << std::hex
                                                 << pen.rgba() << " on " << background.rgba());
                                    QImage drawn(300, 40, format), copy(300, 40, format);
                                    drawn.fill(background);
                                    copy.fill(background);
                                    const QImage blank = copy;
                                    {
                                        QPainter p(&drawn);
                                        setup.apply(p);
                                        p.setPen(pen);
                                        p.drawGlyphRun(QPointF(), runOf(line));
                                    }
                                    bool done = false;
                                    {
                                        QPainter p(&copy);
                                        setup.apply(p);
                                        p.setPen(pen);
                                        // The background given, or read from the image.
                                        std::optional<TileCanvas> canvas =
                                            TileCanvas::of(p, readBack ? std::nullopt : std::optional(background));
                                        ASSERT_TRUE(canvas);
                                        done = tiles.draw(*canvas, line.glyphs, line.positions);
                                    }
                                    ++cases;
                                    // A sentence in an upright face of normal weight: no
                                    // two glyphs' inks meet.
                                    if (!done && &text == &texts[0] && !f.bold() && !f.italic()) ++sentencesRefused;
                                    if (!done) {
                                        EXPECT_TRUE(copy == blank) << "drew, yet refused";
                                        continue;
                                    }
                                    ++copied;
                                    ASSERT_TRUE(copy == drawn);
                                }
                }
            }
    EXPECT_EQ(sentencesRefused, 0);
    // Inks meet in kerned pairs ("Ta", "ff") and in the bold and italic
    // faces' tighter ones.
    EXPECT_GT(copied, cases / 2) << copied << " of " << cases;
}

// Painters whose drawing the tiles cannot stand for, and lines whose inks
// meet or reach above ink already drawn, are left to the caller.
TEST(GlyphTiles, RefusesWhatWouldNotComeOutEqual) {
    QImage img(200, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    const QColor white(255, 255, 255);
    const PainterSetup refused[] = {
        {"scaled", [](QPainter& p) { p.scale(2, 2); }},
        {"half a pixel off", [](QPainter& p) { p.translate(0.5, 0); }},
        {"translucent", [](QPainter& p) { p.setOpacity(0.5); }},
        {"another composition", [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Multiply); }},
        {"no pen", [](QPainter& p) { p.setPen(Qt::NoPen); }},
        {"a gradient pen", [](QPainter& p) { p.setPen(QPen(QBrush(QLinearGradient(0, 0, 10, 0)), 1)); }},
    };
    for (const PainterSetup& s : refused) {
        QPainter p(&img);
        p.setPen(Qt::black);
        s.apply(p);
        EXPECT_FALSE(TileCanvas::of(p, white)) << s.name;
    }
    {
        QPainter p(&img);
        EXPECT_FALSE(TileCanvas::of(p, QColor(255, 255, 255, 200))) << "a translucent background";
    }
    QImage indexed(10, 10, QImage::Format_RGB16);
    {
        QPainter p(&indexed);
        EXPECT_FALSE(TileCanvas::of(p, white)) << "an image format of no screen";
    }

    const QFont f = font("DejaVu Sans", 14);
    Line line = lineOf(QStringLiteral("MW"), f, QPointF(10, 20));
    GlyphTiles tiles(line.face);
    const QImage blank = img;
    QPainter p(&img);
    p.setPen(Qt::black);
    std::optional<TileCanvas> canvas = TileCanvas::of(p, white);
    ASSERT_TRUE(canvas);
    // The second glyph moved onto the first.
    line.positions[1] = line.positions[0] + QPointF(3, 0);
    EXPECT_FALSE(tiles.draw(*canvas, line.glyphs, line.positions));
    EXPECT_GT(canvas->inkBottom, 20) << "the ink's bottom is known all the same";
    // Ink drawn before reaches below this line's top.
    line = lineOf(QStringLiteral("MW"), f, QPointF(10, 20));
    canvas->inkBottom = 30;
    EXPECT_FALSE(tiles.draw(*canvas, line.glyphs, line.positions));
    // A position between 64ths of a pixel.
    canvas->inkBottom = INT_MIN;
    line.positions[0].rx() += 0.001;
    EXPECT_FALSE(tiles.draw(*canvas, line.glyphs, line.positions));
    p.end();
    EXPECT_TRUE(img == blank);

    // Read from the image: a line over anything but one colour is refused;
    // what lies outside the clip does not count.
    QImage striped(200, 40, QImage::Format_RGB32);
    striped.fill(Qt::white);
    for (int x = 0; x < 200; x += 2) striped.setPixel(x, 28, qRgb(200, 0, 0));
    const QImage before = striped;
    line = lineOf(QStringLiteral("MW"), f, QPointF(10, 20));
    {
        QPainter sp(&striped);
        sp.setPen(Qt::black);
        std::optional<TileCanvas> read = TileCanvas::of(sp, std::nullopt);
        ASSERT_TRUE(read);
        EXPECT_FALSE(tiles.draw(*read, line.glyphs, line.positions)) << "a stripe under the line";
    }
    EXPECT_TRUE(striped == before);
    QImage drawn = striped, copied = striped;
    for (QImage* target : {&drawn, &copied}) {
        QPainter sp(target);
        sp.setPen(Qt::black);
        sp.setClipRect(QRect(0, 29, 200, 11));
        if (target == &drawn) {
            sp.drawGlyphRun(QPointF(), runOf(line));
            continue;
        }
        std::optional<TileCanvas> read = TileCanvas::of(sp, std::nullopt);
        ASSERT_TRUE(read);
        EXPECT_TRUE(tiles.draw(*read, line.glyphs, line.positions)) << "the stripe clipped away";
    }
    EXPECT_TRUE(drawn == copied);
    EXPECT_FALSE(drawn == before);
}

}  // namespace
