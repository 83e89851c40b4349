#include "CommandLog.h"

#include <cerrno>
#include <cstring>
#include <ctime>

namespace sim {

bool CommandLog::open(const std::string& path, std::string& error) {
    if (path.empty()) return true;
    file_.reset(std::fopen(path.c_str(), "w"));
    if (!file_) {
        error = "cannot write command log \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    std::fputs("# receiver-sim command log: seconds-since-start wall-clock-UTC kind text\n", file_.get());
    std::fflush(file_.get());
    return true;
}

double CommandLog::now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

std::string CommandLog::escape(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return out;
}

void CommandLog::write(const Note& note) {
    if (!file_) return;
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    std::tm tm{};
    gmtime_r(&wall.tv_sec, &tm);
    char stamp[40];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &tm);
    std::fprintf(file_.get(), "%.3f %s.%03ldZ %s %s\n", now(), stamp, wall.tv_nsec / 1000000, note.kind.c_str(),
                 escape(note.text).c_str());
    // Tests read the log while the sim runs.
    std::fflush(file_.get());
}

}  // namespace sim
