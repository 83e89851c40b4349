#include <gtest/gtest.h>

#include <fstream>

#include "CampaignLimits.h"
#include "SimProcess.h"
#include "TtffProgram.h"

namespace {

campaign::TtffParse parse(std::vector<const char*> args, campaign::TtffOptions& o) {
    args.insert(args.begin(), "vantel-ttff");
    return campaign::parseTtffOptions(static_cast<int>(args.size()), args.data(), o);
}

}  // namespace

TEST(TtffOptions, FullCommandLine) {
    campaign::TtffOptions o;
    const auto r = parse({"--port",    "/dev/ttyUSB0", "--baud=115200", "--mode", "warm",        "--runs",    "20",
                          "--timeout", "90",           "--pause",       "0",      "--criterion", "3d",        "--hold",
                          "3",         "--csv",        "a.csv",         "--json", "b.json",      "--max-p95", "35.5"},
                         o);
    ASSERT_EQ(r.kind, campaign::TtffParse::run) << r.message;
    EXPECT_EQ(o.port, "/dev/ttyUSB0");
    EXPECT_EQ(o.baud, 115200u);
    EXPECT_EQ(o.settings.mode.kind, campaign::StartMode::Kind::warm);
    EXPECT_EQ(o.settings.runs, 20);
    EXPECT_EQ(o.settings.timeoutSeconds, 90);
    EXPECT_EQ(o.settings.pauseSeconds, 0);
    EXPECT_EQ(o.settings.criterion, campaign::Criterion::fix3d);
    EXPECT_EQ(o.settings.hold, 3);
    EXPECT_EQ(o.csvPath, "a.csv");
    EXPECT_EQ(o.jsonPath, "b.json");
    EXPECT_DOUBLE_EQ(o.maxP95Seconds, 35.5);
}

TEST(TtffOptions, DefaultsAndFlagForm) {
    campaign::TtffOptions o;
    ASSERT_EQ(parse({"--port", "COM3", "--mode", "6", "--runs", "5"}, o).kind, campaign::TtffParse::run);
    EXPECT_EQ(o.baud, 9600u);
    EXPECT_EQ(o.settings.mode.kind, campaign::StartMode::Kind::flags);
    EXPECT_EQ(o.settings.mode.flags, 6);
    EXPECT_EQ(o.settings.timeoutSeconds, 120);
    EXPECT_EQ(o.settings.pauseSeconds, 5);
    EXPECT_EQ(o.settings.criterion, campaign::Criterion::anyFix);
    EXPECT_EQ(o.settings.hold, 1);
    EXPECT_DOUBLE_EQ(o.maxP95Seconds, 0);
}

TEST(TtffOptions, BadCommandLines) {
    struct Row {
        std::vector<const char*> args;
        const char* message;
    };
    const Row rows[] = {
        {{"--mode", "cold", "--runs", "5"}, "--port is required"},
        {{"--port", "P", "--runs", "5"}, "--mode is required"},
        {{"--port", "P", "--mode", "cold"}, "--runs is required"},
        {{"--port", "P", "--mode", "lukewarm", "--runs", "5"},
         "--mode needs hot, warm, cold, factory or 0..255, got \"lukewarm\""},
        {{"--port", "P", "--mode", "cold", "--runs", "0"}, "--runs needs a whole number 1 to 100000, got \"0\""},
        {{"--port", "P", "--mode", "cold", "--runs", "5x"}, "--runs needs a whole number 1 to 100000, got \"5x\""},
        {{"--port", "P", "--mode", "cold", "--runs", "5", "--timeout", "0"},
         "--timeout needs a whole number 1 to 86400, got \"0\""},
        {{"--port", "P", "--mode", "cold", "--runs", "5", "--criterion", "4d"},
         "--criterion needs 2d or 3d, got \"4d\""},
        {{"--port", "P", "--mode", "cold", "--runs", "5", "--max-p95", "-1"},
         "--max-p95 needs a positive number of seconds, got \"-1\""},
        {{"--port", "P", "--mode", "cold", "--runs", "5", "--baud", "0"}, "--baud needs a positive rate, got \"0\""},
        {{"--port", "P", "--mode", "cold", "--runs"}, "--runs needs a value"},
        {{"--port", "P", "--mode", "cold", "--runs", "5", "--speed", "9"}, "unknown option \"--speed\""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.message);
        campaign::TtffOptions o;
        const auto result = parse(r.args, o);
        EXPECT_EQ(result.kind, campaign::TtffParse::error);
        EXPECT_EQ(result.message, r.message);
    }
    campaign::TtffOptions o;
    EXPECT_EQ(parse({"--help"}, o).kind, campaign::TtffParse::help);
}

TEST(TtffOptions, UsageStatesTheLimitsAndDefaultsInForce) {
    const std::string usage = campaign::ttffUsage();
    const campaign::CampaignSettings d;
    const std::string facts[] = {
        "restarts, " + std::to_string(campaign::kRunsRange.lo) + " to " + std::to_string(campaign::kRunsRange.hi),
        "on a run (default " + std::to_string(d.timeoutSeconds) + ")",
        "next restart (default " + std::to_string(d.pauseSeconds) + ")",
        "epochs (default " + std::to_string(d.hold) + ")",
    };
    for (const std::string& fact : facts) EXPECT_NE(usage.find(fact), std::string::npos) << fact;
}

