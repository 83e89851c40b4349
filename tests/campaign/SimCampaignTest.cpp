// Campaigns against receiver-sim on a pseudo-terminal, in-process and
// through the vantel-ttff program.
#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <atomic>
#include <csignal>
#include <cstring>
#include <sstream>
#include <thread>

#include "Campaign.h"
#include "Checksum.h"
#include "PortCampaign.h"
#include "Processes.h"
#include "SerialPort.h"
#include "SimProcess.h"

using campaign::EndReason;
using campaign::Outcome;

namespace {

constexpr char kTtff[] = VANTEL_BIN_DIR "/vantel-ttff";
constexpr int kProgramTimeoutMs = 30000;

// The "after=S" seconds of every command-log line of `event`, in order.
std::vector<double> milestones(const std::string& log, const std::string& event) {
    std::vector<double> after;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("event " + event + " after=");
        if (at != std::string::npos) after.push_back(std::stod(line.substr(at + event.size() + 13)));
    }
    return after;
}

struct PortCampaign {
    explicit PortCampaign(const std::string& path) { opened = port.open(path, 2048, 2048) == serial::kOk; }
    std::vector<campaign::RunRecord> run(const campaign::CampaignSettings& settings) {
        campaign::PortLink link(port);
        campaign::Campaign c(settings, link, campaign::steadyMilliseconds);
        campaign::runOnPort(c, port, stop, campaign::steadyMilliseconds);
        endReason = c.endReason();
        return c.runs();
    }
    serial::SerialPort port;
    bool opened = false;
    std::atomic<bool> stop{false};
    EndReason endReason = EndReason::none;
};

campaign::CampaignSettings settings(campaign::StartMode::Kind kind, int runs, int timeoutS) {
    campaign::CampaignSettings s;
    s.mode.kind = kind;
    s.runs = runs;
    s.timeoutSeconds = timeoutS;
    s.pauseSeconds = 0;
    return s;
}

}  // namespace

TEST(SimCampaign, FiveColdRunsAgreeWithTheSimulatorsLog) {
    const std::string dir = makeTempDir();
    SimProcess sim;
    ASSERT_TRUE(sim.start({"--ttff-cold", "2", "--ttff-jitter", "1", "--seed", "7", "--command-log", dir + "/log"}));
    PortCampaign pc(sim.slavePath());
    ASSERT_TRUE(pc.opened);
    const auto runs = pc.run(settings(campaign::StartMode::Kind::cold, 5, 15));

    EXPECT_EQ(pc.endReason, EndReason::completed);
    const std::string log = readFile(dir + "/log");
    const auto fixes = milestones(log, "first-2d-fix-sent");
    const auto versions = milestones(log, "version-reply-sent");
    ASSERT_EQ(runs.size(), 5u);
    ASSERT_EQ(fixes.size(), 5u) << log;
    ASSERT_EQ(versions.size(), 5u) << log;
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE("run " + std::to_string(i + 1));
        EXPECT_EQ(runs[i].outcome, Outcome::fixed);
        EXPECT_EQ(runs[i].fix, campaign::FixKind::fix2d);
        EXPECT_NEAR(static_cast<double>(runs[i].fromCommandMs), fixes[i] * 1000, 100);
        EXPECT_NEAR(static_cast<double>(runs[i].fromVersionMs), (fixes[i] - versions[i]) * 1000, 100);
        EXPECT_GT(runs[i].satellitesUsed, 0);
    }
}

TEST(SimCampaign, ReceiverInFirmwareUpdateModeGivesTimeOuts) {
    SimProcess sim;
    ASSERT_TRUE(sim.start({}));
    PortCampaign pc(sim.slavePath());
    ASSERT_TRUE(pc.opened);
    // The loader entry: the sentence, then the two tokens after fixed pauses.
    const std::string entry = "\r\n" + nmea::withChecksum("$PKTVL601,9600") + "\r\n";
    ASSERT_EQ(pc.port.writeText(entry), serial::kOk);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(pc.port.writeText("XJ"), serial::kOk);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(pc.port.writeText("QJ"), serial::kOk);

    const auto runs = pc.run(settings(campaign::StartMode::Kind::hot, 2, 1));
    EXPECT_EQ(pc.endReason, EndReason::completed);
    ASSERT_EQ(runs.size(), 2u);
    for (const auto& r : runs) EXPECT_EQ(r.outcome, Outcome::timedOut);
}

