// A rack of 32 receiver-sim instances in one vantel-ttff process: 100 hot
// restarts each (CPU share of one core over the whole campaign, peak memory),
// and all 32 waiting for a cold fix (CPU share while waiting).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr int kReceivers = 32;
constexpr int kRuns = 100;
// The waiting figure: every receiver takes this long to fix from cold, and
// the CPU is counted over a window well inside that wait.
constexpr char kLongColdS[] = "40";
constexpr int kWindowStartS = 8, kWindowEndS = 33;

int runsPerReceiver() {
    const char* runs = std::getenv("VANTEL_RACK_RUNS");  // a quicker look: fewer runs
    return runs ? std::max(1, std::atoi(runs)) : kRuns;
}

std::string makeTempDir() {
    char pattern[] = "/tmp/vantel-rack-XXXXXX";
    return mkdtemp(pattern) ? pattern : "/tmp";
}

pid_t spawnQuiet(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&quiet);
    return pid;
}

// The rack's simulators, each behind a link in a private folder, and the
// ports file that lists them.
struct Rack {
    std::string dir = makeTempDir();
    std::vector<pid_t> sims;
    ~Rack() {
        for (pid_t pid : sims) kill(pid, SIGTERM);
        for (pid_t pid : sims) waitpid(pid, nullptr, 0);
        std::filesystem::remove_all(dir);
    }
    bool start(const std::vector<std::string>& simArgs) {
        std::ofstream ports(dir + "/rack");
        for (int i = 0; i < kReceivers; ++i) {
            const std::string link = dir + "/gps" + std::to_string(i + 1);
            std::vector<std::string> args = {VANTEL_BIN_DIR "/receiver-sim", "--link", link, "--seed",
                                             std::to_string(i + 1)};
            args.insert(args.end(), simArgs.begin(), simArgs.end());
            const pid_t pid = spawnQuiet(args);
            if (pid < 0) return false;
            sims.push_back(pid);
            ports << link << " bay-" << i + 1 << "\n";
        }
        for (int i = 1; i <= kReceivers; ++i)
            for (int tries = 0; !std::filesystem::exists(dir + "/gps" + std::to_string(i)); ++tries) {
                if (tries > 200) return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
        return true;
    }
};

pid_t spawnTtff(std::vector<std::string> args) {
    args.insert(args.begin(), VANTEL_BIN_DIR "/vantel-ttff");
    return spawnQuiet(std::move(args));
}

double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// User plus system CPU of a running process, from /proc/PID/stat.
double cpuSecondsOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::stod(field);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// 32 x 100 hot restarts to the end: the whole campaign's CPU and peak memory.
void BM_RackOf32(benchmark::State& state) {
    Rack rack;
    if (!rack.start({"--ttff-hot", "0.6", "--ttff-jitter", "0.2", "--restart-pause", "0.2"})) {
        state.SkipWithError("receiver-sim did not start");
        return;
    }
    const int runs = runsPerReceiver();
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        const pid_t pid = spawnTtff({"--ports", rack.dir + "/rack", "--mode", "hot", "--runs", std::to_string(runs),
                                     "--pause", "0", "--db", rack.dir + "/history.db"});
        int status = 0;
        rusage usage{};
        if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) {
            state.SkipWithError("vantel-ttff did not run");
            return;
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const double cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
        state.SetIterationTime(wall);
        state.counters["runs_each"] = runs;
        state.counters["exit_status"] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        state.counters["cpu_s"] = cpu;
        state.counters["cpu_pct_of_core"] = 100.0 * cpu / wall;
        state.counters["max_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    }
}
BENCHMARK(BM_RackOf32)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// 32 receivers all waiting for a cold fix: the CPU the loop spends meanwhile
// (reading and parsing every receiver's 1 Hz output).
void BM_RackOf32Waiting(benchmark::State& state) {
    Rack rack;
    if (!rack.start({"--ttff-cold", kLongColdS, "--restart-pause", "0.2"})) {
        state.SkipWithError("receiver-sim did not start");
        return;
    }
    for (auto _ : state) {
        const pid_t pid =
            spawnTtff({"--ports", rack.dir + "/rack", "--mode", "cold", "--runs", "1", "--timeout", "60"});
        std::this_thread::sleep_for(std::chrono::seconds(kWindowStartS));
        const double before = cpuSecondsOf(pid);
        std::this_thread::sleep_for(std::chrono::seconds(kWindowEndS - kWindowStartS));
        const double during = cpuSecondsOf(pid) - before;
        kill(pid, SIGTERM);
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        state.SetIterationTime(kWindowEndS - kWindowStartS);
        state.counters["window_s"] = kWindowEndS - kWindowStartS;
        state.counters["cpu_pct_of_core"] = 100.0 * during / (kWindowEndS - kWindowStartS);
        state.counters["max_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    }
}
BENCHMARK(BM_RackOf32Waiting)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
