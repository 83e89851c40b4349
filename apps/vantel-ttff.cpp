// vantel-ttff: repeated restarts of a GPS receiver with time-to-first-fix
// statistics, for test rigs and firmware CI.
//   vantel-ttff --port P --mode cold --runs 20 [--timeout S] [--pause S] ...
//   vantel-ttff report --db FILE [--since DATE] [--html OUT] [--json]
#include <atomic>
#include <csignal>
#include <cstdio>
#include <string_view>

#include "ReportProgram.h"
#include "TtffProgram.h"

namespace {

std::atomic<bool> stopRequested{false};

extern "C" void onStopSignal(int) {
    stopRequested.store(true);
}

int report(int argc, char** argv) {
    campaign::ReportOptions options;
    const campaign::ReportParse parsed = campaign::parseReportOptions(argc, argv, options);
    if (const auto status = cli::finishEarly(campaign::reportProgram(), parsed)) return *status;
    return campaign::runReportProgram(options, stdout, stderr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "report") return report(argc, argv);
    campaign::TtffOptions options;
    const campaign::TtffParse parsed = campaign::parseTtffOptions(argc, argv, options);
    if (const auto status = cli::finishEarly(campaign::ttffProgram(), parsed)) return *status;
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // A closed terminal (SIGHUP) ends the campaign as Ctrl+C does: with the
    // statistics of the runs so far.
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
    return campaign::runTtffProgram(options, stdout, stderr, stopRequested);
}
