// What the fixture table cannot show: CSV rows, the end of input, and
// values no JSON may carry.
#include <gtest/gtest.h>

#include <string>

#include "Checksum.h"
#include "Decoder.h"

namespace {

std::string sentence(std::string_view body) {
    return nmea::withChecksum(body) + "\r\n";
}

std::string decodeAll(const std::string& log, decode::Format format) {
    decode::Decoder decoder(format);
    decoder.feed(log);
    decoder.finish();
    return decoder.output();
}

const std::string kTwoEpochs = sentence("$GPGGA,083140.00,4807.0380,N,01131.0000,W,1,07,0.9,545.4,M,46.9,M,,") +
                               sentence("$GPRMC,083140.00,A,4807.0380,N,01131.0000,W,0.5,084.4,230394,003.1,W") +
                               sentence("$GPGGA,083141.00,,,,,0,00,,,M,,M,,");

TEST(Decoder, CsvWritesAHeaderAndOneRowPerEpochWithEmptyCellsForNull) {
    EXPECT_EQ(decodeAll(kTwoEpochs, decode::Format::csv),
              "utc,date,lat,lon,alt,fix,quality,hdop,pdop,vdop,speed_kmh,course\n"
              "08:31:40.000,1994-03-23,48.1173,-11.516666667,545.4,3D,1,0.9,,,0.926,84.4\n"
              "08:31:41.000,,,,,none,0,,,,,\n");
}

TEST(Decoder, EmptyInputWritesNoEpoch) {
    EXPECT_EQ(decodeAll("", decode::Format::json), "");
    EXPECT_EQ(decodeAll("# nothing but a comment\n", decode::Format::csv),
              "utc,date,lat,lon,alt,fix,quality,hdop,pdop,vdop,speed_kmh,course\n");
}

TEST(Decoder, LastSentenceWithoutLineEndBelongsToTheLastEpoch) {
    std::string log = kTwoEpochs + sentence("$GPRMC,083141.00,V,,,,,,,230394,,,N");
    log.resize(log.size() - 2);
    const std::string out = decodeAll(log, decode::Format::csv);
    EXPECT_NE(out.find("\n08:31:41.000,1994-03-23,"), std::string::npos) << out;
}

// A corrupted speed of 1e308 knots is a finite field but no finite km/h.
TEST(Decoder, ValueBeyondDoubleRangeIsNullNotInf) {
    const std::string out = decodeAll(
        sentence("$GPRMC,083140.00,A,4807.0380,N,01131.0000,E,1e308,084.4,230394,003.1,W"), decode::Format::json);
    EXPECT_NE(out.find("\"speed_kmh\":null,"), std::string::npos) << out;
    EXPECT_EQ(out.find("inf"), std::string::npos) << out;
}

}  // namespace
