// Throughput of the receive path: line assembly, checksum test and parsing,
// fed in the 100-byte chunks the main window reads. Two streams: a 1 Hz GPS
// receiver (GGA, GSA, three GSV, RMC per epoch) and a multi-constellation
// NMEA 4.11 receiver with 35 satellites (RMC, GGA, four GSA, nine GSV).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "ReceivePath.h"
#include "SyntheticStream.h"

namespace {

constexpr int kEpochs = 3600;  // one hour of output
constexpr size_t kChunk = 100;
constexpr size_t kGpsSentences = 6;
constexpr size_t kMultiGnssSentences = 15;
constexpr size_t kFiveSystemSentences = 17;

struct CountingSink : nmea::ReceiveSink {
    size_t echoed = 0;
    size_t sentences = 0;
    void echo(std::string_view text) override { echoed += text.size(); }
    void parsed(std::string_view, nmea::Changes) override { ++sentences; }
};

void feedStream(benchmark::State& state, std::string (*epoch)(int), size_t sentencesPerEpoch) {
    std::string stream;
    for (int i = 0; i < kEpochs; ++i) stream += epoch(i);
    CountingSink sink;
    nmea::ReceivePath path(sink);
    for (auto _ : state) {
        for (size_t at = 0; at < stream.size(); at += kChunk) path.feed(std::string_view(stream).substr(at, kChunk));
        benchmark::DoNotOptimize(path.status().navigation.epoch);
    }
    if (sink.sentences != static_cast<size_t>(state.iterations()) * kEpochs * sentencesPerEpoch)
        state.SkipWithError("sentences lost");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
    state.counters["sentences/s"] =
        benchmark::Counter(static_cast<double>(sink.sentences), benchmark::Counter::kIsRate);
}

void ReceivePath(benchmark::State& state) {
    feedStream(state, &bench::epoch, kGpsSentences);
}
BENCHMARK(ReceivePath)->Unit(benchmark::kMillisecond);

void ReceivePathMultiGnss(benchmark::State& state) {
    feedStream(state, &bench::multiEpoch, kMultiGnssSentences);
}
BENCHMARK(ReceivePathMultiGnss)->Unit(benchmark::kMillisecond);

// 40 satellites of GPS, GLONASS, Galileo, BeiDou and QZSS.
void ReceivePathFiveSystems(benchmark::State& state) {
    feedStream(state, &bench::fiveSystemEpoch, kFiveSystemSentences);
}
BENCHMARK(ReceivePathFiveSystems)->Unit(benchmark::kMillisecond);

}  // namespace
