#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "ParserFixture.h"

namespace nmea {
namespace {

using DesktopParser = ParserTest;

TEST_F(DesktopParser, GgaShowsPositionTimeAltitudeAndReturnsTrue) {
    EXPECT_TRUE(parser.parseSentence("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r"));
    EXPECT_EQ(parser.lastChanges(), changed::position | changed::altitude | changed::utcTime);
    EXPECT_EQ(status.latitude, 28870380);
    EXPECT_EQ(status.longitude, 6910000);
    EXPECT_FALSE(status.sbasInUse);
    EXPECT_EQ(readOuts.latitudeDegrees, "N048");
    EXPECT_EQ(readOuts.latitudeMinutes, "07'02.28\"");
    EXPECT_EQ(readOuts.longitudeDegrees, "E011");
    EXPECT_EQ(readOuts.longitudeMinutes, "31'00.00\"");
    EXPECT_EQ(readOuts.utcTime, "12:35:19");
    EXPECT_EQ(readOuts.altitude, "545.4m");
    EXPECT_TRUE(readOuts.latitude.empty());  // the one-text form is the handheld's
}

TEST_F(DesktopParser, GgaFieldVariants) {
    struct Case {
        const char* sentence;
        std::int32_t latitude, longitude;
        const char *latDegrees, *latMinutes, *lonDegrees, *utc, *altitude;
        bool sbasInUse;
    } cases[] = {
        {"$GPGGA,,,,,,,,,,,,,,*56", 0, 0, "N000", "00'00.00\"", "E000", "0::", "0m", false},
        {"$GPGGA,0130,4807.038,S,12100.000,W,1,08,0.9,-12,M,,,,120*00", -28870380, -72600000, "S048", "07'02.28\"",
         "W121", "01:30:", "-12m", true},
        {"$GPGGA,1,99999999.99,N,8960.0000,E,2,,,,,,,,138,extra,fields*00", 0, 54000000, "N000", "00'00.00\"", "E090",
         "1::", "0m", true},
        {"$GPGGA,123519,4807.038,s,01131.000,w,1,,,,,,,,139*00", 28870380, 6910000, "N048", "07'02.28\"", "E011",
         "12:35:19", "0m", false},
        {"$GPGGA,123519,4807.038,N,01131.000,E,1,,,,,,,,119*00", 28870380, 6910000, "N048", "07'02.28\"", "E011",
         "12:35:19", "0m", false},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(parser.parseSentence(c.sentence)) << c.sentence;
        EXPECT_EQ(status.latitude, c.latitude) << c.sentence;
        EXPECT_EQ(status.longitude, c.longitude) << c.sentence;
        EXPECT_EQ(readOuts.latitudeDegrees, c.latDegrees) << c.sentence;
        EXPECT_EQ(readOuts.latitudeMinutes, c.latMinutes) << c.sentence;
        EXPECT_EQ(readOuts.longitudeDegrees, c.lonDegrees) << c.sentence;
        EXPECT_EQ(readOuts.utcTime, c.utc) << c.sentence;
        EXPECT_EQ(readOuts.altitude, c.altitude) << c.sentence;
        EXPECT_EQ(status.sbasInUse, c.sbasInUse) << c.sentence;
    }
}

// The position texts are kept while what they show stands (the degrees
// of a moving receiver above all): after each GGA of a track that moves in
// minutes, crosses hemispheres at the same degrees and stands still, every
// text is what a fresh parser makes of that GGA alone.
TEST_F(DesktopParser, PositionTextsFollowEveryMove) {
    const char* track[] = {"4807.038,N,01131.000,E", "4807.538,N,01131.000,E", "4807.538,S,01131.000,E",
                           "4807.538,S,01131.000,W", "4859.999,S,01159.999,W", "4900.000,S,01200.000,W",
                           "4900.000,S,01200.000,W", "0000.000,N,00000.000,E", "0000.001,S,00000.001,W"};
    ReceiverStatus handheldStatus;
    ReadOuts handheldReadOuts;
    SentenceParser handheld(handheldStatus, handheldReadOuts, kHandheldDialect);
    for (const char* position : track) {
        const std::string gga = std::string("$GPGGA,123519,") + position + ",1,08,0.9,545.4,M,46.9,M,,*00";
        parse(gga);
        handheld.parseSentence(gga);
        for (const auto& [dialect, shown] :
             {std::pair{&kDesktopDialect, &readOuts}, {&kHandheldDialect, &handheldReadOuts}}) {
            ReceiverStatus freshStatus;
            ReadOuts fresh;
            SentenceParser(freshStatus, fresh, *dialect).parseSentence(gga);
            EXPECT_EQ(shown->latitudeDegrees, fresh.latitudeDegrees) << gga;
            EXPECT_EQ(shown->latitudeMinutes, fresh.latitudeMinutes) << gga;
            EXPECT_EQ(shown->longitudeDegrees, fresh.longitudeDegrees) << gga;
            EXPECT_EQ(shown->longitudeMinutes, fresh.longitudeMinutes) << gga;
            EXPECT_EQ(shown->latitude, fresh.latitude) << gga;
            EXPECT_EQ(shown->longitude, fresh.longitude) << gga;
        }
    }
}

TEST_F(DesktopParser, GsvGroupOfThreeWithTenInView) {
    EXPECT_EQ(parse("$GPGSV,3,1,10,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45*75"), 0u);
    EXPECT_EQ(parse("$GPGSV,3,2,10,15,10,050,30,17,05,120,,19,80,000,50,22,33,180,44*00"), 0u);
    EXPECT_EQ(parse("$GPGSV,3,3,10,24,50,270,40,120,30,210,38,31,10,010,20,32,10,010,20*00"),
              changed::redrawBars | changed::redrawSky | changed::inView);
    EXPECT_EQ(readOuts.inView, "10");
    EXPECT_EQ(status.satellitesInView, 10);
    const std::array<std::int32_t, 12> firstTwelve{1, 2, 12, 14, 15, 17, 19, 22, 24, 120, 0, 0};
    EXPECT_TRUE(std::equal(firstTwelve.begin(), firstTwelve.end(), status.inViewList.begin()));
    EXPECT_EQ(gps(12).elevation, 7);
    EXPECT_EQ(gps(12).azimuth, 344);
    EXPECT_EQ(gps(12).snr, 39);
    EXPECT_EQ(gps(17).snr, 0);     // empty SNR: not tracked
    EXPECT_EQ(gps(31).snr, 0);     // past the in-view count: not read
    EXPECT_EQ(sbas(120).snr, 38);  // SBAS gets its record
    EXPECT_EQ(sbas(120).azimuth, 210);
}

TEST_F(DesktopParser, GsvEmptyInViewCountMeansTwelve) {
    parse("$GPGSV,3,3,,05,10,100,30,06,20,200,31,07,30,300,32,08,40,040,33*00");
    EXPECT_EQ(status.satellitesInView, 12);
    EXPECT_EQ(readOuts.inView, "12");
    EXPECT_EQ(status.inViewList[8], 5);
    EXPECT_EQ(status.inViewList[11], 8);
}

TEST_F(DesktopParser, GsvIdentifiersWithoutRecordsAreListedOnly) {
    parse("$GPGSV,1,1,2,200,10,100,30,65,20,200,31*00");
    EXPECT_EQ(status.inViewList[0], 200);
    EXPECT_EQ(status.inViewList[1], 65);
    for (const auto& r : status.gpsSatellites) EXPECT_NE(r.snr, 31);
    for (const auto& r : status.sbasSatellites) EXPECT_NE(r.snr, 31);
}

// PRN 32 is a GPS satellite like the others, and SBAS 120..158 are
// satellites too, whether sent as PRN or in the older NMEA numbering 33..64
// (PRN - 87): each fills its record.
TEST_F(DesktopParser, GsvFillsGpsAndSbasRecordsInBothNumberings) {
    parse("$GPGSV,1,1,4,32,10,100,30,139,20,200,31,33,30,300,32,64,40,040,33*00");
    EXPECT_EQ(status.inViewList[0], 32);
    EXPECT_EQ(status.inViewList[1], 139);
    EXPECT_EQ(status.inViewList[2], 120);
    EXPECT_EQ(status.inViewList[3], 151);
    EXPECT_EQ(gps(32).snr, 30);
    EXPECT_EQ(gps(32).elevation, 10);
    EXPECT_EQ(sbas(139).snr, 31);
    EXPECT_EQ(sbas(120).elevation, 30);
    EXPECT_EQ(sbas(151).snr, 33);
    for (int prn = 1; prn <= 31; ++prn) EXPECT_EQ(gps(prn).elevation, 0) << prn;
    parse("$GPGSA,A,3,33,64,32,,,,,,,,,,2.5,1.3,2.1*00");
    EXPECT_TRUE(sbas(120).usedInFix);
    EXPECT_TRUE(sbas(151).usedInFix);
    EXPECT_EQ(readOuts.used, "3");
}

// A corrupted message number must not write outside the 52-slot list.
TEST_F(DesktopParser, GsvMessageNumberOutsideTheListStoresNothing) {
    const char* sentences[] = {
        "$GPGSV,3,0,60,05,10,100,30,06,20,200,31,07,30,300,32,08,40,040,33*00",
        "$GPGSV,3,-1,60,05,10,100,30,06,20,200,31,07,30,300,32,08,40,040,33*00",
        "$GPGSV,3,14,60,05,10,100,30,06,20,200,31,07,30,300,32,08,40,040,33*00",
        "$GPGSV,3,2147483647,60,05,10,100,30,06,20,200,31,07,30,300,32,08,40,040,33*00",
        "$GPGSV,3,-2147483648,60,05,10,100,30,06,20,200,31,07,30,300,32,08,40,040,33*00",
        "$GPGSV,3,99999999999,2147483647,05,10,100,30*00",
    };
    for (const char* s : sentences) {
        parse(s);
        for (auto prn : status.inViewList) ASSERT_EQ(prn, 0) << s;
    }
    parse("$GPGSV,14,13,60,05,10,100,30,06,20,200,31,07,30,300,32,08,40,040,33*00");
    EXPECT_EQ(status.inViewList[48], 5);
    EXPECT_EQ(status.inViewList[51], 8);
}

TEST_F(DesktopParser, GsaMarksUsedSatellitesAndStopsTtffOnFix) {
    status.gpsSatellites[6].usedInFix = true;  // from an earlier GSA
    status.ttffRunning = true;
    EXPECT_EQ(parse("$GPGSA,A,3,04,05,,09,120,33,-2,,,,,,2.5,1.3,2.1*00"),
              changed::used | changed::dop | changed::fix | changed::ttffStopped);
    EXPECT_EQ(readOuts.used, "5");  // 33 counted, -2 skipped
    EXPECT_EQ(readOuts.fix, "3D");
    EXPECT_EQ(readOuts.pdop, "2.5");
    EXPECT_EQ(readOuts.hdop, "1.3");
    EXPECT_EQ(readOuts.vdop, "2.1");
    EXPECT_TRUE(status.fix3D);
    EXPECT_FALSE(status.ttffRunning);
    EXPECT_TRUE(gps(4).usedInFix);
    EXPECT_TRUE(gps(9).usedInFix);
    EXPECT_FALSE(gps(7).usedInFix);
    EXPECT_TRUE(sbas(120).usedInFix);
}

TEST_F(DesktopParser, GsaFixModes) {
    struct Case {
        const char* sentence;
        bool sbasInUse;
        const char* fix;
        bool fix3D, ttffRunning;
    } cases[] = {
        {"$GPGSA,A,1,,,,,,,,,,,,,,,*00", false, "NA", false, true},
        {"$GPGSA,A,2,04,,,,,,,,,,,,,,*00", false, "2D", false, false},
        {"$GPGSA,A,2,04,,,,,,,,,,,,,,*00", true, "WAAS", false, false},
        {"$GPGSA,A,3,04,,,,,,,,,,,,,,*00", true, "WAAS", true, false},
        {"$GPGSA,A,,,,,,,,,,,,,,,,*00", false, "NA", false, true},
        {"$GPGSA*00", false, "NA", false, true},
    };
    for (const auto& c : cases) {
        status.sbasInUse = c.sbasInUse;
        status.ttffRunning = true;
        const Changes changes = parse(c.sentence);
        EXPECT_EQ(readOuts.fix, c.fix) << c.sentence;
        EXPECT_EQ(status.fix3D, c.fix3D) << c.sentence;
        EXPECT_EQ(status.ttffRunning, c.ttffRunning) << c.sentence;
        EXPECT_EQ((changes & changed::ttffStopped) != 0, !c.ttffRunning) << c.sentence;
    }
    EXPECT_EQ(readOuts.pdop, "0");
}

TEST_F(DesktopParser, RmcSpeedCourseDate) {
    struct Case {
        const char* sentence;
        const char *speed, *course, *date;
    } cases[] = {
        {"$GPRMC,123519,A,4807.038,N,01131.000,E,10.0,084.4,230394,003.1,W*00", "18km/h", "084.4", "230394"},
        {"$GPRMC,123519,V,,,,,,,,,*00", "0km/h", "0", "0"},
        {"$GPRMC,1,A,,,,,-5.0,1,2*00", "0km/h", "1", "2"},
        {"$GPRMC,1,A,,,,,1e12,1,2*00", "4294967295km/h", "1", "2"},
        {"$GPRMC,1,A,,,,,1e999,1,2*00", "4294967295km/h", "1", "2"},
        {"$GPRMC,1,A,,,,,nan,1,2*00", "0km/h", "1", "2"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(parser.parseSentence(c.sentence));
        EXPECT_EQ(parser.lastChanges(), changed::speed | changed::course | changed::date) << c.sentence;
        EXPECT_EQ(readOuts.speed, c.speed) << c.sentence;
        EXPECT_EQ(readOuts.course, c.course) << c.sentence;
        EXPECT_EQ(readOuts.date, c.date) << c.sentence;
    }
    EXPECT_TRUE(readOuts.utcTime.empty());  // the desktop takes time from GGA
}

TEST_F(DesktopParser, VersionReplyRestartsTtffAndRedrawsWindow) {
    struct Case {
        const char* sentence;
        const char* version;
    } cases[] = {
        {"$PKTV600 Talvoro TQ2250,Version 2.31 080512*00", "2.31 080512"},
        {"$PKTVL600,Firmware Version 1.0*00", "1.0"},
        {"$PKTV600X,ABCDEFGHIJ*00", "HIJ"},  // no "Version ": from the eighth character
        {"$PKTV600,short*00", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse(c.sentence), changed::version | changed::ttffRestart | changed::redrawWindow) << c.sentence;
        EXPECT_EQ(readOuts.version, c.version) << c.sentence;
    }
}

TEST_F(DesktopParser, BackupBatteryWarningOnlySetsStatusLine) {
    readOuts.version = "2.31";
    EXPECT_EQ(parse("$PKTV600 Talvoro TQ2250,Version 2.31 BACKUP BAT LOW*00"), changed::statusLine);
    EXPECT_EQ(readOuts.statusLine, "BACKUP BAT LOW");
    EXPECT_EQ(readOuts.version, "2.31");
}

TEST_F(DesktopParser, SettingReportShowsNoiseFloorOnlyForKindThree) {
    EXPECT_EQ(parse("$PKTVL603,2,a,b,-134*00"), 0u);
    EXPECT_EQ(parser.lastKind(), SentenceKind::handled);
    EXPECT_TRUE(readOuts.statusLine.empty());
    EXPECT_EQ(parse("$PKTVL603,3,a,b,-134*00"), changed::statusLine);
    EXPECT_EQ(readOuts.statusLine, "Noise Floor -134");
}

TEST_F(DesktopParser, OtherSentencesHaveNoEffect) {
    struct Case {
        const char* sentence;
        SentenceKind kind;
    } cases[] = {
        {"$GPVTG,084.4,T,,M,022.4,N,041.5,K*00", SentenceKind::ignored},
        {"$GPZDA,201530.00,04,07,2002,00,00*00", SentenceKind::ignored},
        {"$IIGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*00", SentenceKind::unknown},
        {"$GPTXT,01,01,02,ANTSTATUS=OK*00", SentenceKind::ignored},
        {"$GPGGA", SentenceKind::unknown},  // no field end: the address reads "0"
        {"", SentenceKind::unknown},
        {"garbage", SentenceKind::unknown},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(parser.parseSentence(c.sentence)) << c.sentence;
        EXPECT_EQ(parser.lastChanges(), 0u) << c.sentence;
        EXPECT_EQ(parser.lastKind(), c.kind) << c.sentence;
    }
    EXPECT_EQ(status.satellitesInView, 12);
}

TEST(ReceiverStatusReset, ClearsSatellitePictureOnly) {
    ReceiverStatus s;
    for (auto& r : s.gpsSatellites) r = {40, 50, 60, true};
    for (auto& r : s.sbasSatellites) r = {40, 50, 60, true};
    s.inViewList.fill(7);
    s.satellitesInView = 9;
    s.sbasInUse = s.fix3D = true;
    s.latitude = 5;
    s.ttffSeconds = 33;

    ReceiverStatus started = s;
    s.clearSatellitePicture();
    started.resetForTtff();
    for (const ReceiverStatus* r : {&s, &started}) {
        EXPECT_EQ(r->gpsSatellites[31].snr, 0);
        EXPECT_EQ(r->gpsSatellites[0].azimuth, 0);
        EXPECT_EQ(r->sbasSatellites[17].elevation, 0);  // 137
        EXPECT_EQ(r->sbasSatellites[18].snr, 40);       // 138 is left alone
        EXPECT_EQ(r->sbasSatellites[19].snr, 40);       // 139
        EXPECT_TRUE(r->gpsSatellites[3].usedInFix);
        EXPECT_EQ(r->inViewList[51], 0);
        EXPECT_EQ(r->satellitesInView, 12);
        EXPECT_FALSE(r->sbasInUse);
        EXPECT_TRUE(r->fix3D);
        EXPECT_EQ(r->latitude, 5);
    }
    EXPECT_EQ(s.ttffSeconds, 33u);
    EXPECT_FALSE(s.ttffRunning);
    EXPECT_EQ(started.ttffSeconds, 0u);
    EXPECT_TRUE(started.ttffRunning);
}

}  // namespace
}  // namespace nmea
