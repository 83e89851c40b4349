// Modern receivers: every constellation from any talker, several GSA per
// epoch, GSV per talker and per signal.
#include <string>
#include <vector>

#include "ParserFixture.h"
#include "Satellites.h"

namespace nmea {
namespace {

using Sentences = std::vector<std::string>;

class Constellations : public ParserTest {
protected:
    void parseAll(const Sentences& sentences) {
        for (const std::string& s : sentences) parse(s);
    }
    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        for (const Satellite& s : status.sky.satellites()) out.push_back(idText(s.id));
        return out;
    }
    const Satellite* sat(GnssSystem system, int svid) const { return status.sky.find({system, svid}); }
};

TEST(SatelliteIdentity, NumberingSchemesOfEveryTalker) {
    struct Case {
        std::int32_t number;
        std::optional<GnssSystem> hint;
        const char* id;  // nullptr: no satellite
    } cases[] = {
        {5, GnssSystem::gps, "G05"},       {33, GnssSystem::gps, "S120"},    {64, GnssSystem::gps, "S151"},
        {133, GnssSystem::gps, "S133"},    {193, GnssSystem::gps, "J01"},    {65, GnssSystem::glonass, "R01"},
        {12, GnssSystem::glonass, "R12"},  {96, GnssSystem::glonass, "R32"}, {3, GnssSystem::galileo, "E03"},
        {303, GnssSystem::galileo, "E03"}, {21, GnssSystem::beidou, "C21"},  {221, GnssSystem::beidou, "C21"},
        {421, GnssSystem::beidou, "C21"},  {2, GnssSystem::qzss, "J02"},     {194, GnssSystem::qzss, "J02"},
        {5, GnssSystem::navic, "I05"},     {5, std::nullopt, "G05"},         {70, std::nullopt, "R06"},
        {40, std::nullopt, "S127"},        {305, std::nullopt, "E05"},       {210, std::nullopt, "C10"},
        {0, GnssSystem::gps, nullptr},     {-3, std::nullopt, nullptr},      {99, GnssSystem::gps, nullptr},
        {15, GnssSystem::navic, nullptr},  {1000, std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        const auto id = identify(c.number, c.hint);
        if (!c.id) {
            EXPECT_FALSE(id) << c.number;
            continue;
        }
        ASSERT_TRUE(id) << c.number;
        EXPECT_EQ(idText(*id), c.id) << c.number;
    }
}

// A u-blox-like NMEA 4.10 receiver: GN position, one GSA per system
// without system ID (numbers tell), GSV per talker.
TEST_F(Constellations, MultiGnssEpochShowsPositionFixAndTotals) {
    parseAll({
        "$GNRMC,083140.00,A,4808.24400,N,01134.53000,E,0.012,,010524,,,A,V*00",
        "$GNGGA,083140.00,4808.24400,N,01134.53000,E,1,12,0.80,519.0,M,46.0,M,,*00",
        "$GNGSA,A,3,05,13,14,18,,,,,,,,,1.50,0.80,1.20*00",
        "$GNGSA,A,3,70,71,,,,,,,,,,,1.50,0.80,1.20*00",
        "$GNGSA,A,3,,,,,,,,,,,,,1.50,0.80,1.20*00",
        "$GPGSV,2,1,05,05,40,100,45,13,50,200,44,14,60,300,43,18,20,040,41,1*00",
        "$GPGSV,2,2,05,40,30,210,38,1*00",
        "$GLGSV,1,1,03,70,35,120,40,71,55,230,39,80,10,330,20,1*00",
        "$GAGSV,1,1,02,03,45,060,42,11,25,160,37,7*00",
    });
    EXPECT_EQ(readOuts.latitudeDegrees, "N048");
    EXPECT_EQ(readOuts.latitudeMinutes, "08'14.64\"");
    EXPECT_EQ(readOuts.fix, "3D");
    EXPECT_EQ(readOuts.used, "6");
    EXPECT_EQ(readOuts.inView, "10");
    EXPECT_EQ(ids(), (std::vector<std::string>{"G05", "G13", "G14", "G18", "S127", "R06", "R07", "R16", "E03", "E11"}));
    EXPECT_EQ(status.sky.usedCount(GnssSystem::gps), 4);
    EXPECT_EQ(status.sky.usedCount(GnssSystem::glonass), 2);
    EXPECT_TRUE(sat(GnssSystem::glonass, 7)->used);
    EXPECT_FALSE(sat(GnssSystem::glonass, 16)->used);
    EXPECT_EQ(status.sky.announcedInView(GnssSystem::gps), 5);  // SBAS counted by its GP talker
    EXPECT_EQ(gps(13).snr, 44);
    EXPECT_TRUE(gps(13).usedInFix);
    EXPECT_EQ(status.inViewList[4], 127);  // SBAS 40 in NMEA numbering
    // The next epoch's set replaces this one.
    parse("$GNGGA,083141.00,4808.24400,N,01134.53000,E,1,12,0.80,519.0,M,46.0,M,,*00");
    parse("$GNGSA,A,3,05,,,,,,,,,,,,1.50,0.80,1.20,1*00");
    EXPECT_EQ(readOuts.used, "1");
    EXPECT_FALSE(sat(GnssSystem::glonass, 7)->used);
}

// Dual-frequency receivers list a satellite once per signal; message
// numbers either restart for each signal or run across all of them.
TEST_F(Constellations, SignalsOfOneSatelliteAreOneSatelliteInBothNumberings) {
    const Sentences perSignal = {
        "$GPGSV,1,1,02,05,40,100,45,13,50,200,44,1*00",
        "$GPGSV,1,1,01,05,40,100,39,8*00",
    };
    const Sentences continuous = {
        "$GPGSV,2,1,02,05,40,100,45,13,50,200,44,1*00",
        "$GPGSV,2,2,02,05,40,100,39,8*00",
    };
    for (const Sentences& epoch : {perSignal, continuous}) {
        status.sky.clear();
        parseAll(epoch);
        parseAll(epoch);  // a second listing replaces the first, nothing doubles
        EXPECT_EQ(ids(), (std::vector<std::string>{"G05", "G13"}));
        const Satellite* g5 = sat(GnssSystem::gps, 5);
        ASSERT_NE(g5, nullptr);
        EXPECT_EQ(g5->levelCount, 2u);
        EXPECT_EQ(g5->snr, 45);
        EXPECT_EQ(sat(GnssSystem::gps, 13)->levelCount, 1u);
        // The views' list keeps the L1 group; the L5 group does not shorten it.
        EXPECT_EQ(status.satellitesInView, 2);
        EXPECT_EQ(status.inViewList[1], 13);
        EXPECT_EQ(gps(5).snr, 45);
        EXPECT_EQ(status.sky.announcedInView(GnssSystem::gps), 2);
    }
}

TEST_F(Constellations, ALaterSignalsGroupNeverErasesAnEarlierOnesSatellites) {
    parseAll({"$GAGSV,1,1,02,03,45,060,42,11,25,160,37,7*00", "$GAGSV,1,1,01,03,45,060,40,1*00"});
    EXPECT_EQ(ids(), (std::vector<std::string>{"E03", "E11"}));
    // Next epoch: E11 has set on E1 and is gone; E03 keeps both signals.
    parse("$GNGGA,083141.00,,,,,0,00,99.9,,M,,M,,*00");
    parseAll({"$GAGSV,1,1,01,03,46,061,41,7*00", "$GAGSV,1,1,01,03,46,061,40,1*00"});
    EXPECT_EQ(ids(), (std::vector<std::string>{"E03"}));
    EXPECT_EQ(sat(GnssSystem::galileo, 3)->elevation, 46);
}

// Corrupted in-view counts: a negative one counts as none, huge ones do not
// overflow the total.
TEST_F(Constellations, CorruptedInViewCountsStayInRange) {
    parseAll({"$GPGSV,1,1,2147483647,05,40,100,45*00", "$GLGSV,1,1,99999999999,70,35,120,40*00"});
    EXPECT_EQ(readOuts.inView, "2147483647");
    parseAll(
        {"$GNGGA,083141.00,,,,,0,00,99.9,,M,,M,,*00", "$GPGSV,1,1,-5,05,40,100,45*00", "$GLGSV,1,1,3,70,35,120,40*00"});
    EXPECT_EQ(status.sky.announcedInView(GnssSystem::gps), 0);
    EXPECT_EQ(readOuts.inView, "3");
}

// NMEA 4.11: each GSA names its system; a GLONASS GSA's 5 is R05, not G05.
TEST_F(Constellations, GsaSystemIdNamesTheConstellation) {
    parseAll({
        "$GNGSA,A,3,05,,,,,,,,,,,,1.2,0.8,0.9,1*00",
        "$GNGSA,A,3,05,06,,,,,,,,,,,1.2,0.8,0.9,2*00",
        "$GNGSA,A,3,05,,,,,,,,,,,,1.2,0.8,0.9,4*00",
    });
    EXPECT_EQ(status.sky.usedCount(GnssSystem::gps), 1);
    EXPECT_EQ(status.sky.usedCount(GnssSystem::glonass), 2);
    EXPECT_EQ(status.sky.usedCount(GnssSystem::beidou), 1);
    EXPECT_EQ(readOuts.used, "4");
    EXPECT_TRUE(gps(5).usedInFix);
    EXPECT_FALSE(gps(6).usedInFix);
}

// The exact record: the epoch's GGA position wins over RMC and GLL, and a
// new time opens the next epoch.
TEST_F(Constellations, EpochRecordReadsTheDigitsExactly) {
    parse("$GNRMC,083140.50,A,5547.82145,N,03735.00000,E,10.0,90.0,010524,,,A*00");
    EXPECT_TRUE(parser.beganEpoch());
    EXPECT_EQ(status.navigation.positionFrom, Navigation::PositionFrom::rmc);
    parse("$GNGGA,083140.50,5547.82145,N,03735.00000,W,1,08,0.9,151.2,M,,M,,*00");
    EXPECT_FALSE(parser.beganEpoch());
    EXPECT_EQ(readOuts.latitudeMinutes, "47'49.28\"");
    const Navigation& n = status.navigation;
    EXPECT_EQ(n.utc, "08:31:40.500");
    EXPECT_EQ(n.date, "2024-05-01");
    EXPECT_EQ(n.latitude, (55 * 60) * 10'000'000LL + 478'214'500LL);
    EXPECT_EQ(n.longitude, -(37 * 60 + 35) * 10'000'000LL);
    EXPECT_EQ(n.positionFrom, Navigation::PositionFrom::gga);
    EXPECT_DOUBLE_EQ(*n.speedKmh, 18.52);
    parse("$GNGLL,5500.00000,N,03700.00000,E,083140.50,A,A*00");
    EXPECT_EQ(status.navigation.longitude, n.longitude) << "GLL does not win over GGA";
    parse("$GNGGA,083141.50,5547.82145,N,03735.00000,E,1,08,0.9,151.2,M,,M,,*00");
    EXPECT_TRUE(parser.beganEpoch());
    EXPECT_EQ(status.completedNavigation.utc, "08:31:40.500");
    EXPECT_FALSE(status.navigation.speedKmh);
    parse("$GNRMC,083141.50,A,5547.82145,N,03735.00000,E,1e308,90.0,010524,,,A*00");
    EXPECT_FALSE(status.navigation.speedKmh) << "no infinite speed from a corrupted field";
}

// Nothing of a full epoch (RMC, GGA, GSA) stays in the next one: it holds
// what its own sentences said, as if they were the first.
TEST_F(Constellations, NextEpochStartsFromNothing) {
    for (const char* time : {"083140.50", "083141.50"}) {
        parse("$GNRMC," + std::string(time) + ",A,5547.82145,N,03735.00000,E,10.0,90.0,010524,,,A*00");
        parse("$GNGGA," + std::string(time) + ",5547.82145,N,03735.00000,W,1,08,0.9,151.2,M,,M,,*00");
        parse("$GNGSA,A,3,05,06,,,,,,,,,,,1.2,0.8,0.9,1*00");
    }
    const std::string next = "$GNGLL,5500.00000,N,03700.00000,E,083142.50,A,A*00";
    parse(next);
    ReceiverStatus freshStatus;
    ReadOuts freshReadOuts;
    SentenceParser fresh(freshStatus, freshReadOuts, kDesktopDialect);
    fresh.parseSentence(next);
    Navigation expected = freshStatus.navigation;
    expected.epoch = 3;
    EXPECT_EQ(status.navigation, expected);
    EXPECT_EQ(status.completedNavigation.utc, "08:31:41.500");
    EXPECT_TRUE(status.completedNavigation.pdop);
}

// Receivers repeat their GSAs word for word while the fix set stands, and
// a repeated one is not read again: each run of GSAs must leave what it
// leaves after nothing at all, whatever came before it, in any order, with
// changed DOPs or satellites, and beside a GSA only the field table reads.
TEST_F(Constellations, RepeatedGsaRunsReadAsTheFirstTime) {
    const std::string a = "$GNGSA,A,3,05,06,07,,,,,,,,,,1.2,0.8,0.9,1*00";
    const std::string b = "$GNGSA,A,3,65,66,,,,,,,,,,,1.2,0.8,0.9,2*00";
    const std::string changed = "$GNGSA,A,2,65,67,68,,,,,,,,,,2.5,1.1,2.2,2*00";
    const std::string lateChange = b.substr(0, b.size() - 8) + "1.9,2*00";  // only the VDOP
    const std::string signed_ = "$GNGSA,A,3,+7,08,,,,,,,,,,,1.4,0.9,1.0,1*00";
    // Single-system talkers: a second GSA of one talker begins the next set.
    const std::string gpsTalker = "$GPGSA,A,3,05,06,07,120,,,,,,,,,1.2,0.8,0.9*00";
    const std::string glonassTalker = "$GLGSA,A,3,65,66,,,,,,,,,,,1.2,0.8,0.9*00";
    const std::vector<Sentences> runs = {{a, b},
                                         {a, changed},
                                         {a, b},
                                         {a, lateChange},
                                         {b, a},
                                         {a, signed_, b},
                                         {gpsTalker, glonassTalker},
                                         {gpsTalker, gpsTalker},
                                         {glonassTalker, gpsTalker},
                                         {a, b}};
    for (const Sentences& run : runs) {
        parse("$GPTXT,01,01,02,next epoch*00");
        parseAll(run);
        ReceiverStatus freshStatus;
        ReadOuts freshReadOuts;
        SentenceParser fresh(freshStatus, freshReadOuts, kDesktopDialect);
        for (const std::string& s : run) fresh.parseSentence(s);
        const std::string shown = run[0] + " " + run[1];
        EXPECT_EQ(readOuts.used, freshReadOuts.used) << shown;
        EXPECT_EQ(readOuts.fix, freshReadOuts.fix) << shown;
        EXPECT_EQ(readOuts.pdop + readOuts.hdop + readOuts.vdop,
                  freshReadOuts.pdop + freshReadOuts.hdop + freshReadOuts.vdop)
            << shown;
        EXPECT_EQ(status.navigation.pdop, freshStatus.navigation.pdop) << shown;
        EXPECT_EQ(status.navigation.vdop, freshStatus.navigation.vdop) << shown;
        EXPECT_EQ(status.navigation.fixMode, freshStatus.navigation.fixMode) << shown;
        EXPECT_EQ(parser.continuedGsaSet(), fresh.continuedGsaSet()) << shown;
        for (const GnssSystem system : {GnssSystem::gps, GnssSystem::sbas, GnssSystem::glonass})
            EXPECT_EQ(status.sky.usedCount(system), freshStatus.sky.usedCount(system)) << shown;
        for (int prn = 1; prn <= ReceiverStatus::kGpsRecords; ++prn)
            EXPECT_EQ(gps(prn).usedInFix, freshStatus.gpsSatellites[static_cast<size_t>(prn - 1)].usedInFix) << shown;
        EXPECT_EQ(sbas(120).usedInFix, freshStatus.sbasSatellites[0].usedInFix) << shown;
    }
}

}  // namespace
}  // namespace nmea
