#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "Loopback.h"
#include "PtyPair.h"
#include "ReceiverLink.h"
#include "Tty.h"
#include "Waiter.h"

using namespace viewer;
using namespace std::chrono_literals;

namespace {

const std::string kRmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";

struct LinkFixture : ::testing::Test {
    PtyPair pty;
    Collector<std::string> echoed;
    Collector<FixRecord> updates;
    ReceiverLink link{[this](std::string_view) { return pty.slavePath(); }};  // closes first

    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        link.setEchoSink([this](std::string_view line) { echoed.add(std::string(line)); });
        link.setStatusUpdate([this](const FixRecord& r) { updates.add(r); });
        ASSERT_TRUE(link.open());
    }
};

}  // namespace

TEST_F(LinkFixture, DropsLinesWithoutDollarAndEchoesAcceptedOnesWithTheirLineEnd) {
    pty.send("boot text\r\n\r\n$GPVTG,1,2*00\r\n$GPGGA,1,2,3,4,5,6,7,0.9,12.0,M*00\r\n" + kRmc);
    ASSERT_TRUE(echoed.waitForCount(2));
    ASSERT_TRUE(updates.waitForCount(1));
    const auto lines = echoed.items();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "$GPGGA,1,2,3,4,5,6,7,0.9,12.0,M*00\r");
    EXPECT_EQ(lines[1], kRmc.substr(0, kRmc.size() - 1));
    const FixRecord r = updates.items()[0];
    EXPECT_EQ(r.fixTime.hour, 12);
    EXPECT_DOUBLE_EQ(r.hdop, 0.9);
    EXPECT_EQ(link.fixRecord().course, 84);
}

TEST_F(LinkFixture, HandsOnA513ByteLineUnchangedAndStartsAfreshAfterIt) {
    std::string longLine = "$GPGGA,1,2,3,4,5,6,7,1.5,20.0,M,";
    longLine += std::string(513 - longLine.size(), '9');
    pty.send(longLine + "$GPGSA,A,3*00\r\n");
    ASSERT_TRUE(echoed.waitForCount(2));
    const auto lines = echoed.items();
    EXPECT_EQ(lines[0], longLine);
    EXPECT_EQ(lines[1], "$GPGSA,A,3*00\r");
    EXPECT_EQ(link.fixRecord().fixMode, '3');
}

TEST_F(LinkFixture, StatusUpdateOnlyAfterEachRmc) {
    pty.send("$GPGGA,,,,,,,,1.0,1.0,M*00\r\n$GPGSA,A,2*00\r\n" + kRmc + "$GPGGA,,,,,,,,1.0,1.0,M*00\r\n" + kRmc);
    ASSERT_TRUE(echoed.waitForCount(5));
    EXPECT_TRUE(updates.waitForCount(2));
    EXPECT_EQ(updates.items().size(), 2u);
}

TEST_F(LinkFixture, DeviceVanishingEndsReaderAndCloseStaysClean) {
    Collector<int> ended;
    link.setEndedHandler([&] { ended.add(1); });
    pty.send(kRmc);
    ASSERT_TRUE(updates.waitForCount(1));
    std::this_thread::sleep_for(50ms);  // unread input is lost when the master closes
    pty.hangUp();
    EXPECT_TRUE(ended.waitForCount(1));
    link.close();
    EXPECT_FALSE(link.isOpen());
    EXPECT_EQ(link.portHandle(), -1);
    link.close();
}

TEST(ReceiverLink, ConfiguresSupportedRatesAndFallsBackTo4800) {
    const int cases[][2] = {{4800, 4800}, {9600, 9600}, {14400, 14400}, {115200, 115200}, {12345, 4800}, {0, 4800}};
    for (const auto& c : cases) {
        PtyPair pty;
        ReceiverLink link([&](std::string_view) { return pty.slavePath(); });
        link.setBaudRate(c[0]);
        ASSERT_TRUE(link.open());
        serial::LineSettings s;
        ASSERT_EQ(serial::getLineSettings(link.portHandle(), s), 0);
        EXPECT_EQ(s.baud, static_cast<std::uint32_t>(c[1])) << c[0];
        EXPECT_EQ(s.dataBits, 8);
        EXPECT_EQ(s.parity, 0);
    }
}