TEST(SimCampaign, StopRequestEndsTheCampaignWithoutWaitingForTheTimeOut) {
    SimProcess sim;
    ASSERT_TRUE(sim.start({"--ttff-cold", "600"}));
    PortCampaign pc(sim.slavePath());
    ASSERT_TRUE(pc.opened);
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        pc.stop = true;
    });
    const auto runs = pc.run(settings(campaign::StartMode::Kind::cold, 3, 600));
    stopper.join();
    EXPECT_EQ(pc.endReason, EndReason::stopped);
    EXPECT_TRUE(runs.empty());
}

// --- vantel-ttff -------------------------------------------------------------

TEST(VantelTtff, AllRunsFixedExitsZeroWithProgressAndStatistics) {
    const std::string dir = makeTempDir();
    SimProcess sim;
    ASSERT_TRUE(sim.start({"--ttff-hot", "1", "--restart-pause", "0.5"}));
    const ProgramResult r = runProgram(kTtff,
                                       {"--port", sim.slavePath(), "--mode", "hot", "--runs", "2", "--pause", "0",
                                        "--json", dir + "/runs.json", "--csv", dir + "/runs.csv"},
                                       kProgramTimeoutMs);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("run 1/2 hot: fix 2D in "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("run 2/2 hot: fix 2D in "), std::string::npos) << r.err;
    EXPECT_EQ(r.out.rfind("runs 2, fixes 2, time-outs 0, device lost 0\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("ttff (s)"), std::string::npos);

    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(readFile(dir + "/runs.json")));
    EXPECT_EQ(doc.object()["runs"].toArray().size(), 2);
    EXPECT_EQ(doc.object()["statistics"].toObject()["fixes"].toInt(), 2);
    const std::string csv = readFile(dir + "/runs.csv");
    EXPECT_NE(csv.find("\r\n1,hot,fix,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\r\n2,hot,fix,"), std::string::npos) << csv;
}

TEST(VantelTtff, P95AboveTheLimitExitsOne) {
    SimProcess sim;
    ASSERT_TRUE(sim.start({"--ttff-hot", "1", "--restart-pause", "0.5"}));
    const ProgramResult r = runProgram(
        kTtff, {"--port", sim.slavePath(), "--mode", "hot", "--runs", "1", "--max-p95", "0.2"}, kProgramTimeoutMs);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("is above the limit of 0.2 s"), std::string::npos) << r.err;
}

TEST(VantelTtff, DeviceGoneMidCampaignKeepsAndExportsTheFinishedRuns) {
    const std::string dir = makeTempDir();
    SimProcess sim;
    ASSERT_TRUE(sim.start({"--ttff-hot", "1", "--restart-pause", "0.5", "--hangup-after", "4"}));
    const ProgramResult r = runProgram(
        kTtff, {"--port", sim.slavePath(), "--mode", "hot", "--runs", "20", "--pause", "0", "--csv", dir + "/runs.csv"},
        kProgramTimeoutMs);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("vantel-ttff: the device went away after "), std::string::npos) << r.err;

    std::vector<std::string> lines;
    std::istringstream csv(readFile(dir + "/runs.csv"));
    for (std::string line; std::getline(csv, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), 4u) << "header, at least two fixes, the lost run";
    for (size_t i = 1; i + 1 < lines.size(); ++i) EXPECT_NE(lines[i].find(",hot,fix,"), std::string::npos) << lines[i];
    EXPECT_NE(lines.back().find(",hot,device lost,"), std::string::npos) << lines.back();
}

