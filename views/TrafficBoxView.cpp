#include "TrafficBoxView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOption>
#include <QTextLayout>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <cmath>

#include "GlyphTiles.h"
#include "RowShape.h"

namespace views {
namespace {

// A text document's margin around its text, in pixels.
constexpr qreal kMargin = 4;
// A text edit keeps the width of its (hidden) cursor right of the text clear.
constexpr int kCursorWidth = 1;
// How often a drag beyond the top or bottom scrolls on by a line.
constexpr int kAutoScrollMs = 50;

// What screen readers learn of the box, as they did of the read-only text
// edit it replaced: a read-only multi-line text, its characters and its
// selection. No events are sent as text arrives: at ten lines a second a
// reader asks when it wants to.
class TrafficBoxViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TrafficBoxViewAccessible(TrafficBoxView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}
    using QAccessibleWidget::text;

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Value ? view().text() : QAccessibleWidget::text(t);
    }

    void selection(int index, int* start, int* end) const override {
        const auto [from, to] = view().selectionRange();
        const bool one = index == 0 && from != to;
        *start = one ? static_cast<int>(from) : 0;
        *end = one ? static_cast<int>(to) : 0;
    }
    int selectionCount() const override { return view().hasSelection() ? 1 : 0; }
    void addSelection(int start, int end) override { view().selectRange(start, end); }
    void removeSelection(int index) override {
        if (index == 0) view().selectRange(0, 0);
    }
    void setSelection(int index, int start, int end) override {
        if (index == 0) view().selectRange(start, end);
    }
    // The box has no cursor of its own: the end of the newest line, where
    // text arrives.
    int cursorPosition() const override { return characterCount(); }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override {
        const QString all = view().text();
        start = std::clamp(start, 0, static_cast<int>(all.size()));
        end = std::clamp(end, start, static_cast<int>(all.size()));
        return all.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(view().text().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return {};
    }

private:
    TrafficBoxView& view() const { return *static_cast<TrafficBoxView*>(widget()); }
};

QAccessibleInterface* accessibleTrafficBoxView(const QString&, QObject* object) {
    auto* view = dynamic_cast<TrafficBoxView*>(object);
    return view ? new TrafficBoxViewAccessible(view) : nullptr;
}

QString withShortcut(const char* text, QKeySequence::StandardKey key) {
    QString caption = QApplication::translate("QWidgetTextControl", text);
    if (!QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus))
        caption += u'\t' + QKeySequence(key).toString(QKeySequence::NativeText);
    return caption;
}

}  // namespace

TrafficBoxView::Row::Row() = default;
TrafficBoxView::Row::Row(Row&&) noexcept = default;
TrafficBoxView::Row& TrafficBoxView::Row::operator=(Row&&) noexcept = default;
TrafficBoxView::Row::~Row() = default;

TrafficBoxView::TrafficBoxView(QWidget* parent) : QAbstractScrollArea(parent) {
    static const bool accessible = [] {
        QAccessible::installFactory(accessibleTrafficBoxView);
        return true;
    }();
    (void)accessible;
    option_.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Wrapped at the width, the text never needs a horizontal bar.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::WheelFocus);
    setAttribute(Qt::WA_KeyCompression);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setCursor(Qt::IBeamCursor);
    rows_.emplace_back();
}

TrafficBoxView::~TrafficBoxView() = default;

void TrafficBoxView::setWordWrapMode(QTextOption::WrapMode mode) {
    option_.setWrapMode(mode);
    dropShapes();
    adjustScrollBar();
    viewport()->update();
}

