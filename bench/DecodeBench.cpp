// vantel-decode's work without the file system: the multi-constellation
// stream through the receive path and the JSON writer, in the 256 KB reads
// the program makes.
#include <benchmark/benchmark.h>

#include <string>

#include "Decoder.h"
#include "SyntheticStream.h"

namespace {

constexpr int kEpochs = 3600;
constexpr size_t kChunk = 256 * 1024;

void DecodeMultiGnssJson(benchmark::State& state) {
    std::string stream;
    for (int i = 0; i < kEpochs; ++i) stream += bench::multiEpoch(i);
    size_t written = 0;
    for (auto _ : state) {
        decode::Decoder decoder(decode::Format::json);
        for (size_t at = 0; at < stream.size(); at += kChunk) {
            decoder.feed(std::string_view(stream).substr(at, kChunk));
            written += decoder.output().size();
            decoder.output().clear();
        }
        decoder.finish();
        written += decoder.output().size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
    state.counters["epochs/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kEpochs), benchmark::Counter::kIsRate);
    state.counters["out bytes/epoch"] =
        static_cast<double>(written) / static_cast<double>(state.iterations() * kEpochs);
}
BENCHMARK(DecodeMultiGnssJson)->Unit(benchmark::kMillisecond);

}  // namespace
