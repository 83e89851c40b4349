// The whole desktop window, offscreen: how fast it takes a receiver's stream
// with every read-out, the traffic box and the view redraws, whether its
// memory stays flat over a minute of that, what one replayed epoch costs,
// how many epochs "as fast as it paints" replays in a second, and a seek in a
// 1 GB log with what its index takes in memory.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "AnalysisWindow.h"
#include "MainWindow.h"
#include "OffscreenBenchMain.h"
#include "PtyPair.h"
#include "ReplayBar.h"
#include "ResidentMemory.h"
#include "SyntheticStream.h"

namespace {

using bench::epoch;
using bench::fiveSystemEpoch;
using bench::fiveSystemRealSkyEpoch;
using bench::multiEpoch;
using bench::residentKb;

// A stream: one epoch's text for a second, and how many sentences it holds.
struct Stream {
    std::string (*epochAt)(int second);
    int sentencesPerEpoch;
};
constexpr Stream kGpsStream{epoch, 6};
// RMC, GGA, four GSA and nine GSV of 35 satellites in four constellations.
constexpr Stream kMultiStream{multiEpoch, 15};
// RMC, GGA, five GSA and ten GSV of 40 satellites in five constellations.
constexpr Stream kFiveSystemStream{fiveSystemEpoch, 17};
// The same, each satellite's azimuth moving a degree a minute, as in a
// recording of a real sky; the signal levels change at every epoch.
constexpr Stream kFiveSystemRealSkyStream{fiveSystemRealSkyEpoch, 17};

// The UTC read-out the window shows after the GGA of `second`.
QString shownTime(int second) {
    return QString::asprintf("%02d:%02d:%02d", second / 3600 % 24, second / 60 % 60, second % 60);
}

// Feeds epochs to the master side of a pty as fast as the window takes
// them, until told to stop; counts the epochs written.
class Feeder {
public:
    Feeder(PtyPair& pty, Stream stream) : pty_(pty), stream_(stream) {}
    void start(int firstSecond) {
        next_ = firstSecond;
        thread_ = std::thread([this] {
            std::string chunk;
            while (!stop_) {
                chunk.clear();
                for (int i = 0; i < 10; ++i) chunk += stream_.epochAt(next_ + i);
                if (!pty_.send(chunk)) break;
                next_ += 10;
            }
            done_ = true;
        });
    }
    int written() const { return next_; }
    // Stops writing; returns the second of the last epoch written. The
    // feeder may be waiting in a write to a full pty that only the window
    // drains, so the event loop runs until the feeder has let go.
    int stop() {
        stop_ = true;
        while (!done_) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        thread_.join();
        return next_ - 1;
    }

private:
    PtyPair& pty_;
    Stream stream_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
    std::atomic<int> next_{0};
};

struct LiveWindow {
    LiveWindow() {
        w.selectPort(QString::fromStdString(pty.slavePath()), 921600);
        w.show();
        w.openClose();
    }
    // The Analysis window beside it, on its costliest view: every
    // satellite's signal over the longest span, redrawn as epochs come.
    void openAnalysis() {
        w.showAnalysisWindow();
        w.analysisWindow()->showTab(console::AnalysisWindow::Tab::signalHistory);
        w.analysisWindow()->setSpanMinutes(60);
    }
    // Runs the window's event loop until it has shown the epoch `second`,
    // or for at most a minute; says whether it was shown.
    bool drainUntil(int second) {
        const QString expected = shownTime(second);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (w.controls().utcTime->text() != expected) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }
    PtyPair pty;
    console::MainWindow w;
};

// Sentences per second through port, assembly, parser, read-outs, traffic
// box and views, for `seconds` of wall time.
void runLive(benchmark::State& state, double seconds, Stream stream = kGpsStream) {
    LiveWindow live;
    int epochs = 0;
    long rssStart = 0, rssEnd = 0;
    // How late a 50 ms timer of the window's thread fires during the flood:
    // the longest time the window does not answer.
    QTimer answering;
    QElapsedTimer sinceTick;
    qint64 longestGapMs = 0;
    answering.callOnTimeout([&] {
        if (sinceTick.isValid()) longestGapMs = std::max(longestGapMs, sinceTick.elapsed());
        sinceTick.start();
    });
    answering.start(50);
    for (auto _ : state) {
        Feeder feeder(live.pty, stream);
        feeder.start(epochs);
        const auto start = std::chrono::steady_clock::now();
        const auto end = start + std::chrono::duration<double>(seconds);
        bool warm = false;
        while (std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (!warm && std::chrono::steady_clock::now() - start > std::chrono::seconds(2)) {
                rssStart = residentKb();
                warm = true;
            }
        }
        const int last = feeder.stop();
        if (!live.drainUntil(last)) {
            state.SkipWithError("the window did not show the last epoch within a minute");
            break;
        }
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        epochs = last + 1;
        rssEnd = residentKb();
    }
    state.counters["sentences_per_s"] =
        benchmark::Counter(static_cast<double>(epochs) * stream.sentencesPerEpoch, benchmark::Counter::kIsRate);
    state.counters["rss_after_2s_kb"] = static_cast<double>(rssStart);
    state.counters["rss_end_kb"] = static_cast<double>(rssEnd);
    state.counters["longest_timer_gap_ms"] = static_cast<double>(longestGapMs);
}

void WindowLiveStream(benchmark::State& state) {
    runLive(state, 5);
}
BENCHMARK(WindowLiveStream)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// The same with a 35-satellite receiver of four constellations: the views
// draw every satellite of the sky model.
void WindowLiveStreamMulti(benchmark::State& state) {
    runLive(state, 5, kMultiStream);
}
BENCHMARK(WindowLiveStreamMulti)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// And with 40 satellites of five constellations.
void WindowLiveStreamFiveSystems(benchmark::State& state) {
    runLive(state, 5, kFiveSystemStream);
}
BENCHMARK(WindowLiveStreamFiveSystems)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// CPU time of the calling thread: the window's, whatever else the
// machine runs.
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The main window's figure with the Analysis window closed and open, in
// one-second stretches of one stream (closed, open, open, closed, ...), so
// the machine's other load and the growing history fall on both alike; per second of wall time, and per second of the
// window thread's CPU (steadier on a shared machine). The feeder stays a
// full terminal buffer ahead, so the epochs written in a stretch are the
// epochs the window read.
void liveWithAnalysis(benchmark::State& state, Stream stream) {
    constexpr int kRounds = 10;
    constexpr auto kStretch = std::chrono::seconds(1);
    LiveWindow live;
    live.openAnalysis();
    double epochs[2] = {0, 0}, wall[2] = {0, 0}, cpu[2] = {0, 0};
    for (auto _ : state) {
        Feeder feeder(live.pty, stream);
        feeder.start(0);
        for (int round = 0; round < kRounds; ++round) {
            for (int step = 0; step < 2; ++step) {
                const int open = step ^ (round & 1);
                live.w.analysisWindow()->setVisible(open == 1);
                const int first = feeder.written();
                const double cpuStart = threadCpuSeconds();
                const auto start = std::chrono::steady_clock::now();
                while (std::chrono::steady_clock::now() - start < kStretch)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                epochs[open] += feeder.written() - first;
                wall[open] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                cpu[open] += threadCpuSeconds() - cpuStart;
            }
        }
        live.drainUntil(feeder.stop());
        state.SetIterationTime(wall[0] + wall[1]);
    }
    const auto rate = [&](int open, const double* seconds) {
        return epochs[open] * stream.sentencesPerEpoch / seconds[open];
    };
    state.counters["closed_per_s"] = rate(0, wall);
    state.counters["open_per_s"] = rate(1, wall);
    state.counters["open_vs_closed_pct"] = 100.0 * (rate(1, wall) / rate(0, wall) - 1);
    state.counters["closed_per_cpu_s"] = rate(0, cpu);
    state.counters["open_per_cpu_s"] = rate(1, cpu);
    state.counters["cpu_open_vs_closed_pct"] = 100.0 * (rate(1, cpu) / rate(0, cpu) - 1);
}

void WindowLiveStreamAnalysis(benchmark::State& state) {
    liveWithAnalysis(state, kGpsStream);
}
BENCHMARK(WindowLiveStreamAnalysis)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void WindowLiveStreamMultiAnalysis(benchmark::State& state) {
    liveWithAnalysis(state, kMultiStream);
}
BENCHMARK(WindowLiveStreamMultiAnalysis)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void WindowLiveStream60s(benchmark::State& state) {
    runLive(state, 60);
}
BENCHMARK(WindowLiveStream60s)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// CPU per replayed epoch at the fastest speed: one tick, then the paint it
// asks for, as the window does every 16 ms at "X60"; in the window's first
// size, and grown to a large screen, where the traffic box's lines no longer
// wrap and it shows more of them.
void replayEpochs(benchmark::State& state, QSize size, Stream stream = kGpsStream) {
    QTemporaryDir dir;
    const QString path = dir.filePath("hour.txt");
    {
        std::ofstream out(path.toStdString(), std::ios::binary);
        for (int i = 0; i < 3600; ++i) out << stream.epochAt(i);
    }
    console::MainWindow w;
    if (size.isValid()) w.resize(size);
    w.show();
    w.selectReplayFile(path);
    w.openClose();
    w.controls().speedSelector->setCurrentText(QStringLiteral("X60"));
    // How many of the epochs were painted: the UTC read-out changes every
    // epoch, and a paint of the window may come only after two ticks.
    struct PaintCounter : QObject {
        long paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    w.controls().utcTime->installEventFilter(&counter);
    long epochs = 0;
    for (auto _ : state) {
        if (w.openSource() != console::Source::replay) w.openClose();
        w.onReplayTick();
        QCoreApplication::processEvents();
        ++epochs;
    }
    state.counters["painted_per_epoch"] = static_cast<double>(counter.paints) / static_cast<double>(epochs);
}

void WindowReplayEpoch(benchmark::State& state) {
    replayEpochs(state, QSize());
}
BENCHMARK(WindowReplayEpoch)->Unit(benchmark::kMicrosecond);

void WindowReplayEpochLarge(benchmark::State& state) {
    replayEpochs(state, QSize(1600, 1000));
}
BENCHMARK(WindowReplayEpochLarge)->Unit(benchmark::kMicrosecond);

void WindowReplayEpochFiveSystems(benchmark::State& state) {
    replayEpochs(state, QSize(), kFiveSystemStream);
}
BENCHMARK(WindowReplayEpochFiveSystems)->Unit(benchmark::kMicrosecond);

void WindowReplayEpochFiveSystemsRealSky(benchmark::State& state) {
    replayEpochs(state, QSize(), kFiveSystemRealSkyStream);
}
BENCHMARK(WindowReplayEpochFiveSystemsRealSky)->Unit(benchmark::kMicrosecond);

// Epochs per second at "Max": batches of ticks, each followed by the paint
// it asks for, with read-outs, traffic box and views.
void WindowReplayAsFastAsItPaints(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("day.txt");
    bench::writeRecording(path.toStdString(), 40u << 20);
    console::MainWindow w;
    w.show();
    w.setReplaySpeed(QStringLiteral("Max"));
    w.selectReplayFile(path);
    std::size_t epochs = 0;
    double seconds = 0;
    for (auto _ : state) {
        w.openClose();
        const auto start = std::chrono::steady_clock::now();
        while (w.openSource() == console::Source::replay) {
            epochs = w.replayEpoch();
            w.onReplayTick();
            QCoreApplication::processEvents();
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(5)) break;
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        if (w.openSource() == console::Source::replay) w.openClose();
    }
    state.counters["epochs_per_s"] = static_cast<double>(epochs) / seconds;
}
BENCHMARK(WindowReplayAsFastAsItPaints)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// A seek to a random epoch of a 1 GB log, read-outs, traffic box and the
// paint after it included; and what opening the log (the index of its
// epochs) adds to the window's memory.
void WindowSeekOneGigabyte(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("gigabyte.txt");
    bench::writeRecording(path.toStdString(), 1ull << 30);
    console::MainWindow w;
    w.show();
    w.selectReplayFile(path);
    QCoreApplication::processEvents();
    const long before = residentKb();
    const auto start = std::chrono::steady_clock::now();
    w.openClose();
    w.pauseReplay(true);
    long peak = before;
    while (!w.replayIndex().finished()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        peak = std::max(peak, residentKb());
    }
    const double indexSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    w.onIndexTick();
    std::mt19937_64 random(7);
    std::uniform_int_distribution<std::size_t> pick(1, w.replayIndex().epochs() - 1);
    for (auto _ : state) {
        w.seekReplay(pick(random));
        QCoreApplication::processEvents();
    }
    state.counters["index_s_in_window"] = indexSeconds;
    state.counters["epochs"] = static_cast<double>(w.replayIndex().epochs());
    state.counters["rss_growth_MB"] = static_cast<double>(peak - before) / 1e3;
}
BENCHMARK(WindowSeekOneGigabyte)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runOffscreen(argc, argv);
}
