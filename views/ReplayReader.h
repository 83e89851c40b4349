#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ReplayCutter.h"
#include "ReplayFile.h"

namespace views {

// Where a replay tick's results go, in the order they happen.
class ReplaySink {
public:
    virtual ~ReplaySink() = default;
    // An epoch's first line (GGA) is about to be parsed: one receiver epoch
    // went by.
    virtual void epochPassed() = 0;
    // One sentence from "$", without its line end, for the parser. No
    // checksum test: a recording is replayed as it was received.
    virtual void parseLine(std::string_view line) = 0;
    // The bytes the tick read, exactly as the file holds them (line ends,
    // comments and all): for the traffic box and, while logging, the log.
    // Played from the start to the end, the blocks are the file.
    virtual void echoBlock(std::string_view block) = 0;
};

// Reads a recorded NMEA file one epoch per tick: from one epoch sentence
// (GGA of any talker; RMC in a recording without GGA) up to the next. The
// first tick reads what comes before the first epoch. A tick that finds the
// next epoch's line holds it back, parsed first at the next tick, so each
// tick ends an epoch the way a receiver's burst does.
class ReplayReader {
public:
    enum class Tick { Running, EndOfFile, NoLineEnds };
    using Opened = ReplayFile::Opened;

    // Most lines, and most bytes per line, one tick reads.
    static constexpr int kPassesPerTick = 30;
    static constexpr std::size_t kBytesPerPass = ReplayCutter::kLongestLine;
    static constexpr std::size_t kLongestRun = ReplayFile::kLongestRun;

    ReplayReader();
    ~ReplayReader();
    ReplayReader(const ReplayReader&) = delete;
    ReplayReader& operator=(const ReplayReader&) = delete;

    // Starts a replay of `path` from its beginning (see ReplayFile::open);
    // when refused the reader stays closed and error() holds the errno of a
    // failed open.
    Opened open(const std::string& path);
    int error() const { return file_.error(); }
    void close();
    bool isOpen() const;

    // One timer tick. At end of file the rest is echoed, the file is closed
    // and EndOfFile returned: the window then closes the replay. A run of
    // more than kLongestRun bytes without a line end closes the file the
    // same way and returns NoLineEnds; runAt() is where that run began.
    Tick tick(ReplaySink& sink);
    std::uint64_t runAt() const { return cutter_.runAt(); }

    // Goes to `offset`, the first byte of epoch `epoch` as the index found it
    // (or 0 with epoch 0, the file's start): the next tick plays that epoch.
    bool seek(std::uint64_t offset, std::size_t epoch);
    // A gzip file's restart places (see ReplayIndex::checkpoints), for seeks.
    void useCheckpoints(std::shared_ptr<GzipCheckpoints> checkpoints) { file_.useCheckpoints(std::move(checkpoints)); }
    // Epochs whose first line has been parsed since the start.
    std::size_t epoch() const { return epoch_; }
    // Of the text: where the next tick goes on.
    std::uint64_t offset() const { return rawStart_ + raw_.size(); }
    // The file on disk: its size and how far the reading has taken it.
    std::uint64_t diskSize() const { return file_.diskSize(); }

private:
    bool next(char& c);
    Tick end(ReplaySink& sink, Tick why);
    void echo(ReplaySink& sink, std::size_t bytes);

    ReplayFile file_;
    ReplayCutter cutter_{"GGA", 0, kBytesPerPass};
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::string raw_;  // read, not yet echoed: from rawStart_ on
    std::uint64_t rawStart_ = 0;
    std::string heldLine_;
    bool held_ = false;
    std::size_t epoch_ = 0;
};

}  // namespace views
