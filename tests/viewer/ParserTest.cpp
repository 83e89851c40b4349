#include <gtest/gtest.h>

#include <string>

#include "FixParser.h"
#include "SentenceTokenizer.h"

using namespace viewer;

namespace {

struct ParserFixture : ::testing::Test {
    FixParser parser;
    FixRecord record;
    bool feed(const std::string& line) { return parser.parse(line, record); }
};

const char kRmc[] = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";

}  // namespace

TEST(SentenceTokenizer, SplitsFieldsAndKeepsChecksumAsLastField) {
    SentenceTokenizer t;
    t.tokenize("$GPGSA,A,,3*39\r\n");
    ASSERT_EQ(t.fieldCount(), 6u);  // CR and LF each end a field
    EXPECT_EQ(t.field(0), "GPGSA");
    EXPECT_EQ(t.field(1), "A");
    EXPECT_EQ(t.field(2), "");
    EXPECT_EQ(t.field(3), "3");
    EXPECT_EQ(t.field(4), "39");
    EXPECT_EQ(t.field(5), "");
    EXPECT_EQ(t.field(6), "");
    EXPECT_EQ(t.dataField(3), "3");
    EXPECT_EQ(t.dataField(4), "");
}

TEST(SentenceTokenizer, TextAfterLastDelimiterFormsNoFieldAndTableStopsAt49) {
    SentenceTokenizer t;
    t.tokenize("$GPXXX,1,2");
    EXPECT_EQ(t.fieldCount(), 2u);
    std::string many = "$A";
    for (int i = 0; i < 60; ++i) many += "," + std::to_string(i);
    many += "\n";
    t.tokenize(many);
    EXPECT_EQ(t.fieldCount(), 49u);
    EXPECT_EQ(t.field(48), "47");
}

TEST_F(ParserFixture, LongLineKeepsFieldPositionsPast255) {
    // 300 padding digits push the later fields beyond what 8-bit positions can hold.
    const std::string line = "$GPGGA," + std::string(300, '0') + ",4807.038,N,01131.000,E,1,08,0.9,545.4,M,,M,,*47\r\n";
    ASSERT_LT(line.size(), 513u);
    EXPECT_TRUE(feed(line));
    EXPECT_DOUBLE_EQ(record.hdop, 0.9);
    EXPECT_DOUBLE_EQ(record.altitude, 545.4);
}

TEST_F(ParserFixture, RmcExampleFillsTimePositionAndMotion) {
    record.satellitesInView = 7;  // untouched by RMC
    EXPECT_TRUE(feed(kRmc));
    EXPECT_EQ(parser.batchCounter(), 0);
    EXPECT_EQ(record.fixTime.hour, 12);
    EXPECT_EQ(record.fixTime.minute, 35);
    EXPECT_EQ(record.fixTime.second, 19);
    EXPECT_EQ(record.fixTime.day, 23);
    EXPECT_EQ(record.fixTime.month, 3);
    EXPECT_EQ(record.fixTime.year, 2094);
    EXPECT_EQ(record.fixTime.dayOfWeek, 0);
    EXPECT_EQ(record.status, 'A');
    EXPECT_DOUBLE_EQ(record.latDegrees, 48);
    EXPECT_DOUBLE_EQ(record.latMinutes, 7);
    EXPECT_NEAR(record.latSeconds, 2.28, 1e-9);
    EXPECT_DOUBLE_EQ(record.lonDegrees, 11);
    EXPECT_DOUBLE_EQ(record.lonMinutes, 31);
    EXPECT_DOUBLE_EQ(record.lonSeconds, 0);
    EXPECT_NEAR(record.latitude, 4807.038, 1e-9);
    EXPECT_EQ(record.northSouth, 'N');
    EXPECT_EQ(record.eastWest, 'E');
    EXPECT_NEAR(record.speed, 22.4, 1e-9);
    EXPECT_EQ(record.course, 84);
    EXPECT_EQ(record.satellitesInView, 7);
}

TEST_F(ParserFixture, ZeroLatitudeKeepsPreviousSplitAndEmptyLettersReadZero) {
    feed(kRmc);
    EXPECT_TRUE(feed("$GPRMC,123520,V,,,,,0.0,0.0,230394,,*00\r\n"));
    EXPECT_EQ(record.latitude, 0);
    EXPECT_DOUBLE_EQ(record.latDegrees, 48);
    EXPECT_DOUBLE_EQ(record.lonMinutes, 31);
    EXPECT_EQ(record.northSouth, 0);
    EXPECT_EQ(record.eastWest, 0);
    EXPECT_EQ(record.status, 'V');
}

TEST_F(ParserFixture, GsvGroupIsAcceptedOnlyAtItsLastMessage) {
    feed(kRmc);
    EXPECT_FALSE(feed("$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74\r\n"));
    EXPECT_FALSE(feed("$GPGSV,3,2,11,14,25,170,00,16,57,208,39,18,67,296,40,19,40,246,00*74\r\n"));
    EXPECT_TRUE(feed("$GPGSV,3,3,11,22,42,067,42,24,14,311,43,27,05,244,00,,,,*4D\r\n"));
    EXPECT_EQ(parser.batchCounter(), 3);
    EXPECT_EQ(record.satellitesInView, 11);
    EXPECT_EQ(record.satellites[0].prn, 3);
    EXPECT_EQ(record.satellites[5].elevation, 57);
    EXPECT_EQ(record.satellites[6].azimuth, 296);
    EXPECT_EQ(record.satellites[10].snr, 0);
    EXPECT_EQ(record.satellites[10].prn, 27);
    EXPECT_EQ(record.satellites[11].prn, 0);
}