// Laid out as a plain text edit lays out a block: lines as wide as the
// viewport less the margins, leading included, placed one under the other.
// A row is shaped when it is first drawn or measured; lines that scroll past
// unseen in a burst never are.
const RowShape& TrafficBoxView::shaped(std::size_t i) const {
    const Row& row = rows_[i];
    if (!row.shape) {
        const int width = viewport()->width();
        const RowSetting setting{font(), option_, (width > 0 ? qreal(width) : qreal(INT_MAX)) - 2 * kMargin, kMargin};
        if (!placer_ || !placer_->serves(setting)) placer_ = std::make_unique<RowPlacer>(setting, std::move(placer_));
        row.shape = placer_->place(row.text);
        if (!row.shape) row.shape = layoutRow(row.text, setting);
    }
    if (row.counted != row.shape->lineCount()) {
        setCounted(row, row.shape->lineCount());
        countsChanged_ = true;
    }
    return *row.shape;
}

void TrafficBoxView::dropShapes() {
    shapedWidth_ = viewport()->width();
    for (Row& row : rows_) {
        row.shape.reset();
        row.counted = 1;
    }
    countedLines_ = static_cast<int>(rows_.size());
}

// The last row holds the bottom margin.
qreal TrafficBoxView::rowHeight(std::size_t i) const {
    return shaped(i).height() + (i + 1 == rows_.size() ? kMargin : 0);
}

// How far above the viewport the top row begins: by the wrapped lines of it
// scrolled past, or the margin above the very first line.
qreal TrafficBoxView::topOffset() const {
    qreal y = 0;
    if (top_.subLine > 0) y = shaped(top_.row).line(top_.subLine - 1).box.bottom();
    if (top_.row == 0 && top_.subLine == 0) y -= kMargin;
    return y;
}

// Where a row begins on screen, counted from the top row; none when it
// lies more than `limit` pixels beyond it, or beyond a row not shaped yet:
// measuring lines that scrolled past unseen would shape them for nothing.
std::optional<qreal> TrafficBoxView::screenTop(std::size_t row, qreal limit) const {
    qreal y = -topOffset();
    const auto height = [this](std::size_t i) -> std::optional<qreal> {
        if (!rows_[i].shape) return std::nullopt;
        return rowHeight(i);
    };
    for (std::size_t i = top_.row; i < row; ++i) {
        const std::optional<qreal> h = height(i);
        if (y > limit || !h) return std::nullopt;
        y += *h;
    }
    for (std::size_t i = top_.row; i > row;) {
        const std::optional<qreal> h = height(--i);
        if (-y > limit || !h) return std::nullopt;
        y -= *h;
    }
    return y;
}

// The scroll bar counts wrapped lines, as a plain text edit's does: a line
// not laid out yet counts as one.
void TrafficBoxView::setCounted(const Row& row, int lines) const {
    countedLines_ += lines - row.counted;
    row.counted = lines;
}

int TrafficBoxView::visualLines() const {
    return countedLines_;
}

bool TrafficBoxView::countedLinesHold() const {
    int lines = 0;
    for (const Row& row : rows_) lines += row.counted;
    return lines == countedLines_;
}

// The view mostly follows the end of hundreds of rows: a line in the later
// half is found counting back from the end.
TrafficBoxView::Top TrafficBoxView::topOfLine(int visualLine) const {
    if (!rows_.empty() && visualLine >= 0 && visualLine >= countedLines_ / 2 && visualLine < countedLines_) {
        int start = countedLines_;
        for (std::size_t i = rows_.size(); i-- > 0;) {
            start -= rows_[i].counted;
            if (visualLine >= start) return {i, std::clamp(visualLine - start, 0, shaped(i).lineCount() - 1)};
        }
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const int lines = rows_[i].counted;
        if (visualLine < lines) return {i, std::clamp(visualLine, 0, shaped(i).lineCount() - 1)};
        visualLine -= lines;
    }
    return {rows_.size() - 1, shaped(rows_.size() - 1).lineCount() - 1};
}

int TrafficBoxView::lineOfTop(Top top) const {
    int line = top.subLine;
    if (top.row > rows_.size() / 2) {
        line += countedLines_;
        for (std::size_t i = top.row; i < rows_.size(); ++i) line -= rows_[i].counted;
        return line;
    }
    for (std::size_t i = 0; i < top.row; ++i) line += rows_[i].counted;
    return line;
}

