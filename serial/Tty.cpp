#include "Tty.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string_view>
#include <utility>

namespace serial {
namespace {

// Unix 98 pseudo-terminal slaves (/dev/pts/N) have these device majors.
constexpr unsigned kPtySlaveMajorFirst = 136;
constexpr unsigned kPtySlaveMajorLast = 143;

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
}

int UniqueFd::release() {
    return std::exchange(fd_, -1);
}

void UniqueFd::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

WakeFd::WakeFd() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void WakeFd::signal() {
    uint64_t one = 1;
    // Cannot fail short of a counter overflow, which would still leave it set.
    [[maybe_unused]] ssize_t n = ::write(fd_.get(), &one, sizeof one);
}

void WakeFd::clear() {
    uint64_t value = 0;
    [[maybe_unused]] ssize_t n = ::read(fd_.get(), &value, sizeof value);
}

bool isPseudoTerminal(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    const unsigned m = major(st.st_rdev);
    return m >= kPtySlaveMajorFirst && m <= kPtySlaveMajorLast;
}

int openTtyExclusive(const std::string& path, UniqueFd& out) {
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) return errno;
    if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return errno;
    // A serial device forgets TIOCEXCL when its last descriptor closes; a
    // pseudo-terminal keeps it for as long as its master is open, so a
    // program killed while holding it would keep every later non-root open
    // out with EBUSY, and nobody could clear it. The lock alone guards it.
    if (!isPseudoTerminal(fd.get()) && ioctl(fd.get(), TIOCEXCL) != 0) return errno;
    out = std::move(fd);
    return 0;
}

namespace {

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};
using Dir = std::unique_ptr<DIR, DirCloser>;

std::string commandName(const std::string& pidDir) {
    std::ifstream in(pidDir + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

// Whether the process of /proc/PID holds the character device `device`.
bool holdsDevice(const std::string& pidDir, dev_t device) {
    const Dir fds(opendir((pidDir + "/fd").c_str()));
    if (!fds) return false;  // another user's process, or it has just ended
    while (const dirent* e = readdir(fds.get())) {
        char target[64];
        const ssize_t n = readlinkat(dirfd(fds.get()), e->d_name, target, sizeof target - 1);
        // Only device nodes are looked at: a stat of any other descriptor
        // could wait on a network file system.
        if (n < 5 || std::string_view(target, 5) != "/dev/") continue;
        struct stat st {};
        if (fstatat(dirfd(fds.get()), e->d_name, &st, 0) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == device)
            return true;
    }
    return false;
}

}  // namespace

std::vector<PortOpener> otherOpeners(int fd) {
    std::vector<PortOpener> found;
    struct stat self {};
    if (fstat(fd, &self) != 0 || !S_ISCHR(self.st_mode)) return found;
    const Dir proc(opendir("/proc"));
    if (!proc) return found;
    const pid_t me = getpid();
    while (const dirent* e = readdir(proc.get())) {
        char* end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        if (*end != '\0' || pid <= 0 || pid == me) continue;
        const std::string dir = std::string("/proc/") + e->d_name;
        if (holdsDevice(dir, self.st_rdev)) found.push_back({static_cast<int>(pid), commandName(dir)});
    }
    return found;
}

std::string openersText(const std::vector<PortOpener>& openers) {
    std::string text;
    for (const PortOpener& o : openers) {
        if (!text.empty()) text += ", ";
        text += o.name + " (pid " + std::to_string(o.pid) + ")";
    }
    return text;
}

void closeTtyExclusive(UniqueFd& fd) {
    if (!fd.valid()) return;
    ioctl(fd.get(), TIOCNXCL);
    fd.reset();
}

int inputQueued(int fd) {
    int n = 0;
    return ioctl(fd, TIOCINQ, &n) == 0 ? n : -1;
}

Deadline::Deadline(int timeoutMs)
    : limited_(timeoutMs >= 0),
      end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(limited_ ? timeoutMs : 0)) {}

int Deadline::pollMs() const {
    if (!limited_) return -1;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(end_ - std::chrono::steady_clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

bool isHangUpError(int err) {
    return err == EIO || err == ENXIO || err == ENODEV;
}

IoResult readWithTimeout(int fd, void* buf, size_t len, int timeoutMs, int cancelFd) {
    IoResult r;
    const Deadline deadline(timeoutMs);
    for (;;) {
        pollfd p[2] = {{fd, POLLIN, 0}, {cancelFd, POLLIN, 0}};
        int ready = poll(p, cancelFd >= 0 ? 2 : 1, deadline.pollMs());
        if (ready < 0) {
            if (errno == EINTR) continue;
            r.status = IoResult::Failed;
            r.error = errno;
            return r;
        }
        if (cancelFd >= 0 && (p[1].revents & POLLIN)) {
            r.status = IoResult::Cancelled;
            return r;
        }
        if (ready == 0) {
            r.status = IoResult::TimedOut;
            return r;
        }
        if (p[0].revents & POLLNVAL) {
            r.status = IoResult::Failed;
            r.error = EBADF;
            return r;
        }
        ssize_t n = ::read(fd, buf, len);
        if (n > 0) {
            r.count = static_cast<size_t>(n);
            return r;
        }
        // A hung-up tty polls ready for ever and reads 0 or EIO. A 0 without
        // POLLHUP means someone else took the bytes first: wait again.
        if ((n == 0 && (p[0].revents & POLLHUP)) || (n < 0 && isHangUpError(errno))) {
            r.status = IoResult::HungUp;
            return r;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            r.status = IoResult::Failed;
            r.error = errno;
            return r;
        }
    }
}

// A socket whose peer has gone would raise SIGPIPE on write() and end the
// program; send() without the signal reports EPIPE instead.
static ssize_t writeSome(int fd, const char* bytes, size_t len) {
    const ssize_t n = ::send(fd, bytes, len, MSG_NOSIGNAL);
    if (n >= 0 || errno != ENOTSOCK) return n;
    return ::write(fd, bytes, len);
}

IoResult writeAll(int fd, const void* buf, size_t len, int timeoutMs) {
    IoResult r;
    const Deadline deadline(timeoutMs);
    const char* bytes = static_cast<const char*>(buf);
    while (r.count < len) {
        ssize_t n = writeSome(fd, bytes + r.count, len - r.count);
        if (n > 0) {
            r.count += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) {
            r.status =
                isHangUpError(errno) || errno == EPIPE || errno == ECONNRESET ? IoResult::HungUp : IoResult::Failed;
            r.error = errno;
            return r;
        }
        pollfd p{fd, POLLOUT, 0};
        int ready = poll(&p, 1, deadline.pollMs());
        if (ready == 0) {
            r.status = IoResult::TimedOut;
            return r;
        }
        if (ready > 0 && (p.revents & (POLLHUP | POLLERR)) && !(p.revents & POLLOUT)) {
            r.status = IoResult::HungUp;
            r.error = EIO;
            return r;
        }
    }
    return r;
}

}  // namespace serial
