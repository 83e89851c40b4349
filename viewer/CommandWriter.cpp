#include "CommandWriter.h"

#include <fcntl.h>

#include <chrono>
#include <system_error>

namespace viewer {
namespace {

// A failed or stalled write is tried again until it succeeds, so the time-out
// of one attempt only bounds how long stop() may have to wait for it.
constexpr int kAttemptMs = 100;
constexpr int kRetryPauseMs = 100;

}  // namespace

CommandWriter::CommandWriter(Completion done) : done_(std::move(done)) {}

CommandWriter::~CommandWriter() {
    stop();
}

bool CommandWriter::start(int portHandle, std::string bytes) {
    if (busy_ || portHandle < 0) return false;
    if (thread_.joinable()) thread_.join();  // the last write has finished
    serial::UniqueFd fd(fcntl(portHandle, F_DUPFD_CLOEXEC, 0));
    if (!fd.valid()) return false;
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = false;
    }
    // Set before the thread exists, so a fast completion cannot be lost.
    busy_ = true;
    try {
        thread_ = std::thread(&CommandWriter::run, this, std::move(fd), std::move(bytes));
    } catch (const std::system_error&) {
        busy_ = false;
        return false;
    }
    return true;
}

void CommandWriter::stop() {
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    busy_ = false;
}

// Waits before the next attempt; false when stop() asked to give up.
bool CommandWriter::pause() {
    std::unique_lock lock(mutex_);
    return !wake_.wait_for(lock, std::chrono::milliseconds(kRetryPauseMs), [this] { return stopRequested_; });
}

void CommandWriter::run(serial::UniqueFd fd, std::string bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        {
            std::lock_guard lock(mutex_);
            if (stopRequested_) return;
        }
        const std::size_t left = bytes.size() - written;
        const serial::IoResult r = serial::writeAll(fd.get(), bytes.data() + written, left, kAttemptMs);
        written += r.count;
        // A stalled line has already waited its attempt; a failing one pauses.
        if (r.status == serial::IoResult::HungUp || r.status == serial::IoResult::Failed) {
            if (!pause()) return;
        }
    }
    if (done_) done_();
    busy_ = false;
}

}  // namespace viewer
