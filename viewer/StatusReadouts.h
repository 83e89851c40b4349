#pragma once

#include <string>
#include <vector>

#include "FixRecord.h"

namespace viewer {

// A local calendar time as the status panel prints it.
struct ClockFace {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

struct SkyPoint {
    int x = 0;
    int y = 0;
};

struct SatelliteMark {
    int column = 0;        // table index: bar column and label slot
    std::string label;     // under the bar
    std::string discText;  // inside the sky-plot disc
    char system = 0;       // beside other constellations: G, S, R, E, C, J, I; else 0
    std::string number;    // the number within its system, under a grouped bar
    SkyPoint sky;
    bool used = false;
    int snr = 0;
    int barHeight = 0;  // 0: no bar
    std::string snrText;
};

// Everything the status panel shows, computed from one FixRecord.
struct StatusReadouts {
    std::string date, time, longitude, latitude, hdop, fixMode, direction, speed, altitude, pdop;
    // Easting and northing of a valid fix, "outside grid" off the grid, empty without a fix.
    std::string grid;
    std::vector<SatelliteMark> satellites;
    bool multiSystem = false;  // marks carry their system: grouped bars, hues per system
};

// Sky plot: zenith at (78, 73), north up, east right, 0.7 px per degree.
SkyPoint skyPoint(int azimuth, int elevation);
// Full scale is 43 dB = 30 px; stronger signals draw a fixed, taller 34 px bar.
int barHeight(int snr);

// Discs of a crowded sky, moved the least distance that keeps each clear of
// the ones placed before it (a few pixels, then rings further out); a disc
// that finds no clear place stays where its satellite is. `size` is each
// disc's width and height; a moved disc stays inside (0, 0)-`area`.
std::vector<SkyPoint> spreadDiscs(const std::vector<SkyPoint>& at, const std::vector<SkyPoint>& size,
                                  const SkyPoint& area);

// Signal bars grouped per constellation, each group led by a caption cell
// with its system letter (repeated where a group wraps to the next row):
// the widest columns, from `widest` down to `narrowest`, that put every bar
// on `rows` rows of `width` pixels. A column is never narrower than its
// label (`labelWidth`, by mark) and its gap. Bars that fit nowhere are left
// out: `bars` is then shorter than `marks`.
struct BarPlace {
    std::size_t mark = 0;
    int row = 0;
    int left = 0;
    int width = 0;
};
struct GroupCaption {
    char system = 0;
    int row = 0;
    int left = 0;
};
struct BarLayout {
    std::vector<BarPlace> bars;
    std::vector<GroupCaption> captions;
    int rowsUsed = 0;
};
struct BarArea {
    int width = 0;
    int rows = 1;
    int captionWidth = 7;
    int groupGap = 0;
    int labelGap = 3;  // between neighbouring labels
    int widest = 14;
    int narrowest = 9;
};
BarLayout groupedBars(const std::vector<SatelliteMark>& marks, const std::vector<int>& labelWidth,
                      const BarArea& area);

ClockFace currentLocalTime();
// The fix time (UTC) in the local zone; `fallback` when it is no valid calendar time.
ClockFace localFixTime(const FixTime& fix, const ClockFace& fallback);

StatusReadouts describeFix(const FixRecord& record, const ClockFace& now);

}  // namespace viewer
