// The fixture folder as one table: each NAME.nmea is a receiver's stream
// written in the shape its documentation shows, NAME.jsonl what
// vantel-decode must print for it. A new receiver needs two files, no code.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Decoder.h"

namespace {

namespace fs = std::filesystem;
const fs::path kFixtures = fs::path(VANTEL_SOURCE_DIR) / "tests" / "fixtures";

std::vector<std::string> fixtureNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kFixtures))
        if (entry.path().extension() == ".nmea") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string decodeInChunks(const std::string& log, std::size_t chunk) {
    decode::Decoder decoder(decode::Format::json);
    for (std::size_t at = 0; at < log.size(); at += chunk) decoder.feed(std::string_view(log).substr(at, chunk));
    decoder.finish();
    return decoder.output();
}

std::string withoutCarriageReturns(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

class Fixture : public testing::TestWithParam<std::string> {};

TEST_P(Fixture, DecodesToItsExpectedLines) {
    const fs::path nmea = kFixtures / (GetParam() + ".nmea");
    const fs::path expected = kFixtures / (GetParam() + ".jsonl");
    ASSERT_TRUE(fs::exists(expected)) << expected << " is missing";
    const std::string log = readFile(nmea);
    const std::string want = readFile(expected);
    EXPECT_EQ(decodeInChunks(log, log.size()), want);
    // Reads cut lines anywhere: the result must not depend on where.
    EXPECT_EQ(decodeInChunks(log, 7), want) << "fed in 7-byte reads";
    // Logs saved on another system lose or gain their CRs; LF alone must
    // find every epoch.
    EXPECT_EQ(decodeInChunks(withoutCarriageReturns(log), log.size()), want) << "LF-only line ends";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Fixture, testing::ValuesIn(fixtureNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::replace_if(
                                 name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });

}  // namespace
