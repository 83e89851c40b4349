#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace views {

// Cuts a recording's text into lines the way the replay reads it; the reader
// and the epoch index both cut with it, so an epoch the index points at is
// the one the reader plays. CR, LF and CR LF each end a line (an LF right
// after a CR, or with nothing before it, ends none). A "$" starts a new line
// (a sentence cut off by the next one), except in a '#' comment line. A
// leading byte-order mark belongs to no line.
class ReplayCutter {
public:
    // Longer lines are shown but never parsed: no receiver sends them.
    static constexpr std::size_t kLongestLine = 2000;

    // `keep`: how many of a line's first bytes line() holds.
    ReplayCutter(std::string_view epochSentence, std::size_t byteOrderMark, std::size_t keep)
        : epochSentence_(epochSentence), byteOrderMark_(byteOrderMark), keep_(keep) {
        text_.reserve(keep);
    }

    // Reading goes on from `offset`, the start of a line.
    void restartAt(std::uint64_t offset) {
        offset_ = runAt_ = lineStart_ = offset;
        clearLine();
        lastWasCr_ = false;
    }

    // One byte of the text; true when it ended a line, which line() and the
    // questions below then describe until the next push.
    bool push(char c) {
        const std::uint64_t at = offset_++;
        if (ended_) clearLine();
        if (at < byteOrderMark_) return false;
        if (c == '\r' || c == '\n') {
            runAt_ = offset_;
            const bool ends = c == '\r' || (!lastWasCr_ && length_ > 0);
            lastWasCr_ = c == '\r';
            ended_ = ends;
            return ends;
        }
        lastWasCr_ = false;
        if (c == '$' && !comment_ && length_ > 0) clearLine();
        if (length_ == 0) {
            lineStart_ = at;
            comment_ = c == '#';
        }
        if (length_ < keep_) text_ += c;
        ++length_;
        return false;
    }

    // How many of `bytes`' first bytes would only lengthen the open line:
    // none ends it or starts another. 0 while no line is open.
    std::size_t plainRun(std::string_view bytes) const {
        if (ended_ || length_ == 0) return 0;
        std::size_t n = 0;
        while (n < bytes.size() && bytes[n] != '\r' && bytes[n] != '\n' && (bytes[n] != '$' || comment_)) ++n;
        return n;
    }
    // Such bytes at once, as push() would take them one by one.
    void pushPlain(std::string_view bytes) {
        offset_ += bytes.size();
        if (length_ < keep_) text_.append(bytes.substr(0, keep_ - length_));
        length_ += bytes.size();
    }

    std::string_view line() const { return text_; }
    std::uint64_t lineStart() const { return lineStart_; }
    // A sentence for the parser: from "$", not a comment, not overlong.
    bool isSentence() const { return length_ > 0 && length_ <= kLongestLine && text_[0] == '$'; }
    // A sentence whose first field is "$" + any talker + the epoch sentence
    // ("$GPGGA", "$GNGGA"); a line without a comma has no first field.
    bool isEpochStart() const {
        return isSentence() && text_.size() > 6 && text_[6] == ',' && text_.compare(3, 3, epochSentence_) == 0 &&
               text_.find(',') == 6;
    }
    // Bytes since the last CR or LF, up to the next push's.
    std::uint64_t runLength() const { return offset_ - runAt_; }
    std::uint64_t runAt() const { return runAt_; }
    std::uint64_t offset() const { return offset_; }

private:
    void clearLine() {
        text_.clear();
        length_ = 0;
        comment_ = false;
        ended_ = false;
    }

    std::string_view epochSentence_;
    std::uint64_t byteOrderMark_;
    std::size_t keep_;
    std::string text_;
    std::size_t length_ = 0;
    bool comment_ = false;
    bool ended_ = false;
    bool lastWasCr_ = false;
    std::uint64_t offset_ = 0;
    std::uint64_t runAt_ = 0;
    std::uint64_t lineStart_ = 0;
};

}  // namespace views
