// Streams of several receiver families, each read into a FixRecord and shown
// as the status panel would list its satellites.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "FixParser.h"
#include "StatusReadouts.h"
#include "ViewerTestText.h"

using namespace viewer;
using namespace viewer::test;

namespace {

// "G05:46u": label, SNR and the used mark of every satellite drawn, in the
// drawing order (by system, then number, beside other constellations).
std::string shown(const FixRecord& record) {
    std::string out;
    for (const SatelliteMark& m : describeFix(record, ClockFace{}).satellites) {
        if (!out.empty()) out += ' ';
        out += m.label + ":" + std::to_string(m.snr) + (m.used ? "u" : "");
    }
    return out;
}

struct Stream {
    const char* name;
    std::vector<const char*> lines;
    const char* satellites;
    int inView;
    char fixMode;
};

const Stream kStreams[] = {
    {"GN stream of NMEA 4.10: signal IDs, system IDs, RMC navigation status",
     {"GNRMC,082710.00,A,2500.00000,N,12130.00000,E,0.012,,140705,,,A,V",
      "GNGGA,082710.00,2500.00000,N,12130.00000,E,1,12,0.78,52.3,M,17.0,M,,",
      "GNGSA,A,3,05,13,15,,,,,,,,,,1.35,0.78,1.10,1", "GNGSA,A,3,70,71,,,,,,,,,,,1.35,0.78,1.10,2",
      "GPGSV,2,1,05,05,62,301,46,13,40,051,43,15,33,145,40,18,12,210,,1", "GPGSV,2,2,05,29,05,330,22,1",
      "GLGSV,1,1,03,70,55,120,41,71,30,200,38,80,10,015,,1", "GAGSV,1,1,02,03,45,090,39,13,20,270,35,7"},
     "G05:46u G13:43u G15:40u G18:0 G29:22 R06:41u R07:38u R16:0 E03:39 E13:35",
     10,
     '3'},
    {"NMEA 4.11 dual frequency: one row per satellite, the stronger signal's SNR",
     {"GNGSA,A,3,05,13,,,,,,,,,,,1.2,0.7,1.0,1", "GNGSA,A,3,03,,,,,,,,,,,,1.2,0.7,1.0,3",
      "GNGSA,A,3,,,,,,,,,,,,,1.2,0.7,1.0,5", "GPGSV,1,1,03,05,62,301,44,13,40,051,41,194,50,160,40,1",
      "GPGSV,1,1,02,05,62,301,47,13,40,051,39,8", "GAGSV,1,1,01,03,45,090,36,7", "GAGSV,1,1,01,03,45,090,42,2",
      "GQGSV,1,1,01,02,50,160,45,8"},
     "G05:47u G13:41u E03:42u J02:45",
     4,
     '3'},
    {"GLONASS numbered 65-96, $GNGSA without system ID read by number range",
     {"GPRMC,082710.000,A,2500.0000,N,12130.0000,E,0.00,0.00,140705,,,A", "GNGSA,A,2,05,12,,,,,,,,,,,2.0,1.1,1.7",
      "GNGSA,A,2,70,75,,,,,,,,,,,2.0,1.1,1.7", "GPGSV,1,1,02,05,62,301,40,12,40,051,35",
      "GLGSV,1,1,03,70,55,120,41,75,30,200,30,88,10,015,"},
     "G05:40u G12:35u R06:41u R11:30u R24:0",
     5,
     '2'},
    {"GLONASS slots under GL, BeiDou 201-263, NavIC, SBAS in the older 33-64 numbering",
     {"GLGSV,1,1,01,12,40,100,33", "BDGSV,1,1,02,203,50,180,38,21,20,090,31", "GIGSV,1,1,01,05,60,200,29",
      "GPGSV,1,1,01,46,30,240,36"},
     "S133:36 R12:33 C03:38 C21:31 I05:29",
     5,
     0},
    {"numbering run once across a talker's signals",
     {"GPGSV,3,1,06,05,62,301,44,13,40,051,41,15,33,145,40,18,12,210,30,1", "GPGSV,3,2,06,29,05,330,22,1",
      "GPGSV,3,3,06,05,62,301,48,8", "GLGSV,1,1,01,70,55,120,41,1"},
     "G05:48 G13:41 G15:40 G18:30 G29:22 R06:41",
     6,
     0},
    {"a new epoch's GSA sentences replace the last epoch's used marks",
     {"GNGSA,A,3,05,,,,,,,,,,,,1.5,0.9,1.2,1", "GNGSA,A,3,70,,,,,,,,,,,,1.5,0.9,1.2,2",
      "GPGSV,1,1,02,05,62,301,44,13,40,051,41,1", "GLGSV,1,1,01,70,55,120,41,1",
      "GNGGA,082711.00,2500.00000,N,12130.00000,E,1,12,0.78,52.3,M,17.0,M,,", "GNGSA,A,3,13,,,,,,,,,,,,1.5,0.9,1.2,1",
      "GNGSA,A,3,,,,,,,,,,,,,1.5,0.9,1.2,2"},
     "G05:44 G13:41u R06:41",
     3,
     '3'},
    {"a talker whose groups stop leaves the sky after two groups of another",
     {"GPGSV,1,1,01,05,62,301,44,1", "GLGSV,1,1,01,70,55,120,41,1", "GPGSV,1,1,01,05,62,301,44,1",
      "GPGSV,1,1,01,05,62,301,44,1"},
     "G05:44",
     1,
     0},
    {"a GPS-only receiver keeps its numbers and its GSA list",
     {"GPGSA,A,3,05,33,,,,,,,,,,,2.5,1.3,2.1", "GPGSV,1,1,03,05,62,301,40,33,30,240,38,193,50,160,30",
      "GPRMC,082710.000,A,2500.0000,N,12130.0000,E,0.00,0.00,140705,,"},
     " 5:40u 33:38u 193:30",
     3,
     '3'},
};

}  // namespace

