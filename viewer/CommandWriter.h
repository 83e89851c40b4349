#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "Tty.h"

namespace viewer {

// Writes one framed command at a time on a short-lived thread of its own.
// The thread works on its own duplicate of the port descriptor, so closing
// the link never pulls the descriptor from under a write; stop() ends and
// joins it.
class CommandWriter {
public:
    // Called on the writer thread once the whole command is on the line.
    using Completion = std::function<void()>;

    explicit CommandWriter(Completion done);
    ~CommandWriter();
    CommandWriter(const CommandWriter&) = delete;
    CommandWriter& operator=(const CommandWriter&) = delete;

    // False (nothing started) while a write is in progress or without a port.
    bool start(int portHandle, std::string bytes);
    bool busy() const { return busy_.load(); }
    // Abandons a write that keeps failing; used before the port is closed.
    void stop();

private:
    void run(serial::UniqueFd fd, std::string bytes);
    bool pause();

    Completion done_;
    std::thread thread_;
    std::atomic<bool> busy_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopRequested_ = false;
};

}  // namespace viewer
