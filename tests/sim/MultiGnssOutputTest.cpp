// receiver-sim as a multi-constellation receiver: short runs in each NMEA
// version, read back with a small reader of its own and checked against
// the sentence layouts (talkers, system and signal IDs, number ranges,
// complete GSV groups, dual-frequency listings, checksums, line ends).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "SimProcess.h"

using namespace std::chrono_literals;
using ::testing::HasSubstr;

namespace {

// ---- A reader just large enough for these tests ---------------------------

struct Sentence {
    std::string talker;          // "GN", "GP", ...
    std::string type;            // "GGA", ...
    std::vector<std::string> f;  // f[0] is the first field after the address
    std::string line;
};

bool upperChecksumValid(const std::string& line) {
    const size_t star = line.find('*');
    if (line.size() < 7 || line[0] != '$' || star == std::string::npos || line.size() != star + 3) return false;
    unsigned sum = 0;
    for (size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(line[i]);
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", sum);
    return line.compare(star + 1, 2, digits) == 0;
}

Sentence parse(const std::string& line) {
    Sentence s{line.substr(1, 2), line.substr(3, 3), {}, line};
    std::string body = line.substr(0, line.find('*'));
    size_t from = body.find(',');
    while (from != std::string::npos) {
        const size_t next = body.find(',', from + 1);
        s.f.push_back(body.substr(from + 1, next == std::string::npos ? std::string::npos : next - from - 1));
        from = next;
    }
    return s;
}

// Lines split at LF; `cr` tells whether each had a CR before it.
std::vector<std::string> linesOf(const std::string& bytes, bool& allCrLf, bool& anyCr) {
    std::vector<std::string> out;
    allCrLf = true;
    anyCr = bytes.find('\r') != std::string::npos;
    size_t from = 0;
    for (size_t end; (end = bytes.find('\n', from)) != std::string::npos; from = end + 1) {
        std::string l = bytes.substr(from, end - from);
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        else
            allCrLf = false;
        out.push_back(l);
    }
    return out;
}

using Epoch = std::vector<Sentence>;

// Complete epochs, from one "$GNGGA" to the next.
std::vector<Epoch> epochsOf(const std::vector<std::string>& lines) {
    std::vector<Epoch> epochs;
    for (const auto& l : lines) {
        if (l.rfind("$GNGGA,", 0) == 0) epochs.emplace_back();
        if (!epochs.empty()) epochs.back().push_back(parse(l));
    }
    if (!epochs.empty()) epochs.pop_back();
    return epochs;
}

// ---- What each version promises --------------------------------------------

enum class Version { V23, V410, V411 };

struct Range {
    int low, high;
};

// Satellite numbers a GSV of each talker may carry.
std::map<std::string, std::vector<Range>> gsvRanges(Version v) {
    std::map<std::string, std::vector<Range>> r = {
        {"GP", {{1, 32}, {33, 64}}}, {"GL", {{65, 96}}}, {"GA", {{1, 36}}}, {"GB", {{1, 63}}},
        {"BD", {{1, 63}}},           {"GQ", {{1, 10}}},  {"GI", {{1, 14}}},
    };
    if (v != Version::V411) r["GP"].push_back({193, 202});
    return r;
}

// Signal IDs per talker: the first is the L1-band signal, the second the other frequency.
const std::map<std::string, std::vector<int>> kSignals = {
    {"GP", {1, 7}}, {"GL", {1}}, {"GA", {7, 1}}, {"GB", {1, 5}}, {"GQ", {1, 7}}, {"GI", {1}},
};

bool inRanges(int n, const std::vector<Range>& ranges) {
    for (const Range& r : ranges)
        if (n >= r.low && n <= r.high) return true;
    return false;
}

// Without a system ID, a GSA number alone names the system.
std::string systemOfGsaNumber(int n) {
    if (n >= 1 && n <= 64) return "GP";
    if (n >= 65 && n <= 96) return "GL";
    if (n >= 193 && n <= 202) return "GP";
    if (n >= 301 && n <= 336) return "GA";
    if (n >= 401 && n <= 463) return "GB";
    return "?";
}

// The GSV talker and number of a GSA entry.
std::pair<std::string, int> gsvIdentity(int n, int systemId, Version v) {
    static const char* const kTalkerOfId[] = {"?", "GP", "GL", "GA", "GB", "GQ", "GI"};
    if (v == Version::V411) return {kTalkerOfId[systemId], n};
    const std::string talker = systemOfGsaNumber(n);
    const int offset = talker == "GA" ? 300 : talker == "GB" ? 400 : 0;
    return {v == Version::V23 && talker == "GB" ? "BD" : talker, n - offset};
}

// ---- One epoch read back ---------------------------------------------------

struct GsvMessage {
    int total, number, inView, signal;
    std::vector<std::pair<int, int>> blocks;  // number, SNR
};

struct EpochView {
    std::map<std::string, std::vector<GsvMessage>> gsv;  // by talker, in order
    std::vector<std::pair<int, std::vector<int>>> gsa;   // system ID (0 without), numbers used
};

EpochView viewOf(const Epoch& e, Version v) {
    EpochView view;
    const bool signalIds = v != Version::V23;
    for (const Sentence& s : e) {
        if (s.type == "GSV") {
            GsvMessage m{std::stoi(s.f[0]), std::stoi(s.f[1]), std::stoi(s.f[2]), 0, {}};
            const size_t blockFields = s.f.size() - 3 - (signalIds ? 1 : 0);
            EXPECT_EQ(blockFields % 4, 0u) << s.line;
            for (size_t k = 3; k + 3 < 3 + blockFields; k += 4)
                m.blocks.push_back({std::stoi(s.f[k]), s.f[k + 3].empty() ? 0 : std::stoi(s.f[k + 3])});
            if (signalIds) m.signal = std::stoi(s.f.back(), nullptr, 16);
            view.gsv[s.talker].push_back(m);
        } else if (s.type == "GSA") {
            EXPECT_EQ(s.talker, "GN");
            EXPECT_EQ(s.f.size(), v == Version::V411 ? 18u : 17u) << s.line;
            std::vector<int> used;
            for (size_t i = 2; i < 14; ++i)
                if (!s.f[i].empty()) used.push_back(std::stoi(s.f[i]));
            view.gsa.push_back({v == Version::V411 ? std::stoi(s.f.back()) : 0, used});
        }
    }
    return view;
}

// The messages of one (talker, signal) group, or of a talker, run 1..N with
// the same N, and the in-view field counts what it says.
void expectCompleteRun(const std::vector<GsvMessage>& run, size_t inView, const std::string& what) {
    ASSERT_FALSE(run.empty()) << what;
    for (size_t i = 0; i < run.size(); ++i) {
        EXPECT_EQ(run[i].number, static_cast<int>(i) + 1) << what;
        EXPECT_EQ(run[i].total, static_cast<int>(run.size())) << what;
        EXPECT_EQ(run[i].inView, static_cast<int>(inView)) << what;
    }
}

// A signal's satellites fill four blocks a message; only its last message is short.
void expectPacked(const std::vector<GsvMessage>& signalRun, const std::string& what) {
    for (size_t i = 0; i < signalRun.size(); ++i) {
        const size_t blocks = signalRun[i].blocks.size();
        if (i + 1 < signalRun.size()) {
            EXPECT_EQ(blocks, 4u) << what;
        } else {
            EXPECT_LE(blocks, 4u) << what;
        }
    }
}

std::map<int, std::vector<GsvMessage>> bySignal(const std::vector<GsvMessage>& messages) {
    std::map<int, std::vector<GsvMessage>> out;
    for (const auto& m : messages) out[m.signal].push_back(m);
    return out;
}

// ---- The runs ---------------------------------------------------------------

struct FormatCase {
    const char* name;
    std::vector<std::string> args;
    Version version;
    bool continuous;
    bool lf;
    std::set<std::string> talkers;  // of the GSV sentences
    std::set<int> systemIds;        // of the GSA sentences, 4.11 only
    bool fullSet;                   // gps, sbas, glonass, galileo, beidou, qzss: 25 to 40 in view
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

class MultiGnssTest : public ::testing::TestWithParam<FormatCase> {
protected:
    void SetUp() override {
        const FormatCase& c = GetParam();
        std::vector<std::string> args = {"--start-time", "2024-05-01T12:00:00Z", "--rate", "5"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ASSERT_TRUE(sim.start(args));
        ASSERT_TRUE(sim.openClient());
        sim.readFor(1500ms);
        bytes = sim.take();
        bool allCrLf = false, anyCr = false;
        lines = linesOf(bytes, allCrLf, anyCr);
        if (c.lf) {
            EXPECT_FALSE(anyCr) << "LF only";
        } else {
            EXPECT_TRUE(allCrLf);
        }
        epochs = epochsOf(lines);
        ASSERT_GE(epochs.size(), 3u);
    }

    SimProcess sim;
    std::string bytes;
    std::vector<std::string> lines;
    std::vector<Epoch> epochs;
};

TEST_P(MultiGnssTest, EverySentenceHasAnUpperCaseChecksumAndAGnPositionTalker) {
    for (const auto& l : lines) EXPECT_TRUE(upperChecksumValid(l)) << l;
    for (const Epoch& e : epochs) {
        std::set<std::string> position;
        for (const Sentence& s : e)
            if (s.type != "GSV" && s.type != "GSA") position.insert(s.talker + s.type);
        const std::set<std::string> expected = GetParam().version != Version::V23
                                                   ? std::set<std::string>{"GNGGA", "GNGNS", "GNRMC"}
                                                   : std::set<std::string>{"GNGGA", "GNRMC"};
        EXPECT_EQ(position, expected);
    }
}

TEST_P(MultiGnssTest, GsvTalkersNumbersAndSignalsAreTheVersions) {
    const FormatCase& c = GetParam();
    const auto ranges = gsvRanges(c.version);
    for (const Epoch& e : epochs) {
        const EpochView view = viewOf(e, c.version);
        std::set<std::string> talkers;
        size_t inView = 0;
        for (const auto& [talker, messages] : view.gsv) {
            talkers.insert(talker);
            std::set<int> numbers;
            for (const auto& m : messages) {
                if (c.version != Version::V23) {
                    const auto& allowed = kSignals.at(talker);
                    const size_t kinds = c.version == Version::V411 ? allowed.size() : 1;
                    EXPECT_NE(std::find(allowed.begin(), allowed.begin() + static_cast<long>(kinds), m.signal),
                              allowed.begin() + static_cast<long>(kinds))
                        << talker << " signal " << m.signal;
                }
                for (const auto& [number, snr] : m.blocks) {
                    EXPECT_TRUE(inRanges(number, ranges.at(talker))) << talker << " " << number;
                    numbers.insert(number);
                }
            }
            inView += numbers.size();
        }
        EXPECT_EQ(talkers, c.talkers);
        if (c.fullSet) {
            EXPECT_GE(inView, 25u);
            EXPECT_LE(inView, 40u);
        }
    }
}

TEST_P(MultiGnssTest, GsvGroupsAreCompleteInTheChosenNumbering) {
    const FormatCase& c = GetParam();
    for (const Epoch& e : epochs) {
        for (const auto& [talker, messages] : viewOf(e, c.version).gsv) {
            std::set<int> satellites;
            for (const auto& m : messages)
                for (const auto& b : m.blocks) satellites.insert(b.first);
            if (c.continuous) expectCompleteRun(messages, satellites.size(), talker);
            for (const auto& [signal, run] : bySignal(messages)) {
                const std::string what = talker + " signal " + std::to_string(signal);
                expectPacked(run, what);
                size_t blocks = 0;
                for (const auto& m : run) blocks += m.blocks.size();
                if (!c.continuous) expectCompleteRun(run, blocks, what);
            }
        }
    }
}

// In 4.11 a dual-frequency satellite is listed once per signal, the second a
// few dB weaker; never twice under one signal.
TEST_P(MultiGnssTest, DualFrequencySatellitesAreListedOncePerSignal) {
    const FormatCase& c = GetParam();
    int dual = 0;
    for (const Epoch& e : epochs) {
        for (const auto& [talker, messages] : viewOf(e, c.version).gsv) {
            std::map<int, std::map<int, int>> snrBySignal;  // signal -> number -> SNR
            for (const auto& m : messages)
                for (const auto& [number, snr] : m.blocks) {
                    EXPECT_EQ(snrBySignal[m.signal].count(number), 0u) << talker << " " << number << " twice";
                    snrBySignal[m.signal][number] = snr;
                }
            const auto known = kSignals.find(talker);  // BD of 2.3 has no signal IDs
            if (known == kSignals.end() || known->second.size() < 2) continue;
            const std::vector<int>& signals = known->second;
            if (!snrBySignal.count(signals[1])) continue;
            for (const auto& [number, second] : snrBySignal[signals[1]]) {
                ASSERT_TRUE(snrBySignal[signals[0]].count(number)) << talker << " " << number << " only on its L5";
                EXPECT_LT(second, snrBySignal[signals[0]][number]) << talker << " " << number;
                ++dual;
            }
        }
    }
    if (c.version == Version::V411) {
        EXPECT_GT(dual, 0);
    } else {
        EXPECT_EQ(dual, 0);
    }
}

TEST_P(MultiGnssTest, GsaPerSystemNamesSatellitesTheGsvListsAndGgaCountsThem) {
    const FormatCase& c = GetParam();
    for (const Epoch& e : epochs) {
        const EpochView view = viewOf(e, c.version);
        std::set<int> ids;
        std::set<std::string> systems;
        size_t used = 0;
        for (size_t i = 0; i < view.gsa.size(); ++i) {
            const auto& [id, numbers] = view.gsa[i];
            EXPECT_LE(numbers.size(), 12u);
            if (i > 0 && view.gsa[i - 1].first == id && c.version == Version::V411) {
                EXPECT_EQ(view.gsa[i - 1].second.size(), 12u)
                    << "a second GSA of one system only when the first is full";
            }
            ids.insert(id);
            used += numbers.size();
            for (int n : numbers) {
                const auto [talker, number] = gsvIdentity(n, id, c.version);
                systems.insert(talker);
                bool listed = false;
                for (const auto& m : view.gsv.at(talker))
                    for (const auto& b : m.blocks) listed = listed || b.first == number;
                EXPECT_TRUE(listed) << "GSA " << n << " (system " << id << ") not in " << talker << "GSV";
            }
        }
        if (c.version == Version::V411) {
            EXPECT_EQ(ids, c.systemIds);
        } else {
            EXPECT_EQ(ids, std::set<int>{0});
            EXPECT_LE(systems.size(), view.gsa.size()) << "one system per GSA";
        }
        const Sentence& gga = e.front();
        EXPECT_EQ(std::stoul(gga.f[6]), std::min<size_t>(used, 12)) << gga.line;
        for (const Sentence& s : e)
            if (s.type == "GNS") {
                EXPECT_EQ(std::stoul(s.f[6]), used) << s.line;
            }
    }
}

TEST_P(MultiGnssTest, FourXHasNavigationalStatusAndFiveDecimalMinutes) {
    const bool v4 = GetParam().version != Version::V23;
    for (const Epoch& e : epochs) {
        for (const Sentence& s : e) {
            if (s.type == "RMC") {
                EXPECT_EQ(s.f.size(), v4 ? 13u : 12u) << s.line;
                if (v4) {
                    EXPECT_EQ(s.f.back(), "S") << s.line;
                }
            }
            if (s.type == "GGA") {
                EXPECT_TRUE(std::regex_match(s.f[1], std::regex(v4 ? R"(\d{4}\.\d{5})" : R"(\d{4}\.\d{4})"))) << s.line;
            }
        }
    }
}

const std::vector<std::string> kFullSet = {"--gnss", "gps,sbas,glonass,galileo,beidou,qzss"};

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    Sim, MultiGnssTest,
    ::testing::Values(
        FormatCase{
            "nmea23", with(kFullSet, {"--seed", "3"}), Version::V23, false, false, {"GP", "GL", "GA", "BD"}, {}, true},
        FormatCase{"nmea410",
                   with(kFullSet, {"--nmea", "4.10", "--seed", "7"}),
                   Version::V410,
                   false,
                   false,
                   {"GP", "GL", "GA", "GB"},
                   {},
                   true},
        FormatCase{"nmea411PerSignal",
                   with(kFullSet, {"--nmea", "4.11", "--seed", "11"}),
                   Version::V411,
                   false,
                   false,
                   {"GP", "GL", "GA", "GB", "GQ"},
                   {1, 2, 3, 4, 5},
                   true},
        FormatCase{
            "nmea411ContinuousLf",
            with(kFullSet, {"--nmea", "4.11", "--gsv-numbering", "continuous", "--line-end", "lf", "--seed", "19"}),
            Version::V411,
            true,
            true,
            {"GP", "GL", "GA", "GB", "GQ"},
            {1, 2, 3, 4, 5},
            true},
        FormatCase{"nmea411NavicWithoutGps",
                   {"--gnss", "galileo,navic", "--nmea", "4.11", "--gsv-numbering", "continuous"},
                   Version::V411,
                   true,
                   false,
                   {"GA", "GI"},
                   {3, 6},
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