TEST(ReceiverLink, OpenFailsForMissingOrBusyPortAndLeavesLinkClosed) {
    ReceiverLink missing([](std::string_view) { return std::string("/nonexistent/tty"); });
    EXPECT_FALSE(missing.open());
    EXPECT_FALSE(missing.isOpen());

    PtyPair pty;
    ReceiverLink first([&](std::string_view) { return pty.slavePath(); });
    ReceiverLink second([&](std::string_view) { return pty.slavePath(); });
    ASSERT_TRUE(first.open());
    EXPECT_FALSE(second.open());
    first.close();
    EXPECT_TRUE(second.open());
}

TEST(ReceiverLink, CloseWhileLinesArriveJoinsPromptly) {
    PtyPair pty;
    ReceiverLink link([&](std::string_view) { return pty.slavePath(); });
    Collector<std::string> echoed;
    link.setEchoSink([&](std::string_view line) { echoed.add(std::string(line)); });
    ASSERT_TRUE(link.open());
    std::atomic<bool> feeding{true};
    std::thread feeder([&] {
        const std::string line = "$GPGGA,,,,,,,,1.0,1.0,M*00\r\n";
        // Non-blocking writes: once the link is closed nobody drains the pty.
        while (feeding) {
            [[maybe_unused]] ssize_t n = ::write(pty.masterFd(), line.data(), line.size());
            std::this_thread::sleep_for(1ms);
        }
    });
    ASSERT_TRUE(echoed.waitForCount(3));
    link.close();
    feeding = false;
    feeder.join();
    EXPECT_FALSE(link.isOpen());
}

namespace {

template <typename Condition>
bool eventually(Condition done) {
    for (int i = 0; i < 1000 && !done(); ++i) std::this_thread::sleep_for(5ms);
    return done();
}

}  // namespace

TEST(NetworkLink, ReadsATcpSourceAndEndsAtTheDropAfterItsLastLine) {
    const LoopbackSocket bridge = loopbackSocket();
    Collector<std::string> echoed;
    std::atomic<bool> ended{false};
    ReceiverLink link;
    link.setPortName(bridge.url());
    link.setEchoSink([&](std::string_view line) { echoed.add(std::string(line)); });
    link.setEndedHandler([&] { ended = true; });
    ASSERT_TRUE(link.open());
    serial::UniqueFd peer = acceptWithin(bridge.fd.get());
    ASSERT_TRUE(peer.valid());
    ASSERT_TRUE(eventually([&] { return link.portHandle() >= 0; }));
    EXPECT_FALSE(link.readOnly());
    const std::string gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
    ::send(peer.get(), (gga + kRmc).data(), gga.size() + kRmc.size(), MSG_NOSIGNAL);
    peer.reset();
    ASSERT_TRUE(echoed.waitForCount(2));
    ASSERT_TRUE(eventually([&] { return ended.load(); }));
    EXPECT_EQ(echoed.items()[1], kRmc.substr(0, kRmc.size() - 1));
    EXPECT_TRUE(link.connectProblem().empty());
    link.close();
}

TEST(NetworkLink, ARefusedConnectionEndsTheLinkWithItsReasonAndCloseEndsAnAttempt) {
    const std::string url = "tcp://127.0.0.1:" + std::to_string(freeLoopbackPort());
    std::atomic<bool> ended{false};
    ReceiverLink link;
    link.setPortName(url);
    link.setEndedHandler([&] { ended = true; });
    ASSERT_TRUE(link.open());  // at once: the reader connects
    ASSERT_TRUE(eventually([&] { return ended.load(); }));
    EXPECT_NE(link.connectProblem().find("cannot connect"), std::string::npos) << link.connectProblem();
    link.close();

    ReceiverLink bad;
    bad.setPortName("tcp://no;such:1");
    EXPECT_FALSE(bad.open());
    EXPECT_FALSE(bad.isOpen());
}
