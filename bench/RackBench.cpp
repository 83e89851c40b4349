// A rack of 32 receiver-sim instances, 100 hot restarts each, in one
// vantel-ttff process: its CPU share of one core over the campaign (almost
// all of it spent waiting for fixes) and its peak memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "SimProcess.h"

extern char** environ;

namespace {

constexpr int kReceivers = 32;
constexpr int kRuns = 100;

int runsPerReceiver() {
    const char* runs = std::getenv("VANTEL_RACK_RUNS");  // a quicker look: fewer runs
    return runs ? std::max(1, std::atoi(runs)) : kRuns;
}

void BM_RackOf32(benchmark::State& state) {
    const std::string dir = makeTempDir();
    std::vector<std::unique_ptr<SimProcess>> sims;
    std::ofstream ports(dir + "/rack");
    for (int i = 0; i < kReceivers; ++i) {
        auto sim = std::make_unique<SimProcess>();
        if (!sim->start({"--ttff-hot", "0.6", "--ttff-jitter", "0.2", "--restart-pause", "0.2", "--seed",
                         std::to_string(i + 1)})) {
            state.SkipWithError("receiver-sim did not start");
            return;
        }
        ports << sim->slavePath() << " bay-" << i + 1 << "\n";
        sims.push_back(std::move(sim));
    }
    ports.close();
    const int runs = runsPerReceiver();
    for (auto _ : state) {
        std::vector<std::string> args = {VANTEL_BIN_DIR "/vantel-ttff", "--ports", dir + "/rack", "--mode", "hot",
                                         "--runs", std::to_string(runs), "--pause", "0", "--db", dir + "/history.db"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        const auto started = std::chrono::steady_clock::now();
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&quiet);
        if (spawned != 0) {
            state.SkipWithError("vantel-ttff did not start");
            return;
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        state.SetIterationTime(wall);
        state.counters["receivers"] = kReceivers;
        state.counters["runs_each"] = runs;
        state.counters["exit_status"] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        state.counters["wall_s"] = wall;
        state.counters["cpu_s"] = cpu;
        state.counters["cpu_pct_of_core"] = 100.0 * cpu / wall;
        state.counters["max_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    }
}
BENCHMARK(BM_RackOf32)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
