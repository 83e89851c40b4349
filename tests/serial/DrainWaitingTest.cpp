#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "DrainWaiting.h"
#include "PtyPair.h"
#include "SerialPort.h"

namespace {

using namespace std::chrono_literals;

class DrainWaitingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        ASSERT_EQ(port.open(pty.slavePath(), 2048, 2048), serial::kOk);
    }
    // The receiver sends `bytes`; returns once all of them wait in the port's queue.
    void arrive(const std::string& bytes) {
        ASSERT_TRUE(pty.send(bytes));
        int waiting = 0;
        for (int i = 0; i < 500 && waiting < static_cast<int>(bytes.size()); ++i) {
            ::ioctl(port.nativeHandle(), FIONREAD, &waiting);
            if (waiting < static_cast<int>(bytes.size())) std::this_thread::sleep_for(2ms);
        }
        ASSERT_EQ(waiting, static_cast<int>(bytes.size()));
    }
    bool drain(int maxChunks) {
        return serial::drainWaiting(port, 100, maxChunks, [this](std::string_view c) {
            sizes.push_back(c.size());
            got += c;
        });
    }

    PtyPair pty;
    serial::SerialPort port;
    std::vector<std::size_t> sizes;
    std::string got;
};

std::string bytesOf(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('A' + i % 26);
    return s;
}

TEST_F(DrainWaitingTest, ReadsChunksUntilAShortOneAndHandsOnlyBytesOver) {
    struct Case {
        std::size_t waiting;
        std::vector<std::size_t> chunks;
    };
    const Case cases[] = {
        {0, {}}, {42, {42}}, {250, {100, 100, 50}}, {200, {100, 100}},  // the empty read that ends it is no chunk
    };
    for (const Case& k : cases) {
        sizes.clear();
        got.clear();
        const std::string sent = bytesOf(k.waiting);
        if (k.waiting > 0) arrive(sent);
        EXPECT_FALSE(drain(0)) << k.waiting;
        EXPECT_EQ(sizes, k.chunks) << k.waiting;
        EXPECT_EQ(got, sent) << k.waiting;
    }
}

TEST_F(DrainWaitingTest, ASliceLimitLeavesTheRestForTheNextCall) {
    const std::string sent = bytesOf(450);
    arrive(sent);
    EXPECT_TRUE(drain(2));
    EXPECT_EQ(sizes, (std::vector<std::size_t>{100, 100}));
    EXPECT_TRUE(drain(2));
    EXPECT_FALSE(drain(2));
    EXPECT_EQ(sizes, (std::vector<std::size_t>{100, 100, 100, 100, 50}));
    EXPECT_EQ(got, sent);

    // Exactly the limit's worth: the slice cannot know the queue is empty.
    sizes.clear();
    arrive(bytesOf(200));
    EXPECT_TRUE(drain(2));
    EXPECT_FALSE(drain(2));
    EXPECT_EQ(sizes, (std::vector<std::size_t>{100, 100}));
}

TEST_F(DrainWaitingTest, AShortReadReArmsTheArrivalEvent) {
    arrive(bytesOf(150));
    ASSERT_EQ(port.waitEvent(1000), serial::kOk);
    EXPECT_EQ(port.takeEventType() & serial::kEventRxChar, serial::kEventRxChar);
    drain(0);
    arrive("$GPGGA\r\n");
    ASSERT_EQ(port.waitEvent(1000), serial::kOk);
    EXPECT_EQ(port.takeEventType() & serial::kEventRxChar, serial::kEventRxChar);
}

TEST_F(DrainWaitingTest, AHungUpPortEndsTheLoop) {
    arrive(bytesOf(30));
    pty.hangUp();
    EXPECT_FALSE(drain(0));
    EXPECT_FALSE(drain(0));
}

}  // namespace
