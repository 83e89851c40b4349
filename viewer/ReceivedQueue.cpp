#include "ReceivedQueue.h"

namespace viewer {

void ReceivedQueue::setWake(Wake wake) {
    std::lock_guard lock(wakeMutex_);
    wake_ = std::move(wake);
}

void ReceivedQueue::addLine(std::string_view line) {
    std::lock_guard lock(mutex_);
    if (lines_.size() == kKeptLines) {
        // The oldest string's storage is reused for the newest line.
        std::string reused = std::move(lines_.front());
        lines_.pop_front();
        reused.assign(line);
        lines_.push_back(std::move(reused));
        return;
    }
    lines_.emplace_back(line);
}

void ReceivedQueue::setStatus(std::uint8_t stateCode, const FixRecord& record) {
    std::lock_guard lock(mutex_);
    if (!status_) status_.emplace();
    status_->stateCode = stateCode;
    status_->record = record;
}

// The wake-up runs under a lock of its own, so that once setWake({}) has
// returned no earlier wake-up is still running, and the taker it wakes does
// not find the queue still locked by the wake-up. A take() in between at
// most leaves the posted call nothing to do.
void ReceivedQueue::readDone() {
    {
        std::lock_guard lock(mutex_);
        if (wakeOutstanding_ || (lines_.empty() && !status_)) return;
        wakeOutstanding_ = true;
    }
    std::lock_guard lock(wakeMutex_);
    if (wake_) {
        wake_();
    } else {
        std::lock_guard queueLock(mutex_);
        wakeOutstanding_ = false;
    }
}

ReceivedQueue::Taken ReceivedQueue::take() {
    Taken taken;
    std::lock_guard lock(mutex_);
    taken.lines.assign(std::make_move_iterator(lines_.begin()), std::make_move_iterator(lines_.end()));
    lines_.clear();
    taken.status = std::move(status_);
    status_.reset();
    wakeOutstanding_ = false;
    return taken;
}

}  // namespace viewer
