// The whole desktop window, offscreen: how fast it takes a receiver's stream
// with every read-out, the traffic box and the view redraws, whether its
// memory stays flat over a minute of that, and what one replayed epoch costs.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "AnalysisWindow.h"
#include "MainWindow.h"
#include "PtyPair.h"
#include "SyntheticStream.h"

namespace {

using bench::epoch;
using bench::multiEpoch;

// A stream: one epoch's text for a second, and how many sentences it holds.
struct Stream {
    std::string (*epochAt)(int second);
    int sentencesPerEpoch;
};
constexpr Stream kGpsStream{epoch, 6};
// RMC, GGA, four GSA and nine GSV of 35 satellites in four constellations.
constexpr Stream kMultiStream{multiEpoch, 15};

// The UTC read-out the window shows after the GGA of `second`.
QString shownTime(int second) {
    return QString::asprintf("%02d:%02d:%02d", second / 3600 % 24, second / 60 % 60, second % 60);
}

long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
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
    // window goes on reading meanwhile: a write waiting for room in a full
    // terminal buffer would otherwise never end.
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
    // Runs the window's event loop until it has shown the epoch `second`.
    void drainUntil(int second) {
        const QString expected = shownTime(second);
        while (w.controls().utcTime->text() != expected) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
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
        live.drainUntil(last);
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        epochs = last + 1;
        rssEnd = residentKb();
    }
    state.counters["sentences_per_s"] =
        benchmark::Counter(static_cast<double>(epochs) * stream.sentencesPerEpoch, benchmark::Counter::kIsRate);
    state.counters["rss_after_2s_kb"] = static_cast<double>(rssStart);
    state.counters["rss_end_kb"] = static_cast<double>(rssEnd);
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
// asks for, as the window does every 16 ms at "X60".
void WindowReplayEpoch(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("hour.txt");
    {
        std::ofstream out(path.toStdString(), std::ios::binary);
        for (int i = 0; i < 3600; ++i) out << epoch(i);
    }
    console::MainWindow w;
    w.show();
    w.selectReplayFile(path);
    w.openClose();
    w.controls().speedSelector->setCurrentText(QStringLiteral("X60"));
    for (auto _ : state) {
        if (w.openSource() != console::Source::replay) w.openClose();
        w.onReplayTick();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(WindowReplayEpoch)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
