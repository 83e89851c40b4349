// The multi-constellation sentence writers on hand-made epochs: numbering
// of each system in each NMEA version, and a system with more used
// satellites than one GSA holds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GnssSentences.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace sim {
namespace {

SatelliteView satellite(GnssSystem system, int prn, bool used = true) {
    SatelliteView s;
    s.system = system;
    s.prn = prn;
    s.elevation = 45;
    s.azimuth = 180;
    s.snr = 40;
    s.used = used;
    return s;
}

EpochFix fixOf(std::vector<SatelliteView> sats, GnssSet systems) {
    EpochFix f;
    f.utc = 1714564800.0;  // 2024-05-01 12:00:00
    f.latitude = 48.1173;
    f.longitude = 11.5167;
    f.satellites = std::move(sats);
    f.systems = std::move(systems);
    return f;
}

std::vector<std::string> fields(const std::string& sentence) {
    std::vector<std::string> out(1);
    for (char c : sentence.substr(0, sentence.find('*'))) {
        if (c == ',')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

struct NumberingRow {
    const char* name;
    GnssSystem system;
    int prn;
    NmeaVersion version;
    const char* gsvAddress;
    const char* gsvNumber;
    const char* gsaNumber;
    const char* gsaSystemId;  // the last field of a 4.11 GSA, "" before
};

void PrintTo(const NumberingRow& r, std::ostream* os) {
    *os << r.name;
}

class NumberingTest : public ::testing::TestWithParam<NumberingRow> {};

TEST_P(NumberingTest, SatelliteIsNamedByTheTalkerAndRangeOfItsVersion) {
    const NumberingRow& r = GetParam();
    GnssSet systems{r.system};
    const bool sbas = r.system == GnssSystem::Sbas;
    if (sbas) systems = {GnssSystem::Gps};
    EpochFix f = fixOf({satellite(r.system, r.prn)}, systems);
    f.sbas = sbas;
    const NmeaFormat format{r.version, GsvNumbering::PerSignal};

    const std::vector<std::string> gsv = composeTalkerGsv(f, format);
    ASSERT_EQ(gsv.size(), 1u);
    const auto g = fields(gsv[0]);
    EXPECT_EQ(g[0], r.gsvAddress);
    EXPECT_EQ(g[4], r.gsvNumber) << gsv[0];

    const std::vector<std::string> gsa = composeSystemGsa(f, format);
    ASSERT_EQ(gsa.size(), 1u);
    const auto a = fields(gsa[0]);
    EXPECT_EQ(a[3], r.gsaNumber) << gsa[0];
    EXPECT_EQ(a.size(), r.version == NmeaVersion::V4_11 ? 19u : 18u) << gsa[0];
    if (r.version == NmeaVersion::V4_11) {
        EXPECT_EQ(a.back(), r.gsaSystemId) << gsa[0];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sim, NumberingTest,
    ::testing::Values(
        NumberingRow{"gps", GnssSystem::Gps, 7, NmeaVersion::V4_11, "$GPGSV", "07", "07", "1"},
        NumberingRow{"sbasAsPrnLess87", GnssSystem::Sbas, 127, NmeaVersion::V4_11, "$GPGSV", "40", "40", "1"},
        NumberingRow{"sbasIn23", GnssSystem::Sbas, 120, NmeaVersion::V2_3, "$GPGSV", "33", "33", ""},
        NumberingRow{"glonassSlotOne", GnssSystem::Glonass, 1, NmeaVersion::V4_11, "$GLGSV", "65", "65", "2"},
        NumberingRow{"glonassSlot24", GnssSystem::Glonass, 24, NmeaVersion::V4_10, "$GLGSV", "88", "88", ""},
        NumberingRow{"galileo411", GnssSystem::Galileo, 36, NmeaVersion::V4_11, "$GAGSV", "36", "36", "3"},
        NumberingRow{"galileo410Gsa", GnssSystem::Galileo, 36, NmeaVersion::V4_10, "$GAGSV", "36", "336", ""},
        NumberingRow{"beidou411", GnssSystem::Beidou, 63, NmeaVersion::V4_11, "$GBGSV", "63", "63", "4"},
        NumberingRow{"beidou410Gsa", GnssSystem::Beidou, 63, NmeaVersion::V4_10, "$GBGSV", "63", "463", ""},
        NumberingRow{"beidouTalkerBdIn23", GnssSystem::Beidou, 5, NmeaVersion::V2_3, "$BDGSV", "05", "405", ""},
        NumberingRow{"qzss411OwnTalker", GnssSystem::Qzss, 1, NmeaVersion::V4_11, "$GQGSV", "01", "01", "5"},
        NumberingRow{"qzss410InGps", GnssSystem::Qzss, 10, NmeaVersion::V4_10, "$GPGSV", "202", "202", ""},
        NumberingRow{"navic", GnssSystem::Navic, 14, NmeaVersion::V4_11, "$GIGSV", "14", "14", "6"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SystemGsa, MoreThanTwelveUsedOfOneSystemTakeASecondGsaAndGgaShowsTwelve) {
    std::vector<SatelliteView> sats;
    for (int prn = 1; prn <= 14; ++prn) sats.push_back(satellite(GnssSystem::Gps, prn));
    sats.push_back(satellite(GnssSystem::Sbas, 127));
    sats.push_back(satellite(GnssSystem::Glonass, 3));
    sats.push_back(satellite(GnssSystem::Glonass, 4, false));
    EpochFix f = fixOf(sats, {GnssSystem::Gps, GnssSystem::Glonass});
    f.sbas = true;
    const NmeaFormat format{NmeaVersion::V4_11, GsvNumbering::PerSignal};

    std::vector<std::vector<std::string>> used;
    for (const auto& s : composeSystemGsa(f, format)) {
        const auto a = fields(s);
        used.emplace_back(std::vector<std::string>{a.back()});
        for (size_t i = 3; i < 15; ++i)
            if (!a[i].empty()) used.back().push_back(a[i]);
    }
    ASSERT_EQ(used.size(), 3u);
    EXPECT_THAT(used[0], ElementsAre("1", "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12"));
    EXPECT_THAT(used[1], ElementsAre("1", "13", "14", "40"));
    EXPECT_THAT(used[2], ElementsAre("2", "67"));

    EXPECT_EQ(fields(composeGga(f, combinedStyle(format)))[7], "12");
    EXPECT_EQ(fields(composeGns(f, format))[7], "16");
}

TEST(SystemGsa, WithoutAFixEverySystemSendsAnEmptyGsa) {
    EpochFix f = fixOf({satellite(GnssSystem::Gps, 3), satellite(GnssSystem::Galileo, 5)},
                       {GnssSystem::Gps, GnssSystem::Galileo, GnssSystem::Beidou});
    f.mode = 1;
    EXPECT_THAT(composeSystemGsa(f, {NmeaVersion::V4_11, GsvNumbering::PerSignal}),
                ElementsAre(HasSubstr("$GNGSA,A,1,,,,,,,,,,,,,,,,1*"), HasSubstr("$GNGSA,A,1,,,,,,,,,,,,,,,,3*"),
                            HasSubstr("$GNGSA,A,1,,,,,,,,,,,,,,,,4*")));
    EXPECT_THAT(
        composeTalkerGsv(f, {NmeaVersion::V4_11, GsvNumbering::PerSignal}),
        ElementsAre(HasSubstr("$GPGSV,1,1,01,03,"), HasSubstr("$GAGSV,1,1,01,05,"), HasSubstr("$GBGSV,1,1,00,1*")));
}

}  // namespace
}  // namespace sim
