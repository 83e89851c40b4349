#include <gtest/gtest.h>
#include <sys/file.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "PtyPair.h"
#include "Tty.h"

namespace {

using namespace std::chrono_literals;
using serial::IoResult;

class TtyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        ASSERT_EQ(serial::openTtyExclusive(pty.slavePath(), fd), 0);
        ASSERT_EQ(serial::makeRaw(fd.get()), 0);
    }
    void TearDown() override { serial::closeTtyExclusive(fd); }

    PtyPair pty;
    serial::UniqueFd fd;
    char buf[64] = {};
};

TEST_F(TtyTest, SecondExclusiveOpenIsRefusedUntilTheFirstCloses) {
    serial::UniqueFd other;
    int e = serial::openTtyExclusive(pty.slavePath(), other);
    EXPECT_TRUE(e == EWOULDBLOCK || e == EBUSY) << e;
    EXPECT_FALSE(other.valid());
    serial::closeTtyExclusive(fd);
    EXPECT_EQ(serial::openTtyExclusive(pty.slavePath(), other), 0);
    serial::closeTtyExclusive(other);
}

TEST_F(TtyTest, ReadReturnsWhatIsWaitingWithoutWaitingForTheFullCount) {
    ASSERT_TRUE(pty.send("$GPGGA"));
    IoResult r = serial::readWithTimeout(fd.get(), buf, sizeof buf, 2000);
    EXPECT_EQ(r.status, IoResult::Done);
    EXPECT_EQ(std::string(buf, r.count), "$GPGGA");
}

TEST_F(TtyTest, ReadEndsOnTimeOutCancelAndHangUp) {
    EXPECT_EQ(serial::readWithTimeout(fd.get(), buf, sizeof buf, 50).status, IoResult::TimedOut);

    serial::WakeFd stop;
    ASSERT_TRUE(stop.valid());
    std::thread canceller([&] {
        std::this_thread::sleep_for(50ms);
        stop.signal();
    });
    EXPECT_EQ(serial::readWithTimeout(fd.get(), buf, sizeof buf, -1, stop.fd()).status, IoResult::Cancelled);
    canceller.join();

    pty.hangUp();
    EXPECT_EQ(serial::readWithTimeout(fd.get(), buf, sizeof buf, -1).status, IoResult::HungUp);
    EXPECT_EQ(serial::readWithTimeout(fd.get(), buf, sizeof buf, -1).status, IoResult::HungUp);
}

TEST_F(TtyTest, WriteAllDeliversEveryByte) {
    const std::string sentence = "\r\n$PKTVL111,HOT*1B\r\n";
    IoResult r = serial::writeAll(fd.get(), sentence.data(), sentence.size(), -1);
    EXPECT_EQ(r.status, IoResult::Done);
    EXPECT_EQ(r.count, sentence.size());
    EXPECT_EQ(pty.receive(sentence.size()), sentence);
}

TEST_F(TtyTest, LineSettingsRoundTripIncludingRatesWithoutABCode) {
    // A pty keeps speed, stop bits and INPCK; it forces CS8 and no parity bit.
    ASSERT_EQ(serial::setLineSettings(fd.get(), serial::LineSettings{76800, 7, 1, 2}), 0);
    serial::LineSettings back;
    ASSERT_EQ(serial::getLineSettings(fd.get(), back), 0);
    EXPECT_EQ(back.baud, 76800u);
    EXPECT_EQ(back.stopBits, 2);
    EXPECT_TRUE(back.parityCheck);

    EXPECT_EQ(serial::setLineSettings(fd.get(), serial::LineSettings{9600, 8, 0, 1}), EINVAL);
    ASSERT_EQ(serial::getLineSettings(fd.get(), back), 0);
    EXPECT_EQ(back.baud, 76800u);
    EXPECT_TRUE(back.parityCheck);
}

}  // namespace