// Ctrl+C, a kill and a closed terminal all end the campaign the same way.
TEST(VantelTtff, InterruptStopsCleanlyWithWhatWasMeasured) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const std::string dir = makeTempDir();
        SimProcess sim;
        ASSERT_TRUE(sim.start({"--ttff-hot", "1", "--restart-pause", "0.5"}));
        const ProgramResult r = runProgram(
            kTtff,
            {"--port", sim.slavePath(), "--mode", "hot", "--runs", "50", "--pause", "0", "--json", dir + "/runs.json"},
            kProgramTimeoutMs, 2500, signal);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("vantel-ttff: interrupted after "), std::string::npos) << r.err;
        EXPECT_NE(r.out.find("runs "), std::string::npos);
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(readFile(dir + "/runs.json")));
        EXPECT_GE(doc.object()["runs"].toArray().size(), 1);
    }
}

TEST(VantelTtff, BadArgumentsAndUnopenablePortsExitTwo) {
    struct Row {
        std::vector<std::string> args;
        const char* message;
    };
    const Row rows[] = {
        {{}, "vantel-ttff: --port is required (see --help)\n"},
        {{"--port", "/dev/null", "--mode", "lukewarm", "--runs", "5"},
         "vantel-ttff: --mode needs hot, warm, cold, factory or 0..255, got \"lukewarm\" (see --help)\n"},
        {{"--port", "/nonexistent/tty", "--mode", "cold", "--runs", "5"},
         "vantel-ttff: cannot open port /nonexistent/tty: no such device\n"},
        {{"--port", "COM40", "--mode", "cold", "--runs", "5"},
         "vantel-ttff: cannot open port COM40 (/dev/ttyS39): no such device\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        const ProgramResult r = runProgram(kTtff, row.args, kProgramTimeoutMs);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, row.message);
        EXPECT_EQ(r.out, "");
    }
}

TEST(VantelTtff, PortHeldByAnotherProgramExitsTwo) {
    SimProcess sim;
    ASSERT_TRUE(sim.start({}));
    serial::SerialPort holder;
    ASSERT_EQ(holder.open(sim.slavePath(), 2048, 2048), serial::kOk);
    const ProgramResult r =
        runProgram(kTtff, {"--port", sim.slavePath(), "--mode", "hot", "--runs", "1"}, kProgramTimeoutMs);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "vantel-ttff: cannot open port " + sim.slavePath() + ": in use by another program\n");
}

// A device of the dialout group opened by a user outside it (the test runs
// as root and drops to nobody, whom no group lets in).
TEST(VantelTtff, APortWithoutPermissionSaysWhichGroupToJoin) {
    const group* dialout = getgrnam("dialout");
    if (geteuid() != 0 || !dialout || access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "needs root, a dialout group and setpriv";
    char path[] = "/tmp/vantel-dialout-tty-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fchown(fd, 0, dialout->gr_gid), 0);
    ASSERT_EQ(fchmod(fd, 0660), 0);
    close(fd);
    const ProgramResult r = runProgram("/usr/bin/setpriv",
                                       {"--reuid=nobody", "--regid=nogroup", "--clear-groups", kTtff, "--port", path,
                                        "--mode", "cold", "--runs", "1"},
                                       kProgramTimeoutMs);
    unlink(path);
    if (r.status == 127) GTEST_SKIP() << "nobody may not run this build's programs: " << r.err;
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, std::string("vantel-ttff: cannot open port ") + path +
                         ": permission denied: add yourself to the dialout group (then log in again)\n");
}

TEST(VantelTtff, UnwritableExportIsRefusedBeforeTheCampaign) {
    SimProcess sim;
    ASSERT_TRUE(sim.start({}));
    const ProgramResult r = runProgram(
        kTtff, {"--port", sim.slavePath(), "--mode", "hot", "--runs", "5", "--csv", "/nonexistent-dir/runs.csv"},
        kProgramTimeoutMs);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "vantel-ttff: cannot write /nonexistent-dir/runs.csv: No such file or directory\n");
}
