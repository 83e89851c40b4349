#pragma once

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "Emission.h"

namespace sim {

// One line per received line and per timing milestone:
//   <seconds since start, monotonic> <wall clock UTC> <kind> <text>
// e.g. "12.345 2024-05-01T12:00:12.345Z accepted $PKTVL111,COLD*2B".
// Bytes outside printable ASCII in the text are written as \xHH.
class CommandLog {
public:
    explicit CommandLog(std::chrono::steady_clock::time_point start) : start_(start) {}

    // An empty path leaves the log off.
    bool open(const std::string& path, std::string& error);
    void write(const Note& note);
    void write(const std::string& kind, const std::string& text) { write(Note{kind, text}); }

    // Seconds since the sim started, on the monotonic clock.
    double now() const;

    static std::string escape(const std::string& text);

private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::chrono::steady_clock::time_point start_;
    std::unique_ptr<std::FILE, Closer> file_;
};

}  // namespace sim
