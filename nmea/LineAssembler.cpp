#include "LineAssembler.h"

#include "Checksum.h"

namespace nmea {
namespace {
// The version reply of older firmware comes without a line end: the next
// sentence's "$" is the only sign that it is complete.
constexpr std::string_view kVersionReply = "$PKTV600";
constexpr std::string_view kVersionReplyL = "$PKTVL600";

bool isText(unsigned byte) {
    return (byte >= 0x20 && byte <= 0x7E) || (byte >= 0x09 && byte <= 0x0D);
}
}  // namespace

LineAssembler::LineAssembler(const AssemblyRules& rules) : m_rules(rules) {
    for (unsigned b = 0; b < m_classOf.size(); ++b) m_classOf[b] = isText(b) ? kText : kNonText;
    m_classOf['$'] = kDollar;
    if (m_rules.ignoreLineFeed) m_classOf['\n'] = kIgnored;
    m_classOf[static_cast<unsigned char>(m_rules.lineEnd)] = kLineEnd;
    m_pendingSentence.reserve(kMaxPending);
    m_echoText.reserve(kMaxEcho + m_rules.echoLineEnd.size());
}

void LineAssembler::feed(std::string_view bytes, LineSink& sink) {
    const auto classOf = [this](char c) { return m_classOf[static_cast<unsigned char>(c)]; };
    size_t i = 0;
    while (i < bytes.size()) {
        size_t end = i;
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
    if (!m_echoText.empty()) {
        sink.echo(m_echoText);
        m_echoText.clear();
    }
    m_flushTimerArmed = false;
    if (m_rules.flushTimer) sink.stopFlushTimer();
}

void LineAssembler::appendText(std::string_view text, LineSink& sink) {
    // Text outside a sentence is never parsed, so only a started sentence
    // is collected.
    if (m_sentenceStarted) {
        if (m_pendingSentence.size() + text.size() > kMaxPending)
            dropSentence();
        else
            m_pendingSentence.append(text);
    }
    m_echoText.append(text);
    if (m_echoText.size() >= kMaxEcho) {
        sink.echo(m_echoText);
        m_echoText.clear();
    }
    if (m_rules.flushTimer && !m_flushTimerArmed) {
        m_flushTimerArmed = true;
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
    m_echoText.append(m_rules.echoLineEnd);
    sink.echo(m_echoText);
    m_echoText.clear();
    if (m_rules.flushTimer) {
        m_flushTimerArmed = false;
        sink.stopFlushTimer();
    }
    if (m_sentenceStarted && !m_pendingSentence.empty() &&
        (!m_rules.checksumRequired || checksumValid(m_pendingSentence)))
        sink.sentence(m_pendingSentence);
    dropSentence();
}

void LineAssembler::dollar(LineSink& sink) {
    if (m_rules.parseCutVersionReply && m_sentenceStarted &&
        (m_pendingSentence.starts_with(kVersionReply) || m_pendingSentence.starts_with(kVersionReplyL)))
        sink.sentence(m_pendingSentence);
    m_pendingSentence.clear();
    m_sentenceStarted = true;
}

void LineAssembler::dropSentence() {
    m_pendingSentence.clear();
    m_sentenceStarted = false;
}

}  // namespace nmea
