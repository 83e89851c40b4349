#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "PtyPair.h"
#include "SerialPort.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using serial::SerialPort;

class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        ASSERT_EQ(port.open(pty.slavePath(), 2048, 2048), 0);
    }

    // Blocks until the receiver's bytes have reached the port's input queue.
    void awaitInput() {
        ASSERT_EQ(port.waitEvent(5000), 0);
        ASSERT_EQ(port.takeEventType() & serial::kEventRxChar, serial::kEventRxChar);
    }

    PtyPair pty;
    SerialPort port;
};

TEST_F(SerialPortTest, OpenAppliesTheDefaults) {
    EXPECT_EQ(port.baudRate(), 9600);
    EXPECT_EQ(port.dataBits(), 8);
    EXPECT_EQ(port.parity(), 0);
    EXPECT_EQ(port.stopBits(), 0);
    EXPECT_EQ(port.handshaking(), 0);
    EXPECT_EQ(port.eventMask(), 0x00C1u);
    EXPECT_EQ(port.lastError(), 0);
}

TEST_F(SerialPortTest, HeldPortFailsWithPlatformErrorAndOpensOnceFree) {
    SerialPort second;
    int32_t rc = second.open(pty.slavePath(), 2048, 2048);
    // EBUSY from TIOCEXCL for ordinary users; root passes that and meets the lock.
    EXPECT_TRUE(rc == EWOULDBLOCK || rc == EBUSY) << rc;
    EXPECT_FALSE(second.isOpen());
    EXPECT_EQ(second.baudRate(), -1);
    EXPECT_EQ(second.lastError(), serial::kInvalidHandle);

    port.close();
    ASSERT_EQ(second.open(pty.slavePath(), 2048, 2048), 0);
    EXPECT_EQ(port.open(pty.slavePath(), 2048, 2048), rc);
    second.close();
    EXPECT_EQ(port.open(pty.slavePath(), 2048, 2048), 0);
}

TEST_F(SerialPortTest, PortLockedByAnotherProgramIsRefused) {
    port.close();
    int other = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(port.open(pty.slavePath(), 2048, 2048), EWOULDBLOCK);
    EXPECT_FALSE(port.isOpen());
    ::close(other);
    EXPECT_EQ(port.open(pty.slavePath(), 2048, 2048), 0);
}

TEST_F(SerialPortTest, MissingDeviceFailsWithNotFound) {
    SerialPort other;
    EXPECT_EQ(other.open("/dev/no-such-receiver", 2048, 2048), ENOENT);
    EXPECT_FALSE(other.isOpen());
}

TEST_F(SerialPortTest, SecondOpenReturns1247AndKeepsThePortAsItWas) {
    ASSERT_EQ(port.setup(4800, 8, 0, 0), 0);
    EXPECT_EQ(port.open(pty.slavePath(), 2048, 2048), 1247);
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.baudRate(), 4800);
}

TEST(SerialPortClosed, EveryOperationReturnsInvalidHandle) {
    SerialPort port;
    char buf[8];
    size_t count = 99;
    EXPECT_EQ(port.setup(9600, 8, 0, 0), 6);
    EXPECT_EQ(port.setEventChar('\n', true), 6);
    EXPECT_EQ(port.setEventMask(1), 6);
    EXPECT_EQ(port.waitEvent(10), 6);
    EXPECT_EQ(port.setupHandshaking(0), 6);
    EXPECT_EQ(port.setupReadTimeouts(0), 6);
    EXPECT_EQ(port.writeText("x"), 6);
    EXPECT_EQ(port.read(buf, sizeof buf, &count), 6);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(port.purge(), 6);

    for (auto getter : {&SerialPort::baudRate, &SerialPort::dataBits, &SerialPort::parity, &SerialPort::stopBits,
                        &SerialPort::handshaking}) {
        EXPECT_EQ((port.*getter)(), -1);
        EXPECT_EQ(port.lastError(), 6);
    }
    EXPECT_EQ(port.eventMask(), 0u);
    EXPECT_EQ(port.lastError(), 6);
    EXPECT_EQ(port.eventChar(), 0);
    EXPECT_EQ(port.lineErrors(), 0u);
    EXPECT_FALSE(port.cts());
    EXPECT_EQ(port.lastError(), 6);
    EXPECT_EQ(port.close(), 0);
}

