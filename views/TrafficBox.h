#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTextBlock>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <string_view>

class QPlainTextEdit;

namespace views {

// How a window's traffic box counts the lines it keeps.
enum class LineCount {
    blocks,         // every block, the open one after the last line end included
    completeLines,  // only lines that have ended
};

// The traffic box keeps a short tail of what arrived: past maxLines lines
// the oldest trimLines go before the next text is added; a piece that brings
// more than trimLines lines at once leaves only the newest maxLines.
struct TrafficBoxLimits {
    int maxLines;
    int trimLines;
    LineCount counting = LineCount::blocks;
    // The line still open keeps only its newest characters (0: no limit).
    int maxOpenLineChars = 0;
};

// The lines of a traffic box, kept apart from the widget that shows them.
// Received text is added piece by piece at any rate and only the lines
// within the limits are kept; the widget is brought up to them by show(),
// once per batch of pieces, with one edit at each end of its document. So
// neither memory nor the widget's work grows with the number of pieces or
// of lines in them, whatever the line ends are. The box keeps no undo
// history.
class TrafficBox {
public:
    TrafficBox(QPlainTextEdit& box, const TrafficBoxLimits& limits);
    TrafficBox(const TrafficBox&) = delete;
    TrafficBox& operator=(const TrafficBox&) = delete;

    // Each byte is one character, as the receivers' 8-bit text is shown.
    // CR LF, a lone CR and a lone LF each end a line; a CR ending one piece
    // and an LF starting the next are two line ends.
    void add(std::string_view bytes);
    // Updates the widget and scrolls to the newest text.
    void show();
    // The same at the end of a read slice: at once when the box was last
    // shown a frame ago or longer, else when that frame is over. A flood
    // brings many slices per frame, and nobody sees more than one of them.
    void showSoon();
    void append(std::string_view bytes) {
        add(bytes);
        show();
    }

private:
    int lineCount() const;
    void dropOldest(int lines);
    void addToOpenLine(std::string_view bytes);
    void keepNewestOfOpenLine();
    QString joined(std::size_t from, qsizetype skip) const;
    void rebuild();
    static void keepShapes(QTextBlock from);
    void update(std::size_t gone);
    void followEnd();

    QPlainTextEdit& box_;
    TrafficBoxLimits limits_;
    // Blocks as the widget's document holds them: lines, then the open one.
    std::deque<QString> blocks_{QString()};
    std::uint64_t firstSerial_ = 0;
    std::size_t chars_ = 0;
    bool changed_ = false;
    // The open line was cut at its start since the last show.
    bool openLineCut_ = false;

    QElapsedTimer sinceShown_;
    QTimer pending_;

    // What the widget showed after the last show.
    std::uint64_t shownFirst_ = 0;
    std::size_t shownBlocks_ = 0;
    qsizetype shownOpenChars_ = 0;
    int shownDocumentChars_ = -1;
};

}  // namespace views
