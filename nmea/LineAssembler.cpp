#include "LineAssembler.h"

#include "Checksum.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nmea {
namespace {
// The version reply of older firmware comes without a line end: the next
// sentence's "$" is the only sign that it is complete.
constexpr std::string_view kVersionReply = "$PKTV600";
constexpr std::string_view kVersionReplyL = "$PKTVL600";

bool isText(unsigned byte) {
    return (byte >= 0x20 && byte <= 0x7E) || (byte >= 0x09 && byte <= 0x0D);
}

// Index of the first byte at or after `from` that is not printable ASCII
// (0x20-0x7E) or is a "$": whole blocks of sentence text are passed over
// sixteen bytes at a time. What follows is left to the byte table.
std::size_t printableRunEnd(std::string_view bytes, std::size_t from) {
    std::size_t i = from;
#if defined(__SSE2__)
    // Shifted so that 0x20..0x7E becomes the signed range -128..-34.
    const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - 0x20));
    const __m128i last = _mm_set1_epi8(static_cast<char>(0x7E + 0x80 - 0x20 - 0x100));
    const __m128i dollar = _mm_set1_epi8('$');
    const auto stopsAt = [&](std::size_t at) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + at));
        const __m128i outside = _mm_cmpgt_epi8(_mm_add_epi8(block, shift), last);
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(outside, _mm_cmpeq_epi8(block, dollar))));
    };
    for (; i + 16 <= bytes.size(); i += 16) {
        if (const unsigned stops = stopsAt(i); stops != 0) return i + static_cast<std::size_t>(__builtin_ctz(stops));
    }
    // The rest, fewer than sixteen bytes, as the last sixteen of the buffer
    // with those already passed masked off.
    if (i < bytes.size() && bytes.size() >= 16) {
        const std::size_t at = bytes.size() - 16;
        const unsigned stops = stopsAt(at) & ~((1u << (i - at)) - 1);
        return stops != 0 ? at + static_cast<std::size_t>(__builtin_ctz(stops)) : bytes.size();
    }
#endif
    return i;
}
}  // namespace

LineAssembler::LineAssembler(const AssemblyRules& rules)
    : rules_(rules), echoIsLine_(rules.echoLineEnd.size() == 1 && rules.echoLineEnd[0] == rules.lineEnd) {
    for (unsigned b = 0; b < classOf_.size(); ++b) classOf_[b] = isText(b) ? kText : kNonText;
    classOf_['$'] = kDollar;
    if (rules_.ignoreLineFeed) classOf_['\n'] = kIgnored;
    classOf_[static_cast<unsigned char>(rules_.lineEnd)] = kLineEnd;
    line_.reserve(kMaxPending + kMaxEcho + rules_.echoLineEnd.size());
}

std::size_t LineAssembler::textRunEnd(std::string_view bytes, std::size_t from) const {
    std::size_t end = printableRunEnd(bytes, from);
    while (end < bytes.size() && classOf_[static_cast<unsigned char>(bytes[end])] == kText) ++end;
    return end;
}

void LineAssembler::feed(std::string_view bytes, LineSink& sink) {
    const auto classOf = [this](char c) { return classOf_[static_cast<unsigned char>(c)]; };
    size_t i = 0;
    while (i < bytes.size()) {
        // A line end is mostly followed by the next sentence's "$": no run
        // of text to measure.
        size_t end = classOf(bytes[i]) == kText ? textRunEnd(bytes, i) : i;
        if (end > i) appendText(bytes.substr(i, end - i), sink);
        if (end == bytes.size()) break;
        switch (classOf(bytes[end])) {
            case kNonText:
                nonText(bytes[end], sink);
                break;
            case kLineEnd:
                lineEnd(sink);
                break;
            case kDollar: {
                dollar(sink);
                // Most lines arrive whole within one read: nothing waits
                // before them, so they need no buffer.
                if (echoIsLine_ && line_.empty()) {
                    const size_t stop = textRunEnd(bytes, end + 1);
                    if (stop < bytes.size() && classOf(bytes[stop]) == kLineEnd && stop - end < kMaxEcho) {
                        wholeLine(bytes.substr(end, stop - end), sink);
                        i = stop + 1;
                        continue;
                    }
                    // The text after the "$" is already measured: the two
                    // go into the buffer together.
                    appendText(bytes.substr(end, stop - end), sink);
                    i = stop;
                    continue;
                }
                appendText(bytes.substr(end, 1), sink);
                break;
            }
            default:
                break;
        }
        i = end + 1;
    }
}

