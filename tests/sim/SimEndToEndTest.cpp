// receiver-sim end to end: the built program on its pseudo-terminal, with the
// test as the tool on the slave side.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SimProcess.h"

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;
using Clock = std::chrono::steady_clock;
using Lines = std::vector<std::string>;

namespace {

const std::vector<std::string> kFixedStart = {"--start-time", "2024-05-01T12:00:00Z", "--seed", "7"};
constexpr char kVersionReply[] = "$PKTV600 Talvoro TQ2250,Firmware Version 1.2*18";

// Written out here rather than taken from the nmea library the sim uses.
bool checksumOk(const std::string& line, bool allowLowerCase = false) {
    const size_t star = line.find('*');
    if (line.empty() || line[0] != '$' || star == std::string::npos || line.size() != star + 3) return false;
    unsigned sum = 0;
    for (size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(line[i]);
    char upper[3], lower[3];
    std::snprintf(upper, sizeof upper, "%02X", sum);
    std::snprintf(lower, sizeof lower, "%02x", sum);
    return line.compare(star + 1, 2, upper) == 0 || (allowLowerCase && line.compare(star + 1, 2, lower) == 0);
}

std::string field(const std::string& line, size_t n) {
    size_t from = 0;
    for (size_t i = 0; i < n; ++i) {
        from = line.find(',', from);
        if (from == std::string::npos) return {};
        ++from;
    }
    const size_t end = line.find_first_of(",*", from);
    return line.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

bool startsWith(const std::string& s, const std::string& p) {
    return s.rfind(p, 0) == 0;
}

// Complete epochs: from one "$GPGGA" up to the next.
std::vector<Lines> epochsOf(const Lines& lines) {
    std::vector<Lines> epochs;
    for (const auto& l : lines) {
        if (startsWith(l, "$GPGGA")) epochs.emplace_back();
        if (!epochs.empty()) epochs.back().push_back(l);
    }
    if (!epochs.empty()) epochs.pop_back();  // may be cut off by the end of reading
    return epochs;
}

double seconds(const std::string& hhmmss) {
    return std::stoi(hhmmss.substr(0, 2)) * 3600 + std::stoi(hhmmss.substr(2, 2)) * 60 + std::stod(hhmmss.substr(4));
}

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Lines logLinesWith(const std::string& log, const std::string& text) {
    Lines out;
    std::istringstream in(log);
    for (std::string l; std::getline(in, l);)
        if (l.find(text) != std::string::npos) out.push_back(l);
    return out;
}

// The value of "after=" of the one log line that holds `event`.
double afterValue(const std::string& log, const std::string& event) {
    const Lines l = logLinesWith(log, " event " + event);
    if (l.size() != 1) return -1;
    const size_t at = l[0].find("after=");
    return at == std::string::npos ? -1 : std::stod(l[0].substr(at + 6));
}

double monoOf(const std::string& logLine) {
    return std::stod(logLine.substr(0, logLine.find(' ')));
}

struct SimFixture : ::testing::Test {
    std::string dir = makeTempDir();
    std::string logPath = dir + "/commands.log";
    SimProcess sim;

    void startAndConnect(const std::vector<std::string>& args) {
        ASSERT_TRUE(sim.start(concat(args, {"--command-log", logPath})));
        ASSERT_TRUE(sim.openClient()) << sim.slavePath();
    }
    std::string log() const { return readFile(logPath); }
    std::string writeFile(const std::string& name, const std::string& text) const {
        const std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

// ---- Epochs ---------------------------------------------------------------

struct EpochCase {
    const char* name;
    std::vector<std::string> args;
    double step;           // seconds between epochs
    const char* position;  // GGA fields 2 to 5
    const char* quality;   // GGA field 6
};

void PrintTo(const EpochCase& c, std::ostream* os) {
    *os << c.name;
}

class EpochTest : public SimFixture, public ::testing::WithParamInterface<EpochCase> {};

TEST_P(EpochTest, EpochsAreGgaGsaGsvGroupRmcWithValidChecksums) {
    const EpochCase& c = GetParam();
    startAndConnect(concat(kFixedStart, c.args));
    sim.readFor(3200ms);
    const std::string bytes = sim.take();
    ASSERT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    const Lines lines = crlfLines(bytes);
    for (const auto& l : lines) EXPECT_TRUE(checksumOk(l)) << l;

    const auto epochs = epochsOf(lines);
    ASSERT_GE(epochs.size(), 2u);
    for (const auto& e : epochs) {
        SCOPED_TRACE(e.front());
        ASSERT_GE(e.size(), 4u);
        EXPECT_TRUE(startsWith(e[1], "$GPGSA,A,3,"));
        EXPECT_TRUE(startsWith(e.back(), "$GPRMC,"));
        const int total = std::stoi(field(e[2], 1));
        ASSERT_EQ(static_cast<int>(e.size()), total + 3);
        int blocks = 0;
        for (int m = 1; m <= total; ++m) {
            const std::string& gsv = e[static_cast<size_t>(m) + 1];
            EXPECT_EQ(field(gsv, 2), std::to_string(m));
            for (size_t k = 4; !field(gsv, k).empty(); k += 4) ++blocks;
        }
        EXPECT_EQ(std::stoi(field(e[2], 3)), blocks) << "in-view count against the blocks listed";
        EXPECT_GE(blocks, 8);
        EXPECT_EQ(field(e[0], 6), c.quality);
        EXPECT_THAT(e[0], HasSubstr(c.position));
        EXPECT_THAT(e.back(), HasSubstr(c.position));
        EXPECT_EQ(field(e.back(), 2), "A");
        EXPECT_EQ(field(e.back(), 9), "010524");
        EXPECT_EQ(field(e.back(), 1), field(e[0], 1)) << "RMC and GGA of one epoch share the time";
    }
    for (size_t i = 1; i < epochs.size(); ++i)
        EXPECT_NEAR(seconds(field(epochs[i][0], 1)) - seconds(field(epochs[i - 1][0], 1)), c.step, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Sim, EpochTest,
                         ::testing::Values(EpochCase{"defaults", {}, 1.0, ",2500.0000,N,12100.0000,E,", "1"},
                                           EpochCase{"southWestAtTwoHertz",
                                                     {"--lat", "-48.1173", "--lon", "-11.5167", "--rate", "2"},
                                                     0.5,
                                                     ",4807.0380,S,01131.0020,W,",
                                                     "1"},
                                           EpochCase{
                                               "sbasStation", {"--sbas"}, 1.0, ",2500.0000,N,12100.0000,E,", "2"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimFixture, SbasSatellitesAreListedAndOneIsTheStation) {
    startAndConnect(concat(kFixedStart, {"--sbas"}));
    sim.readFor(2200ms);
    const auto epochs = epochsOf(crlfLines(sim.take()));
    ASSERT_FALSE(epochs.empty());
    const int station = std::stoi(field(epochs[0][0], 14));
    EXPECT_GE(station, 120);
    EXPECT_LE(station, 138);
    EXPECT_EQ(field(epochs[0][0], 14).size(), 4u);
    std::string gsv;
    for (const auto& l : epochs[0])
        if (startsWith(l, "$GPGSV")) gsv += l;
    char prn[8];
    std::snprintf(prn, sizeof prn, ",%d,", station);
    EXPECT_THAT(gsv, HasSubstr(prn));
    EXPECT_THAT(epochs[0][1], HasSubstr(prn)) << "the station takes part in the fix";
}

TEST(SimDeterminism, SameStartTimeAndSeedGiveTheSameBytes) {
    SimProcess a, b;
    ASSERT_TRUE(a.start(kFixedStart));
    ASSERT_TRUE(b.start(kFixedStart));
    ASSERT_TRUE(a.openClient());
    ASSERT_TRUE(b.openClient());
    ASSERT_TRUE(a.readUntil("$GPGGA,120003.00", 6000ms));
    ASSERT_TRUE(b.readUntil("$GPGGA,120003.00", 6000ms));
    auto epochAt = [](const std::string& bytes) {
        const size_t from = bytes.find("$GPGGA,120002.00");
        return bytes.substr(from, bytes.find("$GPGGA,120003.00") - from);
    };
    ASSERT_NE(a.received().find("$GPGGA,120002.00"), std::string::npos);
    EXPECT_EQ(epochAt(a.received()), epochAt(b.received()));
}

TEST(SimClients, ALateOrReturningClientGetsNoStaleSentences) {
    SimProcess sim;
    ASSERT_TRUE(sim.start(kFixedStart));
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(sim.openClient());
    std::this_thread::sleep_for(1500ms);  // connected, reading nothing
    sim.closeClient();
    std::this_thread::sleep_for(1200ms);
    ASSERT_TRUE(sim.openClient());
    ASSERT_TRUE(sim.readUntil("$GPRMC", 3000ms));
    const std::string first = sim.received().substr(sim.received().find("$GPGGA"));
    EXPECT_GE(seconds(field(first, 1)), seconds("120004.00")) << first.substr(0, 20);
}

// ---- Restarts and time to first fix ----------------------------------------

struct RestartCase {
    const char* name;
    std::vector<std::string> args;
    const char* command;
    double ttff;
    std::string talker = "GP";      // of the position sentences and GSA
    const char* gsaModes = "1+23";  // one GSA an epoch; a multi-constellation receiver sends one per system
};

void PrintTo(const RestartCase& c, std::ostream* os) {
    *os << c.name;
}

class RestartTest : public SimFixture, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(RestartTest, PauseVersionReplyNoFixThen2dThen3dAtTheConfiguredTime) {
    const RestartCase& c = GetParam();
    startAndConnect(c.args);
    ASSERT_TRUE(sim.readUntil("$" + c.talker + "RMC", 3000ms));
    sim.readFor(100ms);
    sim.take();
    ASSERT_TRUE(sim.send(std::string("\r\n") + c.command + "\r\n"));
    const auto sent = Clock::now();
    ASSERT_TRUE(
        sim.readUntil("$" + c.talker + "GSA,A,2,", std::chrono::milliseconds(static_cast<int>(c.ttff * 1000) + 3000)));
    const double seen = std::chrono::duration<double>(Clock::now() - sent).count();
    EXPECT_GT(seen, c.ttff - 0.3);
    EXPECT_LT(seen, c.ttff + 1.5);
    ASSERT_TRUE(sim.readUntil("$" + c.talker + "GSA,A,3,", 3000ms));

    const Lines lines = crlfLines(sim.take());
    size_t version = 0;
    while (version < lines.size() && lines[version] != kVersionReply) ++version;
    ASSERT_LT(version, lines.size()) << "no version reply";
    int ggaBefore = 0;
    for (size_t i = 0; i < version; ++i) ggaBefore += startsWith(lines[i], "$" + c.talker + "GGA") ? 1 : 0;
    EXPECT_LE(ggaBefore, 1) << "at most the epoch in flight when the command went";
    std::string modes;
    for (size_t i = version; i < lines.size(); ++i)
        if (startsWith(lines[i], "$" + c.talker + "GSA")) modes += field(lines[i], 2);
    EXPECT_THAT(modes, ::testing::MatchesRegex(c.gsaModes));

    const std::string text = log();
    const Lines accepted = logLinesWith(text, std::string(" accepted ") + c.command);
    const Lines reply = logLinesWith(text, " event version-reply-sent");
    ASSERT_EQ(accepted.size(), 1u) << text;
    ASSERT_EQ(reply.size(), 1u) << text;
    EXPECT_NEAR(monoOf(reply[0]) - monoOf(accepted[0]), 1.0, 0.25) << "the pause before the reply";
    EXPECT_EQ(logLinesWith(text, " event restart-received ").size(), 1u);
    const double first2d = afterValue(text, "first-2d-fix-sent");
    EXPECT_GE(first2d, c.ttff);
    EXPECT_LT(first2d, c.ttff + 0.3) << "the fix goes out when the time has passed" << text;
    EXPECT_GT(afterValue(text, "first-3d-fix-sent"), first2d);
}

INSTANTIATE_TEST_SUITE_P(
    Sim, RestartTest,
    ::testing::Values(RestartCase{"desktopCold", {"--ttff-cold", "2.5"}, "$PKTVL111,COLD*4C", 2.5},
                      RestartCase{"desktopHot", {"--ttff-hot", "1.6"}, "$PKTVL111,HOT*1B", 1.6},
                      RestartCase{"optionBitsClearAlmanacIsCold", {"--ttff-cold", "2"}, "$PKTVL111,6*7E", 2.0},
                      RestartCase{"viewerCold", {"--ttff-cold", "2.2"}, "$PSRF104,0,0,0,96000,237759,922,12,4*2E", 2.2},
                      RestartCase{"multiConstellationCold",
                                  {"--ttff-cold", "2", "--gnss", "gps,glonass,galileo,beidou", "--nmea", "4.11",
                                   "--start-time", "2024-05-01T12:00:00Z"},
                                  "$PKTVL111,COLD*4C",
                                  2.0,
                                  "GN",
                                  "(1111)+22223+"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimFixture, ColdAtStartAnnouncesItselfAndAcquires) {
    startAndConnect({"--cold-at-start", "--ttff-cold", "2", "--restart-pause", "0.5"});
    ASSERT_TRUE(sim.readUntil("$GPGSA,A,3,", 5000ms));
    const std::string bytes = sim.take();
    EXPECT_THAT(bytes, HasSubstr(kVersionReply));
    EXPECT_THAT(bytes, HasSubstr("$GPGSA,A,1,"));
    EXPECT_THAT(bytes, HasSubstr("$GPRMC,")) << "RMC goes out without a fix too, with status V";
    EXPECT_THAT(bytes, ::testing::ContainsRegex("\\$GPRMC,[0-9.]+,V,"));
}

// ---- Commands and the command log -----------------------------------------

TEST_F(SimFixture, CommandLogJudgesEveryLineAndRepliesFollow) {
    struct Row {
        const char* sent;
        const char* kind;
    };
    const Row rows[] = {
        {"$PKTVL600*00", "ignored(bad-checksum)"},
        {"$PKTVL600", "ignored(no-checksum)"},
        {"$PKTVL999*6C", "ignored(unknown-command)"},
        {"$PKTVL100,0,57601,0*7D", "ignored(bad-argument)"},
        {"ABORT", "ignored(not-in-firmware-update)"},
        {"hello", "ignored(not-a-sentence)"},
        {"$PKTVL600*63", "accepted"},
        {"$PKTVL603*60", "accepted"},
        {"$PKTVL100,0,57600,0*7C", "accepted"},
        {"$PSRF108,01*03", "accepted"},
        {"$PKTVL106,1*7F", "accepted"},
    };
    startAndConnect(kFixedStart);
    for (const Row& r : rows) ASSERT_TRUE(sim.send(std::string("\r\n") + r.sent + "\r\n"));
    // The viewer sends its power-save sentence without a line end before it.
    ASSERT_TRUE(sim.send("$PSRF107,0,400,1000*08\r\n"));
    ASSERT_TRUE(sim.readUntil("$PKTVL603,3,", 3000ms));
    sim.readFor(1500ms);

    const std::string text = log();
    const std::regex format(
        R"(\d+\.\d{3} \d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z (accepted|ignored\([a-z-]+\)|event) .*)");
    for (const auto& l : logLinesWith(text, "Z ")) EXPECT_TRUE(std::regex_match(l, format)) << l;
    for (const Row& r : rows) {
        const Lines hit = logLinesWith(text, std::string(" ") + r.kind + " " + r.sent);
        EXPECT_EQ(hit.size(), 1u) << r.sent << "\n" << text;
    }
    EXPECT_EQ(logLinesWith(text, " accepted $PSRF107,0,400,1000*08").size(), 1u);
    EXPECT_EQ(logLinesWith(text, " event power-save on").size(), 1u);
    EXPECT_EQ(logLinesWith(text, " event line-speed 57600").size(), 1u);
    EXPECT_EQ(logLinesWith(text, " event sbas on").size(), 1u);

    const Lines lines = crlfLines(sim.take());
    int versions = 0;
    std::string report;
    for (const auto& l : lines) {
        versions += l == kVersionReply ? 1 : 0;
        if (startsWith(l, "$PKTVL603,")) report = l;
    }
    EXPECT_EQ(versions, 1) << "only the query with a good checksum is answered";
    EXPECT_TRUE(checksumOk(report)) << report;
    EXPECT_EQ(field(report, 1), "3");
    EXPECT_THAT(field(report, 4), ::testing::MatchesRegex("[0-9]+")) << "field 4 is the noise floor";
}

TEST_F(SimFixture, FirmwareUpdateModeIsSilentUntilAbort) {
    startAndConnect(kFixedStart);
    ASSERT_TRUE(sim.readUntil("$GPRMC", 3000ms));
    // As the desktop tool does it: the sentence, 200 ms, "XJ", 100 ms, "QJ".
    ASSERT_TRUE(sim.send("\r\n$PKTVL601,9600*41\r\n"));
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(sim.send("XJ"));
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(sim.send("QJ"));
    sim.readFor(300ms);
    sim.take();
    sim.readFor(2500ms);
    EXPECT_EQ(sim.take(), "");
    ASSERT_TRUE(sim.send("\r\nABORT\r\n"));
    EXPECT_TRUE(sim.readUntil("$GPRMC", 3000ms));

    const std::string text = log();
    EXPECT_EQ(logLinesWith(text, " accepted XJ").size(), 1u);
    EXPECT_EQ(logLinesWith(text, " accepted QJ").size(), 1u);
    EXPECT_EQ(logLinesWith(text, " event firmware-update-mode").size(), 1u);
    EXPECT_EQ(logLinesWith(text, " accepted ABORT").size(), 1u);
}

TEST_F(SimFixture, MessageListAndRatesChooseWhatEachEpochCarries) {
    startAndConnect(kFixedStart);
    ASSERT_TRUE(sim.send("\r\n$PKTVL108,GGA,RMC,ZDA,VTG,GLL*00\r\n\r\n$PKTVL103,GGA,1,RMC,2,ZDA,1,VTG,1,GLL,1*15\r\n"));
    sim.readFor(1300ms);
    sim.take();
    sim.readFor(4200ms);
    const auto epochs = epochsOf(crlfLines(sim.take()));
    ASSERT_GE(epochs.size(), 3u);
    int withRmc = 0;
    for (const auto& e : epochs) {
        std::string names;
        for (const auto& l : e) {
            EXPECT_TRUE(checksumOk(l)) << l;
            names += l.substr(3, 3) + " ";
        }
        withRmc += names.find("RMC") != std::string::npos ? 1 : 0;
        EXPECT_THAT(names, ::testing::AnyOf("GGA RMC ZDA VTG GLL ", "GGA ZDA VTG GLL "));
        EXPECT_EQ(field(e[e.size() - 3], 4), "2024") << e[e.size() - 3];
        EXPECT_EQ(field(e.back(), 6), "A") << e.back();
    }
    EXPECT_LE(withRmc, static_cast<int>(epochs.size() + 1) / 2);
    EXPECT_GE(withRmc, static_cast<int>(epochs.size()) / 2);
}

// ---- Faults on purpose ----------------------------------------------------

struct FaultCase {
    const char* name;
    std::vector<std::string> args;
    std::function<void(const std::string& bytes)> check;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class FaultTest : public SimFixture, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTest, LineCarriesTheFault) {
    startAndConnect(concat(kFixedStart, GetParam().args));
    ASSERT_TRUE(sim.send("\r\n$PKTVL600*63\r\n"));
    sim.readFor(2300ms);
    GetParam().check(sim.take());
}

bool anyLine(const std::string& bytes, const std::function<bool(const std::string&)>& f) {
    for (const auto& l : crlfLines(bytes))
        if (f(l)) return true;
    return false;
}

void expectOnlyLowerCaseChecksums(const std::string& bytes) {
    EXPECT_FALSE(anyLine(bytes, [](const std::string& l) {
        return !checksumOk(l, true) || l.find_first_of("ABCDEF", l.find('*')) != std::string::npos;
    }));
}

INSTANTIATE_TEST_SUITE_P(
    Sim, FaultTest,
    ::testing::Values(
        FaultCase{"badChecksums",
                  {"--bad-checksum-rate", "1"},
                  [](const std::string& b) {
                      ASSERT_THAT(b, HasSubstr("$GPGGA"));
                      EXPECT_FALSE(anyLine(b, [](const std::string& l) { return checksumOk(l, true); }));
                  }},
        FaultCase{"lostGsv",
                  {"--drop-gsv-rate", "1"},
                  [](const std::string& b) {
                      EXPECT_THAT(b, HasSubstr("$GPRMC"));
                      EXPECT_THAT(b, Not(HasSubstr("$GPGSV")));
                  }},
        FaultCase{"garbage",
                  {"--garbage-rate", "1"},
                  [](const std::string& b) {
                      EXPECT_THAT(b, HasSubstr("$GPGGA"));
                      EXPECT_TRUE(std::any_of(b.begin(), b.end(), [](char ch) {
                          const auto u = static_cast<unsigned char>(ch);
                          return (u < 0x20 && u != '\r' && u != '\n') || u >= 0x7f;
                      }));
                  }},
        FaultCase{
            "nulBytes", {"--nul-rate", "1"}, [](const std::string& b) { EXPECT_NE(b.find('\0'), std::string::npos); }},
        FaultCase{"spliced",
                  {"--splice-rate", "0.5"},
                  [](const std::string& b) {
                      EXPECT_TRUE(anyLine(b, [](const std::string& l) { return l.find('$', 1) != std::string::npos; }));
                  }},
        FaultCase{"lowerCaseChecksums",
                  {"--lowercase-checksum"},
                  [](const std::string& b) {
                      EXPECT_THAT(b, HasSubstr("$PKTV600 Talvoro TQ2250,Firmware Version 1.2*18"));
                      EXPECT_THAT(b, ::testing::ContainsRegex("\\*[0-9]?[a-f][0-9a-f]?\r\n"));
                      expectOnlyLowerCaseChecksums(b);
                  }},
        FaultCase{"lowerCaseChecksumsMultiConstellation",
                  {"--lowercase-checksum", "--gnss", "gps,glonass,galileo", "--nmea", "4.11"},
                  [](const std::string& b) {
                      EXPECT_THAT(b, HasSubstr("$GLGSV,"));
                      expectOnlyLowerCaseChecksums(b);
                  }},
        FaultCase{"versionWithoutLineEnd",
                  {"--version-without-line-end"},
                  [](const std::string& b) { EXPECT_THAT(b, HasSubstr("Firmware Version 1.2*18$GPGGA,")); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Ending: hang-up, duration, signal -------------------------------------

struct EndCase {
    const char* name;
    std::vector<std::string> args;
    bool terminate;      // send SIGTERM instead of waiting
    const char* reason;  // in the log's exit line
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class EndTest : public SimFixture, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndTest, ClientSeesHangUpLinkIsRemovedExitIsClean) {
    const EndCase& c = GetParam();
    const std::string link = dir + "/gps0";
    ASSERT_TRUE(sim.start(concat(c.args, {"--link", link, "--command-log", logPath})));
    char target[256] = {};
    ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target), sim.slavePath());
    ASSERT_TRUE(sim.openClient());
    ASSERT_TRUE(sim.readUntil("$GPRMC", 3000ms));
    if (c.terminate) {
        EXPECT_EQ(sim.stop(), 0);
    }
    EXPECT_TRUE(sim.waitHangUp(5000ms));
    if (!c.terminate) {
        EXPECT_EQ(sim.wait(5000ms), 0);
    }
    struct stat st {};
    EXPECT_NE(lstat(link.c_str(), &st), 0) << "link left behind";
    EXPECT_EQ(logLinesWith(log(), std::string(" event exit ") + c.reason).size(), 1u) << log();
}

INSTANTIATE_TEST_SUITE_P(Sim, EndTest,
                         ::testing::Values(EndCase{"hangUp", {"--hangup-after", "1.5"}, false, "hangup"},
                                           EndCase{"duration", {"--duration", "1.5"}, false, "duration"},
                                           EndCase{"sigterm", {}, true, "signal"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Replay ---------------------------------------------------------------

TEST_F(SimFixture, ReplayPlaysTheFileEpochByEpochAndStillLogsCommands) {
    const Lines recorded = {
        "text before the first epoch",
        "$GPGGA,235959.00,4807.0380,N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,,*47",
        "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39",
        "$GPRMC,235959.00,A,4807.0380,N,01131.0000,E,022.4,084.4,230394,,,A*7A",
        "$GPGGA,000000.00,4807.0380,N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,,*6E",
        "$GPGSV,1,1,02,04,40,080,46,05,20,200,38*7F",
        "$GPGGA,000001.00,4807.0380,N,01131.0000,E,0,00,,,M,,M,,*6B",
    };
    std::string text;
    for (size_t i = 0; i < recorded.size(); ++i) text += recorded[i] + (i % 2 ? "\r\n" : "\n");
    const std::string file = writeFile("recorded.nmea", text);
    startAndConnect({"--replay", file});
    const auto began = Clock::now();
    ASSERT_TRUE(sim.send("\r\n$PKTVL111,COLD*4C\r\n"));
    ASSERT_TRUE(sim.readUntil(recorded.back() + "\r\n", 8000ms));
    EXPECT_EQ(sim.wait(3000ms), 0) << "the sim ends with the file";
    EXPECT_GT(Clock::now() - began, 1500ms) << "two one-second gaps between the three epochs";
    std::string expected;
    for (const auto& l : recorded) expected += l + "\r\n";
    EXPECT_EQ(sim.take(), expected);
    EXPECT_EQ(logLinesWith(log(), " accepted $PKTVL111,COLD*4C").size(), 1u);
    EXPECT_TRUE(logLinesWith(log(), "restart-received").empty()) << "a replay is not the model";
}

// A modern recording: epochs begin at "$GNGGA", and one epoch may hold the
// GGAs of two talkers with the same time.
TEST_F(SimFixture, ReplayPacesAMultiConstellationRecordingByItsGgaOfAnyTalker) {
    const Lines recorded = {
        "$GNGGA,120000.00,4807.03812,N,01131.00000,E,1,14,0.8,545.4,M,47.0,M,,*7E",
        "$GNGSA,A,3,05,07,13,15,18,,,,,,,,1.4,0.8,1.1,1*31",
        "$GPGGA,120001.00,4807.0381,N,01131.0000,E,1,08,0.9,545.4,M,47.0,M,,*6F",
        "$GLGGA,120001.00,4807.0381,N,01131.0000,E,1,06,1.2,545.4,M,47.0,M,,*77",
        "$GNGGA,120002.00,4807.03812,N,01131.00000,E,1,14,0.8,545.4,M,47.0,M,,*7C",
    };
    std::string text;
    for (const auto& l : recorded) text += l + "\n";
    const std::string file = writeFile("modern.nmea", text);
    startAndConnect({"--replay", file});
    auto secondsUntil = [&](const std::string& text) {
        EXPECT_TRUE(sim.readUntil(text, 4000ms)) << text;
        return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
    };
    const double first = secondsUntil("$GNGGA,120000.00");
    const double second = secondsUntil("$GLGGA,120001.00");
    const double third = secondsUntil("$GNGGA,120002.00");
    EXPECT_NEAR(second - first, 1.0, 0.3) << "GPGGA and GLGGA of 12:00:01 are one epoch";
    EXPECT_NEAR(third - second, 1.0, 0.3);
}

// Peak resident memory of a running process, in kB (-1 when unknown).
long peakResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (startsWith(line, "VmHWM:")) return std::stol(line.substr(6));
    return -1;
}

// A sparse file of 1 GiB of NULs without a line end: read whole, it would
// take more than a gigabyte before the terminal is even announced.
TEST_F(SimFixture, ReplayStreamsAHugeFileWithoutLineEndsInBoundedMemory) {
    const std::string file = dir + "/sparse.nmea";
    ASSERT_EQ(truncate(writeFile("sparse.nmea", "").c_str(), 1L << 30), 0);
    startAndConnect({"--replay", file, "--rate", "10"});
    ASSERT_TRUE(sim.readUntil(std::string(4096, '\0') + "\r\n", 8000ms)) << "the first 4096 bytes, cut there";
    const long peakKb = peakResidentKb(sim.pid());
    EXPECT_GT(peakKb, 0);
    EXPECT_LT(peakKb, 64 * 1024) << "streamed, not read whole";
    EXPECT_EQ(sim.stop(), 0) << "SIGTERM ends a replay in progress";
}

TEST_F(SimFixture, ReplayCutsAnOverlongLineAndGoesOnWithTheNext) {
    const std::string gga1 = "$GPGGA,120000.00,4807.0380,N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,,*47";
    const std::string gga2 = "$GPGGA,120001.00,4807.0380,N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,,*46";
    const std::string file = writeFile("long.nmea", gga1 + "\r\n" + std::string(10000, 'x') + "\r\n" + gga2 + "\r\n");
    startAndConnect({"--replay", file});
    ASSERT_TRUE(sim.readUntil(gga2 + "\r\n", 5000ms));
    EXPECT_EQ(sim.take(), gga1 + "\r\n" + std::string(4096, 'x') + "\r\n" + gga2 + "\r\n");

    std::string out, err;
    EXPECT_EQ(runSimToEnd({"--replay", file, "--duration", "0.2"}, out, err), 0);
    EXPECT_THAT(err, HasSubstr("replay line 2 is longer than 4096 bytes: cut there"));
}

// A FIFO used to block the open before the terminal existed, with the
// signals already blocked; what cannot be played now ends at once.
TEST_F(SimFixture, ReplayRefusesWhatIsNotARegularFileAtOnce) {
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero"), dir}) {
        std::string out, err;
        EXPECT_EQ(runSimToEnd({"--replay", path}, out, err), 1) << path;
        EXPECT_THAT(err, HasSubstr("replay file \"" + path + "\" is not a regular file"));
        EXPECT_EQ(out, "") << "no terminal is announced";
    }
}

// ---- Shared names: the link and the command log ------------------------------

TEST_F(SimFixture, ASecondSimDoesNotTakeOverALiveLinkButReplacesAStaleOne) {
    const std::string link = dir + "/gps0";
    ASSERT_TRUE(sim.start({"--link", link}));
    std::string out, err;
    EXPECT_EQ(runSimToEnd({"--link", link, "--duration", "0.2"}, out, err), 1);
    EXPECT_THAT(err, HasSubstr("--link " + link + " leads to a terminal in use (" + sim.slavePath() + ")"));
    char target[256] = {};
    ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0) << "the first sim's link is still there";
    EXPECT_EQ(std::string(target), sim.slavePath());
    EXPECT_EQ(sim.stop(), 0);

    // What a killed sim leaves behind: a link to a terminal that has gone.
    ASSERT_EQ(symlink("/dev/pts/999999", link.c_str()), 0);
    EXPECT_EQ(runSimToEnd({"--link", link, "--duration", "0.2"}, out, err), 0) << err;
}

TEST_F(SimFixture, CommandLogFollowsNoPlantedLinkAndEmptiesOnlyTheUsersOwnFile) {
    const std::string victim = writeFile("victim.txt", "keep me\n");
    const std::string planted = dir + "/planted.log";
    ASSERT_EQ(symlink(victim.c_str(), planted.c_str()), 0);
    const std::string fifo = dir + "/fifo.log";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string foreign = writeFile("foreign.log", "someone else's\n");
    const bool canChown = chown(foreign.c_str(), 65534, 65534) == 0;  // root only
    struct Row {
        std::string path;
        const char* why;
    };
    std::vector<Row> rows = {{planted, "it is a symbolic link"}, {fifo, "not a regular file"}};
    if (canChown) rows.push_back({foreign, "the file belongs to another user"});
    for (const Row& r : rows) {
        std::string out, err;
        EXPECT_EQ(runSimToEnd({"--command-log", r.path, "--duration", "0.2"}, out, err), 1) << r.path;
        EXPECT_THAT(err, HasSubstr("cannot write command log \"" + r.path + "\": " + r.why));
    }
    EXPECT_EQ(readFile(victim), "keep me\n");
    if (canChown) {
        EXPECT_EQ(readFile(foreign), "someone else's\n");
    }

    const std::string own = writeFile("own.log", std::string(5000, 'o'));
    std::string out, err;
    EXPECT_EQ(runSimToEnd({"--command-log", own, "--duration", "0.2"}, out, err), 0) << err;
    EXPECT_TRUE(startsWith(readFile(own), "# receiver-sim command log")) << "emptied, then written";
}

// ---- Arguments --------------------------------------------------------------

TEST(SimArguments, BadArgumentsExitTwoWithAClearMessage) {
    struct Row {
        std::vector<std::string> args;
        const char* message;
    };
    const Row rows[] = {
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"--rate", "0"}, "--rate 0 is out of range"},
        {{"--lat", "91"}, "--lat 91 is out of range"},
        {{"--garbage-rate", "x"}, "--garbage-rate needs a number"},
        {{"--duration"}, "--duration needs a value"},
        {{"--start-time", "2024-02-30T00:00:00Z"}, "--start-time needs a UTC time"},
        {{"--loop"}, "--loop needs --replay"},
        {{"--gnss", "gps,loran"}, "--gnss has no system \"loran\""},
        {{"--gnss", "gps,,glonass"}, "--gnss has no system \"\""},
        {{"--gnss", "sbas"}, "--gnss needs a system besides sbas"},
        {{"--nmea", "4.0"}, "--nmea needs 2.3, 4.10 or 4.11, got \"4.0\""},
        {{"--gsv-numbering", "once"}, "--gsv-numbering needs per-signal or continuous"},
        {{"--line-end", "cr"}, "--line-end needs crlf or lf"},
        {{"--gnss", "gps,navic", "--nmea", "4.10"}, "--gnss navic needs --nmea 4.11"},
        {{"--version-text", "Version 2.0,beta"}, "--version-text cannot hold , * $ or a line end"},
    };
    for (const Row& r : rows) {
        std::string out, err;
        EXPECT_EQ(runSimToEnd(r.args, out, err), 2) << r.args[0];
        EXPECT_THAT(err, HasSubstr(r.message));
        EXPECT_EQ(out, "") << "no terminal is announced";
    }
    std::string out, err;
    EXPECT_EQ(runSimToEnd({"--replay", "/nonexistent/file.nmea"}, out, err), 1);
    EXPECT_THAT(err, HasSubstr("cannot open replay file"));
    EXPECT_EQ(runSimToEnd({"--help"}, out, err), 0);
    EXPECT_THAT(out, HasSubstr("Usage: receiver-sim"));
    EXPECT_THAT(out, HasSubstr("Time to first fix counts from"));
    for (const char* option : {"--gnss LIST", "--nmea VERSION", "--gsv-numbering HOW", "--line-end END"})
        EXPECT_THAT(out, HasSubstr(option));
}

}  // namespace