// The range ends where the last line is in view with the margin under it;
// a page is the lines that fit counted from the bottom.
void TrafficBoxView::adjustScrollBar() {
    const qreal visible = viewport()->rect().height() - kMargin - 1;
    qreal y = 0;
    int fromBottom = 0;
    for (std::size_t i = rows_.size(); i-- > 0;) {
        y += rowHeight(i);
        const RowShape& shape = shaped(i);
        const int lines = shape.lineCount();
        if (y > visible) {
            int line = 0;
            while (line < lines && shape.line(line).box.top() < y - visible) ++line;
            fromBottom += lines - line;
            break;
        }
        fromBottom += lines;
    }
    QScrollBar* bar = verticalScrollBar();
    const int top = lineOfTop(top_);
    const int last = std::max(0, visualLines() - fromBottom);
    // At each new range the area lays its bars and viewport out again, and
    // the window then works out its opaque parts anew, though nothing moves
    // unless the bar appears or goes. Its signals are held where it stays:
    // what it tells the area of its value this view takes from it itself.
    const Qt::ScrollBarPolicy policy = verticalScrollBarPolicy();
    const bool stays = policy != Qt::ScrollBarAsNeeded || (bar->maximum() > bar->minimum()) == (last > 0);
    const QSignalBlocker quiet(stays ? bar : nullptr);
    settingBar_ = true;
    bar->setRange(0, last);
    bar->setPageStep(fromBottom);
    bar->setValue(top);
    settingBar_ = false;
    top_ = topOfLine(bar->value());
    countsChanged_ = false;
}

// What was drawn moves along with the text when it moved by whole pixels
// (rows of one line each are whole pixels high); what changed, from row
// `firstChanged` on, is painted afresh. `ref` is the row drawn at `refY`
// before, if it is still kept.
void TrafficBoxView::repaintMoved(std::optional<std::size_t> ref, qreal refY, std::size_t firstChanged) {
    QWidget* view = viewport();
    const int height = view->height();
    const std::optional<qreal> now = ref ? screenTop(*ref, height) : std::nullopt;
    const qreal shift = now ? *now - refY : height;
    if (std::abs(shift - std::round(shift)) > 1e-6 || std::abs(shift) >= height) return view->update();
    if (shift != 0) view->scroll(0, static_cast<int>(std::round(shift)));
    if (firstChanged >= rows_.size()) return;
    const std::optional<qreal> changed = firstChanged < top_.row ? 0 : screenTop(firstChanged, height);
    if (!changed) return;
    const int changedY = std::max(0, static_cast<int>(std::floor(*changed)));
    if (changedY < height) view->update(QRect(0, changedY, view->width(), height - changedY));
}

void TrafficBoxView::setLines(const std::deque<QString>& lines, std::uint64_t firstSerial, qsizetype lastLineCut) {
    if (lines.empty()) return;
    const std::uint64_t refSerial = firstSerial_ + top_.row;
    const qreal refY = -topOffset();
    const std::uint64_t lastBefore = firstSerial_ + rows_.size() - 1;

    const bool trimmed = firstSerial_ < firstSerial;
    while (!rows_.empty() && firstSerial_ < firstSerial) {
        rows_.pop_front();
        ++firstSerial_;
    }
    firstSerial_ = firstSerial;
    // A text edit that lost lines at its top and gained some at its end in
    // one edit counts every line as one again until it lays it out.
    if (trimmed) {
        for (Row& row : rows_) row.counted = 1;
        countedLines_ = static_cast<int>(rows_.size());
    }
    // The part of a selection on lines gone at the top goes with them; on
    // a line shortened at its start it moves with its characters.
    for (Spot* s : {&anchor_, &cursor_}) {
        if (s->serial == lastBefore) s->column = std::max<qsizetype>(0, s->column - lastLineCut);
        if (s->serial < firstSerial) *s = {firstSerial, 0};
    }
    if (viewport()->width() != shapedWidth_) dropShapes();

    std::size_t firstChanged = lines.size();
    for (std::size_t i = static_cast<std::size_t>(std::max(lastBefore, firstSerial) - firstSerial); i < lines.size();
         ++i) {
        if (i < rows_.size()) {
            if (rows_[i].text == lines[i]) continue;
            rows_[i].text = lines[i];
            rows_[i].shape.reset();
            setCounted(rows_[i], 1);
        } else {
            rows_.emplace_back().text = lines[i];
            ++countedLines_;
        }
        firstChanged = std::min(firstChanged, i);
    }
    for (std::size_t i = lines.size(); i < rows_.size(); ++i) countedLines_ -= rows_[i].counted;
    countedLines_ += static_cast<int>(std::max(lines.size(), rows_.size()) - rows_.size());
    rows_.resize(lines.size());
    if (anchor_ > endSpot()) anchor_ = endSpot();
    if (cursor_ > endSpot()) cursor_ = endSpot();

    std::optional<std::size_t> ref;
    if (refSerial >= firstSerial_ && refSerial < firstSerial_ + rows_.size())
        ref = static_cast<std::size_t>(refSerial - firstSerial_);
    top_ = ref ? Top{*ref, std::min(top_.subLine, shaped(*ref).lineCount() - 1)} : Top{};
    showEnd();
    repaintMoved(ref, refY, firstChanged);
}