void LineAssembler::flush(LineSink& sink) {
    echoWaiting(sink);
    flushTimerArmed_ = false;
    if (rules_.flushTimer) sink.stopFlushTimer();
}

void LineAssembler::echoWaiting(LineSink& sink) {
    if (echoedTo_ == line_.size()) return;
    sink.echo(std::string_view(line_).substr(echoedTo_));
    echoedTo_ = line_.size();
}

void LineAssembler::armFlushTimer(LineSink& sink) {
    if (rules_.flushTimer && !flushTimerArmed_) {
        flushTimerArmed_ = true;
        sink.armFlushTimer();
    }
}

void LineAssembler::stopFlushTimer(LineSink& sink) {
    if (rules_.flushTimer) {
        flushTimerArmed_ = false;
        sink.stopFlushTimer();
    }
}

void LineAssembler::appendText(std::string_view text, LineSink& sink) {
    // Text already shown and not part of the sentence is let go.
    if (echoedTo_ != 0) {
        const std::size_t unused = sentenceAt_ == kNoSentence ? echoedTo_ : std::min(echoedTo_, sentenceAt_);
        line_.erase(0, unused);
        echoedTo_ -= unused;
        if (sentenceAt_ != kNoSentence) sentenceAt_ -= unused;
    }
    // Text outside a sentence is never parsed, so only a started sentence
    // is collected.
    if (sentenceAt_ != kNoSentence && line_.size() - sentenceAt_ + text.size() > kMaxPending) dropSentence();
    line_.append(text);
    if (line_.size() - echoedTo_ >= kMaxEcho) echoWaiting(sink);
    armFlushTimer(sink);
}

void LineAssembler::nonText(char byte, LineSink& sink) {
    dropSentence();
    // Non-text bytes count as received text too: binary noise at a wrong
    // baud rate is shown after the flush delay like any unterminated text.
    appendText(std::string_view(&byte, 1), sink);
}

void LineAssembler::lineEnd(LineSink& sink) {
    if (rules_.echoLineEnd.size() == 1)
        line_.push_back(rules_.echoLineEnd[0]);
    else
        line_.append(rules_.echoLineEnd);
    echoWaiting(sink);
    stopFlushTimer(sink);
    const std::string_view sentence = pendingSentence().substr(
        0, sentenceAt_ == kNoSentence ? 0 : line_.size() - rules_.echoLineEnd.size() - sentenceAt_);
    if (!sentence.empty() && (!rules_.checksumRequired || checksumValid(sentence))) sink.sentence(sentence);
    line_.clear();
    echoedTo_ = 0;
    dropSentence();
}

// `sentence` from its "$" up to the line end byte that follows it in the
// caller's buffer; nothing is waiting before it.
void LineAssembler::wholeLine(std::string_view sentence, LineSink& sink) {
    armFlushTimer(sink);
    sink.echo(std::string_view(sentence.data(), sentence.size() + 1));
    stopFlushTimer(sink);
    if (!rules_.checksumRequired || checksumValid(sentence)) sink.sentence(sentence);
    dropSentence();
}

void LineAssembler::dollar(LineSink& sink) {
    const std::string_view pending = pendingSentence();
    if (rules_.parseCutVersionReply && (pending.starts_with(kVersionReply) || pending.starts_with(kVersionReplyL)))
        sink.sentence(pending);
    sentenceAt_ = line_.size();
}

}  // namespace nmea
