#include "Stopwatch.h"

#include <Format.h>

namespace views {

bool Stopwatch::toggle() {
    if (!running_) seconds_ = 0;
    running_ = !running_;
    return running_;
}

void Stopwatch::tick() {
    ++seconds_;
}

std::string Stopwatch::text() const {
    return nmea::formatElapsed(seconds_);
}

}  // namespace views
