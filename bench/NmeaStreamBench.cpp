// Throughput of the receive path: line assembly, checksum test and parsing of
// a 1 Hz stream (GGA, GSA, three GSV, RMC per epoch), fed in the 100-byte
// chunks the main window reads.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "LineAssembler.h"
#include "SentenceParser.h"
#include "SyntheticStream.h"

namespace {

using bench::epoch;

constexpr int kEpochs = 3600;  // one hour of output
constexpr size_t kChunk = 100;

struct ParsingSink : nmea::LineSink {
    nmea::ReceiverStatus status;
    nmea::ReadOuts readOuts;
    nmea::SentenceParser parser{status, readOuts};
    size_t echoed = 0;
    size_t parsed = 0;
    void echo(std::string_view text) override { echoed += text.size(); }
    void sentence(std::string_view text) override {
        parser.parseSentence(text);
        ++parsed;
    }
};

void ReceivePath(benchmark::State& state) {
    std::string stream;
    for (int i = 0; i < kEpochs; ++i) stream += epoch(i);
    ParsingSink sink;
    nmea::LineAssembler assembler;
    for (auto _ : state) {
        for (size_t at = 0; at < stream.size(); at += kChunk)
            assembler.feed(std::string_view(stream).substr(at, kChunk), sink);
        benchmark::DoNotOptimize(sink.readOuts.speed.data());
    }
    if (sink.parsed != static_cast<size_t>(state.iterations()) * kEpochs * 6) state.SkipWithError("sentences lost");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
    state.counters["sentences/s"] = benchmark::Counter(static_cast<double>(sink.parsed), benchmark::Counter::kIsRate);
}
BENCHMARK(ReceivePath)->Unit(benchmark::kMillisecond);

}  // namespace
