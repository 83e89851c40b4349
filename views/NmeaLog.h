#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace views {

// The NMEA log: received text copied byte for byte into a file, nothing added
// and no line-end translation. Writes are buffered; flush() after each burst
// of received text, and close() (or destruction) writes out the rest.
class NmeaLog {
public:
    // Whether something already exists at `path`, so the caller can ask
    // before overwriting it; also true for files that cannot be read.
    static bool exists(const std::string& path);

    // Creates `path` (truncating an existing file) for writing. False when it
    // cannot be created; the log then stays closed.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return file_ != nullptr; }

    // Appends the bytes of `text` when open. A failing write does not stop
    // the log; the result says whether the bytes were taken.
    bool write(std::string_view text);
    bool flush();

private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
};

}  // namespace views
