#include "TrafficBox.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

namespace views {
namespace {

// After a line end the last block is empty: it holds no line yet.
int linesIn(const QPlainTextEdit& box, LineCount counting) {
    const int blocks = box.blockCount();
    if (counting == LineCount::blocks) return blocks;
    return box.document()->lastBlock().length() <= 1 ? blocks - 1 : blocks;
}

void removeOldestLines(QPlainTextEdit& box, int lines) {
    QTextCursor cut(box.document());
    cut.movePosition(QTextCursor::Start);
    cut.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, lines);
    cut.removeSelectedText();
}

// A stream without line ends must not grow one block without limit.
void keepNewestOfOpenLine(QPlainTextEdit& box, int maxChars) {
    const QTextBlock open = box.document()->lastBlock();
    const int chars = open.length() - 1;
    if (chars <= maxChars) return;
    QTextCursor cut(open);
    cut.setPosition(open.position() + chars - maxChars, QTextCursor::KeepAnchor);
    cut.removeSelectedText();
}

}  // namespace

void appendToTrafficBox(QPlainTextEdit& box, const QString& text, const TrafficBoxLimits& limits) {
    if (linesIn(box, limits.counting) > limits.maxLines) removeOldestLines(box, limits.trimLines);
    QTextCursor end(box.document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
    // One piece can bring many lines at once (a receiver ending lines with CR
    // alone, a replay block): trimming a fixed step per append would let the
    // box grow without bound, so such a burst keeps only the newest lines.
    const int lines = linesIn(box, limits.counting);
    if (lines > limits.maxLines + limits.trimLines) removeOldestLines(box, lines - limits.maxLines);
    if (limits.maxOpenLineChars > 0) {
        keepNewestOfOpenLine(box, limits.maxOpenLineChars);
        end.movePosition(QTextCursor::End);
    }
    box.setTextCursor(end);
    box.ensureCursorVisible();
}

}  // namespace views
