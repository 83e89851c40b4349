#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace views {

// The NMEA log: received text copied byte for byte into a file, nothing added
// and no line-end translation. Writes are buffered; flush() after each burst
// of received text, and close() (or destruction) writes out the rest.
//
// A write the system refuses (a full disk, a lost network mount) stops the
// log at once: the file is closed with what reached it, and error(),
// bytesKept() and bytesGiven() say why and how much is missing, so the
// window can tell its user rather than keep logging into nothing.
class NmeaLog {
public:
    // The system's write(2); tests put a failing one in its place.
    using Writer = ssize_t (*)(int fd, const void* bytes, std::size_t count);

    explicit NmeaLog(Writer writer = nullptr);
    ~NmeaLog();
    NmeaLog(const NmeaLog&) = delete;
    NmeaLog& operator=(const NmeaLog&) = delete;

    // Whether something already exists at `path`, so the caller can ask
    // before overwriting it; also true for files that cannot be read.
    static bool exists(const std::string& path);

    // Creates `path` (truncating an existing file) for writing. False when it
    // cannot be created; the log then stays closed. Never waits: a pipe
    // nobody reads from is refused rather than blocking the window.
    bool open(const std::string& path);
    // Writes out the rest and closes. False when bytes given since open()
    // did not all reach the file (also when a failure stopped the log
    // before); error() then tells why.
    bool close();
    bool isOpen() const { return fd_ >= 0; }

    // Appends the bytes of `text` when open. False when the log is closed
    // or a write failed; a failure closes the log.
    bool write(std::string_view text);
    bool flush();

    // The errno of the failure that stopped the log since the last open(),
    // 0 when there was none.
    int error() const { return error_; }
    std::uint64_t bytesGiven() const { return given_; }
    std::uint64_t bytesKept() const { return kept_; }

private:
    bool writePending();
    void fail(int error);

    Writer writer_;
    int fd_ = -1;
    std::string pending_;
    int error_ = 0;
    std::uint64_t given_ = 0;
    std::uint64_t kept_ = 0;
};

}  // namespace views
