#pragma once

// A synthetic 1 Hz receiver stream for the benchmarks: per epoch GGA, GSA,
// three GSV and RMC with real checksums and CR LF, position, azimuths and
// signal levels moving from epoch to epoch.
#include <cstdio>
#include <string>

#include "Checksum.h"

namespace bench {

inline std::string line(const char* format, auto... args) {
    char text[128];
    std::snprintf(text, sizeof text, format, args...);
    return nmea::withChecksum(text) + "\r\n";
}

inline std::string epoch(int i) {
    const int h = i / 3600 % 24, m = i / 60 % 60, s = i % 60;
    const int sats[12] = {2, 5, 9, 12, 14, 17, 20, 24, 25, 29, 31, 120};
    std::string out;
    out += line("$GPGGA,%02d%02d%02d.000,4807.%04d,N,01131.%04d,E,2,09,0.9,545.%d,M,46.9,M,,0120", h, m, s, i % 10000,
                (i * 7) % 10000, i % 10);
    out += line("$GPGSA,A,3,02,05,09,12,14,17,20,24,120,,,,1.8,0.9,1.5");
    for (int g = 0; g < 3; ++g) {
        std::string gsv = "$GPGSV,3," + std::to_string(g + 1) + ",12";
        for (int k = 0; k < 4; ++k) {
            char block[32];
            const int n = g * 4 + k;
            std::snprintf(block, sizeof block, ",%02d,%02d,%03d,%02d", sats[n], 10 + n * 6, (n * 31 + i) % 360,
                          25 + (n + i) % 25);
            gsv += block;
        }
        out += nmea::withChecksum(gsv) + "\r\n";
    }
    out += line("$GPRMC,%02d%02d%02d.000,A,4807.%04d,N,01131.%04d,E,%d.%d,%03d.4,230394,003.1,W", h, m, s, i % 10000,
                (i * 7) % 10000, i % 40, i % 10, i % 360);
    return out;
}

}  // namespace bench
