#pragma once

// The process's resident memory now, from /proc.
#include <unistd.h>

#include <fstream>

namespace bench {

inline long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace bench
