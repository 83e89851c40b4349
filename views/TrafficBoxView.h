#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QString>
#include <QTextOption>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <utility>

namespace views {

class RowPlacer;
class RowShape;

// A read-only view of received lines that looks as a read-only
// QPlainTextEdit of the same text does (frame, margin, line places, wrapping,
// selection colours, scroll bar in lines), without a text document: each
// line is shaped once, when it arrives, and keeps its glyphs (placed from a
// glyph table where that comes out as the text engine's layout, else laid
// out by the engine); text arriving at the end moves the pixels already
// drawn and paints only the new rows.
// The lines are set from outside (TrafficBox); the user can select, copy
// and scroll them.
class TrafficBoxView : public QAbstractScrollArea {
public:
    explicit TrafficBoxView(QWidget* parent = nullptr);
    ~TrafficBoxView() override;

    // WrapAtWordBoundaryOrAnywhere, as a text edit wraps, or WrapAnywhere.
    void setWordWrapMode(QTextOption::WrapMode mode);

    // The lines to show: the newest last, the first with the serial number
    // `firstSerial` and each next one the next number. Lines keep their
    // number while they are kept; only the last one may have changed since
    // the last call, and its first `lastLineCut` characters may have gone.
    // The view then shows the newest line.
    void setLines(const std::deque<QString>& lines, std::uint64_t firstSerial, qsizetype lastLineCut = 0);

    int lineCount() const { return static_cast<int>(rows_.size()); }
    QString line(int i) const;
    // The lines joined by line ends, as a text edit's plain text.
    QString text() const;
    bool hasSelection() const { return anchor_ != cursor_; }
    QString selectedText() const;
    // The selection as character offsets into text(), the first not after
    // the second (equal: nothing selected), and a selection set that way.
    std::pair<qsizetype, qsizetype> selectionRange() const;
    void selectRange(qsizetype from, qsizetype to);
    void selectAll();
    void copy() const;
    // The line under a point of the viewport, or the nearest one.
    int lineAt(QPoint viewportPoint) const;
    // Whether the view shows its last line as far down as it scrolls.
    bool atEnd() const;
    // For tests: the sum of the rows' counted lines, kept as they change,
    // equals their sum counted afresh.
    bool countedLinesHold() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // A line and its shape, laid out at the view's width.
    struct Row {
        QString text;
        mutable std::unique_ptr<RowShape> shape;
        // The wrapped lines the scroll bar counts for it.
        mutable int counted = 1;
        Row();
        Row(Row&&) noexcept;
        Row& operator=(Row&&) noexcept;
        ~Row();
    };
    // A place in the text: a line by its serial number and a character in it.
    struct Spot {
        std::uint64_t serial = 0;
        qsizetype column = 0;
        auto operator<=>(const Spot&) const = default;
    };
    // The top of the view: a row and the wrapped line of it drawn first.
    struct Top {
        std::size_t row = 0;
        int subLine = 0;
    };

    const RowShape& shaped(std::size_t row) const;
    void dropShapes();
    qreal rowHeight(std::size_t row) const;
    qreal topOffset() const;
    int visualLines() const;
    // A row's lines counted anew, and the sum of all rows' kept with them.
    void setCounted(const Row& row, int lines) const;
    mutable int countedLines_ = 1;
    Top topOfLine(int visualLine) const;
    int lineOfTop(Top top) const;
    void adjustScrollBar();
    std::optional<qreal> screenTop(std::size_t row, qreal limit) const;
    void repaintMoved(std::optional<std::size_t> ref, qreal refY, std::size_t firstChanged);
    void showEnd();
    Spot spotAt(QPoint viewportPoint) const;
    Spot endSpot() const;
    Spot clamped(Spot s) const;
    void select(Spot anchor, Spot cursor);
    static bool separatesWords(QChar c);
    void selectWordAt(Spot s);
    void dragTo(QPoint viewportPoint);
    void putSelectionInSelectionClipboard() const;
    QString textBetween(Spot from, Spot to) const;
    qsizetype offsetOf(Spot s) const;
    Spot spotOf(qsizetype offset) const;

    std::deque<Row> rows_;
    std::uint64_t firstSerial_ = 0;
    QTextOption option_;
    mutable std::unique_ptr<RowPlacer> placer_;
    int shapedWidth_ = -1;
    Top top_;
    bool shownOnce_ = false;
    mutable bool countsChanged_ = false;
    bool settingBar_ = false;
    Spot anchor_, cursor_;
    bool dragging_ = false;
    QPoint dragPoint_;
    QBasicTimer autoScroll_;
    QElapsedTimer sinceDoubleClick_;
    QPoint doubleClickPoint_;
};

}  // namespace views
