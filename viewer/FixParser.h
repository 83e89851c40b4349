#pragma once

#include <cstdint>
#include <string_view>

#include "FixRecord.h"
#include "SentenceTokenizer.h"
#include "SkyTable.h"

namespace viewer {

struct Dms {
    double degrees = 0;
    double minutes = 0;
    double seconds = 0;
};

// Digits with an optional '.'; anything else (a sign included) reads as 0.
double readDecimal(std::string_view text);
// ddmm.mmmm / dddmm.mmmm -> degrees, minutes, seconds.
Dms splitCoordinate(std::string_view text);
// Leading blanks, optional sign, digits; 0 when there are none. Saturates at
// the 32-bit range instead of overflowing on absurdly long digit runs.
std::int32_t readInteger(std::string_view text);

// Fills a FixRecord from RMC, GSV, GGA and GSA of any satellite talker (GP,
// GL, GA, GB, BD, GQ, GI and the combined GN). Checksums are not verified: a
// damaged sentence is parsed like any other.
class FixParser {
public:
    // True when the line is accepted (it is echoed to the traffic list).
    bool parse(std::string_view line, FixRecord& record);

    // 0 after every RMC; other recognised sentences count up, wrapping at 256.
    std::uint8_t batchCounter() const { return batchCounter_; }

private:
    void parseRmc(FixRecord& record) const;
    void parseGga(FixRecord& record) const;
    void parseGsa(FixRecord& record);
    bool parseGsv(FixRecord& record);

    SentenceTokenizer tokens_;
    SkyTable sky_;
    std::uint8_t batchCounter_ = 0;
};

}  // namespace viewer
