// vantel-decode as scripts call it: exit status, one-line messages, input
// from a file or standard input.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Loopback.h"
#include "Processes.h"

namespace {

const std::string kProgram = std::string(VANTEL_BIN_DIR) + "/vantel-decode";
const std::string kFixture = std::string(VANTEL_SOURCE_DIR) + "/tests/fixtures/seed-gps";
constexpr int kTimeoutMs = 10000;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct BadCall {
    const char* name;
    std::vector<std::string> args;
};

void PrintTo(const BadCall& c, std::ostream* os) {
    *os << c.name << ":";
    for (const std::string& a : c.args) *os << " " << a;
}

class RefusedCall : public testing::TestWithParam<BadCall> {};

TEST_P(RefusedCall, ExitsTwoWithOneLineOnStandardError) {
    const ProgramResult r = runProgram(kProgram, GetParam().args, kTimeoutMs);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.rfind("vantel-decode: ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Calls, RefusedCall,
    testing::Values(BadCall{"UnknownOption", {"--json"}}, BadCall{"TwoFiles", {kFixture + ".nmea", kFixture + ".nmea"}},
                    BadCall{"MissingFile", {"/nonexistent/log.nmea"}}, BadCall{"Directory", {VANTEL_SOURCE_DIR}},
                    BadCall{"GpxWithoutFile", {"--gpx"}},
                    BadCall{"GpxInNoFolder", {"--gpx", "/nonexistent/t.gpx", kFixture + ".nmea"}},
                    BadCall{"FileAndPort", {kFixture + ".nmea", "--port", "tcp://127.0.0.1:1"}},
                    BadCall{"PortWithoutValue", {"--port"}}, BadCall{"BadSource", {"--port", "tcp://no;such:1"}},
                    BadCall{"RefusedSource", {"--port", "tcp://127.0.0.1:" + std::to_string(freeLoopbackPort())}}),
    [](const testing::TestParamInfo<BadCall>& info) { return info.param.name; });

TEST(DecodeProgram, HelpPrintsUsageAndExitsZero) {
    const ProgramResult r = runProgram(kProgram, {"--help"}, kTimeoutMs);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: vantel-decode [--csv] [--gpx TRACK] [FILE|-]\n", 0), 0u) << r.out;
}

TEST(DecodeProgram, ReadsAFileOrStandardInput) {
    const std::string expected = readFile(kFixture + ".jsonl");
    const ProgramResult file = runProgram(kProgram, {kFixture + ".nmea"}, kTimeoutMs);
    EXPECT_EQ(file.status, 0);
    EXPECT_EQ(file.out, expected);
    for (const char* dash : {"", " -"}) {
        const ProgramResult piped =
            runProgram("/bin/sh", {"-c", kProgram + dash + " < '" + kFixture + ".nmea'"}, kTimeoutMs);
        EXPECT_EQ(piped.status, 0) << dash;
        EXPECT_EQ(piped.out, expected) << dash;
    }
}

const std::string kSample = std::string(VANTEL_SOURCE_DIR) + "/samples/cold-start.txt";
const std::string kCheckTrack = std::string(VANTEL_SOURCE_DIR) + "/tests/analysis/check_track.py";

std::string scratchFolder() {
    char name[] = "/tmp/vantel-decode-gpx-XXXXXX";
    return ::mkdtemp(name) ? name : "";
}

// The shipped sample's fixes, as the JSON lines print them, all in the
// track; Debian's gpxpy reads it.
TEST(DecodeProgram, GpxTrackHoldsEveryFixBesideTheJsonLines) {
    const std::string dir = scratchFolder();
    ASSERT_FALSE(dir.empty());
    const ProgramResult r = runProgram(kProgram, {"--gpx", dir + "/track.gpx", kSample}, kTimeoutMs);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, runProgram(kProgram, {kSample}, kTimeoutMs).out);
    std::ofstream(dir + "/epochs.jsonl") << r.out;
    const ProgramResult check =
        runProgram("/usr/bin/python3", {kCheckTrack, dir + "/epochs.jsonl", dir + "/track.gpx"}, kTimeoutMs);
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_EQ(check.out, "86 fixes checked\n");
}

TEST(DecodeProgram, GpxNeverOverwritesTheLogBeingRead) {
    const std::string dir = scratchFolder();
    ASSERT_FALSE(dir.empty());
    const std::string log = dir + "/log.nmea";
    std::ofstream(log) << readFile(kSample);
    const ProgramResult r = runProgram(kProgram, {"--gpx", log, log}, kTimeoutMs);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("is the input"), std::string::npos) << r.err;
    EXPECT_EQ(readFile(log), readFile(kSample));
}

}  // namespace

// A live source read to its end: a bridge that sends a whole log and hangs
// up gives exactly what the log file gives.
TEST(DecodeProgram, ALiveTcpSourceIsDecodedUntilItCloses) {
    const LoopbackSocket bridge = loopbackSocket();
    const std::string log = readFile(kFixture + ".nmea");
    std::thread peer([&] {
        serial::UniqueFd c = acceptWithin(bridge.fd.get(), kTimeoutMs);
        ::send(c.get(), log.data(), log.size(), MSG_NOSIGNAL);
    });
    const ProgramResult r = runProgram(kProgram, {"--port", bridge.url()}, kTimeoutMs);
    peer.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, readFile(kFixture + ".jsonl"));
}