void TrafficBoxView::showEnd() {
    adjustScrollBar();
    QScrollBar* bar = verticalScrollBar();
    settingBar_ = true;
    bar->setValue(bar->maximum());
    settingBar_ = false;
    top_ = topOfLine(bar->value());
}

QString TrafficBoxView::line(int i) const {
    return i >= 0 && i < lineCount() ? rows_[static_cast<std::size_t>(i)].text : QString();
}

QString TrafficBoxView::text() const {
    return textBetween({firstSerial_, 0}, endSpot());
}

TrafficBoxView::Spot TrafficBoxView::endSpot() const {
    return {firstSerial_ + rows_.size() - 1, rows_.back().text.size()};
}

// A spot on a line that has gone or been shortened moves to where the text
// it pointed at went, or to the nearest text kept.
TrafficBoxView::Spot TrafficBoxView::clamped(Spot s) const {
    if (s.serial < firstSerial_) return {firstSerial_, 0};
    if (s > endSpot()) return endSpot();
    s.column = std::clamp<qsizetype>(s.column, 0, rows_[s.serial - firstSerial_].text.size());
    return s;
}

QString TrafficBoxView::textBetween(Spot from, Spot to) const {
    from = clamped(from);
    to = clamped(to);
    if (to < from) std::swap(from, to);
    QString text;
    for (std::uint64_t serial = from.serial; serial <= to.serial; ++serial) {
        const QString& line = rows_[serial - firstSerial_].text;
        const qsizetype start = serial == from.serial ? from.column : 0;
        const qsizetype end = serial == to.serial ? to.column : line.size();
        text += QStringView(line).mid(start, end - start);
        if (serial != to.serial) text += u'\n';
    }
    return text;
}

qsizetype TrafficBoxView::offsetOf(Spot s) const {
    s = clamped(s);
    qsizetype offset = 0;
    for (std::uint64_t serial = firstSerial_; serial < s.serial; ++serial)
        offset += rows_[serial - firstSerial_].text.size() + 1;
    return offset + s.column;
}

TrafficBoxView::Spot TrafficBoxView::spotOf(qsizetype offset) const {
    offset = std::max<qsizetype>(offset, 0);
    for (std::size_t i = 0; i + 1 < rows_.size(); ++i) {
        if (offset <= rows_[i].text.size()) return {firstSerial_ + i, offset};
        offset -= rows_[i].text.size() + 1;
    }
    return {firstSerial_ + rows_.size() - 1, std::min(offset, rows_.back().text.size())};
}

std::pair<qsizetype, qsizetype> TrafficBoxView::selectionRange() const {
    const qsizetype a = offsetOf(anchor_), b = offsetOf(cursor_);
    return {std::min(a, b), std::max(a, b)};
}

