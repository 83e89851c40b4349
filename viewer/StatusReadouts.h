#pragma once

#include <optional>
#include <string>
#include <vector>

#include <Satellites.h>

#include "FixRecord.h"

namespace viewer {

// A local calendar time as the status panel prints it.
struct ClockFace {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

struct SkyPoint {
    int x = 0;
    int y = 0;
    bool operator==(const SkyPoint&) const = default;
};

struct SatelliteMark {
    int column = 0;        // table index: bar column and label slot
    std::string label;     // under the bar
    std::string discText;  // inside the sky-plot disc
    // Beside other constellations: the satellite's system and its number
    // within it ("05" of G05), under a bar grouped with its system's.
    std::optional<nmea::GnssSystem> system;
    std::string number;
    SkyPoint sky;
    bool used = false;
    int snr = 0;
    int barHeight = 0;  // 0: no bar
    std::string snrText;
    bool operator==(const SatelliteMark&) const = default;
};

// Everything the status panel shows, computed from one FixRecord.
struct StatusReadouts {
    std::string date, time, longitude, latitude, hdop, fixMode, direction, speed, altitude, pdop;
    // Easting and northing of a valid fix, "outside grid" off the grid, empty without a fix.
    std::string grid;
    std::vector<SatelliteMark> satellites;
    // The marks carry their system, in the order of the systems and their
    // numbers; satellites of no known system are left out.
    bool multiSystem = false;
};

// Sky plot: zenith at (78, 73), north up, east right, 0.7 px per degree.
SkyPoint skyPoint(int azimuth, int elevation);
// Full scale is 43 dB = 30 px; stronger signals draw a fixed, taller 34 px bar.
int barHeight(int snr);

ClockFace currentLocalTime();
// The fix time (UTC) in the local zone; `fallback` when it is no valid calendar time.
ClockFace localFixTime(const FixTime& fix, const ClockFace& fallback);

StatusReadouts describeFix(const FixRecord& record, const ClockFace& now);

}  // namespace viewer
