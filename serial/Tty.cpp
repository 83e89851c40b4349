#include "Tty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>

namespace serial {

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

int openTtyExclusive(const std::string& path, UniqueFd& out) {
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) return errno;
    if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return errno;
    if (ioctl(fd.get(), TIOCEXCL) != 0) return errno;
    out = std::move(fd);
    return 0;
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

IoResult writeAll(int fd, const void* buf, size_t len, int timeoutMs) {
    IoResult r;
    const Deadline deadline(timeoutMs);
    const char* bytes = static_cast<const char*>(buf);
    while (r.count < len) {
        ssize_t n = ::write(fd, bytes + r.count, len - r.count);
        if (n > 0) {
            r.count += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) {
            r.status = isHangUpError(errno) ? IoResult::HungUp : IoResult::Failed;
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