void TrafficBoxView::selectRange(qsizetype from, qsizetype to) {
    select(spotOf(from), spotOf(to));
}

QString TrafficBoxView::selectedText() const {
    return hasSelection() ? textBetween(anchor_, cursor_) : QString();
}

void TrafficBoxView::select(Spot anchor, Spot cursor) {
    anchor = clamped(anchor);
    cursor = clamped(cursor);
    if (anchor == anchor_ && cursor == cursor_) return;
    anchor_ = anchor;
    cursor_ = cursor;
    viewport()->update();
}

void TrafficBoxView::selectAll() {
    select({firstSerial_, 0}, endSpot());
    putSelectionInSelectionClipboard();
}

void TrafficBoxView::copy() const {
    if (hasSelection()) QGuiApplication::clipboard()->setText(selectedText());
}

void TrafficBoxView::putSelectionInSelectionClipboard() const {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (hasSelection() && clipboard->supportsSelection()) clipboard->setText(selectedText(), QClipboard::Selection);
}

// The row whose box holds the point's height, else the nearest; in it, the
// character nearest the point, or the row's start above its first line and
// its end below its last, as a text edit places its cursor.
TrafficBoxView::Spot TrafficBoxView::spotAt(QPoint point) const {
    std::size_t i = top_.row;
    qreal top = -topOffset();
    while (i + 1 < rows_.size() && top + rowHeight(i) < point.y()) top += rowHeight(i++);
    while (i > 0 && top > point.y()) top -= rowHeight(--i);
    const RowShape& shape = shaped(i);
    const qreal y = point.y() - top;
    qsizetype column = 0;
    for (int n = 0; n < shape.lineCount(); ++n) {
        const RowLine& line = shape.line(n);
        if (line.box.top() > y) {
            column = std::min<qsizetype>(column, line.start);
        } else if (line.box.bottom() <= y) {
            column = std::max<qsizetype>(column, line.start + line.length);
        } else {
            column = shape.xToCursor(n, point.x());
            break;
        }
    }
    return {firstSerial_ + i, column};
}

int TrafficBoxView::lineAt(QPoint point) const {
    return static_cast<int>(spotAt(point).serial - firstSerial_);
}

bool TrafficBoxView::atEnd() const {
    return verticalScrollBar()->value() == verticalScrollBar()->maximum();
}

void TrafficBoxView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    QRect area = event->rect();
    area.setRight(std::min(area.right(), viewport()->width() - static_cast<int>(kMargin) + kCursorWidth));
    painter.setClipRect(area);
    painter.setPen(palette().text().color());

    QTextLayout::FormatRange selection;
    qsizetype selStart = 0, selEnd = 0, position = 0;
    if (hasSelection()) {
        const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
        selection.format.setBackground(palette().brush(group, QPalette::Highlight));
        selection.format.setForeground(palette().brush(group, QPalette::HighlightedText));
        QStyleOption option;
        option.initFrom(this);
        if (style()->styleHint(QStyle::SH_RichText_FullWidthSelection, &option, this))
            selection.format.setProperty(QTextFormat::FullWidthSelection, true);
        const auto positionOf = [this](Spot s) {
            s = clamped(s);
            qsizetype p = s.column;
            for (std::uint64_t i = firstSerial_; i < s.serial; ++i) p += rows_[i - firstSerial_].text.size() + 1;
            return p;
        };
        selStart = std::min(positionOf(anchor_), positionOf(cursor_));
        selEnd = std::max(positionOf(anchor_), positionOf(cursor_));
    }
    for (std::size_t i = 0; i < top_.row; ++i) position += rows_[i].text.size() + 1;

    // The viewport is filled with its base colour before this paint: rows
    // are copied from glyph tiles drawn on that colour.
    const QBrush& base = viewport()->palette().brush(viewport()->backgroundRole());
    std::optional<TileCanvas> canvas;
    if (viewport()->autoFillBackground() && base.style() == Qt::SolidPattern)
        canvas = TileCanvas::of(painter, base.color());
    QPointF offset(0, -topOffset());
    const int bottom = viewport()->height();
    for (std::size_t i = top_.row; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        const QRectF rect(offset, QSizeF(1, rowHeight(i)));
        if (rect.bottom() >= area.top() && rect.top() <= area.bottom()) {
            QList<QTextLayout::FormatRange> selections;
            const qsizetype length = row.text.size() + 1;
            if (selStart - position < length && selEnd - position > 0 && selEnd > selStart) {
                selection.start = static_cast<int>(selStart - position);
                selection.length = static_cast<int>(selEnd - selStart);
                selections.append(selection);
            }
            row.shape->draw(painter, offset, selections, QRectF(area), canvas ? &*canvas : nullptr);
        }
        position += row.text.size() + 1;
        offset.ry() += rect.height();
        if (offset.y() > bottom) break;
    }
    // Rows laid out for the first time may have more lines than the bar
    // counted for them.
    if (countsChanged_)
        QMetaObject::invokeMethod(
            this, [this] { adjustScrollBar(); }, Qt::QueuedConnection);
}

