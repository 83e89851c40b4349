#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace views {

// Where a replay tick's results go, in the order they happen.
class ReplaySink {
public:
    virtual ~ReplaySink() = default;
    // A held GGA line is about to be parsed: one receiver epoch went by.
    virtual void epochPassed() = 0;
    // One sentence from "$", without its line end, for the parser. No
    // checksum test: a recording is replayed as it was received.
    virtual void parseLine(std::string_view line) = 0;
    // Text for the traffic box and, while logging, for the log.
    virtual void echoBlock(std::string_view block) = 0;
};

// Reads a recorded NMEA file one epoch per tick: everything up to the next
// GGA line of any talker (RMC in a recording without GGA). That GGA line is held back and parsed first at the next
// tick, so each tick ends an epoch the way a receiver's burst does.
class ReplayReader {
public:
    enum class Tick { Running, EndOfFile, NoLineEnds };
    enum class Opened { ok, cannotOpen, notAFile, noLineEnds };

    // Most lines, and most bytes per line, one tick reads.
    static constexpr int kPassesPerTick = 30;
    static constexpr std::size_t kBytesPerPass = 2000;
    // NMEA lines are under 100 bytes; this much text without a CR or LF is
    // no recording (a disk image, a sparse file's hole, /dev/zero's copy).
    static constexpr std::size_t kLongestRun = 1 << 20;

    ReplayReader();
    ~ReplayReader();
    ReplayReader(const ReplayReader&) = delete;
    ReplayReader& operator=(const ReplayReader&) = delete;

    // Starts a replay of `path` from its beginning. Only a regular file is
    // replayed, and never one whose first kLongestRun bytes hold no line end
    // while it goes on past them; otherwise the reader stays closed and
    // error() holds the errno of a failed open. Never waits: a FIFO or a
    // terminal is refused without blocking in open() or read().
    Opened open(const std::string& path);
    int error() const { return error_; }
    void close();
    bool isOpen() const;

    // One timer tick. At end of file the rest is echoed, the file is closed
    // and EndOfFile returned: the window then closes the replay. A run of
    // more than kLongestRun bytes without a line end closes the file the
    // same way and returns NoLineEnds; runAt() is where that run began.
    Tick tick(ReplaySink& sink);
    std::uint64_t runAt() const { return runAt_; }

private:
    enum class Byte { Data, End };
    Byte next(char& c);
    bool endOfEpoch(std::string_view line) const;
    bool headHasLineEnd(std::uint64_t size) const;

    struct File;
    std::unique_ptr<File> file_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool firstTick_ = false;
    std::string heldGga_;
    bool ggaHeld_ = false;
    const char* heldGgaEnd_ = "\r\n";
    bool lastWasCr_ = false;
    int error_ = 0;
    std::uint64_t offset_ = 0;  // of the next byte next() returns
    std::uint64_t runAt_ = 0;   // of the first byte after the last line end
    std::string_view epochType_ = "GGA";
};

}  // namespace views
