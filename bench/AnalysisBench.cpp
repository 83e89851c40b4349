// The analysis window's figures on an hour at 10 Hz with 40 satellites:
// memory the history holds, the time of each view's redraw, and what
// feeding the history costs the receive road (the firehose).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "AnalysisWindow.h"
#include "ReceivePath.h"
#include "SyntheticStream.h"

namespace {

constexpr int kEpochs = 36'000;  // one hour at 10 Hz
constexpr bench::Constellation kForty[] = {
    {"GP", 1, 1, 12, 1}, {"GL", 2, 1, 10, 65}, {"GA", 3, 7, 10, 1}, {"GB", 4, 1, 8, 6}};

std::string tenthEpoch(int i) {
    const int t = i / 10, h = 8 + t / 3600, m = t / 60 % 60, s = t % 60, d = i % 10;
    std::string out = bench::line("$GNGGA,%02d%02d%02d.%d0,2501.%05d,N,12133.%05d,E,1,40,0.7,50.%d,M,15.0,M,,", h, m, s,
                                  d, 80000 + (i * 37) % 400, 60000 + (i * 53) % 400, i % 10);
    for (const auto& c : kForty) out += bench::usedGsa(c);
    for (const auto& c : kForty) out += bench::gsvGroups(c, i / 10);
    out += bench::line("$GNRMC,%02d%02d%02d.%d0,A,2501.%05d,N,12133.%05d,E,0.0,0.0,010524,,,A,V", h, m, s, d,
                       80000 + (i * 37) % 400, 60000 + (i * 53) % 400);
    return out;
}

const std::string& hour() {
    static const std::string text = [] {
        std::string out;
        for (int i = 0; i < kEpochs; ++i) out += tenthEpoch(i);
        return out;
    }();
    return text;
}

long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

class Feed : public nmea::ReceiveSink {
public:
    explicit Feed(console::AnalysisWindow* window) : window_(window) {}
    void echo(std::string_view) override {}
    void parsed(std::string_view, nmea::Changes) override {
        if (window_) window_->sentence(path);
    }
    nmea::ReceivePath path{*this};

private:
    console::AnalysisWindow* window_;
};

// The receive road alone, and with the analysis history fed: bytes/s.
void Firehose(benchmark::State& state) {
    const std::string& text = hour();
    for (auto _ : state) {
        state.PauseTiming();
        auto window = state.range(0) ? std::make_unique<console::AnalysisWindow>() : nullptr;
        Feed feed(window.get());
        state.ResumeTiming();
        feed.path.feed(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.SetLabel(state.range(0) ? "with the analysis history" : "receive path alone");
}
BENCHMARK(Firehose)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

console::AnalysisWindow& fullWindow() {
    static console::AnalysisWindow* window = [] {
        const long before = residentKb();
        auto* w = new console::AnalysisWindow();
        Feed feed(w);
        feed.path.feed(hour());
        std::printf("history of %d epochs, %zu satellites: %.1f MB held, resident memory +%.1f MB\n",
                    static_cast<int>(w->history().epochs().size()), w->history().satellites().size(),
                    w->history().bytesHeld() / 1e6, (residentKb() - before) / 1024.0);
        w->resize(1100, 720);
        w->show();
        w->setSpanMinutes(60);
        return w;
    }();
    return *window;
}

// One refresh of a tab over the full hour, as the window's timer runs it
// after new epochs came (the span's 60 minutes, 600 columns).
void Redraw(benchmark::State& state) {
    console::AnalysisWindow& w = fullWindow();
    const auto tab = static_cast<console::AnalysisWindow::Tab>(state.range(0));
    w.showTab(tab);
    for (auto _ : state) {
        w.sentence(Feed(nullptr).path);  // nothing new: marks nothing
        w.setSpanMinutes(60);            // stale, then refreshed
        QApplication::processEvents();
    }
    state.SetLabel(tab == console::AnalysisWindow::Tab::signalHistory ? "signals"
                   : tab == console::AnalysisWindow::Tab::accuracy    ? "accuracy"
                                                                      : "timeline");
}
BENCHMARK(Redraw)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir runtime, config;
    setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
