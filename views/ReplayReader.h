#pragma once

#include <cstddef>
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
    enum class Tick { Running, EndOfFile };

    // Most lines, and most bytes per line, one tick reads.
    static constexpr int kPassesPerTick = 30;
    static constexpr std::size_t kBytesPerPass = 2000;

    ReplayReader();
    ~ReplayReader();
    ReplayReader(const ReplayReader&) = delete;
    ReplayReader& operator=(const ReplayReader&) = delete;

    // Starts a replay of `path` from its beginning; false when it cannot be
    // opened (the reader is then closed).
    bool open(const std::string& path);
    void close();
    bool isOpen() const;

    // One timer tick. At end of file the rest is echoed, the file is closed
    // and EndOfFile returned: the window then closes the replay.
    Tick tick(ReplaySink& sink);

private:
    enum class Byte { Data, End };
    Byte next(char& c);
    bool endOfEpoch(std::string_view line) const;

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
    std::string_view epochType_ = "GGA";
};

}  // namespace views
