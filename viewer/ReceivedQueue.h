#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FixRecord.h"

namespace viewer {

// The newest status change the reader saw. Outside the queue's class: clang
// judges a nested struct with member initialisers not default-constructible
// while the enclosing class is being defined, which std::optional of it
// then remembers.
struct ReceivedStatusChange {
    std::uint8_t stateCode = 0;
    FixRecord record;
};

// What the reader thread leaves for the user-interface thread: the newest
// lines and the newest status change. It stays bounded whatever the line rate
// (a USB receiver or a pseudo-terminal can deliver far faster than a list
// widget takes lines), and one wake-up stands for everything gathered until
// the next take, so a burst costs one hand-over, not one per line.
class ReceivedQueue {
public:
    // One more than the traffic list keeps: older lines could never be seen.
    static constexpr std::size_t kKeptLines = 101;

    using StatusChange = ReceivedStatusChange;
    struct Taken {
        std::vector<std::string> lines;  // oldest first; older ones were dropped
        std::optional<StatusChange> status;
    };
    using Wake = std::function<void()>;

    // Runs on the producing thread, at most once until the next take().
    void setWake(Wake wake);
    void addLine(std::string_view line);
    void setStatus(std::uint8_t stateCode, const FixRecord& record);
    // The end of one read: wakes the taker when something waits for it and
    // no wake-up is outstanding.
    void readDone();
    Taken take();

private:
    std::mutex mutex_;
    std::mutex wakeMutex_;  // taken before mutex_ when both are held
    std::deque<std::string> lines_;
    std::optional<StatusChange> status_;
    bool wakeOutstanding_ = false;
    Wake wake_;  // under wakeMutex_
};

}  // namespace viewer
