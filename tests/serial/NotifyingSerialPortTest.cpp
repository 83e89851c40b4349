#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "MessageRegistry.h"
#include "NotifyingSerialPort.h"
#include "PtyPair.h"

namespace {

using namespace std::chrono_literals;
using serial::NotifyingSerialPort;

struct Post {
    uint32_t message;
    uint32_t first;
    uintptr_t second;
};

// Records what the listener posts; optionally lingers inside post() so a
// test can close the port while a post is under way.
class RecordingSink : public serial::NotificationSink {
public:
    void post(uint32_t message, uint32_t first, uintptr_t second) override {
        inPost = true;
        std::this_thread::sleep_for(linger.load());
        {
            std::lock_guard guard(lock);
            posts.push_back({message, first, second});
        }
        inPost = false;
        changed.notify_all();
    }

    bool waitForPosts(size_t n, std::chrono::milliseconds timeout = 5s) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, timeout, [&] { return posts.size() >= n; });
    }

    std::vector<Post> snapshot() {
        std::lock_guard guard(lock);
        return posts;
    }

    // Set by the test thread while the listener may be reading it.
    std::atomic<std::chrono::milliseconds> linger{std::chrono::milliseconds(0)};
    std::atomic<bool> inPost{false};

private:
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Post> posts;
};

double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

class NotifyingSerialPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        ASSERT_EQ(port.openWithOwner(pty.slavePath(), &sink, 0x8001, 42, 2048, 2048), 0);
        ASSERT_TRUE(port.listening());
    }

    // What the desktop window does on a notification: 100-byte chunks
    // until one comes back short.
    std::string readAllWaiting() {
        std::string out;
        char buf[100];
        size_t count = 0;
        do {
            if (port.read(buf, sizeof buf, &count) != 0) break;
            out.append(buf, count);
        } while (count == sizeof buf);
        return out;
    }

    PtyPair pty;
    RecordingSink sink;
    NotifyingSerialPort port;
};

TEST_F(NotifyingSerialPortTest, ABurstGivesOneNotificationCarryingTheParameter) {
    const std::string burst(500, 'x');
    ASSERT_TRUE(pty.send(burst));
    ASSERT_TRUE(sink.waitForPosts(1));
    std::this_thread::sleep_for(300ms);
    auto posts = sink.snapshot();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].message, 0x8001u);
    EXPECT_EQ(posts[0].first, 0x0001u);
    EXPECT_EQ(posts[0].second, 42u);

    std::string got = readAllWaiting();
    // The pty may still be handing over the tail of the burst.
    while (got.size() < burst.size() && sink.waitForPosts(sink.snapshot().size() + 1)) got += readAllWaiting();
    EXPECT_EQ(got, burst);

    size_t before = sink.snapshot().size();
    ASSERT_TRUE(pty.send("$GPRMC"));
    ASSERT_TRUE(sink.waitForPosts(before + 1));
    EXPECT_EQ(readAllWaiting(), "$GPRMC");
}

TEST_F(NotifyingSerialPortTest, CloseDuringAWaitEndsTheListenerAndNothingFollows) {
    EXPECT_EQ(port.close(), 0);
    EXPECT_FALSE(port.listening());
    EXPECT_FALSE(port.isOpen());
    ASSERT_TRUE(pty.send("$GPGGA,,,,,,0,00,,,M,,M,,*66\r\n"));
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(sink.snapshot().empty());
}

TEST_F(NotifyingSerialPortTest, CloseWaitsForAPostUnderWay) {
    sink.linger = 300ms;
    ASSERT_TRUE(pty.send("$"));
    for (int i = 0; i < 500 && !sink.inPost; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(sink.inPost);
    EXPECT_EQ(port.close(), 0);
    EXPECT_FALSE(sink.inPost);
    EXPECT_EQ(sink.snapshot().size(), 1u);
    ASSERT_TRUE(pty.send("more"));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(sink.snapshot().size(), 1u);
}

TEST_F(NotifyingSerialPortTest, VanishingReceiverEndsTheListenerAfterOneNotification) {
    pty.hangUp();
    ASSERT_TRUE(sink.waitForPosts(1));
    const double cpuBefore = processCpuSeconds();
    std::this_thread::sleep_for(1s);
    const double cpuUsed = processCpuSeconds() - cpuBefore;

    auto posts = sink.snapshot();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].first & 0xFFFF, serial::kEventError);
    EXPECT_FALSE(port.listening());
    EXPECT_LT(cpuUsed, 0.3) << "listener spinning after hang-up";

    char buf[100];
    size_t count = 7;
    EXPECT_NE(port.read(buf, sizeof buf, &count), 0);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(port.close(), 0);
}

TEST_F(NotifyingSerialPortTest, ReopensWithAFreshListener) {
    ASSERT_EQ(port.close(), 0);
    ASSERT_EQ(port.openWithOwner(pty.slavePath(), &sink, 0x8002, 7, 2048, 2048), 0);
    ASSERT_TRUE(pty.send("$"));
    ASSERT_TRUE(sink.waitForPosts(1));
    EXPECT_EQ(sink.snapshot()[0].message, 0x8002u);
    EXPECT_EQ(sink.snapshot()[0].second, 7u);
}

TEST_F(NotifyingSerialPortTest, FailedOpenStartsNoListener) {
    NotifyingSerialPort other;
    EXPECT_NE(other.openWithOwner(pty.slavePath(), &sink, 0, 0, 2048, 2048), 0);
    EXPECT_FALSE(other.isOpen());
    EXPECT_FALSE(other.listening());
    EXPECT_EQ(port.openWithOwner(pty.slavePath(), &sink, 0, 0, 2048, 2048), 1247);
    EXPECT_EQ(other.openWithOwner("/dev/no-such-receiver", nullptr, 0, 0, 2048, 2048),
              static_cast<int32_t>(0x80070057));
}

TEST(MessageRegistry, SameNameSameIdAndMessageZeroSelectsTheDefault) {
    const uint32_t id = serial::registerMessage("VantelSerialNotify");
    EXPECT_NE(id, 0u);
    EXPECT_EQ(serial::registerMessage("VantelSerialNotify"), id);
    EXPECT_NE(serial::registerMessage("SomeOtherMessage"), id);

    PtyPair pty;
    RecordingSink sink;
    NotifyingSerialPort port;
    ASSERT_EQ(port.openWithOwner(pty.slavePath(), &sink, 0, 0, 2048, 2048), 0);
    ASSERT_TRUE(pty.send("$"));
    ASSERT_TRUE(sink.waitForPosts(1));
    EXPECT_EQ(sink.snapshot()[0].message, id);
}

}  // namespace
