#pragma once

#include <span>
#include <string>

#include "TrackPoint.h"

namespace analysis {

// A GPX 1.1 track written as it goes: the header, one trkpt per fix (its
// elevation, time, fix, satellites and HDOP), the closing tags. A headless
// decoder writes a log of any length in constant memory this way.
class GpxWriter {
public:
    static void begin(std::string& out);
    static void point(const TrackPoint& p, std::string& out);
    static void end(std::string& out);
};

void writeGpx(std::span<const TrackPoint> points, std::string& out);

// KML 2.2: the track as one line, and every fix as a placemark with its
// time, fix, satellites and HDOP.
void writeKml(std::span<const TrackPoint> points, std::string& out);

}  // namespace analysis
