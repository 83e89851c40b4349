#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <array>
#include <bitset>
#include <memory>
#include <optional>
#include <vector>

class QPaintDevice;
class QWidget;

namespace views {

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
    // Shaped on an image of the given resolution, which is all of the
    // device the engine asks about; without one, as a layout made without
    // a device shapes (the application's default resolution).
    GlyphTable(const QFont& font, std::optional<int> dpi);
    bool serves(const QFont& font, std::optional<int> dpi) const { return dpi == dpi_ && font == font_; }
    const QRawFont& face() const { return face_; }
    qreal ascent() const { return ascent_; }
    qreal descent() const { return descent_; }

    // False when some character or pair is not placed here.
    // `ink` gets each glyph's horizontal extent on the line, a pixel of
    // smoothing either side included.
    bool place(const QString& text, QList<quint32>& glyphs, QList<QPointF>& positions, QList<QPointF>& ink,
               qreal& width);
    // The same as pen positions, one for each character and one for where
    // the pen stands after the last (short of `width` by any ink of the
    // last glyph past its advance).
    bool pens(const QString& text, QList<quint32>& glyphs, std::vector<qreal>& x, qreal& width);
    // A line's end between `a` and `b`, as the engine breaks there: how
    // far past the pen position of `a` its box reaches (a pair's kerning
    // is not all undone there), and how far the line must reach for `a`
    // to fit (its ink past its advance counts, even where a blank after it
    // leaves that out of the box).
    struct LineEnd {
        qreal box = 0;
        qreal fit = 0;
    };
    std::optional<LineEnd> lineEnd(QChar a, QChar b);

private:
    struct Glyph {
        quint32 index = 0;
        qreal advance = 0;
        qreal pen = 0;
        qreal inkLeft = 0;  // from the pen position
        qreal inkRight = 0;
    };
    // Past these, a table starts again rather than grow (a receiver's
    // version text may bring a few new characters, never thousands).
    static constexpr qsizetype kMaxPairs = 4096;
    static constexpr qreal kSmoothing = 2;

    static constexpr char16_t kLatin = 256;

    template <typename Put>
    bool walk(const QString& text, Put put, qreal& width, qreal& penEnd);
    std::optional<Glyph> glyph(QChar c);
    std::optional<Glyph> shapeGlyph(QChar c);
    std::optional<qreal> pairStep(QChar a, QChar b);
    std::optional<qreal> shapePair(QChar a, QChar b);
    QPaintDevice* device() { return dpi_ ? &device_ : nullptr; }

    QFont font_;
    std::optional<int> dpi_;
    QImage device_;
    bool usable_ = false;
    QRawFont face_;
    qreal ascent_ = 0;
    qreal descent_ = 0;
    std::array<std::optional<Glyph>, kLatin> latin_;
    std::bitset<kLatin> latinKnown_;
    std::array<std::unique_ptr<std::array<float, kLatin>>, kLatin> latinPairs_;
    QHash<char16_t, std::optional<Glyph>> glyphs_;
    QHash<quint32, std::optional<qreal>> pairs_;
    QHash<quint32, std::optional<LineEnd>> ends_;
};

// One table per font and resolution the widgets use, shared by them; a
// reference is good until the next call.
GlyphTable& tableFor(const QFont& font, const QWidget& widget);

}  // namespace views
