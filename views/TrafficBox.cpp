#include "TrafficBox.h"

#include <algorithm>

#include "TrafficBoxView.h"

namespace views {
namespace {

// About one refresh of a 60 Hz screen.
constexpr qint64 kFrameMs = 16;

}  // namespace

TrafficBox::TrafficBox(TrafficBoxView& view, const TrafficBoxLimits& limits) : view_(view), limits_(limits) {
    pending_.setSingleShot(true);
    pending_.callOnTimeout([this] { show(); });
}

// After a line end the last line is empty: it holds no text yet.
int TrafficBox::lineCount() const {
    const int lines = static_cast<int>(lines_.size());
    if (limits_.counting == LineCount::blocks) return lines;
    return lines_.back().isEmpty() ? lines - 1 : lines;
}

// The open line is never dropped: new text goes there.
void TrafficBox::dropOldest(int lines) {
    const int n = std::min(lines, static_cast<int>(lines_.size()) - 1);
    for (int i = 0; i < n; ++i) lines_.pop_front();
    firstSerial_ += static_cast<std::uint64_t>(std::max(n, 0));
}

void TrafficBox::addToOpenLine(std::string_view bytes) {
    if (bytes.empty()) return;
    lines_.back().append(QLatin1StringView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// A stream without line ends must not grow one line without limit.
void TrafficBox::keepNewestOfOpenLine() {
    QString& open = lines_.back();
    const qsizetype excess = open.size() - limits_.maxOpenLineChars;
    if (excess <= 0) return;
    open.remove(0, excess);
    if (firstSerial_ + lines_.size() - 1 == shownOpenSerial_) shownOpenCut_ += excess;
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
        // find_first_of looks each byte up in the set of two with a call.
        const auto stop = std::find_if(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end(),
                                       [](char c) { return c == '\r' || c == '\n'; });
        const std::size_t end =
            stop == bytes.end() ? std::string_view::npos : static_cast<std::size_t>(stop - bytes.begin());
        addToOpenLine(bytes.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos) break;
        const bool crLf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
        at = end + (crLf ? 2 : 1);
        lines_.emplace_back();
        if (static_cast<int>(lines_.size()) > 2 * burstKeeps) dropOldest(static_cast<int>(lines_.size()) - burstKeeps);
    }
    const int lines = lineCount();
    if (lines > limits_.maxLines + limits_.trimLines) dropOldest(lines - limits_.maxLines);
    if (limits_.maxOpenLineChars > 0) keepNewestOfOpenLine();
}

void TrafficBox::showSoon() {
    if (!sinceShown_.isValid() || sinceShown_.elapsed() >= kFrameMs) return show();
    if (!pending_.isActive()) pending_.start(static_cast<int>(kFrameMs - sinceShown_.elapsed()));
}

void TrafficBox::show() {
    pending_.stop();
    sinceShown_.start();
    if (!changed_) return;
    view_.setLines(lines_, firstSerial_, shownOpenCut_);
    shownOpenSerial_ = firstSerial_ + lines_.size() - 1;
    shownOpenCut_ = 0;
    changed_ = false;
}

}  // namespace views
