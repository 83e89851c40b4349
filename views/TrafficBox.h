#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <string_view>

namespace views {

class TrafficBoxView;

// How a window's traffic box counts the lines it keeps.
enum class LineCount {
    blocks,         // every line, the open one after the last line end included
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

// The lines of a traffic box, kept apart from the view that shows them.
// Received text is added piece by piece at any rate and only the lines
// within the limits are kept; the view is brought up to them by show(),
// once per batch of pieces. So neither memory nor the view's work grows
// with the number of pieces or of lines in them, whatever the line ends are.
class TrafficBox {
public:
    TrafficBox(TrafficBoxView& view, const TrafficBoxLimits& limits);
    TrafficBox(const TrafficBox&) = delete;
    TrafficBox& operator=(const TrafficBox&) = delete;

    // Each byte is one character, as the receivers' 8-bit text is shown.
    // CR LF, a lone CR and a lone LF each end a line; a CR ending one piece
    // and an LF starting the next are two line ends.
    void add(std::string_view bytes);
    // Updates the view and scrolls to the newest text.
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

    TrafficBoxView& view_;
    TrafficBoxLimits limits_;
    // Lines, then the open one (empty after a line end).
    std::deque<QString> lines_{QString()};
    std::uint64_t firstSerial_ = 0;
    bool changed_ = false;
    // The line that was open at the last show, and how many characters it
    // lost at its start since.
    std::uint64_t shownOpenSerial_ = 0;
    qsizetype shownOpenCut_ = 0;

    QElapsedTimer sinceShown_;
    QTimer pending_;
};

}  // namespace views
