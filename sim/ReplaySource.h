#pragma once

#include <string>
#include <vector>

#include "Emission.h"
#include "Tty.h"

namespace sim {

// Plays a recorded NMEA file epoch by epoch; an epoch starts at a GGA of
// any talker ("$GPGGA", "$GNGGA"), except that a GGA of another talker
// with the same time ("$GPGGA" then "$GLGGA") stays in its epoch. Epochs are paced by the
// difference of their GGA times, or by `period` where a time is missing or
// implausible.
//
// The file is streamed: only the epoch being played and the first line of
// the next are held, so memory does not grow with the file. A line longer
// than kMaxLineBytes is cut there (the rest up to its line end is dropped),
// and an epoch ends after kMaxEpochLines lines or kMaxEpochReadBytes read,
// so a file without line ends or without GGAs still plays in bounded steps.
class ReplaySource : public OutputSource {
public:
    static constexpr size_t kMaxLineBytes = 4096;
    static constexpr size_t kMaxEpochLines = 1000;
    static constexpr size_t kMaxEpochReadBytes = 1 << 20;

    ReplaySource(double period, bool loop) : period_(period), loop_(loop) {}

    // Opens a regular file and reads its first epoch; false with a message
    // when it cannot be used. FIFOs and devices are refused: they could
    // block the open or the loop, and cannot be started again for --loop.
    bool open(const std::string& path, std::string& error, Step& step);
    bool finished() const { return finished_; }
    // Playing begins at `t`; nothing is due before.
    void begin(double t);
    bool begun() const { return begun_; }

    double nextDue() const override;
    Step advance(double t) override;

private:
    enum class Read { line, end, budget };
    Read readLine(std::string& line, size_t& budget, Step& step);
    void readEpoch(Step& step);
    bool restart();
    bool startsEpoch(const std::string& line);
    double gapToNext() const;

    serial::UniqueFd fd_;
    std::string path_;
    std::vector<char> buffer_;
    size_t begin_ = 0, end_ = 0;  // unread bytes of buffer_
    std::string partial_;         // a line whose end has not been read yet
    bool dropping_ = false;       // in the rest of a line that was cut
    bool atEnd_ = false;
    size_t lineNumber_ = 0;
    bool cutNoted_ = false;

    std::vector<std::string> epoch_;  // the epoch due next
    double epochTime_ = -1;           // its GGA time of day, -1 when unknown
    std::vector<std::string> ggaTalkers_;
    std::string pending_;  // first line of the epoch after it
    bool havePending_ = false;

    double period_;
    bool loop_;
    double next_ = 0;
    bool begun_ = false;
    bool finished_ = false;
};

// Seconds of the day of a GGA sentence's time field (any talker), -1 when it has none.
double ggaTimeOfDay(const std::string& line);

}  // namespace sim
