// CPU cost of replaying a recording: the replay reader's ticks plus the
// parser, per replayed epoch of a one-hour, 1 Hz recording (GGA, GSA, three
// GSV and RMC per epoch, CR LF line ends).
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ReceivePath.h"
#include "ReplayReader.h"
#include "SyntheticStream.h"

namespace {

constexpr int kEpochs = 3600;

struct ParsingSink : views::ReplaySink, nmea::ReceiveSink {
    nmea::ReceivePath receive{*this};
    std::size_t epochs = 0;
    std::size_t echoed = 0;
    void epochPassed() override { ++epochs; }
    void parseLine(std::string_view line) override { receive.parse(line); }
    void echo(std::string_view) override {}
    void echoBlock(std::string_view block) override { echoed += block.size(); }
};

void ReplayOneHour(benchmark::State& state) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("replay-bench-" + std::to_string(getpid()))).string();
    {
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < kEpochs; ++i) out << bench::epoch(i);
    }
    std::size_t epochs = 0;
    for (auto _ : state) {
        views::ReplayReader reader;
        ParsingSink sink;
        reader.open(path);
        while (reader.tick(sink) == views::ReplayReader::Tick::Running) {
        }
        benchmark::DoNotOptimize(sink.echoed);
        epochs += sink.epochs;
    }
    std::filesystem::remove(path);
    state.counters["epochs"] = static_cast<double>(epochs) / static_cast<double>(state.iterations());
    state.counters["cpu_per_epoch"] =
        benchmark::Counter(static_cast<double>(epochs), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(ReplayOneHour)->Unit(benchmark::kMillisecond);

}  // namespace
