#include "NmeaLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace views {

namespace {

// Past this much buffered text the log writes without waiting for flush().
constexpr std::size_t kBufferLimit = 64 * 1024;

}  // namespace

NmeaLog::NmeaLog(Writer writer) : writer_(writer ? writer : ::write) {}

NmeaLog::~NmeaLog() {
    close();
}

bool NmeaLog::exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool NmeaLog::open(const std::string& path) {
    close();
    error_ = 0;
    given_ = kept_ = 0;
    // O_NONBLOCK: opening a FIFO without a reader fails (ENXIO) instead of
    // waiting for one; it stays set, so a reader that stops reading ends the
    // log (EAGAIN) rather than freezing the window. Regular files ignore it.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    return isOpen();
}

bool NmeaLog::close() {
    if (isOpen()) {
        writePending();
        // The file may still be open after a failed write; close it in every case.
        if (fd_ >= 0 && ::close(fd_) != 0 && errno != EINTR && error_ == 0) error_ = errno;
        fd_ = -1;
    }
    pending_.clear();
    return error_ == 0;
}

bool NmeaLog::write(std::string_view text) {
    if (!isOpen()) return false;
    given_ += text.size();
    pending_.append(text);
    return pending_.size() < kBufferLimit || writePending();
}

bool NmeaLog::flush() {
    return isOpen() && writePending();
}

bool NmeaLog::writePending() {
    std::size_t done = 0;
    while (done < pending_.size()) {
        const ssize_t n = writer_(fd_, pending_.data() + done, pending_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that takes nothing without an error would repeat forever.
        if (n <= 0) {
            fail(n < 0 ? errno : ENOSPC);
            return false;
        }
        done += static_cast<std::size_t>(n);
        kept_ += static_cast<std::uint64_t>(n);
    }
    pending_.clear();
    return true;
}

void NmeaLog::fail(int error) {
    error_ = error;
    pending_.clear();
    ::close(fd_);
    fd_ = -1;
}

}  // namespace views
