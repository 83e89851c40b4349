// vantel logging a line fed as fast as the window reads, with garbage and
// non-text bytes mixed into the sentences: the log must hold exactly what
// the log rule makes of the received bytes, and memory must stay flat.
// VANTEL_LOAD_SECONDS sets the feeding time (3 s by default; `make fuzz`
// runs it for a minute).
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <thread>

#include "FakePrompts.h"
#include "FaultSupport.h"
#include "MainWindow.h"
#include "PtyPair.h"

using console::MainWindow;
using console::Source;

namespace reliability {
namespace {

int loadSeconds() {
    const char* s = std::getenv("VANTEL_LOAD_SECONDS");
    const int n = s ? std::atoi(s) : 0;
    return n > 0 ? n : 3;
}

// What a receiver at the wrong moment sends: sentences, random bytes of any
// value, text that stops without a line end, sentences cut short. The same
// seed gives the same stream, so the test can produce it a second time to
// check the log instead of keeping minutes of traffic in memory.
class TrafficGenerator {
public:
    explicit TrafficGenerator(std::uint32_t seed) : gen_(seed), epochs_(recordedEpochs(50)) {}

    std::string next() {
        switch (gen_() % 4) {
            case 0:
                return slice(epochs_, 1 + gen_() % 2000);
            case 1: {
                std::string bytes(1 + gen_() % 300, '\0');
                for (char& c : bytes) c = static_cast<char>(gen_() & 0xFF);
                return bytes;
            }
            case 2:
                return std::string(1 + gen_() % 500, static_cast<char>('A' + gen_() % 26));
            default:
                return slice(epochs_, 1 + gen_() % 60) + "\x00\xFF\r\n";
        }
    }

private:
    std::string slice(const std::string& text, std::size_t n) {
        const std::size_t at = gen_() % text.size();
        return text.substr(at, n);
    }
    std::mt19937 gen_;
    std::string epochs_;
};

// The log rule applied to a received byte stream: each completed line is its
// characters other than LF followed by "\n"; what is still open at the end
// was written as flushed pieces, unchanged. (It comes to the received bytes
// themselves; spelling it out keeps the check apart from the code under test.)
class LogRule {
public:
    void feed(const std::string& bytes) {
        for (char c : bytes) {
            if (c == '\n') {
                out_ += open_;
                out_ += "\n";
                open_.clear();
            } else {
                open_ += c;
            }
        }
    }
    std::string take(bool atEnd) {
        if (atEnd) {
            out_ += open_;
            open_.clear();
        }
        return std::exchange(out_, {});
    }

private:
    std::string out_;
    std::string open_;
};

TEST(LosslessLog, LogEqualsTheLogRuleOfEverythingReceived) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString logPath = dir.filePath("load.txt");
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    MainWindow w;
    auto prompts = std::make_unique<FakePrompts>();
    prompts->savePath = logPath;
    w.setPrompts(std::move(prompts));
    w.controls().logButton->click();
    ASSERT_TRUE(w.logging());
    w.selectPort(QString::fromStdString(pty.slavePath()), 115200);
    w.openClose();
    ASSERT_EQ(w.openSource(), Source::port);

    constexpr std::uint32_t kSeed = 2024;
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> sentBytes{0};
    std::atomic<std::uint64_t> sentChunks{0};
    std::atomic<bool> fed{false};
    std::thread feeder([&] {
        TrafficGenerator traffic(kSeed);
        while (!stop) {
            const std::string chunk = traffic.next();
            if (!pty.send(chunk)) break;
            sentBytes += chunk.size();
            ++sentChunks;
        }
        fed = true;
    });

    const int seconds = loadSeconds();
    QTest::qWait(1000);
    const std::size_t rssAfterWarmUp = residentBytes();
    std::size_t rssPeak = rssAfterWarmUp;
    for (int s = 1; s < seconds; ++s) {
        QTest::qWait(1000);
        rssPeak = std::max(rssPeak, residentBytes());
    }
    // The feeder's last write waits for the window to read: keep the event
    // loop running until it is done.
    stop = true;
    const bool feederEnded = QTest::qWaitFor([&] { return fed.load(); }, 30000);
    if (!feederEnded) pty.hangUp();
    feeder.join();
    ASSERT_TRUE(feederEnded) << "the window stopped reading";

    // Everything sent is read, echoed and flushed within a few seconds.
    const auto total = static_cast<qint64>(sentBytes.load());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(logPath).size() >= total; }, 30000))
        << QFileInfo(logPath).size() << " of " << total << " bytes logged";
    w.openClose();
    w.controls().logButton->click();
    ASSERT_FALSE(w.logging());

    // Produce the same stream again and compare the file with the rule's
    // output piece by piece.
    std::ifstream logged(logPath.toStdString(), std::ios::binary);
    TrafficGenerator again(kSeed);
    LogRule rule;
    std::uint64_t compared = 0;
    std::string mismatch;
    for (std::uint64_t i = 0; i < sentChunks && mismatch.empty(); ++i) {
        rule.feed(again.next());
        const std::string expected = rule.take(i + 1 == sentChunks);
        std::string got(expected.size(), '\0');
        logged.read(got.data(), static_cast<std::streamsize>(got.size()));
        got.resize(static_cast<std::size_t>(logged.gcount()));
        if (got != expected)
            mismatch = "log differs within bytes " + std::to_string(compared) + ".." +
                       std::to_string(compared + expected.size());
        compared += expected.size();
    }
    EXPECT_EQ(mismatch, "");
    EXPECT_EQ(compared, sentBytes.load());
    EXPECT_EQ(logged.peek(), std::ifstream::traits_type::eof()) << "the log holds more than was received";

    const double mbPerSecond = static_cast<double>(sentBytes) / seconds / 1e6;
    const double grownMb = static_cast<double>(rssPeak - rssAfterWarmUp) / 1e6;
    std::printf("lossless log: %d s, %.1f MB received and logged (%.2f MB/s), resident memory +%.1f MB after warm-up\n",
                seconds, static_cast<double>(sentBytes) / 1e6, mbPerSecond, grownMb);
    RecordProperty("bytes", std::to_string(sentBytes.load()));
    RecordProperty("rss_growth_mb", std::to_string(grownMb));
    // Under the sanitizers freed memory is held back on purpose.
    if (!kSanitized) {
        EXPECT_LT(grownMb, 32.0) << "memory grows under load";
    }
}

}  // namespace
}  // namespace reliability
