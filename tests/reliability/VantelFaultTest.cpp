// The desktop window when the receiver goes away, when another program holds
// the port, and when the replay file is not what it should be.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <random>

#include "FakePrompts.h"
#include "FaultSupport.h"
#include "MainWindow.h"
#include "PtyPair.h"

using console::MainWindow;
using console::Source;

namespace reliability {
namespace {

class VantelFaults : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        auto fake = std::make_unique<FakePrompts>();
        fake->overwrite = true;
        prompts = fake.get();
        w.setPrompts(std::move(fake));
    }
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    const console::MainWindowControls& c() const { return w.controls(); }
    void startLog(const QString& path) {
        prompts->savePath = path;
        c().logButton->click();
        ASSERT_TRUE(w.logging()) << prompts->failed.toStdString();
    }

    QTemporaryDir dir;
    MainWindow w;
    FakePrompts* prompts = nullptr;
};

std::size_t countOf(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST_F(VantelFaults, DeviceLossClosesThePortIdlesKeepsTheLogAndReopens) {
    const std::string recording = recordedEpochs(100);  // 20 s at five epochs a second
    writeBytes(file("recording.txt"), recording);
    const QString link = file("gps0");
    SimReceiver sim;
    ASSERT_TRUE(sim.start(link, {"--replay", file("recording.txt"), "--hangup-after", "3"}));
    startLog(file("log.txt"));
    w.selectPort(link, 9600);
    w.openClose();
    ASSERT_EQ(w.openSource(), Source::port) << c().statusLine->text().toStdString();

    ASSERT_TRUE(QTest::qWaitFor([&] { return w.openSource() == Source::none; }, 20000)) << "the loss went unnoticed";
    EXPECT_EQ(c().openButton->text(), "OPEN");
    const double idleCpu = cpuWhileIdle(2000);
    EXPECT_LT(idleCpu, 0.5) << "CPU keeps running after the device went away";
    RecordProperty("cpu_seconds_in_2s_after_loss", std::to_string(idleCpu));

    // Closing the port leaves the log running; what arrived before the loss
    // is all in the file once the log is stopped: one unbroken piece of what
    // the receiver sent (whatever came before the open is discarded by it).
    ASSERT_TRUE(w.logging());
    const std::string onDiskAtLoss = fileBytes(file("log.txt"));
    c().logButton->click();
    ASSERT_FALSE(w.logging());
    const std::string logged = fileBytes(file("log.txt"));
    EXPECT_EQ(onDiskAtLoss, logged) << "received text was still buffered after the port closed";
    EXPECT_GE(countOf(logged, "$GPGGA"), 5u);
    const std::size_t at = recording.find(logged);
    EXPECT_NE(at, std::string::npos) << "the log is not what the receiver sent:\n" << logged;
    EXPECT_TRUE(at == 0 || recording[at - 1] == '\n') << "the log starts inside a line";

    // The same device name comes back (the adapter is plugged in again).
    ASSERT_TRUE(sim.waitForExit(5000));
    SimReceiver again;
    ASSERT_TRUE(again.start(link, {"--rate", "5", "--lat", "48.1173", "--lon", "11.5"}));
    w.openClose();
    ASSERT_EQ(w.openSource(), Source::port) << c().statusLine->text().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return c().latHemisphere->text() == "N048"; }, 10000));
    w.openClose();
}

TEST_F(VantelFaults, PortHeldByAnotherProgramFailsThenOpensOnceFree) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    PortHolder holder;
    ASSERT_TRUE(holder.hold(pty.slavePath()));
    const QString name = QString::fromStdString(pty.slavePath());
    w.selectPort(name, 9600);
    w.openClose();
    EXPECT_EQ(w.openSource(), Source::none);
    EXPECT_EQ(c().statusLine->text(), name + " open ERR!");
    EXPECT_EQ(c().openButton->text(), "OPEN");

    // The window goes on working while the port is taken.
    c().timerButton->click();
    EXPECT_EQ(c().timerButton->text(), "Stop");
    c().timerButton->click();
    EXPECT_EQ(c().timerButton->text(), "Timer");
    w.openClose();
    EXPECT_EQ(w.openSource(), Source::none);

    holder.release();
    w.openClose();
    ASSERT_EQ(w.openSource(), Source::port) << c().statusLine->text().toStdString();
    pty.send("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return c().latHemisphere->text() == "N048"; }, 5000));
    w.openClose();
}

// Replay ticks are driven by hand, each one timed: a tick that takes
// seconds is a frozen window.
class BadReplayFiles : public VantelFaults {
protected:
    struct Run {
        int ticks = 0;
        qint64 slowestTickMs = 0;
        bool ended = false;
    };
    Run replay(const std::string& content, int tickLimit) {
        writeBytes(file("bad.txt"), content);
        w.selectReplayFile(file("bad.txt"));
        w.openClose();
        Run run;
        if (w.openSource() != Source::replay) return run;
        while (run.ticks < tickLimit && w.openSource() == Source::replay) {
            QElapsedTimer t;
            t.start();
            w.onReplayTick();
            run.slowestTickMs = std::max(run.slowestTickMs, t.elapsed());
            ++run.ticks;
        }
        run.ended = w.openSource() == Source::none;
        return run;
    }
};

std::string randomBytes(std::size_t n) {
    std::mt19937 gen(7);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(gen() & 0xFF);
    return out;
}

TEST_F(BadReplayFiles, EachEndsAtItsEndWithoutLongTicks) {
    // One tick reads at most 30 lines of at most 2000 bytes.
    struct Case {
        const char* name;
        std::string content;
        int ticks;  // ticks the rules need to reach the end
    } cases[] = {
        {"empty", "", 1},
        {"binary", randomBytes(256 * 1024), 0},
        {"one 1 MB line", std::string(1 << 20, 'A'), (1 << 20) / 60000 + 1},
        {"only CR", std::string(30000, '\r'), 30000 / 30 + 1},
        {"only LF", std::string(1 << 20, '\n'), (1 << 20) / 60000 + 1},
    };
    for (const Case& c : cases) {
        const std::size_t before = residentBytes();
        // A binary file's CR bytes each end a line: at most its size in ticks.
        const int limit = c.ticks > 0 ? c.ticks : static_cast<int>(c.content.size());
        const Run run = replay(c.content, limit);
        EXPECT_TRUE(run.ended) << c.name << ": still replaying after " << run.ticks << " ticks";
        if (c.ticks > 0) {
            EXPECT_EQ(run.ticks, c.ticks) << c.name;
        }
        EXPECT_EQ(this->c().statusLine->text(), "NMEA File Closed") << c.name;
        EXPECT_LT(run.slowestTickMs, 5000) << c.name << ": a tick froze the window";
        // The traffic box keeps its last lines only; a file is never held whole.
        const std::size_t grown = residentBytes() > before ? residentBytes() - before : 0;
        if (!kSanitized) {
            EXPECT_LT(grown, 64u << 20) << c.name;
        }
        RecordProperty(std::string(c.name) + " ticks", run.ticks);
        RecordProperty(std::string(c.name) + " slowest tick ms", static_cast<int>(run.slowestTickMs));
        RecordProperty(std::string(c.name) + " resident growth kB", static_cast<int>(grown >> 10));
    }
}

}  // namespace
}  // namespace reliability
