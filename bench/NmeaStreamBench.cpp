// Throughput of the receive path: line assembly, checksum test and parsing of
// a 1 Hz stream (GGA, GSA, three GSV, RMC per epoch), fed in the 100-byte
// chunks the main window reads.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "ReceivePath.h"
#include "SyntheticStream.h"

namespace {

using bench::epoch;

constexpr int kEpochs = 3600;  // one hour of output
constexpr size_t kChunk = 100;

struct CountingSink : nmea::ReceiveSink {
    size_t echoed = 0;
    size_t sentences = 0;
    void echo(std::string_view text) override { echoed += text.size(); }
    void parsed(std::string_view, nmea::Changes) override { ++sentences; }
};

void ReceivePath(benchmark::State& state) {
    std::string stream;
    for (int i = 0; i < kEpochs; ++i) stream += epoch(i);
    CountingSink sink;
    nmea::ReceivePath path(sink);
    for (auto _ : state) {
        for (size_t at = 0; at < stream.size(); at += kChunk) path.feed(std::string_view(stream).substr(at, kChunk));
        benchmark::DoNotOptimize(path.readOuts().speed.data());
    }
    if (sink.sentences != static_cast<size_t>(state.iterations()) * kEpochs * 6) state.SkipWithError("sentences lost");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
    state.counters["sentences/s"] =
        benchmark::Counter(static_cast<double>(sink.sentences), benchmark::Counter::kIsRate);
}
BENCHMARK(ReceivePath)->Unit(benchmark::kMillisecond);

}  // namespace
