#include "TrafficBox.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

namespace views {
namespace {

// About one refresh of a 60 Hz screen.
constexpr qint64 kFrameMs = 16;

}  // namespace

TrafficBox::TrafficBox(QPlainTextEdit& box, const TrafficBoxLimits& limits) : box_(box), limits_(limits) {
    // Every insertion and trim would stay in the undo stack of a read-only
    // box for as long as the program runs.
    box_.setUndoRedoEnabled(false);
    pending_.setSingleShot(true);
    pending_.callOnTimeout([this] { show(); });
}

// After a line end the last block is empty: it holds no line yet.
int TrafficBox::lineCount() const {
    const int blocks = static_cast<int>(blocks_.size());
    if (limits_.counting == LineCount::blocks) return blocks;
    return blocks_.back().isEmpty() ? blocks - 1 : blocks;
}

// The open block is never dropped, as a document always keeps its last one.
void TrafficBox::dropOldest(int lines) {
    const int n = std::min(lines, static_cast<int>(blocks_.size()) - 1);
    for (int i = 0; i < n; ++i) {
        chars_ -= static_cast<std::size_t>(blocks_.front().size());
        blocks_.pop_front();
    }
    firstSerial_ += static_cast<std::uint64_t>(std::max(n, 0));
}

void TrafficBox::addToOpenLine(std::string_view bytes) {
    if (bytes.empty()) return;
    blocks_.back().append(QLatin1StringView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    chars_ += bytes.size();
}

// A stream without line ends must not grow one block without limit.
void TrafficBox::keepNewestOfOpenLine() {
    QString& open = blocks_.back();
    const qsizetype excess = open.size() - limits_.maxOpenLineChars;
    if (excess <= 0) return;
    open.remove(0, excess);
    chars_ -= static_cast<std::size_t>(excess);
    openLineCut_ = true;
}

void TrafficBox::add(std::string_view bytes) {
    changed_ = true;
    if (lineCount() > limits_.maxLines) dropOldest(limits_.trimLines);
    // One piece can bring many lines at once (a receiver ending lines with CR
    // alone, a replay block): trimming a fixed step per piece would let the
    // box grow without bound, so such a burst keeps only the newest lines.
    // Within the piece the oldest go early; enough stay for the cut below.
    const int burstKeeps = limits_.maxLines + limits_.trimLines + 2;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find_first_of("\r\n", at);
        addToOpenLine(bytes.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos) break;
        const bool crLf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
        at = end + (crLf ? 2 : 1);
        blocks_.emplace_back();
        if (static_cast<int>(blocks_.size()) > 2 * burstKeeps)
            dropOldest(static_cast<int>(blocks_.size()) - burstKeeps);
    }
    const int lines = lineCount();
    if (lines > limits_.maxLines + limits_.trimLines) dropOldest(lines - limits_.maxLines);
    if (limits_.maxOpenLineChars > 0) keepNewestOfOpenLine();
}

// Blocks from index `from` on, joined by line ends, the first one without
// its first `skip` characters.
QString TrafficBox::joined(std::size_t from, qsizetype skip) const {
    QString text;
    qsizetype size = 0;
    for (std::size_t i = from; i < blocks_.size(); ++i) size += blocks_[i].size() + 1;
    text.reserve(size);
    text += QStringView(blocks_[from]).mid(skip);
    for (std::size_t i = from + 1; i < blocks_.size(); ++i) {
        text += u'\n';
        text += blocks_[i];
    }
    return text;
}

// Replaces the whole document: a fresh one, so nothing of the old text stays
// in its storage.
void TrafficBox::rebuild() {
    QTextDocument& document = *box_.document();
    document.setPlainText(joined(0, 0));
    keepShapes(document.firstBlock());
}

// A line's layout throws its shaped glyphs away once it is laid out, and
// the box shapes the line again at every paint that shows it. The few
// hundred lines kept keep their glyphs instead (a few kilobytes each).
void TrafficBox::keepShapes(QTextBlock from) {
    for (QTextBlock b = from; b.isValid(); b = b.next()) b.layout()->setCacheEnabled(true);
}

// Only the ends change: the lines gone at the top go in one cut, the new
// text at the bottom in one insertion, so the widget lays out no line twice.
// The cursor is placed by position: moving it by blocks or to a block's
// start lays out every block it passes, the ones about to go included.
void TrafficBox::update(std::size_t gone) {
    QTextDocument& document = *box_.document();
    QTextCursor edit(&document);
    edit.beginEditBlock();
    if (gone > 0) {
        edit.setPosition(document.findBlockByNumber(static_cast<int>(gone)).position(), QTextCursor::KeepAnchor);
        edit.removeSelectedText();
    }
    // The block that was open at the last show: it has grown, or it was cut.
    const std::size_t open = shownBlocks_ - 1 - gone;
    const QTextBlock last = document.lastBlock();
    edit.setPosition(last.position() + last.length() - 1);
    if (openLineCut_) edit.setPosition(last.position(), QTextCursor::KeepAnchor);
    const QString text = joined(open, openLineCut_ ? 0 : shownOpenChars_);
    if (!text.isEmpty() || edit.hasSelection()) edit.insertText(text);
    // Before the edit ends: that is when the box lays out the new lines.
    keepShapes(document.findBlock(last.position()));
    edit.endEditBlock();
}

void TrafficBox::showSoon() {
    if (!sinceShown_.isValid() || sinceShown_.elapsed() >= kFrameMs) return show();
    if (!pending_.isActive()) pending_.start(static_cast<int>(kFrameMs - sinceShown_.elapsed()));
}

void TrafficBox::show() {
    pending_.stop();
    sinceShown_.start();
    QTextDocument& document = *box_.document();
    // Anything but this object's own edits since the last show (or none yet)
    // is replaced, so what the box shows is always what is kept.
    const bool inStep = document.characterCount() == shownDocumentChars_ &&
                        static_cast<std::size_t>(document.blockCount()) == shownBlocks_;
    if (inStep && !changed_) return;
    const std::uint64_t gone = firstSerial_ - shownFirst_;
    if (!inStep || gone >= shownBlocks_) {
        rebuild();
    } else {
        update(static_cast<std::size_t>(gone));
    }
    shownFirst_ = firstSerial_;
    shownBlocks_ = blocks_.size();
    shownOpenChars_ = blocks_.back().size();
    shownDocumentChars_ = document.characterCount();
    openLineCut_ = changed_ = false;

    // The widget's own cursor rides along at the end as text is added there;
    // it is set only when it is not (a rebuild, a click), since setting it
    // lays the box out to make the cursor visible. The view follows the end
    // through its scroll bar, which is far cheaper.
    if (!box_.textCursor().atEnd()) {
        QTextCursor end(&document);
        end.setPosition(document.characterCount() - 1);
        box_.setTextCursor(end);
    }
    followEnd();
}

// The view goes straight to its last line. Scrolled with its viewport
// painting, the box would first lay out every line between its old top and
// its new one, lines that scroll past without ever being seen; it would
// then move the old pixels, though the new text covers the view anyway.
// With the viewport's updates held it only takes its new top, and the
// viewport is painted once from there.
void TrafficBox::followEnd() {
    QScrollBar* bar = box_.verticalScrollBar();
    if (!bar || bar->value() == bar->maximum()) return;
    QWidget* view = box_.viewport();
    if (!view->updatesEnabled()) {
        bar->setValue(bar->maximum());
        return;
    }
    view->setUpdatesEnabled(false);
    bar->setValue(bar->maximum());
    view->setUpdatesEnabled(true);
}

}  // namespace views
