#pragma once

#include <array>
#include <vector>

#include "History.h"

namespace analysis {

struct SeriesPoint {
    double time = 0;
    double value = 0;
};

// What a chart of the last `span` seconds draws: the epochs since then
// averaged into at most `columns` time columns, so an hour at 10 Hz costs a
// chart a few hundred points per line, not 36,000.
struct Window {
    double from = 0;
    double to = 0;
    int columns = 1;
};
Window windowOf(const History& h, double span, int columns);

// Per satellite (by History::satellites() index): mean C/N0 of each column
// in which it was tracked. Every series here drops to zero across a gap
// (columns whose epochs had no value, or more than a silence without
// epochs) and rises again after it.
std::vector<std::vector<SeriesPoint>> signalSeries(const History& h, const Window& w);

// Fix kind (0 none, 2, 3: the worst of the column, so a drop shows), DOPs,
// and used and in-view counts per constellation (column means).
struct TimelineSeries {
    std::vector<SeriesPoint> fix, hdop, pdop;
    std::array<std::vector<SeriesPoint>, nmea::kSystemCount> used, inView;
};
TimelineSeries timelineSeries(const History& h, const Window& w);

}  // namespace analysis
