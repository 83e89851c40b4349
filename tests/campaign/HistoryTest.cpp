// The history database on SQLite: what goes in comes back, older files are
// migrated, and writers in two processes at once lose nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "HistoryDatabase.h"
#include "SimProcess.h"

using campaign::HistoryDatabase;
using campaign::Outcome;
using campaign::RunRecord;

namespace {

RunRecord fixedRun(int number, std::int64_t ms, int snr = 45) {
    RunRecord r;
    r.number = number;
    r.mode.kind = campaign::StartMode::Kind::cold;
    r.outcome = Outcome::fixed;
    r.fromCommandMs = ms;
    r.fromVersionMs = ms - 300;
    r.fix = campaign::FixKind::fix3d;
    r.satellitesUsed = 8;
    r.bestSnr = snr;
    return r;
}

std::vector<campaign::HistoryRun> allRuns(HistoryDatabase& db, const campaign::HistoryFilter& filter = {}) {
    std::vector<campaign::HistoryRun> runs;
    EXPECT_TRUE(db.readRuns(filter, [&](const campaign::HistoryRun& r) { runs.push_back(r); })) << db.error();
    return runs;
}

std::int64_t countOf(HistoryDatabase& db, const std::string& table) {
    std::int64_t n = -1;
    EXPECT_TRUE(db.store().execute("SELECT COUNT(*) FROM " + table, {},
                                   [&](const campaign::SqlRow& row) { n = campaign::intOf(row[0]); }));
    return n;
}

}  // namespace

TEST(History, CampaignsComeBackWithTheirReceiverAndEveryRunField) {
    const std::string path = makeTempDir() + "/history.db";
    std::string error;
    auto db = HistoryDatabase::open(path, error);
    ASSERT_TRUE(db) << error;
    EXPECT_EQ(db->schemaVersion(), campaign::kHistorySchemaVersion);

    RunRecord lost;
    lost.number = 3;
    lost.mode.kind = campaign::StartMode::Kind::cold;
    lost.outcome = Outcome::deviceLost;
    // Text from a receiver or a ports file is data, never SQL.
    const std::string label = "bay 1'); DROP TABLE run; --";
    ASSERT_TRUE(db->saveCampaign({"2026-05-01T21:30:00Z", "rack-7", "mode=cold runs=3"},
                                 {label, "/dev/ttyUSB0", "2.31 2008-05-12"},
                                 {fixedRun(1, 31402), fixedRun(2, 29950, 47), lost}))
        << db->error();
    ASSERT_TRUE(db->saveCampaign({"2026-05-03T21:30:00Z", "rack-8", "mode=cold runs=1"}, {"bay 2", "/dev/ttyUSB1", ""},
                                 {fixedRun(1, 40000)}));

    const auto runs = allRuns(*db);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].label, label);
    EXPECT_EQ(runs[0].host, "rack-7");
    EXPECT_EQ(runs[0].firmware, "2.31 2008-05-12");
    EXPECT_EQ(runs[0].mode, "cold");
    EXPECT_EQ(runs[0].fromCommandMs, 31402);
    EXPECT_EQ(runs[0].fromVersionMs, 31102);
    EXPECT_EQ(runs[1].bestSnr, 47);
    EXPECT_EQ(runs[2].outcome, Outcome::deviceLost);
    EXPECT_EQ(runs[2].fromCommandMs, campaign::kNoTime);
    EXPECT_EQ(runs[3].firmware, "");

    EXPECT_EQ(allRuns(*db, {"2026-05-02", ""}).size(), 1u);
    EXPECT_EQ(allRuns(*db, {"", "bay 2"}).size(), 1u);
}

TEST(History, DatabaseOfTheFirstSchemaIsMigratedAndKeepsItsRuns) {
    const std::string path = makeTempDir() + "/old.db";
    std::string error;
    {
        auto old = HistoryDatabase::open(path, error, 1);
        ASSERT_TRUE(old) << error;
        ASSERT_EQ(old->schemaVersion(), 1);
        ASSERT_TRUE(old->saveCampaign({"2025-01-01T00:00:00Z", "rack", "mode=cold"}, {"A", "/dev/ttyS0", "1.0"},
                                      {fixedRun(1, 30000), fixedRun(2, 31000)}))
            << old->error();
    }
    auto db = HistoryDatabase::open(path, error);
    ASSERT_TRUE(db) << error;
    EXPECT_EQ(db->schemaVersion(), 2);
    ASSERT_TRUE(db->saveCampaign({"2025-01-02T00:00:00Z", "rack", "mode=cold"}, {"A", "/dev/ttyS0", "1.1"},
                                 {fixedRun(1, 29000, 44)}));
    const auto runs = allRuns(*db);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].fromCommandMs, 30000);
    EXPECT_EQ(runs[0].bestSnr, 0) << "not kept by the first schema";
    EXPECT_EQ(runs[2].bestSnr, 44);
}

TEST(History, DatabaseOfANewerProgramIsRefused) {
    const std::string path = makeTempDir() + "/newer.db";
    std::string error;
    {
        auto db = HistoryDatabase::open(path, error);
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->store().execute("UPDATE schema_version SET version = ?", {std::int64_t{99}}));
    }
    EXPECT_FALSE(HistoryDatabase::open(path, error));
    EXPECT_EQ(error, "written by a newer vantel-ttff (schema version 99, this one knows 2)");
}

// Two rack hosts' programs appending to one file: the busy time-out and the
// write transaction queue them; neither loses a campaign.
TEST(History, TwoProcessesWritingAtOnceLoseNothing) {
    const std::string path = makeTempDir() + "/shared.db";
    constexpr int kCampaigns = 40, kRuns = 10;
    std::vector<pid_t> children;
    for (int writer = 0; writer < 2; ++writer) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::string error;
            auto db = HistoryDatabase::open(path, error);
            bool ok = db != nullptr;
            std::vector<RunRecord> runs;
            for (int i = 1; i <= kRuns; ++i) runs.push_back(fixedRun(i, 1000 * i));
            for (int c = 0; ok && c < kCampaigns; ++c)
                ok = db->saveCampaign({"2026-01-01T00:00:00Z", "host" + std::to_string(writer), "x"},
                                      {"R" + std::to_string(c), "/dev/ttyUSB0", "1.0"}, runs);
            if (!ok) std::fprintf(stderr, "writer %d: %s\n", writer, db ? db->error().c_str() : error.c_str());
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::string error;
    auto db = HistoryDatabase::open(path, error);
    ASSERT_TRUE(db) << error;
    EXPECT_EQ(countOf(*db, "campaign"), 2 * kCampaigns);
    EXPECT_EQ(countOf(*db, "run"), 2 * kCampaigns * kRuns);
}

TEST(History, PasswordsAreHiddenInTheNamesShown) {
    const std::pair<const char*, const char*> rows[] = {
        {"postgresql://lab:s3cret@db.lab/ttff", "postgresql://lab:***@db.lab/ttff"},
        {"postgres://lab@db.lab/ttff?password=s3cret&sslmode=require",
         "postgres://lab@db.lab/ttff?password=***&sslmode=require"},
        {"postgresql:///ttff?host=/run/pg", "postgresql:///ttff?host=/run/pg"},
        {"/var/lib/rack/history.db", "/var/lib/rack/history.db"},
    };
    for (const auto& [url, shown] : rows) EXPECT_EQ(campaign::displayName(url), shown);
}
