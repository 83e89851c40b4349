#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QLabel>
#include <QList>
#include <QRawFont>
#include <QRect>
#include <optional>
#include <string_view>
#include <utility>

namespace views {

// A label whose one-line text changes often (a read-out, a position): it
// draws the same pixels at the same place as a QLabel, but from glyphs and
// advances kept per font rather than shaping every new text. A text the
// kept glyphs cannot place exactly as the text engine would (a kerned or
// joined pair, a character of another face, a text wider than the label) is
// drawn the usual way, as is any label the quick road does not cover
// (rich text, wrapping, a shortcut, another alignment, disabled).
class ReadOutLabel : public QLabel {
public:
    explicit ReadOutLabel(const QString& text = QString(), QWidget* parent = nullptr);
    explicit ReadOutLabel(QWidget* parent) : ReadOutLabel(QString(), parent) {}
    // setText that repaints only the part of the text that changed (the
    // seconds of a time, the last digits of a position), when both the old
    // and the new text take the quick road. The repaint is asked for as the
    // window is about to paint, from the text on the screen to the last one
    // shown: a count that climbs through an epoch's sentences and ends where
    // it was is not repainted at all.
    void showText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Placed {
        QList<quint32> glyphs;
        QList<QPointF> positions;  // pen positions from the line's start
        QList<QPointF> ink;        // each glyph's left and right end, as x and y
        qreal width = 0;
        QRawFont face;
        QRect area;     // the contents less margin and indent
        qreal top = 0;  // of the line box
        qreal baseline = 0;
        qreal lineHeight = 0;
    };
    // What a placement depends on besides the glyph tables.
    struct PlacedFor {
        QString text;
        QFont font;
        QRect contents;
        int margin = 0;
        int indent = 0;
        Qt::Alignment alignment;
        Qt::TextFormat format = Qt::PlainText;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool wraps = false;
        bool buddy = false;
        bool enabled = false;
        bool operator==(const PlacedFor&) const = default;
    };
    const std::optional<Placed>& placed(const QString& text);
    std::optional<Placed> place(const QString& text);

    std::optional<std::pair<PlacedFor, std::optional<Placed>>> last_;
    // The text on the screen while new texts wait for the window's next
    // paint; none while none waits.
    std::optional<QString> onScreen_;
    void fillOwnBackground();
    // Asks for the repaint of what changed between the text on the screen
    // and the text now: called as the window is about to paint.
    void repaintChanged();
    friend class HeldRepaints;
};

// A read-out's new text: showText for a ReadOutLabel, setText for others.
void showReadOut(QLabel& label, const QString& text);
// The same of a UTF-8 text, which is not converted where it is plain ASCII
// and what the label shows already.
void showReadOut(QLabel& label, std::string_view utf8);

}  // namespace views
