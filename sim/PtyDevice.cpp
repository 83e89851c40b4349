#include "PtyDevice.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sim {
namespace {

std::string errorText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

std::string linkTarget(const std::string& path) {
    char buf[256];
    const ssize_t n = readlink(path.c_str(), buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

bool makeRaw(const char* name) {
    const serial::UniqueFd slave(::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!slave.valid()) return false;
    termios tio{};
    tcgetattr(slave.get(), &tio);
    cfmakeraw(&tio);
    cfsetspeed(&tio, B9600);
    tcsetattr(slave.get(), TCSANOW, &tio);
    return true;
}

}  // namespace

bool PtyDevice::open(std::string& error) {
    master_.reset(posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!master_.valid()) {
        error = errorText("posix_openpt");
        return false;
    }
    char name[128];
    if (grantpt(master_.get()) != 0 || unlockpt(master_.get()) != 0 ||
        ptsname_r(master_.get(), name, sizeof name) != 0) {
        error = errorText("pseudo-terminal setup");
        hangUp();
        return false;
    }
    slavePath_ = name;
    // Raw and without echo, as a serial port carries bytes: with the default
    // echo every sentence would come straight back as a "command". The
    // settings stay with the terminal after this descriptor closes.
    // The descriptor is closed again before the watch starts and the
    // presence is first read: held open, it would count as a client.
    if (!makeRaw(name)) {
        error = errorText(name);
        hangUp();
        return false;
    }
    watch_.reset(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (watch_.valid() && inotify_add_watch(watch_.get(), name, IN_OPEN | IN_CLOSE) < 0) watch_.reset();
    present_ = false;
    refresh();
    return true;
}

bool PtyDevice::refresh() {
    if (!master_.valid()) return false;
    pollfd p{master_.get(), POLLIN, 0};
    // The master reports POLLHUP for as long as no one has the slave open.
    const bool present = poll(&p, 1, 0) >= 0 && !(p.revents & POLLHUP);
    if (present == present_) return false;
    present_ = present;
    if (!present_) discardStaleInput();
    return true;
}

// What a client left unread stays in the terminal for the next one; a serial
// port that was closed has nothing waiting when it opens again.
void PtyDevice::discardStaleInput() {
    const serial::UniqueFd slave(::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (slave.valid()) tcflush(slave.get(), TCIFLUSH);
}

void PtyDevice::drainWatch() {
    char buf[1024];
    while (watch_.valid() && ::read(watch_.get(), buf, sizeof buf) > 0) {
    }
}

std::string PtyDevice::readAvailable() {
    std::string out;
    char buf[512];
    for (;;) {
        const ssize_t n = ::read(master_.get(), buf, sizeof buf);
        if (n > 0) {
            out.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;  // EAGAIN: nothing more; EIO: the client has gone
    }
    return out;
}

size_t PtyDevice::write(const std::string& bytes) {
    if (!master_.valid() || !present_) return bytes.size();
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_.get(), bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;  // a client that does not read: the rest is lost, as on a UART
    }
    return bytes.size() - done;
}

void PtyDevice::hangUp() {
    master_.reset();
}

DeviceLink::~DeviceLink() {
    remove();
}

bool DeviceLink::create(const std::string& target, const std::string& path, std::string& error) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            error = "--link " + path + " exists and is not a symbolic link";
            return false;
        }
        // A terminal's node goes when its master closes, so a link that still
        // leads to a terminal belongs to a program that runs (another sim,
        // socat); taking it over would cut that program's clients off.
        struct stat dest {};
        if (stat(path.c_str(), &dest) == 0 && S_ISCHR(dest.st_mode)) {
            error = "--link " + path + " leads to a terminal in use (" + linkTarget(path) +
                    "): remove the link or choose another name";
            return false;
        }
        if (::unlink(path.c_str()) != 0) {
            error = errorText(("--link " + path).c_str());
            return false;
        }
    }
    // Fails with EEXIST if another sim made the link in the meantime.
    if (symlink(target.c_str(), path.c_str()) != 0) {
        error = errorText(("--link " + path).c_str());
        return false;
    }
    target_ = target;
    path_ = path;
    return true;
}

void DeviceLink::remove() {
    if (path_.empty()) return;
    // Another sim may have taken the name over since.
    if (linkTarget(path_) == target_) ::unlink(path_.c_str());
    path_.clear();
}

}  // namespace sim
