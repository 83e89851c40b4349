#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "ReceiverStatus.h"
#include "SentenceParser.h"

namespace nmea {

// One parser over its own status and read-outs, as a window holds them.
class ParserTest : public ::testing::Test {
protected:
    explicit ParserTest(const Dialect& dialect = kDesktopDialect) : parser(status, readOuts, dialect) {}

    Changes parse(std::string_view sentence) {
        parser.parseSentence(sentence);
        return parser.lastChanges();
    }
    const SatelliteRecord& gps(int prn) const { return status.gpsSatellites[static_cast<size_t>(prn - 1)]; }
    const SatelliteRecord& sbas(int prn) const { return status.sbasSatellites[static_cast<size_t>(prn - 120)]; }

    ReceiverStatus status;
    ReadOuts readOuts;
    SentenceParser parser;
};

}  // namespace nmea
