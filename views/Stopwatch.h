#pragma once

#include <cstdint>
#include <string>

namespace views {

// A free-running seconds counter for the user to time things by. The window
// runs a 1 s timer while running() and calls tick() from it.
class Stopwatch {
public:
    // Stops a running stopwatch (its time stays shown), or starts it again
    // from 0. Returns whether it now runs.
    bool toggle();
    void tick();

    bool running() const { return running_; }
    std::uint32_t seconds() const { return seconds_; }
    // "hh:mm:ss", hours wrapping after 23:59:59.
    std::string text() const;

private:
    std::uint32_t seconds_ = 0;
    bool running_ = false;
};

}  // namespace views