TEST_F(ParserFixture, ChecksumDigitsOfShortGsvAreNotReadAsSatellite) {
    feed("$GPGSV,3,3,11,22,42,067,42,24,14,311,43,27,05,244,00*4D\r\n");
    EXPECT_EQ(record.satellites[10].prn, 27);
    EXPECT_EQ(record.satellites[11].prn, 0);
    feed("$GPGSV,1,1,01,05,40,083,46*75\r\n");
    EXPECT_EQ(record.satellites[1].prn, 0);
}

TEST_F(ParserFixture, FourteenInViewStoresTwelveAndNewGroupClearsTable) {
    feed("$GPGSV,4,1,14,01,10,010,30,02,20,020,31,03,30,030,32,04,40,040,33*70\r\n");
    feed("$GPGSV,4,2,14,05,10,050,30,06,20,060,31,07,30,070,32,08,40,080,33*70\r\n");
    feed("$GPGSV,4,3,14,09,10,090,30,10,20,100,31,11,30,110,32,12,40,120,33*70\r\n");
    EXPECT_TRUE(feed("$GPGSV,4,4,14,13,10,130,30,14,20,140,31*70\r\n"));
    EXPECT_EQ(record.satellitesInView, 14);
    EXPECT_EQ(record.satellites[11].prn, 12);
    EXPECT_EQ(record.satellites[11].snr, 33);

    EXPECT_FALSE(feed("$GPGSV,2,1,05,21,10,010,30*70\r\n"));
    EXPECT_EQ(record.satellites[0].prn, 21);
    EXPECT_EQ(record.satellites[1].prn, 0);
    EXPECT_EQ(record.satellites[11].prn, 0);
}

TEST_F(ParserFixture, GgaAndGsaFillDopAltitudeModeAndUsedList) {
    EXPECT_TRUE(feed("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,-12.5,M,46.9,M,,*47\r\n"));
    EXPECT_DOUBLE_EQ(record.hdop, 0.9);
    EXPECT_EQ(record.altitude, 0);  // a signed altitude reads as 0
    EXPECT_TRUE(feed("$GPGSA,A,3,04,05,,09,12,,,24,,,,300,2.5,1.3,2.1*39\r\n"));
    EXPECT_EQ(record.fixMode, '3');
    EXPECT_EQ(record.satellitesUsed[0], 4);
    EXPECT_EQ(record.satellitesUsed[2], 0);
    EXPECT_EQ(record.satellitesUsed[7], 24);
    EXPECT_EQ(record.satellitesUsed[11], 300 & 0xFF);
    EXPECT_DOUBLE_EQ(record.pdop, 2.5);
}

TEST_F(ParserFixture, UnknownNamesAreRefusedAndLeaveCounter) {
    feed("$GPGGA,1*00\r\n");
    for (const char* line : {"$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48\r\n", "$PSRF150,1*3E\r\n",
                             "$gprmc,123519,A*00\r\n", "$GPRMCX,123519,A*00\r\n", "$\r\n"}) {
        EXPECT_FALSE(feed(line)) << line;
        EXPECT_EQ(parser.batchCounter(), 1) << line;
    }
}

TEST_F(ParserFixture, CorruptedOrMissingChecksumIsStillParsed) {
    EXPECT_TRUE(feed("$GPRMC,010203,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*FF\r\n"));
    EXPECT_EQ(record.fixTime.second, 3);
    EXPECT_TRUE(feed("$GPGGA,,,,,,,,1.7,8.0\r\n"));
    EXPECT_DOUBLE_EQ(record.hdop, 1.7);
}

TEST_F(ParserFixture, CounterWrapsToZeroAtThe256thSentence) {
    feed(kRmc);
    for (int i = 1; i <= 255; ++i) feed("$GPGGA,,,,,,,,1.0,1.0,M*00\r\n");
    EXPECT_EQ(parser.batchCounter(), 255);
    EXPECT_TRUE(feed("$GPGSA,A,3*00\r\n"));
    EXPECT_EQ(parser.batchCounter(), 0);
}

TEST(NumberReaders, ReadDecimal) {
    const struct {
        const char* text;
        double value;
    } cases[] = {{"", 0},   {"12", 12},  {"4807.038", 4807.038}, {"-12.5", 0}, {"+3", 0},
                 {"1a", 0}, {".5", 0.5}, {"022.4", 22.4},        {" 7", 0},    {"0.000", 0}};
    for (const auto& c : cases) EXPECT_NEAR(readDecimal(c.text), c.value, 1e-9) << c.text;
}

TEST(NumberReaders, SplitCoordinate) {
    const struct {
        const char* text;
        double degrees, minutes, seconds;
    } cases[] = {{"4807.038", 48, 7, 2.28}, {"01131.000", 11, 31, 0}, {"2500.0000", 25, 0, 0}, {"12130.5", 121, 30, 30},
                 {"07.5", 0, 0, 30},        {"5", 0, 0, 0},           {"4807", 48, 7, 0},      {"", 0, 0, 0}};
    for (const auto& c : cases) {
        const Dms d = splitCoordinate(c.text);
        EXPECT_NEAR(d.degrees, c.degrees, 1e-9) << c.text;
        EXPECT_NEAR(d.minutes, c.minutes, 1e-9) << c.text;
        EXPECT_NEAR(d.seconds, c.seconds, 1e-9) << c.text;
    }
}

TEST(NumberReaders, ReadIntegerSaturatesInsteadOfOverflowing) {
    EXPECT_EQ(readInteger("  -42x"), -42);
    EXPECT_EQ(readInteger("abc"), 0);
    EXPECT_EQ(readInteger("99999999999999999999"), 2147483647);
    EXPECT_EQ(readInteger("-99999999999999999999"), -2147483647 - 1);
}
