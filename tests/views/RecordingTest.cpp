#include <NmeaLog.h>
#include <ReplaySpeed.h>
#include <Stopwatch.h>
#include <gtest/gtest.h>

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
    EXPECT_EQ(replayPeriodMs(10), 100);
}

}  // namespace
}  // namespace views