void TrafficBoxView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (viewport()->width() != shapedWidth_) dropShapes();
    adjustScrollBar();
}

void TrafficBoxView::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    if (viewport()->width() != shapedWidth_) dropShapes();
    adjustScrollBar();
    if (shownOnce_) return;
    shownOnce_ = true;
    showEnd();
}

void TrafficBoxView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        dropShapes();
        adjustScrollBar();
    }
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::StyleChange || event->type() == QEvent::ActivationChange)
        viewport()->update();
}

void TrafficBoxView::scrollContentsBy(int, int) {
    if (settingBar_) return;
    const std::size_t ref = top_.row;
    const qreal refY = -topOffset();
    top_ = topOfLine(verticalScrollBar()->value());
    repaintMoved(ref, refY, rows_.size());
}

void TrafficBoxView::keyPressEvent(QKeyEvent* event) {
    QScrollBar* bar = verticalScrollBar();
    if (event == QKeySequence::Copy) {
        copy();
    } else if (event == QKeySequence::SelectAll) {
        selectAll();
    } else if (event == QKeySequence::MoveToStartOfDocument ||
               (event->key() == Qt::Key_Home && event->modifiers() == Qt::NoModifier)) {
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
    } else if (event == QKeySequence::MoveToEndOfDocument ||
               (event->key() == Qt::Key_End && event->modifiers() == Qt::NoModifier)) {
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
    } else if (event->key() == Qt::Key_Space) {
        bar->triggerAction(event->modifiers() & Qt::ShiftModifier ? QAbstractSlider::SliderPageStepSub
                                                                  : QAbstractSlider::SliderPageStepAdd);
    } else {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Ctrl and the wheel zoom the text, as in a read-only text edit; a font
// given in pixels stays as it is there too.
void TrafficBoxView::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) return QAbstractScrollArea::wheelEvent(event);
    QFont zoomed = font();
    const qreal size = zoomed.pointSizeF() + event->angleDelta().y() / 120.0;
    if (size <= 0) return;
    zoomed.setPointSizeF(size);
    setFont(zoomed);
}

void TrafficBoxView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    const Spot at = spotAt(event->position().toPoint());
    // A third click soon after a double-click takes the whole line with its
    // line end.
    if (sinceDoubleClick_.isValid() && sinceDoubleClick_.elapsed() < QApplication::doubleClickInterval() &&
        (event->position().toPoint() - doubleClickPoint_).manhattanLength() < QApplication::startDragDistance()) {
        sinceDoubleClick_.invalidate();
        const Spot end = at.serial + 1 < firstSerial_ + rows_.size() ? Spot{at.serial + 1, 0} : endSpot();
        select({at.serial, 0}, end);
        putSelectionInSelectionClipboard();
        return;
    }
    if (event->modifiers() & Qt::ShiftModifier)
        select(anchor_, at);
    else
        select(at, at);
    dragging_ = true;
    dragPoint_ = event->position().toPoint();
}

