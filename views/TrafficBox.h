#pragma once

class QPlainTextEdit;
class QString;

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

// Trims, appends `text` at the end and scrolls to it.
void appendToTrafficBox(QPlainTextEdit& box, const QString& text, const TrafficBoxLimits& limits);

}  // namespace views
