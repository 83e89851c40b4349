#include "FixParser.h"

#include "Numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace viewer {
namespace {

std::uint8_t low8(std::string_view text) {
    return static_cast<std::uint8_t>(readInteger(text) & 0xFF);
}

// Two-digit groups of hhmmss / ddmmyy; a short field gives 0 for what is missing.
std::uint16_t twoDigits(std::string_view text, std::size_t group) {
    const std::size_t at = group * 2;
    if (at >= text.size()) return 0;
    return static_cast<std::uint16_t>(readInteger(text.substr(at, 2)));
}

void readCoordinate(std::string_view text, double& asReceived, double& degrees, double& minutes, double& seconds) {
    asReceived = readDecimal(text);
    if (asReceived == 0) return;
    const Dms split = splitCoordinate(text);
    degrees = split.degrees;
    minutes = split.minutes;
    seconds = split.seconds;
}

char firstChar(std::string_view text) {
    return text.empty() ? 0 : text.front();
}

}  // namespace

double readDecimal(std::string_view text) {
    double value = 0;
    bool fraction = false;
    double scale = 1;
    for (char c : text) {
        if (c == '.') {
            fraction = true;
        } else if (c >= '0' && c <= '9') {
            const int d = c - '0';
            if (fraction) {
                scale *= 0.1;
                value += d * scale;
            } else {
                value = value * 10 + d;
            }
        } else {
            return 0;
        }
    }
    return value;
}

Dms splitCoordinate(std::string_view text) {
    const std::size_t point = text.find('.');
    const std::size_t n = point == std::string_view::npos ? text.size() : point;
    Dms out;
    out.seconds = readDecimal("0" + std::string(text.substr(n))) * 60;
    if (n > 2) out.minutes = readDecimal(text.substr(n - 2, 2));
    if (n > 2) out.degrees = readDecimal(text.substr(0, n - 2));
    return out;
}

std::int32_t readInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t value = 0;
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = std::min(value * 10 + (text[i] - '0'), kLimit);
    }
    if (negative) return static_cast<std::int32_t>(-value);
    return static_cast<std::int32_t>(std::min(value, kLimit - 1));
}

bool FixParser::parse(std::string_view line, FixRecord& record) {
    tokens_.tokenize(line);
    const std::string_view name = tokens_.dataField(0);
    if (name == "GPRMC") {
        batchCounter_ = 0;
        parseRmc(record);
        return true;
    }
    if (name == "GPGSV") {
        ++batchCounter_;
        parseGsv(record);
        return groupComplete_;
    }
    if (name == "GPGGA") {
        ++batchCounter_;
        parseGga(record);
        return true;
    }
    if (name == "GPGSA") {
        ++batchCounter_;
        parseGsa(record);
        return true;
    }
    return false;
}

// $GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A
void FixParser::parseRmc(FixRecord& r) const {
    const std::string_view time = tokens_.dataField(1);
    r.fixTime.hour = twoDigits(time, 0);
    r.fixTime.minute = twoDigits(time, 1);
    r.fixTime.second = twoDigits(time, 2);
    const std::string_view date = tokens_.dataField(9);
    r.fixTime.day = twoDigits(date, 0);
    r.fixTime.month = twoDigits(date, 1);
    r.fixTime.year = twoDigits(date, 2);
    if (r.fixTime.year < 2000) r.fixTime.year = static_cast<std::uint16_t>(r.fixTime.year + 2000);
    r.northSouth = firstChar(tokens_.dataField(4));
    r.eastWest = firstChar(tokens_.dataField(6));
    // A coordinate that reads as 0 (empty before a fix) keeps the last split.
    readCoordinate(tokens_.dataField(5), r.longitude, r.lonDegrees, r.lonMinutes, r.lonSeconds);
    readCoordinate(tokens_.dataField(3), r.latitude, r.latDegrees, r.latMinutes, r.latSeconds);
    r.status = firstChar(tokens_.dataField(2));
    r.speed = readDecimal(tokens_.dataField(7));
    r.course = truncateToInt32(readDecimal(tokens_.dataField(8)));
}

// $GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47
void FixParser::parseGga(FixRecord& r) const {
    r.hdop = readDecimal(tokens_.dataField(8));
    r.altitude = readDecimal(tokens_.dataField(9));
}

// $GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39
void FixParser::parseGsa(FixRecord& r) const {
    r.fixMode = firstChar(tokens_.dataField(2));
    for (std::size_t i = 0; i < r.satellitesUsed.size(); ++i) r.satellitesUsed[i] = low8(tokens_.dataField(3 + i));
    r.pdop = readDecimal(tokens_.dataField(15));
}

// $GPGSV,2,1,08,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45*75
void FixParser::parseGsv(FixRecord& r) {
    const std::uint8_t total = low8(tokens_.dataField(1));
    const std::uint8_t number = low8(tokens_.dataField(2));
    r.satellitesInView = low8(tokens_.dataField(3));
    if (number == 1) {
        r.satellites = {};
        groupComplete_ = false;
    }
    if (number == total) groupComplete_ = true;
    // Four satellites per message; the table has room for the first three messages.
    if (number < 1 || number > 3) return;
    for (std::size_t j = 0; j < 4; ++j) {
        SatelliteEntry& s = r.satellites[4 * (number - 1) + j];
        s.prn = readInteger(tokens_.dataField(4 + 4 * j));
        s.elevation = readInteger(tokens_.dataField(5 + 4 * j));
        s.azimuth = readInteger(tokens_.dataField(6 + 4 * j));
        s.snr = readInteger(tokens_.dataField(7 + 4 * j));
    }
}

}  // namespace viewer
