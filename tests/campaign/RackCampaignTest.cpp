// vantel-ttff running one campaign per receiver at once, against several
// receiver-sim instances.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <fstream>
#include <map>
#include <set>

#include "HistoryDatabase.h"

#include "Processes.h"
#include "SimProcess.h"

namespace {

constexpr char kTtff[] = VANTEL_BIN_DIR "/vantel-ttff";
constexpr int kProgramTimeoutMs = 30000;

size_t count(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(RackCampaign, ReceiverLostMidCampaignEndsOnlyItsOwnCampaign) {
    const std::string dir = makeTempDir();
    SimProcess a, b, lost;
    ASSERT_TRUE(a.start({"--ttff-hot", "1", "--restart-pause", "0.3", "--version-text", "Firmware Version 2.0"}));
    ASSERT_TRUE(b.start({"--ttff-hot", "1", "--restart-pause", "0.3", "--version-text", "Firmware Version 2.1"}));
    ASSERT_TRUE(lost.start({"--ttff-hot", "1", "--restart-pause", "0.3", "--hangup-after", "2.5"}));
    std::ofstream(dir + "/rack") << "# bench 3\n" << a.slavePath() << " bay A\n" << lost.slavePath() << " bay L\n";

    const ProgramResult r =
        runProgram(kTtff,
                   {"--ports", dir + "/rack", "--port", b.slavePath(), "--mode", "hot", "--runs", "4", "--pause", "0",
                    "--json", dir + "/rack.json", "--csv", dir + "/rack.csv", "--db", dir + "/history.db"},
                   kProgramTimeoutMs);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("[bay A] run 4/4 hot: fix 2D in "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("[" + b.slavePath() + "] run 4/4 hot: fix 2D in "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("vantel-ttff: [bay L] the device went away after "), std::string::npos) << r.err;
    const size_t lostRuns = count(r.err, "[bay L] run ");
    EXPECT_GE(lostRuns, 1u) << r.err;
    EXPECT_LT(lostRuns, 4u) << r.err;

    EXPECT_NE(r.out.find("receiver bay A (" + a.slavePath() + "), firmware 2.0\nruns 4, fixes 4,"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("firmware 2.1\nruns 4, fixes 4,"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("receiver bay L ("), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("all 3 receivers\nruns "), std::string::npos) << r.out;

    const QJsonObject doc = QJsonDocument::fromJson(QByteArray::fromStdString(readFile(dir + "/rack.json"))).object();
    const QJsonArray receivers = doc["receivers"].toArray();
    ASSERT_EQ(receivers.size(), 3);
    EXPECT_EQ(receivers[0].toObject()["label"].toString(), "bay A");
    EXPECT_EQ(receivers[0].toObject()["campaign"].toObject()["runs"].toArray().size(), 4);
    EXPECT_GE(doc["statistics"].toObject()["fixes"].toInt(), 8);
    const std::string csv = readFile(dir + "/rack.csv");
    EXPECT_EQ(csv.rfind("receiver,run,mode,", 0), 0u) << csv;
    EXPECT_NE(csv.find("\r\nbay L,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",hot,device lost,"), std::string::npos) << csv;

    // The history holds every run of all three, under one campaign.
    std::string error;
    auto db = campaign::HistoryDatabase::open(dir + "/history.db", error);
    ASSERT_TRUE(db) << error;
    std::map<std::string, int> runs;
    std::set<std::string> campaigns;
    ASSERT_TRUE(db->readRuns({}, [&](const campaign::HistoryRun& run) {
        ++runs[run.label + " " + run.firmware];
        campaigns.insert(run.startedAt + run.host);
    }));
    EXPECT_EQ(runs["bay A 2.0"], 4);
    EXPECT_EQ(runs[b.slavePath() + " 2.1"], 4);
    EXPECT_EQ(runs["bay L 1.2"], static_cast<int>(lostRuns));
    EXPECT_EQ(campaigns.size(), 1u);
}

TEST(RackCampaign, EveryReceiverFixedExitsZeroAndOneMissingPortRunsNothing) {
    SimProcess a, b;
    ASSERT_TRUE(a.start({"--ttff-hot", "1", "--restart-pause", "0.3"}));
    ASSERT_TRUE(b.start({"--ttff-hot", "1", "--restart-pause", "0.3"}));
    const ProgramResult ok = runProgram(
        kTtff, {"--port", a.slavePath(), "--port", b.slavePath(), "--mode", "hot", "--runs", "2", "--pause", "0"},
        kProgramTimeoutMs);
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_NE(ok.out.find("all 2 receivers\nruns 4, fixes 4, time-outs 0, device lost 0\n"), std::string::npos)
        << ok.out;

    const ProgramResult missing =
        runProgram(kTtff, {"--port", a.slavePath(), "--port", "/nonexistent/tty", "--mode", "hot", "--runs", "2"},
                   kProgramTimeoutMs);
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "vantel-ttff: cannot open port /nonexistent/tty: no such device\n");
    EXPECT_EQ(missing.out, "");
}
