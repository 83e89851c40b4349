#include "LineAssembler.h"

#include "Checksum.h"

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
    for (; i + 16 <= bytes.size(); i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
        const __m128i outside = _mm_cmpgt_epi8(_mm_add_epi8(block, shift), last);
        const unsigned stops =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(outside, _mm_cmpeq_epi8(block, dollar))));
        if (stops != 0) return i + static_cast<std::size_t>(__builtin_ctz(stops));
    }
#endif
    return i;
}
}  // namespace

LineAssembler::LineAssembler(const AssemblyRules& rules) : rules_(rules) {
    for (unsigned b = 0; b < classOf_.size(); ++b) classOf_[b] = isText(b) ? kText : kNonText;
    classOf_['$'] = kDollar;
    if (rules_.ignoreLineFeed) classOf_['\n'] = kIgnored;
    classOf_[static_cast<unsigned char>(rules_.lineEnd)] = kLineEnd;
    pendingSentence_.reserve(kMaxPending);
    echoText_.reserve(kMaxEcho + rules_.echoLineEnd.size());
}

void LineAssembler::feed(std::string_view bytes, LineSink& sink) {
    const auto classOf = [this](char c) { return classOf_[static_cast<unsigned char>(c)]; };
    size_t i = 0;
    while (i < bytes.size()) {
        size_t end = printableRunEnd(bytes, i);
        while (end < bytes.size() && classOf(bytes[end]) == kText) ++end;
        if (end > i) appendText(bytes.substr(i, end - i), sink);
        if (end == bytes.size()) break;
        switch (classOf(bytes[end])) {
            case kNonText:
                nonText(bytes[end], sink);
                break;
            case kLineEnd:
                lineEnd(sink);
                break;
            case kDollar:
                dollar(sink);
                appendText(bytes.substr(end, 1), sink);
                break;
            default:
                break;
        }
        i = end + 1;
    }
}

void LineAssembler::flush(LineSink& sink) {
    if (!echoText_.empty()) {
        sink.echo(echoText_);
        echoText_.clear();
    }
    flushTimerArmed_ = false;
    if (rules_.flushTimer) sink.stopFlushTimer();
}

void LineAssembler::appendText(std::string_view text, LineSink& sink) {
    // Text outside a sentence is never parsed, so only a started sentence
    // is collected.
    if (sentenceStarted_) {
        if (pendingSentence_.size() + text.size() > kMaxPending)
            dropSentence();
        else
            pendingSentence_.append(text);
    }
    echoText_.append(text);
    if (echoText_.size() >= kMaxEcho) {
        sink.echo(echoText_);
        echoText_.clear();
    }
    if (rules_.flushTimer && !flushTimerArmed_) {
        flushTimerArmed_ = true;
        sink.armFlushTimer();
    }
}

void LineAssembler::nonText(char byte, LineSink& sink) {
    dropSentence();
    // Non-text bytes count as received text too: binary noise at a wrong
    // baud rate is shown after the flush delay like any unterminated text.
    appendText(std::string_view(&byte, 1), sink);
}

void LineAssembler::lineEnd(LineSink& sink) {
    echoText_.append(rules_.echoLineEnd);
    sink.echo(echoText_);
    echoText_.clear();
    if (rules_.flushTimer) {
        flushTimerArmed_ = false;
        sink.stopFlushTimer();
    }
    if (sentenceStarted_ && !pendingSentence_.empty() && (!rules_.checksumRequired || checksumValid(pendingSentence_)))
        sink.sentence(pendingSentence_);
    dropSentence();
}

void LineAssembler::dollar(LineSink& sink) {
    if (rules_.parseCutVersionReply && sentenceStarted_ &&
        (pendingSentence_.starts_with(kVersionReply) || pendingSentence_.starts_with(kVersionReplyL)))
        sink.sentence(pendingSentence_);
    pendingSentence_.clear();
    sentenceStarted_ = true;
}

void LineAssembler::dropSentence() {
    pendingSentence_.clear();
    sentenceStarted_ = false;
}

}  // namespace nmea
