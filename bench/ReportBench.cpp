// The history report over 100,000 runs in an SQLite file: reading, the
// summaries, the bootstrap comparison, the text and the HTML page.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "HistoryDatabase.h"
#include "ReportProgram.h"

namespace {

constexpr int kCampaigns = 100;
constexpr int kReceiversPerCampaign = 10;
constexpr int kRunsPerReceiver = 100;  // 100 x 10 x 100 = 100,000 runs

// The history's folder, removed when the program ends.
std::string makeTempDir() {
    static char pattern[] = "/tmp/vantel-report-XXXXXX";
    if (!mkdtemp(pattern)) return "/tmp";
    std::atexit([] { std::filesystem::remove_all(pattern); });
    return pattern;
}

const std::string& historyFile() {
    static const std::string path = [] {
        const std::string p = makeTempDir() + "/history.db";
        std::string error;
        auto db = campaign::HistoryDatabase::open(p, error);
        std::mt19937 random(7);
        for (int c = 0; c < kCampaigns; ++c) {
            const bool newer = c >= kCampaigns / 2;
            for (int r = 0; r < kReceiversPerCampaign; ++r) {
                std::vector<campaign::RunRecord> runs(kRunsPerReceiver);
                for (int i = 0; i < kRunsPerReceiver; ++i) {
                    campaign::RunRecord& run = runs[static_cast<size_t>(i)];
                    run.number = i + 1;
                    run.mode.kind = i % 2 ? campaign::StartMode::Kind::cold : campaign::StartMode::Kind::hot;
                    run.outcome = random() % 50 ? campaign::Outcome::fixed : campaign::Outcome::timedOut;
                    const int base = i % 2 ? (newer ? 33000 : 31000) : 2000;
                    run.fromCommandMs = run.outcome == campaign::Outcome::fixed ? base + random() % 8000 : -1;
                    run.fix = campaign::FixKind::fix3d;
                }
                db->saveCampaign({"2026-05-" + std::to_string(10 + c / 10) + "T21:00:00Z", "rack", "mode=mixed"},
                                 {"bay-" + std::to_string(r), "/dev/ttyUSB" + std::to_string(r), newer ? "2.1" : "2.0"},
                                 runs);
            }
        }
        return p;
    }();
    return path;
}

void BM_ReportOf100kRuns(benchmark::State& state) {
    const std::string& path = historyFile();
    size_t bytes = 0;
    for (auto _ : state) {
        campaign::TtffReport report;
        std::string error;
        if (!campaign::loadReport(path, {}, {}, report, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        const std::string text = campaign::reportText(report);
        const std::string page = campaign::reportHtml(report);
        bytes = page.size();
        state.counters["runs"] = report.runs;
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["html_kB"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_ReportOf100kRuns)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
