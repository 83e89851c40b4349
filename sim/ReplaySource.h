#pragma once

#include <string>
#include <vector>

#include "Emission.h"

namespace sim {

// Plays a recorded NMEA file epoch by epoch; an epoch starts at a GGA of
// any talker ("$GPGGA", "$GNGGA"), except that a GGA of another talker
// with the same time ("$GPGGA" then "$GLGGA") stays in its epoch. Epochs are paced by the
// difference of their GGA times, or by `period` where a time is missing or
// implausible.
class ReplaySource : public OutputSource {
public:
    ReplaySource(double period, bool loop) : period_(period), loop_(loop) {}

    // Reads the whole file; false with a message when it cannot be used.
    bool load(const std::string& path, std::string& error);
    bool finished() const { return index_ >= epochs_.size(); }
    // Playing begins at `t`; nothing is due before.
    void begin(double t);
    bool begun() const { return begun_; }

    double nextDue() const override;
    Step advance(double t) override;

private:
    double gapAfter(size_t epoch) const;
    bool startsEpoch(const std::string& line, std::vector<std::string>& ggaTalkers) const;

    std::vector<std::vector<std::string>> epochs_;
    std::vector<double> times_;  // GGA time of day of each epoch, -1 when unknown
    double period_;
    bool loop_;
    double next_ = 0;
    bool begun_ = false;
    size_t index_ = 0;
};

// Seconds of the day of a GGA sentence's time field (any talker), -1 when it has none.
double ggaTimeOfDay(const std::string& line);

}  // namespace sim
