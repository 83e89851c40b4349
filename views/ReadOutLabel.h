#pragma once

#include <QLabel>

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
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool drawQuickly();
};

}  // namespace views
