// Several receivers on one command line: repeated --port and the ports file.
#include <gtest/gtest.h>

#include <fstream>

#include "SimProcess.h"
#include "TtffProgram.h"

namespace {

campaign::TtffParse parse(std::vector<const char*> args, campaign::TtffOptions& o) {
    args.insert(args.begin(), "vantel-ttff");
    return campaign::parseTtffOptions(static_cast<int>(args.size()), args.data(), o);
}

}  // namespace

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

    struct Row {
        std::vector<const char*> args;
        std::string message;
    };
    const Row rows[] = {
        {{"--ports", twice.c_str()}, "port /dev/ttyUSB0 is listed twice"},
        {{"--ports", rack.c_str(), "--port", "B"}, "label \"B\" is used twice"},
        {{"--ports", empty.c_str()}, "the ports file lists no port"},
        {{"--ports", "/nonexistent/rack"}, "cannot read ports file /nonexistent/rack: No such file or directory"},
    };
    for (const Row& row : rows) {
        std::vector<const char*> args = row.args;
        args.insert(args.end(), {"--mode", "cold", "--runs", "3"});
        const auto r = parse(args, o);
        EXPECT_EQ(r.kind, campaign::TtffParse::error);
        EXPECT_EQ(r.message, row.message);
    }
}