TEST_F(SerialPortTest, InvalidModesAreRefusedAndChangeNothing) {
    ASSERT_EQ(port.setupHandshaking(serial::kHandshakeSoftware), 0);
    EXPECT_EQ(port.setupHandshaking(3), static_cast<int32_t>(0x80070057));
    EXPECT_EQ(port.setupHandshaking(-1), static_cast<int32_t>(0x80070057));
    EXPECT_EQ(port.handshaking(), 2);

    ASSERT_EQ(port.setupReadTimeouts(serial::kReadBlocking), 0);
    EXPECT_EQ(port.setupReadTimeouts(2), static_cast<int32_t>(0x80070057));
    EXPECT_EQ(port.lastError(), static_cast<int32_t>(0x80070057));
    // Still blocking: a short read waits out its time-out.
    char buf[4];
    size_t count = 0;
    EXPECT_EQ(port.read(buf, sizeof buf, &count, 50), 1460);
}

// The pty driver forces CS8 and clears PARENB whatever is set, so data bits
// and the parity kind cannot be read back here; speed, stop bits and the
// parity check flag can.
TEST_F(SerialPortTest, BadLineSettingsAreRefusedAndChangeNothing) {
    ASSERT_EQ(port.setup(4800, 7, 2, 2), 0);
    EXPECT_EQ(port.setup(9600, 9, 0, 0), EINVAL);
    EXPECT_EQ(port.setup(9600, 8, 5, 0), EINVAL);
    EXPECT_EQ(port.setup(9600, 8, 0, 1), EINVAL);  // one and a half stop bits: none on Linux
    EXPECT_EQ(port.setup(0, 8, 0, 0), EINVAL);
    EXPECT_EQ(port.baudRate(), 4800);
    EXPECT_EQ(port.stopBits(), 2);
    serial::LineSettings s;
    ASSERT_EQ(serial::getLineSettings(port.nativeHandle(), s), 0);
    EXPECT_TRUE(s.parityCheck);
}

TEST_F(SerialPortTest, EveryOfferedRateReadsBack) {
    for (uint32_t baud : {1200u, 2400u, 4800u, 9600u, 19200u, 38400u, 57600u, 76800u, 115200u, 230400u}) {
        ASSERT_EQ(port.setup(baud, 8, 0, 0), 0) << baud;
        EXPECT_EQ(port.baudRate(), static_cast<int32_t>(baud));
    }
}

TEST_F(SerialPortTest, ParityCheckFlagIsOnExactlyWhenParityIsNotNone) {
    const struct {
        int parity;
        bool check;
    } rows[] = {{1, true}, {0, false}, {2, true}, {3, true}, {4, true}, {0, false}};
    for (const auto& row : rows) {
        ASSERT_EQ(port.setup(9600, 8, row.parity, 0), 0);
        serial::LineSettings s;
        ASSERT_EQ(serial::getLineSettings(port.nativeHandle(), s), 0);
        EXPECT_EQ(s.parityCheck, row.check) << row.parity;
    }
    // The flag is what the parity getter goes by: off reads as none.
    EXPECT_EQ(port.parity(), 0);
}

TEST_F(SerialPortTest, EventCharIsStoredAndCanJoinTheMask) {
    EXPECT_EQ(port.setEventChar('\n', false), 0);
    EXPECT_EQ(port.eventChar(), '\n');
    EXPECT_EQ(port.eventMask(), 0x00C1u);
    EXPECT_EQ(port.setEventChar('\n', true), 0);
    EXPECT_EQ(port.eventMask(), 0x00C3u);
}

