#include <ReplayReader.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <vector>

#include "PtyPair.h"
#include "ReplayCutter.h"
#include "TempDir.h"

namespace views {
namespace {

using test::TempDir;
using Events = std::vector<std::string>;

// Records what a tick hands out, in order: "epoch", "parse:<line>",
// "echo:<block>".
struct Recorder : ReplaySink {
    Events events;
    void epochPassed() override { events.push_back("epoch"); }
    void parseLine(std::string_view line) override { events.push_back("parse:" + std::string(line)); }
    void echoBlock(std::string_view block) override { events.push_back("echo:" + std::string(block)); }
};

struct Ticked {
    ReplayReader::Tick result;
    Events events;
};

Ticked tickOnce(ReplayReader& reader) {
    Recorder r;
    const ReplayReader::Tick t = reader.tick(r);
    return {t, r.events};
}

class ReplayReaderTest : public ::testing::Test {
protected:
    void openFile(const std::string& bytes) {
        ASSERT_EQ(reader.open(dir.write("replay.txt", bytes)), ReplayReader::Opened::ok);
    }
    TempDir dir;
    ReplayReader reader;
};

TEST_F(ReplayReaderTest, EpochsEndAtGgaWhichIsParsedAtTheNextTick) {
    // The checksums are all wrong: a replay parses regardless.
    openFile(
        "$GPGSA,a*00\r\n$GPGSV,b*00\r\n$GPGGA,1*00\r\n"
        "$GPRMC,c*00\r\n$GPGGA,2*00\r\n"
        "$GPGSA,d*00\r\n");
    Ticked t = tickOnce(reader);
    EXPECT_EQ(t.result, ReplayReader::Tick::Running);
    EXPECT_EQ(t.events, (Events{"parse:$GPGSA,a*00", "parse:$GPGSV,b*00", "echo:$GPGSA,a*00\r\n$GPGSV,b*00\r\n"}));
    EXPECT_EQ(reader.epoch(), 0u);

    t = tickOnce(reader);
    EXPECT_EQ(t.result, ReplayReader::Tick::Running);
    EXPECT_EQ(t.events,
              (Events{"epoch", "parse:$GPGGA,1*00", "parse:$GPRMC,c*00", "echo:$GPGGA,1*00\r\n$GPRMC,c*00\r\n"}));
    EXPECT_EQ(reader.epoch(), 1u);

    t = tickOnce(reader);
    EXPECT_EQ(t.result, ReplayReader::Tick::EndOfFile);
    EXPECT_EQ(t.events,
              (Events{"epoch", "parse:$GPGGA,2*00", "parse:$GPGSA,d*00", "echo:$GPGGA,2*00\r\n$GPGSA,d*00\r\n"}));
    EXPECT_FALSE(reader.isOpen());

    t = tickOnce(reader);
    EXPECT_EQ(t.result, ReplayReader::Tick::EndOfFile);
    EXPECT_TRUE(t.events.empty());
}

TEST_F(ReplayReaderTest, LinesThatOnlyLookLikeGgaDoNotEndAnEpoch) {
    openFile("$GPGGAX,1*00\r\n$GPGGA\r\n$GPGGA,2*00\r\n");
    const Ticked t = tickOnce(reader);
    EXPECT_EQ(t.events, (Events{"parse:$GPGGAX,1*00", "parse:$GPGGA", "echo:$GPGGAX,1*00\r\n$GPGGA\r\n"}));
}

TEST_F(ReplayReaderTest, FileWithoutGgaIsRead30LinesPerTick) {
    std::string bytes;
    for (int i = 0; i < 70; ++i) bytes += "$GPGSV,3,1,12*00\r\n";
    openFile(bytes);
    std::vector<int> parsedPerTick;
    ReplayReader::Tick result = ReplayReader::Tick::Running;
    while (result == ReplayReader::Tick::Running) {
        const Ticked t = tickOnce(reader);
        result = t.result;
        parsedPerTick.push_back(static_cast<int>(std::count_if(
            t.events.begin(), t.events.end(), [](const std::string& e) { return e.starts_with("parse:"); })));
        ASSERT_LT(parsedPerTick.size(), 10u);
    }
    EXPECT_EQ(parsedPerTick, (std::vector<int>{30, 30, 10}));
}

// Whatever the file holds, the blocks echoed from its start to its end are
// the file, byte for byte; only sentences reach the parser.
TEST_F(ReplayReaderTest, EveryShapeOfFileIsEchoedWholeAndOnlySentencesAreParsed) {
    struct Case {
        const char* name;
        std::string bytes;
        Events parsed;
        int epochs;
    };
    const Case cases[] = {
        {"last line without line end", "$GPGSV,x*00\r\n$GPGSA,y", {"$GPGSV,x*00"}, 0},
        {"sentence cut off by the next $", "$GPGSA,1$GPGSV,2*00\r\n", {"$GPGSV,2*00"}, 0},
        {"text line", "hello receiver\r\n", {}, 0},
        {"LF ends a line as CR does", "$GPGSA,1\n$GPGSV,2\r\n", {"$GPGSA,1", "$GPGSV,2"}, 0},
        {"CR alone ends lines", "$GPGGA,1\r$GPGSA,2\r$GPGGA,3\r", {"$GPGGA,1", "$GPGSA,2", "$GPGGA,3"}, 2},
        {"empty lines between", "$GPGGA,1\r\n\r\n\n\r$GPGSA,2\n\n", {"$GPGGA,1", "$GPGSA,2"}, 1},
        {"comment lines, even with a $ in them",
         "# logged by hand: $GPGGA,0\r\n$GPGGA,1\r\n#$GPGGA,2\n$GPGSA,3\r\n",
         {"$GPGGA,1", "$GPGSA,3"},
         1},
        {"byte-order mark", "\xEF\xBB\xBF$GPGGA,1\r\n$GPGSA,2\r\n", {"$GPGGA,1", "$GPGSA,2"}, 1},
        {"byte-order mark before a comment", "\xEF\xBB\xBF# $GPGGA,0\r\n$GPGSA,2\r\n", {"$GPGSA,2"}, 0},
        {"empty file", "", {}, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(reader.open(dir.write("case.txt", c.bytes)), ReplayReader::Opened::ok) << c.name;
        Recorder r;
        for (int i = 0; i < 20 && reader.tick(r) == ReplayReader::Tick::Running; ++i) {
        }
        EXPECT_FALSE(reader.isOpen()) << c.name;
        std::string echoed;
        Events parsed;
        int epochs = 0;
        for (const std::string& e : r.events) {
            if (e.starts_with("echo:")) echoed += e.substr(5);
            if (e.starts_with("parse:")) parsed.push_back(e.substr(6));
            epochs += e == "epoch";
        }
        EXPECT_EQ(echoed, c.bytes) << c.name;
        EXPECT_EQ(parsed, c.parsed) << c.name;
        EXPECT_EQ(epochs, c.epochs) << c.name;
    }
}

// Random recordings of every shape, some longer than a read of the file:
// whatever the reader takes line by line or a run at a time, it echoes the
// whole text and parses what the line cutter, fed byte by byte, cuts.
TEST_F(ReplayReaderTest, ParsesWhatTheCutterCutsInRandomRecordings) {
    std::mt19937 random(20261226);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const char* const starts[] = {"$GPGGA,", "$GNGGA,", "$GPGSA,", "$GPGSV,", "# note $GPGGA,", "text ", "$", ""};
    const char* const ends[] = {"\r\n", "\n", "\r", "\n\r", "\r\n\r\n", "$", ""};
    for (int file = 0; file < 60; ++file) {
        std::string bytes = pick(8) == 0 ? "\xEF\xBB\xBF" : "";
        const std::size_t size = pick(3) == 0 ? 150'000 : 3'000;
        while (bytes.size() < size) {
            bytes += starts[pick(8)];
            // Now and then a line about as long as the longest one parsed.
            const int length = pick(10) == 0 ? 1990 + pick(20) : pick(90);
            for (int k = 0; k < length; ++k) bytes += "0123456789,.*ABCxyz$#\t"[pick(pick(50) == 0 ? 23 : 19)];
            bytes += ends[pick(7)];
        }
        Events expected;
        std::size_t epochs = 0;
        ReplayCutter cutter("GGA", bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0, ReplayReader::kBytesPerPass);
        // A last line without a line end is shown, never parsed.
        for (char c : bytes)
            if (cutter.push(c) && cutter.isSentence()) {
                expected.push_back(std::string(cutter.line()));
                epochs += cutter.isEpochStart() ? 1 : 0;
            }

        ASSERT_EQ(reader.open(dir.write("random.txt", bytes)), ReplayReader::Opened::ok);
        Recorder r;
        for (int i = 0; i < 100'000 && reader.tick(r) == ReplayReader::Tick::Running; ++i) {
        }
        std::string echoed;
        Events parsed;
        for (const std::string& e : r.events) {
            if (e.starts_with("echo:")) echoed += e.substr(5);
            if (e.starts_with("parse:")) parsed.push_back(e.substr(6));
        }
        ASSERT_EQ(echoed.size(), bytes.size()) << "file " << file;
        ASSERT_TRUE(echoed == bytes) << "file " << file;
        ASSERT_EQ(parsed, expected) << "file " << file;
        EXPECT_EQ(reader.epoch(), epochs) << "file " << file;
    }
}

TEST_F(ReplayReaderTest, ANewReplayForgetsTheHeldGga) {
    openFile("$GPGSA,x*00\r\n$GPGGA,old*00\r\n");
    tickOnce(reader);
    ASSERT_EQ(reader.open(dir.write("second.txt", "$GPGSA,new*00\r\n")), ReplayReader::Opened::ok);
    const Ticked t = tickOnce(reader);
    EXPECT_EQ(t.events, (Events{"parse:$GPGSA,new*00", "echo:$GPGSA,new*00\r\n"}));
}

// Logs recorded on Linux end lines with LF alone, and today's receivers
// talk as GN; a log of RMC-only output has its epochs at RMC.
TEST_F(ReplayReaderTest, EpochsOfAnyTalkerAndAnyLineEnd) {
    struct Case {
        const char* name;
        std::string bytes;
        int epochs;
    };
    const Case cases[] = {
        {"GN talker, LF line ends", "$GNGGA,1*00\n$GNGSA,1*00\n$GNGGA,2*00\n$GNGSA,2*00\n$GNGGA,3*00\n", 3},
        {"mixed line ends", "$GPGGA,1*00\r\n$GPGSA*00\r$GLGGA,2*00\n\n$GPGSA*00\r\n", 2},
        {"CR line ends", "$GPGGA,1*00\r$GPGSA*00\r$GPGGA,2*00\r$GPGSA*00\r", 2},
        {"no GGA: epochs at RMC", "$GPRMC,1*00\n$GPGSV*00\n$GNRMC,2*00\n$GPGSV*00\n", 2},
        {"GGA present: RMC does not cut", "$GPRMC,1*00\r\n$GPGGA,1*00\r\n$GPRMC,2*00\r\n$GPGGA,2*00\r\n", 2},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(reader.open(dir.write("epochs.txt", c.bytes)), ReplayReader::Opened::ok);
        int epochs = 0;
        std::vector<std::string> parsed;
        for (int i = 0; i < 20; ++i) {
            const Ticked t = tickOnce(reader);
            for (const std::string& e : t.events) {
                if (e == "epoch") ++epochs;
                if (e.starts_with("parse:")) parsed.push_back(e);
            }
            if (t.result == ReplayReader::Tick::EndOfFile) break;
        }
        EXPECT_EQ(epochs, c.epochs) << c.name;
        EXPECT_EQ(parsed.size(), static_cast<std::size_t>(std::count(c.bytes.begin(), c.bytes.end(), '$'))) << c.name;
    }
}

TEST_F(ReplayReaderTest, LongLineIsShownInFullInBoundedBlocksAndNeverParsed) {
    const std::size_t length = 1'000'000;
    openFile("$" + std::string(length - 1, 'x') + "\r\n$GPGSA,z*00\r\n");
    std::size_t shown = 0;
    std::size_t largestBlock = 0;
    Events parsed;
    for (int ticks = 0; reader.isOpen(); ++ticks) {
        ASSERT_LT(ticks, 100);
        for (const std::string& e : tickOnce(reader).events) {
            if (e.starts_with("parse:")) parsed.push_back(e);
            if (!e.starts_with("echo:")) continue;
            largestBlock = std::max(largestBlock, e.size() - 5);
            shown += static_cast<std::size_t>(std::count(e.begin(), e.end(), 'x'));
        }
    }
    EXPECT_EQ(shown, length - 1);
    EXPECT_LE(largestBlock, 60'000u + 64u);
    EXPECT_EQ(parsed, (Events{"parse:$GPGSA,z*00"}));
}

// Each refusal comes back at once: a FIFO without a writer and a terminal
// would each have held a blocking open() or read() for ever.
TEST_F(ReplayReaderTest, OnlyARegularFileWithLineEndsIsReplayed) {
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    PtyPair terminal;
    ASSERT_TRUE(terminal.ok());
    // A sparse file: its 2 GB read back as NUL bytes and cost no disk.
    const std::string sparse = dir.file("sparse.img");
    {
        const int fd = ::open(sparse.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t{2} << 30), 0);
        ::close(fd);
    }
    const std::size_t run = ReplayReader::kLongestRun;
    struct Case {
        const char* name;
        std::string path;
        ReplayReader::Opened opened;
    };
    const Case cases[] = {
        {"missing file", dir.file("absent.txt"), ReplayReader::Opened::cannotOpen},
        {"FIFO without a writer", fifo, ReplayReader::Opened::notAFile},
        {"terminal", terminal.slavePath(), ReplayReader::Opened::notAFile},
        {"/dev/zero", "/dev/zero", ReplayReader::Opened::notAFile},
        {"directory", dir.file(""), ReplayReader::Opened::notAFile},
        {"2 GB sparse file", sparse, ReplayReader::Opened::noLineEnds},
        {"one line longer than the longest run", dir.write("long.txt", std::string(run + 1, 'x') + "\r\n"),
         ReplayReader::Opened::noLineEnds},
        {"one line of the longest run", dir.write("run.txt", std::string(run, 'x') + "\r\n"), ReplayReader::Opened::ok},
        {"short file without line end", dir.write("short.txt", "$GPGGA,1"), ReplayReader::Opened::ok},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reader.open(c.path), c.opened) << c.name;
        EXPECT_EQ(reader.isOpen(), c.opened == ReplayReader::Opened::ok) << c.name;
        if (c.opened == ReplayReader::Opened::cannotOpen) {
            EXPECT_EQ(reader.error(), ENOENT) << c.name;
            EXPECT_EQ(tickOnce(reader).result, ReplayReader::Tick::EndOfFile) << c.name;
        }
    }
}

// A recording that runs into a hole (a log copied onto a disk image, a file
// cut short by a crash and grown again) stops after one longest run, in
// ticks of at most 60 KB, and says where the run began.
TEST_F(ReplayReaderTest, ARunWithoutLineEndsEndsTheReplayWhereItBegan) {
    const std::string lines = "$GPGSA,a*00\r\n$GPGGA,1*00\r\n";
    openFile(lines + "$GPRMC" + std::string(8u << 20, '\0'));
    std::size_t ticks = 0;
    std::size_t largestBlock = 0;
    Ticked t{ReplayReader::Tick::Running, {}};
    while (t.result == ReplayReader::Tick::Running) {
        ASSERT_LT(++ticks, 100u);
        t = tickOnce(reader);
        for (const std::string& e : t.events) largestBlock = std::max(largestBlock, e.size());
    }
    EXPECT_EQ(t.result, ReplayReader::Tick::NoLineEnds);
    EXPECT_FALSE(reader.isOpen());
    EXPECT_EQ(reader.runAt(), lines.size());
    const std::size_t tickBytes = ReplayReader::kPassesPerTick * ReplayReader::kBytesPerPass;
    EXPECT_EQ(ticks, 1 + (ReplayReader::kLongestRun + tickBytes) / tickBytes);
    EXPECT_LE(largestBlock, tickBytes + 64);
}

}  // namespace
}  // namespace views