void TrafficBoxView::dragTo(QPoint point) {
    dragPoint_ = point;
    select(anchor_, spotAt(point));
    const bool outside = point.y() < 0 || point.y() >= viewport()->height();
    if (outside && !autoScroll_.isActive()) autoScroll_.start(kAutoScrollMs, this);
    if (!outside) autoScroll_.stop();
}

void TrafficBoxView::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_ && (event->buttons() & Qt::LeftButton)) dragTo(event->position().toPoint());
}

void TrafficBoxView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragging_) return;
    dragging_ = false;
    autoScroll_.stop();
    putSelectionInSelectionClipboard();
}

void TrafficBoxView::timerEvent(QTimerEvent* event) {
    if (event->timerId() != autoScroll_.timerId()) return QAbstractScrollArea::timerEvent(event);
    verticalScrollBar()->triggerAction(dragPoint_.y() < 0 ? QAbstractSlider::SliderSingleStepSub
                                                          : QAbstractSlider::SliderSingleStepAdd);
    dragTo(dragPoint_);
}

// Words as a text edit's double-click takes them: runs of characters
// between blanks and the marks that separate words (a run of marks is a
// word too), so a double-click picks one field of a sentence, or one part
// of a number such as "4807.038".
bool TrafficBoxView::separatesWords(QChar c) {
    static constexpr QStringView kSeparators = u".,?!@#$:;-<>[](){}=/+%&^*'\"`~|\\";
    return kSeparators.contains(c);
}

void TrafficBoxView::selectWordAt(Spot s) {
    s = clamped(s);
    const QString& t = rows_[s.serial - firstSerial_].text;
    const qsizetype len = t.size();
    const auto plain = [&](qsizetype i) { return !t[i].isSpace() && !separatesWords(t[i]); };
    // The word's start: from just past the click back over one run.
    qsizetype start = s.column;
    const bool afterLast = start == len && start > 0 && (t[start - 1].isSpace() || separatesWords(t[start - 1]));
    if (start > 0 && !afterLast) {
        if (start < len) ++start;
        while (start > 0 && t[start - 1].isSpace()) --start;
        if (start > 0 && separatesWords(t[start - 1])) {
            while (start > 0 && separatesWords(t[start - 1])) --start;
        } else {
            while (start > 0 && plain(start - 1)) --start;
        }
    }
    qsizetype end = start;
    if (end < len && separatesWords(t[end])) {
        while (end < len && separatesWords(t[end])) ++end;
    } else {
        while (end < len && plain(end)) ++end;
    }
    select({s.serial, start}, {s.serial, end});
}

void TrafficBoxView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseDoubleClickEvent(event);
    selectWordAt(spotAt(event->position().toPoint()));
    putSelectionInSelectionClipboard();
    sinceDoubleClick_.start();
    doubleClickPoint_ = event->position().toPoint();
}

// What a read-only text edit offers: Copy and Select All.
void TrafficBoxView::contextMenuEvent(QContextMenuEvent* event) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* copyAction = menu->addAction(withShortcut("&Copy", QKeySequence::Copy), this, [this] { copy(); });
    copyAction->setEnabled(hasSelection());
    copyAction->setIcon(QIcon::fromTheme(QStringLiteral("edit-copy")));
    copyAction->setObjectName(QStringLiteral("edit-copy"));
    menu->addSeparator();
    QAction* all = menu->addAction(withShortcut("Select All", QKeySequence::SelectAll), this, [this] { selectAll(); });
    all->setEnabled(rows_.size() > 1 || !rows_.front().text.isEmpty());
    all->setIcon(QIcon::fromTheme(QStringLiteral("edit-select-all")));
    all->setObjectName(QStringLiteral("select-all"));
    menu->popup(event->globalPos());
}

// The selection's colours follow the focus.
void TrafficBoxView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    if (hasSelection()) viewport()->update();
}

void TrafficBoxView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    if (hasSelection()) viewport()->update();
}

}  // namespace views
