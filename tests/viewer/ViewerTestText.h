#pragma once

// Small helpers the viewer's table tests share.

#include <cstdlib>
#include <ctime>
#include <string>

#include <Checksum.h>

namespace viewer::test {

// "$" + body + "*hh" CR LF.
inline std::string sentence(const std::string& body) {
    return nmea::withChecksum("$" + body) + "\r\n";
}

// Sets TZ for one test (local-time read-outs) and puts the old zone back.
struct ZoneGuard {
    explicit ZoneGuard(const char* zone) {
        if (const char* old = std::getenv("TZ")) saved = old, had = true;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneGuard() {
        if (had)
            setenv("TZ", saved.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ZoneGuard(const ZoneGuard&) = delete;
    ZoneGuard& operator=(const ZoneGuard&) = delete;
    std::string saved;
    bool had = false;
};

}  // namespace viewer::test
