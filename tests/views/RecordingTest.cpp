#include <NmeaLog.h>
#include <ReplaySpeed.h>
#include <Stopwatch.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "TempDir.h"

namespace views {
namespace {

using namespace std::string_literals;
using test::readAll;
using test::TempDir;

TEST(NmeaLogTest, WritesExactlyTheBytesGiven) {
    TempDir dir;
    NmeaLog log;
    ASSERT_TRUE(log.open(dir.file("log.txt")));
    EXPECT_TRUE(log.write("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"));
    EXPECT_TRUE(log.write("$GPGSA,A,3"));
    EXPECT_TRUE(log.write(std::string_view("\0\xff\r", 3)));
    log.close();
    EXPECT_FALSE(log.isOpen());
    EXPECT_EQ(readAll(dir.file("log.txt")),
              "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n$GPGSA,A,3\0\xff\r"s);
}

TEST(NmeaLogTest, FlushMakesEveryByteVisibleWhileOpen) {
    TempDir dir;
    NmeaLog log;
    ASSERT_TRUE(log.open(dir.file("log.txt")));
    log.write("$GPRMC,1\r\n");
    EXPECT_TRUE(log.flush());
    EXPECT_EQ(readAll(dir.file("log.txt")), "$GPRMC,1\r\n");
}

TEST(NmeaLogTest, DestructionKeepsWhatWasWritten) {
    TempDir dir;
    {
        NmeaLog log;
        ASSERT_TRUE(log.open(dir.file("log.txt")));
        log.write("$GPGSV,3,1,10\r\n");
    }
    EXPECT_EQ(readAll(dir.file("log.txt")), "$GPGSV,3,1,10\r\n");
}

TEST(NmeaLogTest, OpenTruncatesAnExistingFile) {
    TempDir dir;
    const std::string path = dir.write("old.txt", "older recording\r\n");
    EXPECT_TRUE(NmeaLog::exists(path));
    NmeaLog log;
    ASSERT_TRUE(log.open(path));
    log.close();
    EXPECT_EQ(readAll(path), "");
}

TEST(NmeaLogTest, OpenFailureIsReportedAndTheLogStaysClosed) {
    TempDir dir;
    NmeaLog log;
    EXPECT_FALSE(NmeaLog::exists(dir.file("missing/log.txt")));
    EXPECT_FALSE(log.open(dir.file("missing/log.txt")));
    EXPECT_FALSE(log.isOpen());
    EXPECT_FALSE(log.write("$GPGGA\r\n"));
    EXPECT_FALSE(log.flush());
}

// A disk with room for `diskRoom` more bytes: a write past it is cut short,
// the next one fails with ENOSPC, as write(2) does on a full filesystem.
std::size_t diskRoom = 0;
ssize_t fillingDisk(int fd, const void* bytes, std::size_t count) {
    if (diskRoom == 0) {
        errno = ENOSPC;
        return -1;
    }
    const std::size_t taken = std::min(count, diskRoom);
    diskRoom -= taken;
    return ::write(fd, bytes, taken);
}

TEST(NmeaLogTest, AFullDiskStopsTheLogAndTellsHowMuchIsMissing) {
    TempDir dir;
    const std::string line = "$GPGSV,3,1,10,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45*7A\r\n";
    diskRoom = 65536;
    NmeaLog log(fillingDisk);
    ASSERT_TRUE(log.open(dir.file("log.txt")));
    std::size_t given = 0;
    bool taken = true;
    while (taken && given < 134000) {
        taken = log.write(line) && log.flush();
        given += line.size();
    }
    EXPECT_FALSE(taken);
    EXPECT_FALSE(log.isOpen()) << "a failed write stops the log";
    EXPECT_EQ(log.error(), ENOSPC);
    EXPECT_EQ(log.bytesKept(), 65536u);
    EXPECT_EQ(log.bytesGiven(), given);
    EXPECT_FALSE(log.write(line));
    EXPECT_FALSE(log.close()) << "a log with bytes missing never closes as whole";
    EXPECT_EQ(readAll(dir.file("log.txt")).size(), 65536u);

    ASSERT_TRUE(log.open(dir.file("next.txt")));
    EXPECT_EQ(log.error(), 0);
    diskRoom = 1 << 20;
    EXPECT_TRUE(log.write(line));
    EXPECT_TRUE(log.close());
}

// The same through the system: /dev/full takes nothing, at the flush or, for
// text still buffered, at the close.
TEST(NmeaLogTest, DevFullFailsAtTheFlushOrTheClose) {
    for (const bool flushFirst : {true, false}) {
        NmeaLog log;
        ASSERT_TRUE(log.open("/dev/full"));
        EXPECT_TRUE(log.write("$GPGGA,1*00\r\n")) << "buffered";
        if (flushFirst) {
            EXPECT_FALSE(log.flush());
            EXPECT_FALSE(log.isOpen());
        }
        EXPECT_FALSE(log.close());
        EXPECT_EQ(log.error(), ENOSPC);
        EXPECT_EQ(log.bytesKept(), 0u);
        EXPECT_EQ(log.bytesGiven(), 13u);
    }
}

TEST(NmeaLogTest, AFifoWithoutReaderIsRefusedWithoutWaiting) {
    TempDir dir;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    NmeaLog log;
    EXPECT_FALSE(log.open(fifo));
    EXPECT_FALSE(log.isOpen());
}

TEST(StopwatchTest, ShowsHoursMinutesSecondsWrappingAtADay) {
    struct Case {
        unsigned ticks;
        const char* text;
    };
    for (Case c : {Case{0, "00:00:00"}, Case{60, "00:01:00"}, Case{3600, "01:00:00"}, Case{3661, "01:01:01"},
                   Case{86399, "23:59:59"}, Case{86400, "00:00:00"}}) {
        Stopwatch w;
        EXPECT_TRUE(w.toggle());
        for (unsigned i = 0; i < c.ticks; ++i) w.tick();
        EXPECT_EQ(w.text(), c.text) << c.ticks;
    }
}

TEST(StopwatchTest, StopKeepsTheTimeAndRestartBeginsAtZero) {
    Stopwatch w;
    w.toggle();
    for (int i = 0; i < 75; ++i) w.tick();
    EXPECT_FALSE(w.toggle());
    EXPECT_FALSE(w.running());
    EXPECT_EQ(w.text(), "00:01:15");
    EXPECT_TRUE(w.toggle());
    EXPECT_EQ(w.text(), "00:00:00");
}

TEST(ReplaySpeedTest, PeriodsOfTheSelector) {
    EXPECT_EQ(kReplaySpeeds[kDefaultReplaySpeed].item, "X10");
    EXPECT_EQ(replayPeriodMs(kDefaultReplaySpeed), 100);
    EXPECT_EQ(replayPeriodMs(0), 1000);
    EXPECT_EQ(kReplaySpeeds[9].item, "X60");
    EXPECT_EQ(replayPeriodMs(9), 16);
    EXPECT_EQ(replayPeriodMs(-1), 100);
    EXPECT_EQ(kReplaySpeeds[10].item, "Max");
    EXPECT_EQ(replayPeriodMs(10), kAsFastAsItPaints);
    EXPECT_EQ(replayPeriodMs(11), 100);
}

}  // namespace
}  // namespace views
