#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace nmea {

// What assembly asks of its owner, in the order the bytes demand it.
class LineSink {
public:
    // A piece of received text for the traffic box and the log.
    virtual void echo(std::string_view text) = 0;
    // A sentence to hand to the parser (already checksum-tested where the
    // rules require it). Ends with whatever preceded the line end (CR).
    virtual void sentence(std::string_view text) = 0;
    // Start the 200 ms flush timer; its expiry calls LineAssembler::flush.
    virtual void armFlushTimer() {}
    virtual void stopFlushTimer() {}

protected:
    ~LineSink() = default;
};

// How a tool cuts its byte stream into lines and sentences.
struct AssemblyRules {
    char lineEnd;                  // completes a line; not kept in either buffer
    bool ignoreLineFeed;           // LF dropped entirely (handheld: CR ends the line)
    std::string_view echoLineEnd;  // appended to the echo when a line completes
    bool checksumRequired;         // parse only sentences whose checksum matches
    bool parseCutVersionReply;     // a "$" after an unterminated version reply parses it
    bool flushTimer;               // report arm/stop of the idle-flush timer
};

// LF ends lines; CR is kept as text.
inline constexpr AssemblyRules kDesktopRules{
    .lineEnd = '\n',
    .ignoreLineFeed = false,
    .echoLineEnd = "\n",
    .checksumRequired = true,
    .parseCutVersionReply = true,
    .flushTimer = true,
};
// CR ends lines; LF is ignored; sentences go to the parser untested.
inline constexpr AssemblyRules kHandheldRules{
    .lineEnd = '\r',
    .ignoreLineFeed = true,
    .echoLineEnd = "\r\n",
    .checksumRequired = false,
    .parseCutVersionReply = false,
    .flushTimer = false,
};

// Live line assembly: echo pieces and sentences from the received bytes.
// Survives port close and reopen; one instance per tool.
class LineAssembler {
public:
    // A sentence is at most 82 characters; a stream of text without "$" or
    // line end (wrong baud rate) must not grow memory without limit.
    static constexpr std::size_t kMaxPending = 4096;
    // Echo text is handed out at this size even without a line end or flush.
    static constexpr std::size_t kMaxEcho = 4096;

    explicit LineAssembler(const AssemblyRules& rules = kDesktopRules);

    // Bytes as read from the port, any length.
    void feed(std::string_view bytes, LineSink& sink);
    // The flush timer expired (or the owner stops the timer itself, e.g. on
    // port close: call this so no echo text is stranded).
    void flush(LineSink& sink);

    bool flushTimerArmed() const { return flushTimerArmed_; }

private:
    enum ByteClass : std::uint8_t { kText, kNonText, kLineEnd, kDollar, kIgnored };

    static constexpr std::size_t kNoSentence = static_cast<std::size_t>(-1);

    std::size_t textRunEnd(std::string_view bytes, std::size_t from) const;
    void appendText(std::string_view text, LineSink& sink);
    void nonText(char byte, LineSink& sink);
    void lineEnd(LineSink& sink);
    void dollar(LineSink& sink);
    void wholeLine(std::string_view sentence, LineSink& sink);
    void dropSentence() { sentenceAt_ = kNoSentence; }
    void echoWaiting(LineSink& sink);
    void armFlushTimer(LineSink& sink);
    void stopFlushTimer(LineSink& sink);
    std::string_view pendingSentence() const {
        return sentenceAt_ == kNoSentence ? std::string_view{} : std::string_view(line_).substr(sentenceAt_);
    }

    AssemblyRules rules_;
    std::array<ByteClass, 256> classOf_{};
    // The echo text not yet handed out starts at echoedTo_, the sentence
    // being collected at sentenceAt_: the sentence is always the tail of
    // the received text, so one buffer holds both.
    std::string line_;
    std::size_t echoedTo_ = 0;
    std::size_t sentenceAt_ = kNoSentence;
    // The echo of a line is the line itself plus its line end byte: a line
    // wholly inside one read is handed on without being copied.
    bool echoIsLine_ = false;
    bool flushTimerArmed_ = false;
};

}  // namespace nmea
