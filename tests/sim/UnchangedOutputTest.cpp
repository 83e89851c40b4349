// The 2002 receiver's output, as it was before the multi-constellation work:
// without the newer options the sim must send these bytes exactly. The files
// in expected/ were recorded from the sim of that time and are never
// regenerated from the current one.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "SimProcess.h"

using namespace std::chrono_literals;

namespace {

constexpr char kExpectedDir[] = VANTEL_SOURCE_DIR "/tests/sim/expected/";

struct RecordedCase {
    const char* name;
    std::vector<std::string> args;
    const char* command;  // sent on connecting, or empty
    const char* from;     // the recording starts here (empty: at the first byte)
    const char* until;    // and ends before this
};

void PrintTo(const RecordedCase& c, std::ostream* os) {
    *os << c.name;
}

class UnchangedOutputTest : public ::testing::TestWithParam<RecordedCase> {};

TEST_P(UnchangedOutputTest, DefaultFormatIsByteForByteTheRecordedOne) {
    const RecordedCase& c = GetParam();
    const std::string expected = readFile(kExpectedDir + std::string(c.name) + ".nmea");
    ASSERT_FALSE(expected.empty()) << c.name;
    SimProcess sim;
    ASSERT_TRUE(sim.start(c.args));
    ASSERT_TRUE(sim.openClient());
    if (*c.command) {
        ASSERT_TRUE(sim.send(std::string("\r\n") + c.command + "\r\n"));
    }
    ASSERT_TRUE(sim.readUntil(c.until, 8000ms));
    const std::string& bytes = sim.received();
    const size_t from = *c.from ? bytes.find(c.from) : 0;
    ASSERT_NE(from, std::string::npos);
    EXPECT_EQ(bytes.substr(from, bytes.find(c.until) - from), expected);
}

const std::vector<std::string> kFixed = {"--start-time", "2024-05-01T12:00:00Z", "--seed", "7"};

TEST(UnchangedOutput, LfLineEndsChangeNothingElse) {
    std::string expected = readFile(kExpectedDir + std::string("defaults.nmea"));
    ASSERT_FALSE(expected.empty());
    for (size_t at; (at = expected.find("\r\n")) != std::string::npos;) expected.replace(at, 2, "\n");
    std::vector<std::string> args = kFixed;
    args.insert(args.end(), {"--line-end", "lf"});
    SimProcess sim;
    ASSERT_TRUE(sim.start(args));
    ASSERT_TRUE(sim.openClient());
    ASSERT_TRUE(sim.readUntil("$GPGGA,120003.00", 8000ms));
    const std::string& bytes = sim.received();
    const size_t from = bytes.find("$GPGGA,120001.00");
    ASSERT_NE(from, std::string::npos);
    EXPECT_EQ(bytes.substr(from, bytes.find("$GPGGA,120003.00") - from), expected);
}

std::vector<std::string> fixedWith(std::vector<std::string> more) {
    more.insert(more.begin(), kFixed.begin(), kFixed.end());
    return more;
}

INSTANTIATE_TEST_SUITE_P(
    Sim, UnchangedOutputTest,
    ::testing::Values(RecordedCase{"defaults", kFixed, "", "$GPGGA,120001.00", "$GPGGA,120003.00"},
                      RecordedCase{"sbas-all-messages",
                                   fixedWith({"--sbas", "--rate", "5", "--lat", "-33.8568", "--lon", "151.2153",
                                              "--speed", "12", "--course", "45"}),
                                   "$PKTVL108,GGA,GLL,GSA,GSV,RMC,VTG,ZDA*17", "$GPGGA,120002.00", "$GPGGA,120003.00"},
                      RecordedCase{"cold-start",
                                   fixedWith({"--cold-at-start", "--ttff-cold", "1.2", "--restart-pause", "0.5",
                                              "--rate", "5", "--seed", "11"}),
                                   "", "", "$GPGGA,120002.00"}),
    [](const auto& info) {
        std::string name = info.param.name;
        std::erase(name, '-');
        return name;
    });

}  // namespace
