#include "PtyPair.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

PtyPair::PtyPair() {
    masterFd_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (masterFd_ < 0) return;
    if (grantpt(masterFd_) != 0 || unlockpt(masterFd_) != 0) {
        hangUp();
        return;
    }
    char name[128];
    if (ptsname_r(masterFd_, name, sizeof name) != 0) {
        hangUp();
        return;
    }
    slavePath_ = name;
    // Raw on the master side too, so bytes pass unchanged in both directions.
    termios tio{};
    if (tcgetattr(masterFd_, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(masterFd_, TCSANOW, &tio);
    }
    int flags = fcntl(masterFd_, F_GETFL);
    fcntl(masterFd_, F_SETFL, flags | O_NONBLOCK);
}

PtyPair::~PtyPair() { hangUp(); }

void PtyPair::hangUp() {
    if (masterFd_ >= 0) {
        ::close(masterFd_);
        masterFd_ = -1;
    }
}

bool PtyPair::send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(masterFd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{masterFd_, POLLOUT, 0};
            poll(&p, 1, 100);
        } else {
            return false;
        }
    }
    return true;
}

std::string PtyPair::receive(size_t count, std::chrono::milliseconds timeout) {
    std::string out;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (out.size() < count) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{masterFd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buf[512];
        ssize_t n = ::read(masterFd_, buf, sizeof buf);
        if (n > 0) out.append(buf, static_cast<size_t>(n));
        else if (n == 0 || (errno != EAGAIN && errno != EINTR)) break;
    }
    return out;
}

std::string PtyPair::drain(std::chrono::milliseconds quiet) {
    std::string out;
    for (;;) {
        pollfd p{masterFd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(quiet.count())) <= 0) break;
        char buf[512];
        ssize_t n = ::read(masterFd_, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}
