#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "OrdinaryOpen.h"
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

// Another program holding the slave: opened with `exclusive` the way the
// tools open a port, else plainly, as cat does. Ends on a signal only.
class Holder {
public:
    Holder(const std::string& path, bool exclusive) {
        int ready[2];
        if (pipe(ready) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            serial::UniqueFd fd;
            const bool ok = exclusive ? serial::openTtyExclusive(path, fd) == 0
                                      : (fd.reset(::open(path.c_str(), O_RDONLY | O_NOCTTY)), fd.valid());
            const char c = ok ? '1' : '0';
            [[maybe_unused]] ssize_t n = ::write(ready[1], &c, 1);
            for (;;) pause();
        }
        char c = 0;
        held_ = pid_ > 0 && ::read(ready[0], &c, 1) == 1 && c == '1';
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~Holder() { end(SIGKILL); }
    bool held() const { return held_; }
    int pid() const { return pid_; }
    void end(int signal) {
        if (pid_ <= 0) return;
        kill(pid_, signal);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    bool held_ = false;
};

// On a pseudo-terminal the exclusive flag lives as long as the master, not
// the descriptor that set it: a holder killed without closing the port
// would keep every ordinary user out with EBUSY for good.
TEST(TtyExclusive, APortHeldByAKilledProgramOpensForAnOrdinaryUser) {
    for (const int signal : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        PtyPair pty;
        ASSERT_TRUE(pty.ok());
        Holder holder(pty.slavePath(), true);
        ASSERT_TRUE(holder.held());
        EXPECT_EQ(openAsOrdinaryUser(pty.slavePath()), EWOULDBLOCK) << "held: the lock keeps others out";
        holder.end(signal);
        EXPECT_EQ(openAsOrdinaryUser(pty.slavePath()), 0);
    }
}

// The exclusive open cannot keep out a program that opened the port first
// without locking it; such a program can at least be named.
TEST(TtyExclusive, OtherOpenersNamesAProgramThatHeldThePortWithoutALock) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    serial::UniqueFd fd;
    {
        Holder plain(pty.slavePath(), false);
        ASSERT_TRUE(plain.held());
        ASSERT_EQ(serial::openTtyExclusive(pty.slavePath(), fd), 0) << "no lock to meet";
        const auto others = serial::otherOpeners(fd.get());
        ASSERT_EQ(others.size(), 1u);
        EXPECT_EQ(others[0].pid, plain.pid());
        EXPECT_FALSE(others[0].name.empty());
        EXPECT_EQ(serial::openersText(others), others[0].name + " (pid " + std::to_string(plain.pid()) + ")");
    }
    EXPECT_TRUE(serial::otherOpeners(fd.get()).empty()) << "this process and the master's holder do not count";
    serial::closeTtyExclusive(fd);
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
