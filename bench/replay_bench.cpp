// CPU cost of replaying a recording: the replay reader's ticks plus the
// parser, per replayed epoch of a one-hour, 1 Hz recording (GGA, GSA, three
// GSV and RMC per epoch, CR LF line ends); the epoch index of a 1 GB log on
// one core, with the memory it takes; and a seek in that log as the window
// does it (30 epochs replayed silently before the target, then the target),
// plain and gzip-compressed.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "ReceivePath.h"
#include "ReplayIndex.h"
#include "ReplayReader.h"
#include "ResidentMemory.h"
#include "SyntheticStream.h"

namespace {

using bench::residentKb;

constexpr int kEpochs = 3600;
constexpr std::uint64_t kGigabyte = 1ull << 30;
constexpr std::size_t kWarmUpEpochs = 30;

struct ParsingSink : views::ReplaySink, nmea::ReceiveSink {
    nmea::ReceivePath receive{*this};
    std::size_t epochs = 0;
    std::size_t echoed = 0;
    void epochPassed() override { ++epochs; }
    void parseLine(std::string_view line) override { receive.parse(line); }
    void echo(std::string_view) override {}
    void echoBlock(std::string_view block) override { echoed += block.size(); }
};

std::string tempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid()))).string();
}

// The 1 GB log, written once for the benchmarks that need it.
struct GigabyteLog {
    GigabyteLog() : path(tempPath("replay-bench-1g")) { epochs = bench::writeRecording(path, kGigabyte); }
    ~GigabyteLog() { std::filesystem::remove(path); }
    std::string path;
    std::uint64_t epochs = 0;
};

const GigabyteLog& gigabyteLog() {
    static const GigabyteLog log;
    return log;
}

// The same log compressed (zlib's fastest level, as a logger might).
struct GzipGigabyteLog {
    GzipGigabyteLog() : path(tempPath("replay-bench-1g") + ".gz") {
        std::ifstream in(gigabyteLog().path, std::ios::binary);
        gzFile out = gzopen(path.c_str(), "wb1");
        std::string chunk(1 << 20, '\0');
        while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0)
            gzwrite(out, chunk.data(), static_cast<unsigned>(in.gcount()));
        gzclose(out);
        compressedBytes = std::filesystem::file_size(path);
    }
    ~GzipGigabyteLog() { std::filesystem::remove(path); }
    std::string path;
    std::uint64_t compressedBytes = 0;
};

void ReplayOneHour(benchmark::State& state) {
    const std::string path = tempPath("replay-bench");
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

// The index built on the caller's thread: one core.
void IndexOneGigabyte(benchmark::State& state) {
    const GigabyteLog& log = gigabyteLog();
    std::size_t epochs = 0, indexBytes = 0;
    long rssGrowthKb = 0;
    for (auto _ : state) {
        views::ReplayIndex index;
        const long before = residentKb();
        index.build(log.path);
        rssGrowthKb = residentKb() - before;
        epochs = index.epochs();
        indexBytes = index.memoryBytes();
    }
    state.counters["epochs"] = static_cast<double>(epochs);
    state.counters["file_MB"] = static_cast<double>(kGigabyte) / 1e6;
    state.counters["index_MB"] = static_cast<double>(indexBytes) / 1e6;
    state.counters["rss_growth_MB"] = static_cast<double>(rssGrowthKb) / 1e3;
    state.counters["MB_per_s"] =
        benchmark::Counter(static_cast<double>(kGigabyte) / 1e6 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(IndexOneGigabyte)->Unit(benchmark::kSecond)->Iterations(2);

// A seek to a random epoch of the 1 GB log, as the window makes it.
void seekAnyEpoch(benchmark::State& state, const std::string& path) {
    views::ReplayIndex index;
    const auto start = std::chrono::steady_clock::now();
    index.build(path);
    state.counters["index_s"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["index_MB"] = static_cast<double>(index.memoryBytes()) / 1e6;
    views::ReplayReader reader;
    reader.open(path);
    reader.useCheckpoints(index.checkpoints());
    std::mt19937_64 random(7);
    std::uniform_int_distribution<std::size_t> pick(1, index.epochs() - 1);
    for (auto _ : state) {
        const std::size_t target = pick(random);
        const std::size_t from = target > kWarmUpEpochs ? target - kWarmUpEpochs : 0;
        ParsingSink sink;
        reader.seek(from == 0 ? 0 : index.startOf(from), from);
        while (reader.offset() < index.startOf(target)) reader.tick(sink);
        reader.seek(index.startOf(target), target);
        reader.tick(sink);
        benchmark::DoNotOptimize(sink.echoed);
    }
}

void SeekAnyEpochOfOneGigabyte(benchmark::State& state) {
    seekAnyEpoch(state, gigabyteLog().path);
}
BENCHMARK(SeekAnyEpochOfOneGigabyte)->Unit(benchmark::kMillisecond);

void SeekAnyEpochOfOneGigabyteGzip(benchmark::State& state) {
    static const GzipGigabyteLog log;
    state.counters["gzip_MB"] = static_cast<double>(log.compressedBytes) / 1e6;
    seekAnyEpoch(state, log.path);
}
BENCHMARK(SeekAnyEpochOfOneGigabyteGzip)->Unit(benchmark::kMillisecond);

}  // namespace
