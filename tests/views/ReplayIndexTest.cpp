#include <ReplayIndex.h>
#include <ReplayReader.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "TempDir.h"

namespace views {
namespace {

using test::TempDir;

std::string writeGzip(const std::string& path, const std::string& bytes) {
    gzFile gz = gzopen(path.c_str(), "wb");
    if (!gz) return path;
    gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(gz);
    return path;
}

// What a full replay hands out per epoch: the epoch's first sentence, and the
// bytes the replay echoed in all.
struct Played {
    std::vector<std::string> epochLines;
    std::string echoed;
    ReplayReader::Tick end = ReplayReader::Tick::Running;
};

struct EpochRecorder : ReplaySink {
    bool nextIsEpochLine = false;
    std::vector<std::string> epochLines;
    std::vector<std::string> parsed;
    std::string echoed;
    void epochPassed() override { nextIsEpochLine = true; }
    void parseLine(std::string_view line) override {
        if (nextIsEpochLine) epochLines.emplace_back(line);
        nextIsEpochLine = false;
        parsed.emplace_back(line);
    }
    void echoBlock(std::string_view block) override { echoed.append(block); }
};

Played playToEnd(const std::string& path) {
    ReplayReader reader;
    Played p;
    if (reader.open(path) != ReplayReader::Opened::ok) return p;
    EpochRecorder r;
    for (int i = 0; i < 100000 && p.end == ReplayReader::Tick::Running; ++i) p.end = reader.tick(r);
    p.epochLines = r.epochLines;
    p.echoed = r.echoed;
    return p;
}

std::string epochs(int count, const char* lineEnd) {
    std::string out = "# recorded for the index test\n";
    for (int i = 0; i < count; ++i) {
        char time[16];
        std::snprintf(time, sizeof time, "%02d%02d%02d.00", 23, 59, 50 + i % 10);
        out += std::string("$GPGGA,") + time + ",4807.0" + std::to_string(i) + ",N*00" + lineEnd;
        out += std::string("$GPGSA,A,3,") + std::to_string(i) + "*00" + lineEnd;
        // A 10 Hz receiver: GSV only now and then.
        if (i % 5 == 0) out += std::string("$GPGSV,1,1,01,02,40,100,30*00") + lineEnd;
    }
    return out;
}

// The index's epoch N is the reader's epoch N: a seek to it plays the epoch
// the full replay played as its Nth, whatever the file's shape.
TEST(ReplayIndex, EachEpochItFindsIsTheOneTheReplayPlays) {
    TempDir dir;
    const std::string crlf = epochs(40, "\r\n");
    struct Case {
        const char* name;
        std::string path;
        std::string text;
    };
    std::string mixed;
    for (int i = 0; i < 30; ++i)
        mixed += "$GNGGA,1200" + std::to_string(10 + i) + ",x*00" +
                 (i % 3 == 0   ? "\r\n"
                  : i % 3 == 1 ? "\n"
                               : "\r") +
                 "$GNGSA,A,3*00\n";
    const std::string spliced = "\xEF\xBB\xBF$GPGSA,1$GPGGA,000001,a*00\r\n$GPGSA,2\r\n" + crlf;
    const Case cases[] = {
        {"CR LF", dir.write("crlf.txt", crlf), crlf},
        {"LF", dir.write("lf.txt", epochs(40, "\n")), epochs(40, "\n")},
        {"CR", dir.write("cr.txt", epochs(40, "\r")), epochs(40, "\r")},
        {"mixed, GN talker", dir.write("mixed.txt", mixed), mixed},
        {"byte-order mark, spliced epoch line", dir.write("bom.txt", spliced), spliced},
        {"gzip", writeGzip(dir.file("crlf.nmea.gz"), crlf), crlf},
    };
    for (const Case& c : cases) {
        const Played full = playToEnd(c.path);
        EXPECT_EQ(full.end, ReplayReader::Tick::EndOfFile) << c.name;
        EXPECT_EQ(full.echoed, c.text) << c.name;
        ReplayIndex index;
        ASSERT_TRUE(index.build(c.path)) << c.name;
        EXPECT_TRUE(index.finished());
        ASSERT_EQ(index.epochs(), full.epochLines.size()) << c.name;
        ReplayReader reader;
        // Backwards too: a gzip file is read again from its start.
        for (std::size_t n = index.epochs(); n >= 1; n -= 7) {
            // The end of the file closes the reader.
            if (!reader.isOpen()) {
                ASSERT_EQ(reader.open(c.path), ReplayReader::Opened::ok);
            }
            ASSERT_TRUE(reader.seek(index.startOf(n), n)) << c.name << " epoch " << n;
            EpochRecorder r;
            reader.tick(r);
            ASSERT_EQ(r.epochLines.size(), 1u) << c.name << " epoch " << n;
            EXPECT_EQ(r.epochLines[0], full.epochLines[n - 1]) << c.name << " epoch " << n;
            EXPECT_EQ(reader.epoch(), n) << c.name;
            if (n <= 7) break;
        }
    }
}

TEST(ReplayIndex, BuildsOnItsThreadAndFindsEpochsByTime) {
    TempDir dir;
    std::string text;
    // 23:59:58 to 00:00:03, a GGA without time before the fix, a gap of
    // three seconds after 00:00:01.
    for (const char* t : {"235958.00", "", "235959.00", "000000.00", "000001.00", "000004.50", "000005.00"})
        text += std::string("$GPGGA,") + t + ",,*00\r\n$GPGSA,A,1*00\r\n";
    const std::string path = dir.write("times.txt", text);
    ReplayIndex index;
    ASSERT_TRUE(index.start(path));
    for (int i = 0; i < 5000 && !index.finished(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(index.finished());
    EXPECT_EQ(index.bytesRead(), index.bytesTotal());
    ASSERT_EQ(index.epochs(), 7u);
    EXPECT_EQ(index.timeOf(1), fieldTimeOfDay("235958"));
    EXPECT_EQ(index.timeOf(2), ReplayIndex::kNoTime);
    struct Case {
        const char* time;
        std::size_t epoch;
    };
    const Case cases[] = {
        {"235958", 1},   {"235959", 3}, {"000000", 4}, {"000002", 6}, {"000004.5", 6},
        {"000004.6", 7}, {"120000", 0}, {"000006", 0}, {"235957", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(index.firstEpochAt(fieldTimeOfDay(c.time)), c.epoch) << c.time;
    EXPECT_EQ(fieldTimeOfDay("2400"), ReplayIndex::kNoTime);
    EXPECT_EQ(fieldTimeOfDay("12a000"), ReplayIndex::kNoTime);
    EXPECT_EQ(fieldTimeOfDay("123456.789"), ((12u * 60 + 34) * 60 + 56) * 1000 + 789);
    EXPECT_EQ(index.memoryBytes(), 7u * 12u);
}

// A gzip file cut short (a log copied while it was written) replays what it
// holds and ends; the index ends with it.
TEST(ReplayIndex, AGzipFileCutShortEndsWhereItsTextEnds) {
    TempDir dir;
    const std::string text = epochs(2000, "\r\n");
    const std::string whole = writeGzip(dir.file("whole.gz"), text);
    const std::string bytes = test::readAll(whole);
    const std::string cut = dir.write("cut.gz", bytes.substr(0, bytes.size() / 2));
    const Played p = playToEnd(cut);
    EXPECT_EQ(p.end, ReplayReader::Tick::EndOfFile);
    EXPECT_GT(p.echoed.size(), text.size() / 4);
    EXPECT_EQ(p.echoed, text.substr(0, p.echoed.size()));
    ReplayIndex index;
    ASSERT_TRUE(index.build(cut));
    EXPECT_EQ(index.epochs(), p.epochLines.size());
}

// Seeks in a compressed file start from the nearest restart place the
// reading made, in either direction, across the members of a file that was
// compressed in parts.
TEST(GzipCheckpoints, SeeksFromTheNearestPlaceGiveTheTextThere) {
    TempDir dir;
    const std::string first = epochs(3000, "\r\n");
    const std::string second = epochs(2000, "\n");
    const std::string path = dir.file("parts.gz");
    writeGzip(dir.file("a.gz"), first);
    writeGzip(dir.file("b.gz"), second);
    dir.write("parts.gz", test::readAll(dir.file("a.gz")) + test::readAll(dir.file("b.gz")));
    const std::string text = first + second;
    ReplayFile file;
    ASSERT_EQ(file.open(path), ReplayFile::Opened::ok);
    ASSERT_TRUE(file.compressed());
    auto checkpoints = std::make_shared<GzipCheckpoints>(16 * 1024);
    file.useCheckpoints(checkpoints);
    std::string read;
    char chunk[4096];
    for (std::size_t n; (n = file.read(chunk, sizeof chunk)) > 0;) read.append(chunk, n);
    ASSERT_EQ(read, text);
    EXPECT_GT(checkpoints->size(), text.size() / (32 * 1024));
    for (std::size_t offset :
         {text.size() - 10, std::size_t{5}, first.size() + 3, text.size() / 2, std::size_t{70000}}) {
        ASSERT_TRUE(file.seek(offset)) << offset;
        const std::size_t n = file.read(chunk, 8);
        EXPECT_EQ(std::string(chunk, n), text.substr(offset, 8)) << offset;
    }
    EXPECT_FALSE(file.seek(text.size() + 1));
}

}  // namespace
}  // namespace views
