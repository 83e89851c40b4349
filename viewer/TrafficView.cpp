#include "TrafficView.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace viewer {
namespace {

constexpr int kTextMargin = 3;  // left of each line, and right of the widest
constexpr int kRowPadding = 2;  // above and below each line's text
constexpr int kWidthStepChars = 4;
// Characters drawn past the right edge of what is painted: their kerning
// and smoothing can still reach back into it.
constexpr int kCharsPastEdge = 2;

}  // namespace

TrafficView::TrafficView(QWidget* parent) : QAbstractScrollArea(parent) {
    measureFont();
}

void TrafficView::addLine(const QString& line) {
    lines_.push_back({line, textWidth(line)});
    updateRanges();
    viewport()->update();
}

void TrafficView::addLine(const QString& line, int limit) {
    if (count() > limit) lines_.pop_front();
    addLine(line);
}

void TrafficView::scrollToRow(int row) {
    verticalScrollBar()->setValue(row);
}

void TrafficView::clear() {
    lines_.clear();
    updateRanges();
    viewport()->update();
}

QStringList TrafficView::lines() const {
    QStringList out;
    for (const Line& l : lines_) out << l.text;
    return out;
}

// Sentences are plain ASCII, so a line's width is the sum of its characters'
// advances, from a table made once per font: no text layout per line.
// Kerning only ever makes the drawn text a pixel or two narrower.
void TrafficView::measureFont() {
    const QFontMetrics metrics(font());
    lineHeight_ = metrics.height() + 2 * kRowPadding;
    for (std::size_t c = 0; c < charWidths_.size(); ++c) {
        charWidths_[c] = metrics.horizontalAdvance(QChar(static_cast<char16_t>(c)));
    }
    for (Line& l : lines_) l.width = textWidth(l.text);
    horizontalScrollBar()->setSingleStep(std::max(1, metrics.averageCharWidth()));
    updateRanges();
}

int TrafficView::charWidth(QChar c) const {
    return c.unicode() < charWidths_.size() ? charWidths_[c.unicode()] : QFontMetrics(font()).horizontalAdvance(c);
}

int TrafficView::textWidth(const QString& text) const {
    int width = 0;
    for (const QChar c : text) width += charWidth(c);
    return width;
}

// How many of the line's first characters reach up to `right` (in line
// coordinates), with a few more beyond it.
qsizetype TrafficView::charsUpTo(const QString& text, int right) const {
    int x = 0;
    qsizetype n = 0;
    while (n < text.size() && x <= right) x += charWidth(text[n++]);
    return std::min(text.size(), n + kCharsPastEdge);
}

int TrafficView::rowsInSight() const {
    return std::max(1, viewport()->height() / lineHeight_);
}

// QAbstractSlider repaints on every change of its steps, so they are set only
// when the area's size changes; a range that stays is not repainted. The
// widest of a hundred sentences changes by a pixel every few seconds, so the
// width scrolled over grows and shrinks in steps of a few characters.
void TrafficView::updateRanges() {
    int widest = 0;
    for (const Line& l : lines_) widest = std::max(widest, l.width);
    const int step = kWidthStepChars * horizontalScrollBar()->singleStep();
    const int extent = (widest + 2 * kTextMargin + step - 1) / step * step;
    horizontalScrollBar()->setRange(0, std::max(0, extent - viewport()->width()));
    verticalScrollBar()->setRange(0, std::max(0, count() - rowsInSight()));
}

void TrafficView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setPageStep(rowsInSight());
    updateRanges();
}

void TrafficView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        measureFont();
        viewport()->update();
    }
}

void TrafficView::scrollContentsBy(int, int) {
    viewport()->update();
}

// Drawn at a baseline rather than into a rectangle: a rectangle with flags
// lays out each line's text once more before drawing it. Only the part of a
// line up to the painted area's right edge is laid out and drawn: a
// sentence is often twice as long as the list is wide.
void TrafficView::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    p.setPen(palette().color(QPalette::Text));
    const int top = verticalScrollBar()->value();
    const int left = kTextMargin - horizontalScrollBar()->value();
    const int ascent = QFontMetrics(font()).ascent();
    for (int row = 0; top + row < count() && row * lineHeight_ < viewport()->height(); ++row) {
        const Line& line = lines_[static_cast<std::size_t>(top + row)];
        const QRect rect(left, row * lineHeight_, line.width + kTextMargin, lineHeight_);
        if (!event->rect().intersects(rect)) continue;
        const qsizetype shown = charsUpTo(line.text, event->rect().right() - left);
        p.drawText(QPoint(left, rect.top() + kRowPadding + ascent),
                   shown == line.text.size() ? line.text : line.text.first(shown));
    }
}

}  // namespace viewer
