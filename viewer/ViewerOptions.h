#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "ReceiverLink.h"

namespace viewer {

struct ScanTimings {
    std::chrono::milliseconds pause{500};  // between two ports
    std::chrono::milliseconds wait{5000};  // for a GPRMC after opening
    // The clock the wait is measured on; tests set the time by hand.
    std::function<std::chrono::steady_clock::time_point()> now = std::chrono::steady_clock::now;
};

// What the windows take from the system; tests substitute all of it.
struct ViewerOptions {
    PathResolver resolve = defaultPathResolver();
    // Serial devices offered after "COM1:" ... "COM10:" (and scanned after them).
    std::function<std::vector<std::string>()> extraPorts;
    ScanTimings scan;
};

// The serial devices the system reports, less those COM1..COM10 already name.
std::vector<std::string> systemSerialPorts();

ViewerOptions defaultViewerOptions();

}  // namespace viewer
