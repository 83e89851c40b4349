// The analysis window's figures on an hour at 10 Hz with 40 satellites:
// memory the history holds, the time of each view's redraw, and what
// feeding the history costs the receive road (the firehose).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "AnalysisWindow.h"
#include "OffscreenBenchMain.h"
#include "ReceivePath.h"
#include "ResidentMemory.h"
#include "SyntheticStream.h"

namespace {

using bench::residentKb;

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

// Heap bytes in use: unlike the resident size, blind to what freed memory
// the allocator keeps from the benchmarks before.
double heapMb() {
    return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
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
    std::unique_ptr<console::AnalysisWindow> window;
    std::unique_ptr<Feed> feed;
    for (auto _ : state) {
        state.PauseTiming();
        feed.reset();
        window = state.range(0) ? std::make_unique<console::AnalysisWindow>() : nullptr;
        feed = std::make_unique<Feed>(window.get());
        state.ResumeTiming();
        feed->path.feed(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.SetLabel(state.range(0) ? "with the analysis history" : "receive path alone");
}
BENCHMARK(Firehose)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

using Tab = console::AnalysisWindow::Tab;
constexpr Tab kTabs[] = {Tab::signalHistory, Tab::accuracy, Tab::timeline};

// The window after the hour, shown at the 60-minute span, each tab drawn
// once; what it took from the heap is what keeping the window open costs.
console::AnalysisWindow& fullWindow() {
    static console::AnalysisWindow* window = [] {
        const std::string& text = hour();
        const double heapBefore = heapMb();
        const long rssBefore = residentKb();
        auto* w = new console::AnalysisWindow();
        Feed feed(w);
        feed.path.feed(text);
        w->resize(1100, 720);
        w->show();
        w->setSpanMinutes(60);
        for (Tab tab : kTabs) {
            w->showTab(tab);
            w->repaint();
        }
        std::printf(
            "hour of %d epochs, %zu satellites: history %.1f MB, heap +%.1f MB with the charts, "
            "resident +%.1f MB\n",
            static_cast<int>(w->history().epochs().size()), w->history().satellites().size(),
            w->history().bytesHeld() / (1024.0 * 1024.0), heapMb() - heapBefore, (residentKb() - rssBefore) / 1024.0);
        return w;
    }();
    return *window;
}

// One refresh of a tab over the full hour, as the window's timer runs it
// after new epochs came (the span's 60 minutes, 600 columns), and the
// paint it asks for; the worst of them beside the mean.
void Redraw(benchmark::State& state) {
    console::AnalysisWindow& w = fullWindow();
    const Tab tab = kTabs[state.range(0)];
    w.showTab(tab);
    double worst = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        w.setSpanMinutes(60);  // stale, then refreshed
        QCoreApplication::sendPostedEvents();
        w.repaint();
        worst = std::max(worst,
                         std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["worst_ms"] = worst;
    state.SetLabel(tab == Tab::signalHistory ? "signals" : tab == Tab::accuracy ? "accuracy" : "timeline");
}
BENCHMARK(Redraw)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runOffscreen(argc, argv);
}
