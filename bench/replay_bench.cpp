// CPU cost of replaying a recording: the replay reader's ticks plus the
// parser, per replayed epoch of a one-hour, 1 Hz recording (GGA, GSA, three
// GSV and RMC per epoch, CR LF line ends).
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Checksum.h"
#include "ReplayReader.h"
#include "SentenceParser.h"

namespace {

constexpr int kEpochs = 3600;

std::string recordedEpoch(int second) {
    char utc[16];
    std::snprintf(utc, sizeof utc, "%02d%02d%02d.000", second / 3600 % 24, second / 60 % 60, second % 60);
    const std::string t = utc;
    const char* const body[] = {
        "$GPGSA,A,3,03,06,11,14,19,22,24,28,,,,,1.7,0.9,1.4",
        "$GPGSV,3,1,11,03,62,041,44,06,48,283,41,11,33,112,38,14,20,201,31",
        "$GPGSV,3,2,11,19,75,322,47,22,12,077,26,24,41,150,40,28,08,255,22",
        "$GPGSV,3,3,11,31,05,010,18,122,30,210,35,133,27,240,33",
    };
    std::string out =
        nmea::withChecksum("$GPGGA," + t + ",4807.0380,N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,,") + "\r\n";
    for (const char* s : body) out += nmea::withChecksum(s) + "\r\n";
    out += nmea::withChecksum("$GPRMC," + t + ",A,4807.0380,N,01131.0000,E,0.5,54.7,191194,020.3,E") + "\r\n";
    return out;
}

struct ParsingSink : views::ReplaySink {
    nmea::ReceiverStatus status;
    nmea::ReadOuts readOuts;
    nmea::SentenceParser parser{status, readOuts};
    std::size_t epochs = 0;
    std::size_t echoed = 0;
    void epochPassed() override { ++epochs; }
    void parseLine(std::string_view line) override { parser.parseSentence(line); }
    void echoBlock(std::string_view block) override { echoed += block.size(); }
};

void ReplayOneHour(benchmark::State& state) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("replay-bench-" + std::to_string(getpid()))).string();
    {
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < kEpochs; ++i) out << recordedEpoch(i);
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
