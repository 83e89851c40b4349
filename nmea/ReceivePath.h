#pragma once

#include <cstdint>
#include <string_view>

#include "LineAssembler.h"
#include "ReceiverStatus.h"
#include "SentenceParser.h"

namespace nmea {

// What the receive road tells its owner, in the order the bytes demand it.
class ReceiveSink {
public:
    // A piece of received text for the traffic box and the log.
    virtual void echo(std::string_view text) = 0;
    // A sentence went through the parser; `changes` says what it changed in
    // the status and the read-outs (0: nothing to show).
    virtual void parsed(std::string_view /*sentence*/, Changes /*changes*/) {}
    // Start or stop the 200 ms idle-flush timer; its expiry calls flush().
    virtual void armFlushTimer() {}
    virtual void stopFlushTimer() {}

protected:
    ~ReceiveSink() = default;
};

// How one tool receives: how it cuts lines and how it reads sentences.
struct ReceiveProfile {
    AssemblyRules rules;
    Dialect dialect;
};
inline constexpr ReceiveProfile kDesktopProfile{kDesktopRules, kDesktopDialect};
inline constexpr ReceiveProfile kHandheldProfile{kHandheldRules, kHandheldDialect};

// The one receive road: bytes in; echo text, parsed sentences and what they
// changed out. It owns the line assembly, the parser, the receiver model and
// the read-out texts, and never touches a window.
class ReceivePath : private LineSink {
public:
    explicit ReceivePath(ReceiveSink& sink, const ReceiveProfile& profile = kDesktopProfile);
    ReceivePath(const ReceivePath&) = delete;
    ReceivePath& operator=(const ReceivePath&) = delete;

    // Bytes as read from the source, any length.
    void feed(std::string_view bytes);
    // The idle-flush timer expired, or the source closes: hands out the echo
    // text still waiting for its line end.
    void flush();
    // A line that did not come through assembly (a replayed file): parsed
    // as received, without echo. Returns what it changed.
    Changes parse(std::string_view sentence);
    // Forgets a half-received line (a restart: what was cut belongs to the
    // time before it). Not to be called from inside feed().
    void dropPartialLine();
    // Back to the state of a new path: no satellites, no read-outs, no line
    // (a replay that jumps to another epoch starts from this).
    void reset();

    // Changing the status in place counts as a change (see statusVersion).
    ReceiverStatus& status() {
        ++statusVersion_;
        return status_;
    }
    const ReceiverStatus& status() const { return status_; }
    // A number that moves on with every call that may change the status:
    // what was worked out from the status at one number still holds while
    // it stays the same.
    std::uint64_t statusVersion() const { return statusVersion_; }
    const ReadOuts& readOuts() const { return readOuts_; }
    const SentenceParser& parser() const { return parser_; }
    bool flushTimerArmed() const { return assembler_.flushTimerArmed(); }

private:
    void echo(std::string_view text) override { sink_.echo(text); }
    void sentence(std::string_view text) override;
    void armFlushTimer() override { sink_.armFlushTimer(); }
    void stopFlushTimer() override { sink_.stopFlushTimer(); }

    ReceiveSink& sink_;
    AssemblyRules rules_;
    LineAssembler assembler_;
    ReceiverStatus status_;
    ReadOuts readOuts_;
    SentenceParser parser_;
    std::uint64_t statusVersion_ = 0;
};

}  // namespace nmea
