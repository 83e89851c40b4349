#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <QStringList>
#include <array>
#include <deque>

namespace viewer {

// The traffic list, drawn straight from its lines. An item view lays out and
// restyles its rows, and repaints both scroll bars, whenever a row comes or
// goes, which on a quiet 1 Hz receiver was most of the viewer's work; this
// one draws only the rows in sight and touches a scroll bar only when its
// range changes.
class TrafficView : public QAbstractScrollArea {
public:
    explicit TrafficView(QWidget* parent = nullptr);

    void addLine(const QString& line);
    // Drops the oldest line first when more than `limit` are held.
    void addLine(const QString& line, int limit);
    // Puts `row` (0 the oldest line) at the top, as far as the lines reach.
    void scrollToRow(int row);
    void clear();

    int count() const { return static_cast<int>(lines_.size()); }
    QStringList lines() const;
    int lineHeight() const { return lineHeight_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Line {
        QString text;
        int width = 0;
    };
    void measureFont();
    int charWidth(QChar c) const;
    int textWidth(const QString& text) const;
    qsizetype charsUpTo(const QString& text, int right) const;
    int rowsInSight() const;
    void updateRanges();

    std::deque<Line> lines_;
    int lineHeight_ = 1;
    std::array<int, 256> charWidths_{};
};

}  // namespace viewer
