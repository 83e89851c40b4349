// Bytes through a network source as a window takes them: a loopback TCP
// peer sends, the port's listener reports, the reader drains in 100-byte
// chunks. Also the cost of gpsd's report filter per byte.
#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <thread>

#include "DrainWaiting.h"
#include "Loopback.h"
#include "NetworkSource.h"
#include "NotifyingSerialPort.h"

namespace {

std::string epochs(std::size_t bytes) {
    const std::string epoch =
        "$GPGGA,083000.00,4807.0380,N,12130.0000,W,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
        "$GPGSA,A,3,05,20,21,22,24,27,30,,,,,,1.7,1.1,1.4*35\r\n"
        "$GPGSV,4,1,14,02,08,319,21,03,23,040,27,05,71,290,42,07,25,338,26*7A\r\n"
        "$GPRMC,083000.00,A,4807.0380,N,12130.0000,W,0.0,0.0,010524,,,A*5A\r\n";
    std::string s;
    while (s.size() < bytes) s += epoch;
    return s;
}

struct Sink : serial::NotificationSink {
    void post(uint32_t, uint32_t, uintptr_t) override { posts.fetch_add(1); }
    std::atomic<int> posts{0};
};

void BM_TcpSourceThroughput(benchmark::State& state) {
    const std::string payload = epochs(4 << 20);
    for (auto _ : state) {
        state.PauseTiming();
        const LoopbackSocket listener = loopbackSocket();
        serial::NotifyingSerialPort port;
        Sink sink;
        port.openWithOwner(listener.url(), &sink, 0, 0, 2048, 2048);
        serial::UniqueFd peer = acceptWithin(listener.fd.get());
        state.ResumeTiming();
        std::thread sender([&] {
            ::send(peer.get(), payload.data(), payload.size(), MSG_NOSIGNAL);
            peer.reset();
        });
        std::size_t got = 0;
        int seen = 0;
        while (!port.hungUp() || sink.posts.load() != seen) {
            if (sink.posts.load() == seen) {
                std::this_thread::yield();
                continue;
            }
            seen = sink.posts.load();
            serial::drainWaiting(port, 100, 0, [&](std::string_view c) { got += c.size(); });
        }
        sender.join();
        if (got != payload.size()) state.SkipWithError("bytes lost");
        port.close();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(payload.size()));
}
BENCHMARK(BM_TcpSourceThroughput)->Unit(benchmark::kMillisecond);

void BM_GpsdFilter(benchmark::State& state) {
    std::string stream;
    const std::string nmea = epochs(1 << 20);
    for (std::size_t at = 0; at < nmea.size(); at += 300)
        stream += "{\"class\":\"WATCH\",\"enable\":true}\r\n" + nmea.substr(at, 300);
    std::string work;
    for (auto _ : state) {
        work = stream;
        serial::GpsdStreamFilter filter;
        benchmark::DoNotOptimize(filter.filter(work.data(), work.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
}
BENCHMARK(BM_GpsdFilter);

}  // namespace
