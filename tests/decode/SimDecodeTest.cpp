// vantel-decode's core on what the simulated multi-constellation receiver
// sends: every epoch with its exact position, every constellation, and the
// counts each talker announces matching the satellites it lists.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Decoder.h"
#include "SimProcess.h"

namespace {

std::size_t countOf(const std::string& text, const std::string& piece) {
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// {"GPS":16,"GLONASS":5} of `key` in one JSON line.
std::map<std::string, int> counts(const std::string& line, const std::string& key) {
    std::map<std::string, int> out;
    const std::size_t at = line.find("\"" + key + "\":{");
    if (at == std::string::npos) return out;
    const std::string body = line.substr(at, line.find('}', at) - at);
    const std::regex pair("\"([A-Za-z]+)\":([0-9]+)");
    for (std::sregex_iterator i(body.begin() + static_cast<long>(key.size()) + 3, body.end(), pair), end; i != end; ++i)
        out[(*i)[1]] = std::stoi((*i)[2]);
    return out;
}

std::map<char, int> listed(const std::string& line) {
    std::map<char, int> out;
    const std::regex id("\"id\":\"([A-Z])[0-9]+\"");
    for (std::sregex_iterator i(line.begin(), line.end(), id), end; i != end; ++i) ++out[(*i)[1].str()[0]];
    return out;
}

TEST(SimDecode, MultiConstellationEpochsDecodeToTheSimulatedSky) {
    SimProcess sim;
    ASSERT_TRUE(sim.start({"--gnss", "gps,sbas,glonass,galileo,beidou,qzss", "--nmea", "4.11", "--rate", "10", "--seed",
                           "7", "--lat", "25.03", "--lon", "121.56", "--start-time", "2024-05-01T12:00:00Z"}));
    ASSERT_TRUE(sim.openClient());
    // Eight epochs at 10 Hz; a loaded machine may take longer to deliver them.
    for (int i = 0; i < 40 && countOf(sim.received(), "$GNRMC") < 8; ++i) sim.readFor(SimProcess::ms(250));
    sim.stop();
    decode::Decoder decoder(decode::Format::json);
    decoder.feed(sim.received());
    decoder.finish();
    const std::vector<std::string> epochs = lines(decoder.output());
    ASSERT_GE(epochs.size(), 5u);
    // The first and last epochs may have been cut by the start and end of reading.
    for (std::size_t e = 1; e + 1 < epochs.size(); ++e) {
        const std::string& line = epochs[e];
        SCOPED_TRACE(line);
        EXPECT_NE(line.find("\"lat\":25.03,\"lon\":121.56,"), std::string::npos);
        EXPECT_NE(line.find("\"fix\":\"3D\""), std::string::npos);
        const std::map<char, int> sats = listed(line);
        int total = 0;
        for (const auto& [system, n] : sats) total += n;
        EXPECT_GE(total, 25);
        for (char system : {'G', 'S', 'R', 'E', 'C', 'J'}) EXPECT_GT(sats.count(system), 0u) << system;
        // A $GPGSV count covers the SBAS satellites it lists too.
        const std::map<std::string, int> inView = counts(line, "in_view");
        EXPECT_EQ(inView.at("GPS"), sats.at('G') + sats.at('S'));
        EXPECT_EQ(inView.at("GLONASS"), sats.at('R'));
        EXPECT_EQ(inView.at("Galileo"), sats.at('E'));
        EXPECT_EQ(inView.at("BeiDou"), sats.at('C'));
        EXPECT_EQ(inView.at("QZSS"), sats.at('J'));
        const std::map<std::string, int> used = counts(line, "used");
        EXPECT_GE(used.at("GPS"), 4);
        int usedTotal = 0;
        for (const auto& [system, n] : used) usedTotal += n;
        EXPECT_LE(usedTotal, total);
    }
}

}  // namespace