TEST(Constellations, EachReceiverFamilyFillsTheSatelliteTable) {
    for (const Stream& s : kStreams) {
        FixParser parser;
        FixRecord record;
        for (const char* line : s.lines) parser.parse(sentence(line), record);
        EXPECT_EQ(shown(record), s.satellites) << s.name;
        EXPECT_EQ(record.satellitesInView, s.inView) << s.name;
        EXPECT_EQ(record.fixMode, s.fixMode) << s.name;
    }
}

TEST(Constellations, EveryTalkersRmcIsAcceptedAndEndsTheBatch) {
    FixParser parser;
    FixRecord record;
    for (const char* talker : {"GN", "GL", "GA", "GB", "BD", "GQ", "GI", "GP"}) {
        parser.parse(sentence(std::string(talker) + "GGA,,,,,,,,1.0,1.0,M"), record);
        EXPECT_TRUE(parser.parse(
            sentence(std::string(talker) + "RMC,010203,A,2500.0000,N,12130.0000,E,0.0,0.0,140705,,,A,V"), record))
            << talker;
        EXPECT_EQ(parser.batchCounter(), 0) << talker;
        EXPECT_EQ(record.status, 'A') << talker;
    }
    for (const char* other :
         {"$GXRMC,010203,A*00\r\n", "$GNTXT,01,01,02,ANTSTATUS=OK*3B\r\n", "$gnrmc,010203,A*00\r\n"})
        EXPECT_FALSE(parser.parse(other, record)) << other;
}

TEST(Constellations, FortySatellitesInViewAreAllHeld) {
    FixParser parser;
    FixRecord record;
    // 12 GPS, 10 GLONASS, 10 Galileo and 8 BeiDou satellites.
    const struct {
        const char* talker;
        int count, first;
    } groups[] = {{"GP", 12, 1}, {"GL", 10, 65}, {"GA", 10, 1}, {"GB", 8, 1}};
    for (const auto& g : groups) {
        const int messages = (g.count + 3) / 4;
        for (int m = 1; m <= messages; ++m) {
            std::string body = std::string(g.talker) + "GSV," + std::to_string(messages) + "," + std::to_string(m) +
                               "," + std::to_string(g.count);
            for (int k = 4 * (m - 1); k < std::min(4 * m, g.count); ++k)
                body += "," + std::to_string(g.first + k) + ",30," + std::to_string(9 * k) + ",35";
            parser.parse(sentence(body + ",1"), record);
        }
    }
    ASSERT_EQ(record.satellitesInView, 40);
    const StatusReadouts s = describeFix(record, ClockFace{});
    ASSERT_EQ(s.satellites.size(), 40u);
    EXPECT_EQ(s.satellites[12].label, "R01");
    EXPECT_EQ(s.satellites[39].label, "C08");
    EXPECT_EQ(s.satellites[39].column, 39);
}
