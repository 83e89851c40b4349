#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Checksum.h"
#include "LineAssembler.h"
#include "ReceivePath.h"

namespace nmea {
namespace {
using namespace std::string_literals;

const std::string kGga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
const std::string kGsa = "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39";
const std::string kFlush = "<flush>";  // a chunk that stands for the flush timer expiring

// Writes down every request in order: "echo:…", "parse:…", "arm", "stop".
struct RecordingSink : LineSink {
    std::vector<std::string> events;
    void echo(std::string_view text) override { events.push_back("echo:" + std::string(text)); }
    void sentence(std::string_view text) override { events.push_back("parse:" + std::string(text)); }
    void armFlushTimer() override { events.push_back("arm"); }
    void stopFlushTimer() override { events.push_back("stop"); }
};

std::vector<std::string> run(const AssemblyRules& rules, const std::vector<std::string>& chunks) {
    LineAssembler assembler(rules);
    RecordingSink sink;
    for (const auto& chunk : chunks) {
        if (chunk == kFlush)
            assembler.flush(sink);
        else
            assembler.feed(chunk, sink);
    }
    return sink.events;
}

struct StreamCase {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<std::string> events;
};

TEST(LineAssembler, DesktopStreams) {
    const StreamCase cases[] = {
        {"whole line in one chunk", {kGga + "\r\n"}, {"arm", "echo:" + kGga + "\r\n", "stop", "parse:" + kGga + "\r"}},
        {"line split over three chunks",
         {"$GPGGA,123519,4807.0", "38,N,01131.000,E,1,08,0.9,545.4,M", ",46.9,M,,*47\r\n"},
         {"arm", "echo:" + kGga + "\r\n", "stop", "parse:" + kGga + "\r"}},
        {"flush between pieces: shown in pieces, still parsed whole",
         {"$GPGGA,123519,", kFlush, "4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"},
         {"arm", "echo:$GPGGA,123519,", "stop", "arm", "echo:4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n",
          "stop", "parse:" + kGga + "\r"}},
        {"lower-case checksum digits: a correct sum is parsed",
         {"$PKTVL111,HOT*1b\r\n"},
         {"arm", "echo:$PKTVL111,HOT*1b\r\n", "stop", "parse:$PKTVL111,HOT*1b\r"}},
        {"wrong checksum after a restart: echoed, not parsed",
         {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*48\r\n"},
         {"arm", "echo:$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*48\r\n", "stop"}},
        {"version reply without line end parsed at the next $, unchecked",
         {"$PKTV600 Talvoro TQ2250,Version 2.31*00" + kGsa + "\r\n"},
         {"arm", "parse:$PKTV600 Talvoro TQ2250,Version 2.31*00",
          "echo:$PKTV600 Talvoro TQ2250,Version 2.31*00" + kGsa + "\r\n", "stop", "parse:" + kGsa + "\r"}},
        {"L-form version reply cut the same way",
         {"$PKTVL600,Version 1.0$PKTVL111,HOT*1B\r\n"},
         {"arm", "parse:$PKTVL600,Version 1.0", "echo:$PKTVL600,Version 1.0$PKTVL111,HOT*1B\r\n", "stop",
          "parse:$PKTVL111,HOT*1B\r"}},
        {"spliced sentence: the cut one is dropped",
         {"$GPGGA,123519,48" + kGsa + "\r\n"},
         {"arm", "echo:$GPGGA,123519,48" + kGsa + "\r\n", "stop", "parse:" + kGsa + "\r"}},
        {"NUL inside a sentence: not parsed; next $ starts afresh",
         {"$PKTVL111,\0HOT*1B\r\n$PKTVL111,HOT*1B\r\n"s},
         {"arm", "echo:$PKTVL111,\0HOT*1B\r\n"s, "stop", "arm", "echo:$PKTVL111,HOT*1B\r\n", "stop",
          "parse:$PKTVL111,HOT*1B\r"}},
        {"0xFF inside a sentence", {"$PKTVL111,H\xFFOT*1B\r\n"}, {"arm", "echo:$PKTVL111,H\xFFOT*1B\r\n", "stop"}},
        {"line feed without $: echo only", {"hello\r\n"}, {"arm", "echo:hello\r\n", "stop"}},
        {"bare line feed", {"\n"}, {"echo:\n", "stop"}},
        {"text before $ is shown, the sentence after it parsed",
         {"OK$PKTVL111,HOT*1B\r\n"},
         {"arm", "echo:OK$PKTVL111,HOT*1B\r\n", "stop", "parse:$PKTVL111,HOT*1B\r"}},
        {"two sentences in one chunk",
         {"$PKTVL111,HOT*1B\r\n" + kGsa + "\r\n"},
         {"arm", "echo:$PKTVL111,HOT*1B\r\n", "stop", "parse:$PKTVL111,HOT*1B\r", "arm", "echo:" + kGsa + "\r\n",
          "stop", "parse:" + kGsa + "\r"}},
        {"flush with nothing waiting only stops the timer", {kFlush}, {"stop"}},
        {"binary noise alone is shown after the flush delay", {"\x80\xFE", kFlush}, {"arm", "echo:\x80\xFE", "stop"}},
        {"cut by a flush and the rest never comes: nothing parsed",
         {"$PKTVL111,HOT*1B", kFlush, "\xFF\n"},
         {"arm", "echo:$PKTVL111,HOT*1B", "stop", "arm", "echo:\xFF\n", "stop"}},
    };
    for (const auto& c : cases) EXPECT_EQ(run(kDesktopRules, c.chunks), c.events) << c.name;
}

TEST(LineAssembler, HandheldStreams) {
    const StreamCase cases[] = {
        {"CR ends the line; sentence parsed without checksum test",
         {"$GPGGA,1,2*00\r\n"},
         {"echo:$GPGGA,1,2*00\r\n", "parse:$GPGGA,1,2*00"}},
        {"LF is ignored anywhere", {"ab\ncd\r"}, {"echo:abcd\r\n"}},
        {"$ restarts the sentence, no version special case",
         {"$PKTV600 Talvoro TQ2250,Version 1$GPGSA,A,3\r"},
         {"echo:$PKTV600 Talvoro TQ2250,Version 1$GPGSA,A,3\r\n", "parse:$GPGSA,A,3"}},
        {"non-text byte drops the sentence, echo keeps it",
         {"$GPGSA,\x01"
          "A,3\r"},
         {"echo:$GPGSA,\x01"
          "A,3\r\n"}},
        {"text without $ is only shown", {"hello\r"}, {"echo:hello\r\n"}},
    };
    for (const auto& c : cases) EXPECT_EQ(run(kHandheldRules, c.chunks), c.events) << c.name;
}

// A receiver at the wrong rate sends text with no "$" or line end for ever.
TEST(LineAssembler, OverlongSentenceIsDroppedButFullyEchoed) {
    const std::string longSentence = "$GPTXT," + std::string(5000, 'A');
    LineAssembler assembler(kHandheldRules);
    RecordingSink sink;
    for (size_t i = 0; i < longSentence.size(); i += 100) assembler.feed(longSentence.substr(i, 100), sink);
    assembler.feed("\r$GPTXT,short\r", sink);

    std::string echoed;
    std::vector<std::string> parsed;
    for (const auto& e : sink.events) {
        if (e.starts_with("echo:")) echoed += e.substr(5);
        if (e.starts_with("parse:")) parsed.push_back(e.substr(6));
    }
    EXPECT_EQ(echoed, longSentence + "\r\n$GPTXT,short\r\n");
    EXPECT_EQ(parsed, std::vector<std::string>{"$GPTXT,short"});
}

// A line that arrives whole is checksum-tested by the scan that finds its
// end; one that arrives byte by byte is assembled and tested on its own.
// Both must parse exactly the sentences whose checksum is right, whatever
// the length, the place of the "*" (or several, or none), tabs and CRs
// inside, and the line's place in the read.
TEST(LineAssembler, WholeLinesAreTestedAsAssembledOnes) {
    std::mt19937_64 random(11);
    const auto parsed = [](const std::vector<std::string>& events) {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.starts_with("parse:")) out.push_back(e.substr(6));
        return out;
    };
    for (int n = 0; n < 5000; ++n) {
        std::string read(random() % 40, 'x');
        std::vector<std::string> right;
        for (int line = 0; line < 3; ++line) {
            std::string text = "$";
            const int length = static_cast<int>(random() % 100);
            for (int i = 0; i < length; ++i) {
                const auto pick = random() % 40;
                text += pick == 0 ? '*' : pick == 1 ? '\t' : pick == 2 ? '\r' : static_cast<char>(0x25 + random() % 90);
            }
            // Often a checksum, right or one bit wrong, after a first "*".
            if (random() % 4 != 0) {
                const std::size_t star = text.find('*');
                const std::string body = star == std::string::npos ? text : text.substr(0, star);
                std::string framed = withChecksum(body);
                if (random() % 2 == 0) framed.back() = framed.back() == '0' ? '1' : '0';
                text = framed + (star == std::string::npos ? "" : text.substr(star));
            }
            text += '\r';
            if (checksumValid(text)) right.push_back(text);
            read += text + '\n';
        }
        std::vector<std::string> bytes;
        for (char c : read) bytes.emplace_back(1, c);
        ASSERT_EQ(parsed(run(kDesktopRules, {read})), right) << read;
        ASSERT_EQ(parsed(run(kDesktopRules, bytes)), right) << read;
    }
}

TEST(LineAssembler, FlushTimerArmedOncePerLineUntilLineEnd) {
    LineAssembler assembler;
    RecordingSink sink;
    assembler.feed("$GPG", sink);
    assembler.feed("GA,1", sink);
    EXPECT_TRUE(assembler.flushTimerArmed());
    EXPECT_EQ(sink.events, std::vector<std::string>{"arm"});
    assembler.feed("\r\n", sink);
    EXPECT_FALSE(assembler.flushTimerArmed());
}

// What a window worked out from the status holds while the version stays:
// every call that may change the status moves it on, reading does not.
TEST(ReceivePath, StatusVersionMovesOnWithEveryCallThatMayChangeTheStatus) {
    struct Quiet : ReceiveSink {
        void echo(std::string_view) override {}
    } sink;
    ReceivePath path(sink);
    const ReceivePath& reading = path;
    std::uint64_t last = path.statusVersion();
    const auto movedOn = [&] {
        const bool moved = path.statusVersion() != last;
        last = path.statusVersion();
        return moved;
    };
    (void)reading.status();
    (void)reading.readOuts();
    EXPECT_FALSE(movedOn()) << "reading";
    path.feed(withChecksum("$GPGSV,1,1,01,05,40,083,46") + "\r\n");
    EXPECT_TRUE(movedOn()) << "bytes fed";
    path.feed("");
    EXPECT_TRUE(movedOn()) << "even none";
    path.parse(withChecksum("$GPGSA,A,3,05,,,,,,,,,,,,2.5,1.3,2.1"));
    EXPECT_TRUE(movedOn()) << "a line parsed";
    path.status().ttffRunning = true;
    EXPECT_TRUE(movedOn()) << "the status changed in place";
    path.reset();
    EXPECT_TRUE(movedOn()) << "a reset";
}

}  // namespace
}  // namespace nmea
