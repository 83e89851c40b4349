#include <string>
#include <vector>

#include "LineAssembler.h"
#include "ParserFixture.h"

namespace nmea {
namespace {

class HandheldParser : public ParserTest {
protected:
    HandheldParser() : ParserTest(kHandheldDialect) {}
};

TEST_F(HandheldParser, GgaShowsPositionAsOneTextAndLeavesTimeToRmc) {
    EXPECT_TRUE(parser.parseSentence("$GPGGA,123519,4807.038,N,12100.000,W,1,08,0.9,545.4,M,46.9,M,,*00"));
    EXPECT_EQ(parser.lastChanges(), changed::position | changed::altitude);
    EXPECT_EQ(readOuts.latitude,
              "N048\u00B0"
              "07'02.28\"");
    EXPECT_EQ(readOuts.longitude,
              "W121\u00B0"
              "00'00.00\"");
    EXPECT_EQ(readOuts.altitude, "545.4m");
    EXPECT_TRUE(readOuts.latitudeDegrees.empty());
    EXPECT_TRUE(readOuts.utcTime.empty());
}

TEST_F(HandheldParser, RmcTimeSpeedAndWholeDegreeCourse) {
    struct Case {
        const char* sentence;
        const char *utc, *speed, *course;
    } cases[] = {
        {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*00", "12:35:19", "41 km/h", "84\u00B0"},
        {"$GPRMC,,V,,,,,-3,-90.5,,*00", "0::", "0 km/h", "0\u00B0"},
        {"$GPRMC,0930,A,,,,,1e30,1e30,,*00", "09:30:", "4294967295 km/h", "4294967295\u00B0"},
    };
    for (const auto& c : cases) {
        parse(c.sentence);
        EXPECT_TRUE(parser.lastChanges() & changed::utcTime) << c.sentence;
        EXPECT_EQ(readOuts.utcTime, c.utc) << c.sentence;
        EXPECT_EQ(readOuts.speed, c.speed) << c.sentence;
        EXPECT_EQ(readOuts.course, c.course) << c.sentence;
    }
}

TEST_F(HandheldParser, GsvGroupMissingAMessageIsNotDrawn) {
    const Changes drawn = changed::redrawBars | changed::redrawSky | changed::inView;
    const char* first = "$GPGSV,3,1,10,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45*00";
    const char* second = "$GPGSV,3,2,10,15,10,050,30,17,05,120,30,19,80,000,50,22,33,180,44*00";
    const char* third = "$GPGSV,3,3,10,24,50,270,40,31,30,210,38*00";
    parse(first);
    EXPECT_EQ(parse(third), 0u);  // message 2 was lost
    parse(first);
    parse(second);
    EXPECT_EQ(parse(third), drawn);
    EXPECT_EQ(readOuts.inView, "10");
    EXPECT_EQ(parse(third), 0u);  // a repeated last message is not a group
    EXPECT_EQ(parse("$GPGSV,1,1,02,05,10,100,30,06,20,200,31*00"), drawn);
}

TEST_F(HandheldParser, KeepsSixteenInViewEntries) {
    parse("$GPGSV,5,4,20,13,10,100,30,14,10,100,30,15,10,100,30,16,10,100,30*00");
    parse("$GPGSV,5,5,20,17,10,100,30,18,10,100,30,19,10,100,30,20,10,100,30*00");
    EXPECT_EQ(status.inViewList[12], 13);
    EXPECT_EQ(status.inViewList[15], 16);
    for (size_t i = 16; i < status.inViewList.size(); ++i) EXPECT_EQ(status.inViewList[i], 0) << i;
    EXPECT_EQ(gps(20).snr, 30);  // records are kept beyond the list
}

TEST_F(HandheldParser, OnlyItsReceiversVersionReplyRestartsTtff) {
    EXPECT_EQ(parse("$PKTV600 Talvoro TQ2250,Version 1.2*00"), changed::version | changed::ttffRestart);
    EXPECT_EQ(readOuts.version, "1.2");
    const char* others[] = {"$PKTV600,Version 9.9*00", "$PKTVL600,Version 9.9*00",
                            "$PKTV600 Talvoro TQ2250X,Version 9.9*00", "$PKTVL603,3,a,b,-134*00"};
    for (const char* s : others) {
        EXPECT_EQ(parse(s), 0u) << s;
        EXPECT_EQ(parser.lastKind(), SentenceKind::unknown) << s;
    }
    EXPECT_EQ(readOuts.version, "1.2");
    EXPECT_TRUE(readOuts.statusLine.empty());
}

TEST_F(HandheldParser, GsaHasNoSbasText) {
    status.sbasInUse = true;
    status.ttffRunning = true;
    EXPECT_EQ(parse("$GPGSA,A,3,04,120,,,,,,,,,,,1.9,1.0,1.6*00") & changed::ttffStopped, changed::ttffStopped);
    EXPECT_EQ(readOuts.fix, "3D");
    EXPECT_EQ(readOuts.used, "2");
    EXPECT_TRUE(sbas(120).usedInFix);
    parse("$GPGSA,A,2*00");
    EXPECT_EQ(readOuts.fix, "2D");
}

// The handheld's receive loop and parser together, as its window wires them.
// Minutes keep seven characters: "17.11437" reads as 17.1143.
TEST(HandheldReceive, LinesGoToTheBoxAndParserWithoutChecksumTest) {
    struct Window : LineSink {
        ReceiverStatus status;
        ReadOuts readOuts;
        SentenceParser parser{status, readOuts, kHandheldDialect};
        std::vector<std::string> box;
        void echo(std::string_view text) override { box.emplace_back(text); }
        void sentence(std::string_view text) override { parser.parseSentence(text); }
    } window;
    LineAssembler assembler(kHandheldRules);
    assembler.feed("$GPRMC,083559.00,A,4717.11437,N,00833.91522,E,0.004,77.52,091202,,,A*FF\r\n$GPG", window);
    assembler.feed("GA,083559,4717.11437,N,00833.91522,E,1,08,1.0,499.6,M,48.0,M,,*00\r\n", window);
    EXPECT_EQ(window.box,
              (std::vector<std::string>{"$GPRMC,083559.00,A,4717.11437,N,00833.91522,E,0.004,77.52,091202,,,A*FF\r\n",
                                        "$GPGGA,083559,4717.11437,N,00833.91522,E,1,08,1.0,499.6,M,48.0,M,,*00\r\n"}));
    EXPECT_EQ(window.readOuts.utcTime, "08:35:59");
    EXPECT_EQ(window.readOuts.course, "77\u00B0");
    EXPECT_EQ(window.readOuts.latitude,
              "N047\u00B0"
              "17'06.85\"");
    EXPECT_EQ(window.readOuts.longitude,
              "E008\u00B0"
              "33'54.91\"");
}

}  // namespace
}  // namespace nmea
