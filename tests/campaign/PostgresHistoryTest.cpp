// The history on a real PostgreSQL server: two rack hosts' campaigns at
// once into one database, the password from PGPASSWORD only.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <set>
#include <thread>

#include "HistoryDatabase.h"
#include "PostgresServer.h"
#include "Processes.h"
#include "SimProcess.h"

namespace {

constexpr char kTtff[] = VANTEL_BIN_DIR "/vantel-ttff";
constexpr int kProgramTimeoutMs = 60000;

}  // namespace

TEST(PostgresHistory, TwoHostsCampaignsAtOnceAllArriveAndThePasswordIsNeverShown) {
    PostgresServer server;
    std::string why;
    if (!server.start(why)) GTEST_SKIP() << why;
    setenv("PGPASSWORD", server.password().c_str(), 1);

    SimProcess a1, a2, b1;
    ASSERT_TRUE(a1.start({"--ttff-hot", "1", "--restart-pause", "0.3", "--version-text", "Firmware Version 4.0"}));
    ASSERT_TRUE(a2.start({"--ttff-hot", "1", "--restart-pause", "0.3", "--version-text", "Firmware Version 4.0"}));
    ASSERT_TRUE(b1.start({"--ttff-hot", "1", "--restart-pause", "0.3", "--version-text", "Firmware Version 4.1"}));
    ProgramResult hostA, hostB;
    std::thread rackA([&] {
        hostA = runProgram(kTtff,
                           {"--port", a1.slavePath(), "--port", a2.slavePath(), "--mode", "hot", "--runs", "3",
                            "--pause", "0", "--db", server.url(), "--host", "rack-a"},
                           kProgramTimeoutMs);
    });
    std::thread rackB([&] {
        hostB = runProgram(kTtff,
                           {"--port", b1.slavePath(), "--mode", "hot", "--runs", "3", "--pause", "0", "--db",
                            server.url(), "--host", "rack-b"},
                           kProgramTimeoutMs);
    });
    rackA.join();
    rackB.join();
    EXPECT_EQ(hostA.status, 0) << hostA.err;
    EXPECT_EQ(hostB.status, 0) << hostB.err;

    std::string error;
    auto db = campaign::HistoryDatabase::open(server.url(), error);
    ASSERT_TRUE(db) << error;
    std::multiset<std::string> hosts;
    std::set<std::string> firmware;
    ASSERT_TRUE(db->readRuns({}, [&](const campaign::HistoryRun& r) {
        hosts.insert(r.host);
        firmware.insert(r.firmware);
        EXPECT_EQ(r.outcome, campaign::Outcome::fixed);
        EXPECT_GT(r.fromCommandMs, 0);
    }));
    EXPECT_EQ(hosts.count("rack-a"), 6u);
    EXPECT_EQ(hosts.count("rack-b"), 3u);
    EXPECT_EQ(firmware, (std::set<std::string>{"4.0", "4.1"}));

    // The report reads the pooled history like a file's.
    const ProgramResult report = runProgram(kTtff, {"report", "--db", server.url(), "--json"}, kProgramTimeoutMs);
    EXPECT_EQ(report.status, 0) << report.err;
    EXPECT_EQ(report.out.rfind("{\"runs\": 9,", 0), 0u) << report.out;
    EXPECT_NE(report.out.find("\"firmware\": \"4.0\", \"mode\": \"hot\", \"runs\": 6"), std::string::npos)
        << report.out;
    // Which rack came first decides the baseline; either way the two are compared.
    EXPECT_NE(report.out.find("\"comparisons\": [\n  {\"mode\": \"hot\", \"baseline\": \"4."), std::string::npos)
        << report.out;

    // A wrong password is refused with the server's word, and not shown.
    setenv("PGPASSWORD", "not-the-password", 1);
    const ProgramResult refused = runProgram(
        kTtff, {"--port", b1.slavePath(), "--mode", "hot", "--runs", "1", "--db", server.url()}, kProgramTimeoutMs);
    unsetenv("PGPASSWORD");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("password authentication failed"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.err.find("not-the-password"), std::string::npos) << refused.err;
    EXPECT_EQ((hostA.err + hostB.err + hostA.out + hostB.out).find(server.password()), std::string::npos);
}
