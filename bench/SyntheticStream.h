#pragma once

// Synthetic receiver streams for the benchmarks, with real checksums and
// CR LF, position, azimuths and signal levels moving from epoch to epoch:
// epoch() a 1 Hz GPS receiver (GGA, GSA, three GSV, RMC), multiEpoch() a
// multi-constellation NMEA 4.11 receiver with 35 satellites, fiveSystemEpoch()
// one with 40 satellites of five constellations, fiveSystemRealSkyEpoch() the
// same under a sky that turns as slowly as a real one.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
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

// A recording of epoch() text of at least `bytes` bytes, written to `path`;
// returns the epochs it holds.
inline std::uint64_t writeRecording(const std::string& path, std::uint64_t bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string chunk;
    std::uint64_t written = 0;
    int i = 0;
    while (written < bytes) {
        chunk.clear();
        for (int k = 0; k < 1000; ++k) chunk += epoch(i++);
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        written += chunk.size();
    }
    return static_cast<std::uint64_t>(i);
}

// One constellation as a multi-GNSS receiver reports it: talker, NMEA 4.11
// system ID, signal ID of its GSV groups, and its satellites' numbers.
struct Constellation {
    const char* talker;
    int systemId;
    int signal;
    int count;
    int firstNumber;
};
inline constexpr Constellation kConstellations[] = {
    {"GP", 1, 1, 12, 1}, {"GL", 2, 1, 8, 65}, {"GA", 3, 7, 8, 1}, {"GB", 4, 1, 7, 6}};
// GPS, GLONASS, Galileo, BeiDou and QZSS: 40 satellites.
inline constexpr Constellation kFiveConstellations[] = {
    {"GP", 1, 1, 12, 1}, {"GL", 2, 1, 8, 65}, {"GA", 3, 7, 8, 1}, {"GB", 4, 1, 8, 6}, {"GQ", 5, 1, 4, 1}};

inline std::string usedGsa(const Constellation& c) {
    std::string gsa = "$GNGSA,A,3";
    for (int k = 0; k < 12; ++k) {
        gsa += ',';
        if (k < c.count - 2) gsa += std::to_string(c.firstNumber + k);
    }
    return nmea::withChecksum(gsa + ",1.2,0.7,1.0," + std::to_string(c.systemId)) + "\r\n";
}

// `epochsPerDegree` 1 turns every azimuth by a degree an epoch; more turns
// each satellite's a degree in that many epochs, at its own epochs, as a
// real sky turns (a degree in a minute or two).
inline std::string gsvGroups(const Constellation& c, int i, int epochsPerDegree = 1) {
    std::string out;
    const int messages = (c.count + 3) / 4;
    for (int m = 0; m < messages; ++m) {
        std::string gsv = "$" + std::string(c.talker) + "GSV," + std::to_string(messages) + "," +
                          std::to_string(m + 1) + "," + std::to_string(c.count);
        for (int n = m * 4; n < std::min(c.count, m * 4 + 4); ++n) {
            char block[32];
            const int turned = epochsPerDegree == 1 ? i : (i + n * 13) / epochsPerDegree;
            std::snprintf(block, sizeof block, ",%02d,%02d,%03d,%02d", c.firstNumber + n, 5 + n * 7 % 85,
                          (n * 37 + turned) % 360, 20 + (n + i) % 30);
            gsv += block;
        }
        out += nmea::withChecksum(gsv + "," + std::to_string(c.signal)) + "\r\n";
    }
    return out;
}

// RMC, GGA, one GSA per constellation, then each constellation's GSV group.
template <std::size_t N>
std::string gnssEpoch(int i, const Constellation (&systems)[N], int epochsPerDegree = 1) {
    const int h = i / 3600 % 24, m = i / 60 % 60, s = i % 60;
    std::string out;
    out += line("$GNRMC,%02d%02d%02d.00,A,4717.%05d,N,00833.%05d,E,0.%03d,%03d.52,091202,,,A,V", h, m, s, i % 100000,
                (i * 7) % 100000, i % 1000, i % 360);
    out += line("$GNGGA,%02d%02d%02d.00,4717.%05d,N,00833.%05d,E,1,27,0.7,499.%d,M,48.0,M,,", h, m, s, i % 100000,
                (i * 7) % 100000, i % 10);
    for (const Constellation& c : systems) out += usedGsa(c);
    for (const Constellation& c : systems) out += gsvGroups(c, i, epochsPerDegree);
    return out;
}

// 15 sentences: RMC, GGA, 4 GSA, 9 GSV.
inline std::string multiEpoch(int i) {
    return gnssEpoch(i, kConstellations);
}

// 17 sentences: RMC, GGA, 5 GSA, 10 GSV.
inline std::string fiveSystemEpoch(int i) {
    return gnssEpoch(i, kFiveConstellations);
}

// The same receiver under a sky that turns as a real one: a satellite's
// azimuth moves a degree a minute, the signal levels at every epoch.
inline std::string fiveSystemRealSkyEpoch(int i) {
    return gnssEpoch(i, kFiveConstellations, 60);
}

}  // namespace bench