TEST_F(SerialPortTest, NonBlockingReadReturnsWhatIsWaitingAtOnce) {
    ASSERT_TRUE(pty.send("$GPGSA\n"));
    awaitInput();
    char buf[100];
    size_t count = 0;
    auto start = Clock::now();
    EXPECT_EQ(port.read(buf, sizeof buf, &count), 0);
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(std::string(buf, count), "$GPGSA\n");
    EXPECT_EQ(port.read(buf, sizeof buf, &count), 0);
    EXPECT_EQ(count, 0u);
    EXPECT_LT(Clock::now() - start, 1s);
}

TEST_F(SerialPortTest, BlockingReadWaitsForTheCountOrTimesOut) {
    ASSERT_EQ(port.setupReadTimeouts(serial::kReadBlocking), 0);
    ASSERT_TRUE(pty.send("abc"));
    char buf[10];
    size_t count = 0;
    EXPECT_EQ(port.read(buf, sizeof buf, &count, 300), 1460);
    EXPECT_EQ(count, 3u);

    ASSERT_TRUE(pty.send("0123456789"));
    EXPECT_EQ(port.read(buf, sizeof buf, &count, 5000), 0);
    EXPECT_EQ(std::string(buf, count), "0123456789");
}

TEST_F(SerialPortTest, WriteBlocksUntilEverythingIsQueued) {
    const std::string sentence = "\r\n$PKTVL111,COLD*4C\r\n";
    size_t written = 0;
    EXPECT_EQ(port.writeText(sentence, &written), 0);
    EXPECT_EQ(written, sentence.size());
    EXPECT_EQ(pty.receive(sentence.size()), sentence);
}

TEST_F(SerialPortTest, ReceiveCharacterIsReportedOncePerArrival) {
    EXPECT_EQ(port.waitEvent(50), 1460);
    ASSERT_TRUE(pty.send("$GP"));
    awaitInput();
    // Still unread: not reported again.
    EXPECT_EQ(port.waitEvent(100), 1460);
    char buf[100];
    size_t count = 0;
    ASSERT_EQ(port.read(buf, sizeof buf, &count), 0);
    EXPECT_EQ(port.waitEvent(100), 1460);
    ASSERT_TRUE(pty.send("GGA"));
    awaitInput();
    EXPECT_EQ(port.takeEventType(), 0xFFFFFFFFu);
}

TEST_F(SerialPortTest, PurgeDiscardsWaitingInput) {
    ASSERT_TRUE(pty.send("stale bytes"));
    awaitInput();
    EXPECT_EQ(port.purge(), 0);
    char buf[100];
    size_t count = 5;
    EXPECT_EQ(port.read(buf, sizeof buf, &count), 0);
    EXPECT_EQ(count, 0u);
}

TEST_F(SerialPortTest, ModemLinesReadFalseWhereTheDriverHasNone) {
    EXPECT_FALSE(port.cts());
    EXPECT_NE(port.lastError(), 0);  // ENOTTY on a pseudo-terminal
    EXPECT_FALSE(port.dsr());
    EXPECT_EQ(port.lineErrors(), 0u);
    EXPECT_EQ(port.lastError(), 0);
}

TEST_F(SerialPortTest, HangUpIsReportedOnceThenEveryCallFailsAtOnce) {
    pty.hangUp();
    ASSERT_EQ(port.waitEvent(5000), 0);
    EXPECT_EQ(port.takeEventType(), serial::kEventError);
    EXPECT_TRUE(port.hungUp());

    auto start = Clock::now();
    EXPECT_EQ(port.waitEvent(serial::kInfinite), EIO);
    char buf[100];
    size_t count = 9;
    EXPECT_EQ(port.read(buf, sizeof buf, &count), EIO);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(port.writeText("$PKTVL600*63\r\n"), EIO);
    EXPECT_LT(Clock::now() - start, 1s);
    EXPECT_EQ(port.close(), 0);
}

}  // namespace