TEST(TtffOutput, StatisticsBlockHasOneColumnPerFigure) {
    using campaign::Outcome;
    std::vector<campaign::RunRecord> runs(3);
    runs[0] = {1, {}, Outcome::fixed, 2000, 1000, campaign::FixKind::fix3d, 7, 44};
    runs[1] = {2, {}, Outcome::fixed, 3000, campaign::kNoTime, campaign::FixKind::fix2d, 5, 40};
    runs[2] = {3, {}, Outcome::timedOut};
    EXPECT_EQ(campaign::statisticsText(campaign::statisticsOf(runs)),
              "runs 3, fixes 2, time-outs 1, device lost 0\n"
              "                        min   median     mean      p95      max   stddev      n\n"
              "ttff (s)              2.000    2.500    2.500    3.000    3.000    0.707      2\n"
              "from version (s)      1.000    1.000    1.000    1.000    1.000    0.000      1\n");
    EXPECT_EQ(campaign::statisticsText(campaign::statisticsOf({runs[2]})),
              "runs 1, fixes 0, time-outs 1, device lost 0\n"
              "                        min   median     mean      p95      max   stddev      n\n"
              "ttff (s)                  -\n"
              "from version (s)          -\n");
}

// Several receivers on one command line: repeated --port and the ports file.
TEST(PortsFile, LinesCommentsAndLabels) {
    struct Row {
        const char* text;
        std::vector<std::pair<std::string, std::string>> ports;  // port, label
    };
    const Row rows[] = {
        {"/dev/ttyUSB0\n", {{"/dev/ttyUSB0", "/dev/ttyUSB0"}}},
        {"/dev/ttyUSB0 bay 1\r\n/dev/ttyUSB1\tbay 2  \n", {{"/dev/ttyUSB0", "bay 1"}, {"/dev/ttyUSB1", "bay 2"}}},
        {"# rack 7\n\n   \n  /dev/ttyACM0   old fw\n#/dev/ttyACM1\n", {{"/dev/ttyACM0", "old fw"}}},
        {"COM3", {{"COM3", "COM3"}}},
        {"", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        std::vector<campaign::PortSource> ports;
        std::string error;
        ASSERT_TRUE(campaign::parsePortsFile(row.text, ports, error)) << error;
        ASSERT_EQ(ports.size(), row.ports.size());
        for (size_t i = 0; i < ports.size(); ++i) {
            EXPECT_EQ(ports[i].port, row.ports[i].first);
            EXPECT_EQ(ports[i].label, row.ports[i].second);
        }
    }
    std::vector<campaign::PortSource> ports;
    std::string error;
    EXPECT_FALSE(campaign::parsePortsFile("/dev/a ok\n/dev/b bad\x1b[2Jlabel\n", ports, error));
    EXPECT_EQ(error, "line 2: a label cannot hold control characters");
}

TEST(PortsFile, CombinesWithRepeatedPortsAndRefusesDuplicates) {
    const std::string dir = makeTempDir();
    {
        std::ofstream(dir + "/rack") << "/dev/ttyUSB0 A\n/dev/ttyUSB1 B\n";
        std::ofstream(dir + "/twice") << "/dev/ttyUSB0 A\n/dev/ttyUSB0 B\n";
        std::ofstream(dir + "/empty") << "# nothing yet\n";
    }
    const std::string rack = dir + "/rack", twice = dir + "/twice", empty = dir + "/empty";
    campaign::TtffOptions o;
    ASSERT_EQ(parse({"--ports", rack.c_str(), "--port", "/dev/ttyUSB2", "--mode", "cold", "--runs", "3"}, o).kind,
              campaign::TtffParse::run);
    ASSERT_EQ(o.ports.size(), 3u);
    EXPECT_EQ(o.port, "/dev/ttyUSB0");
    EXPECT_EQ(o.ports[2].label, "/dev/ttyUSB2");
    ASSERT_EQ(
        parse({"--port", "P", "--mode", "cold", "--runs", "3", "--db", "postgresql://lab@db/ttff", "--host", "rack-7"},
              o)
            .kind,
        campaign::TtffParse::run);
    EXPECT_EQ(o.dbUrl, "postgresql://lab@db/ttff");
    EXPECT_EQ(o.host, "rack-7");

    struct Row {
        std::vector<const char*> args;
        std::string message;
    };
    const Row rows[] = {
        {{"--ports", twice.c_str()}, "port /dev/ttyUSB0 is listed twice"},
        {{"--ports", rack.c_str(), "--port", "B"}, "label \"B\" is used twice"},
        {{"--ports", empty.c_str()}, "the ports file lists no port"},
        {{"--ports", "/nonexistent/rack"}, "cannot read ports file /nonexistent/rack: No such file or directory"},
        {{"--port", "P", "--db", ""}, "--db needs a file name or postgresql:// URL"},
    };
    for (const Row& row : rows) {
        std::vector<const char*> args = row.args;
        args.insert(args.end(), {"--mode", "cold", "--runs", "3"});
        const auto r = parse(args, o);
        EXPECT_EQ(r.kind, campaign::TtffParse::error);
        EXPECT_EQ(r.message, row.message);
    }
}
