#include "CommandLog.h"

#include "Tty.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace sim {

bool CommandLog::open(const std::string& path, std::string& error) {
    if (path.empty()) return true;
    auto fail = [&](const std::string& why) {
        error = "cannot write command log \"" + path + "\": " + why;
        return false;
    };
    // Logs often go to a shared folder such as /tmp: a symbolic link planted
    // there is not followed, and only a regular file of this user's is
    // emptied (never a FIFO, a device or someone else's file reached through
    // a hard link). Non-blocking, so a FIFO cannot hold the open.
    serial::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
    // ENXIO: a FIFO that nobody reads.
    if (!fd.valid() && errno == ELOOP) return fail("it is a symbolic link");
    if (!fd.valid()) return fail(errno == ENXIO ? "not a regular file" : std::strerror(errno));
    struct stat st {};
    if (fstat(fd.get(), &st) != 0) return fail(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return fail("not a regular file");
    if (st.st_uid != geteuid()) return fail("the file belongs to another user");
    if (ftruncate(fd.get(), 0) != 0) return fail(std::strerror(errno));
    file_.reset(fdopen(fd.get(), "w"));
    if (!file_) return fail(std::strerror(errno));
    fd.release();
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
