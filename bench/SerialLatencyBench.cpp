// Serial receive latency: a byte written on the far end of a pseudo-terminal
// until the port's listener thread has posted its notification, the first
// step of every received sentence's road to the window.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "NotifyingSerialPort.h"
#include "PtyPair.h"

namespace {

using Clock = std::chrono::steady_clock;

class TimingSink final : public serial::NotificationSink {
public:
    void post(uint32_t, uint32_t, uintptr_t) override {
        {
            std::lock_guard guard(lock_);
            ++posts_;
            postedAt_ = Clock::now();
        }
        changed_.notify_one();
    }
    size_t posts() {
        std::lock_guard guard(lock_);
        return posts_;
    }
    // The time of the first post after `count` posts, or nothing within a second.
    bool waitBeyond(size_t count, Clock::time_point& at) {
        std::unique_lock guard(lock_);
        if (!changed_.wait_for(guard, std::chrono::seconds(1), [&] { return posts_ > count; })) return false;
        at = postedAt_;
        return true;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    size_t posts_ = 0;
    Clock::time_point postedAt_;
};

void SerialByteToNotification(benchmark::State& state) {
    PtyPair pty;
    TimingSink sink;
    serial::NotifyingSerialPort port;
    if (!pty.ok() || port.openWithOwner(pty.slavePath(), &sink, 0x8001, 0, 2048, 2048) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    char buffer[64];
    for (auto _ : state) {
        const size_t before = sink.posts();
        const Clock::time_point sent = Clock::now();
        Clock::time_point posted;
        if (!pty.send("x") || !sink.waitBeyond(before, posted)) {
            state.SkipWithError("no notification");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(posted - sent).count());
        // Reading until the queue is empty re-arms the listener for the next byte.
        size_t count = 0;
        port.read(buffer, sizeof buffer, &count, 100);
    }
    port.close();
}
BENCHMARK(SerialByteToNotification)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
