#include "FixParser.h"

#include "Numbers.h"
#include "Satellites.h"

#include <algorithm>
#include <array>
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

enum class Sentence { rmc, gsv, gga, gsa, other };

bool knownTalker(std::string_view talker) {
    return talker == "GN" || nmea::talkerSystem(talker).has_value();
}

Sentence sentenceOf(std::string_view name) {
    if (name.size() != 5 || !knownTalker(name.substr(0, 2))) return Sentence::other;
    const std::string_view type = name.substr(2);
    if (type == "RMC") return Sentence::rmc;
    if (type == "GSV") return Sentence::gsv;
    if (type == "GGA") return Sentence::gga;
    if (type == "GSA") return Sentence::gsa;
    return Sentence::other;
}

int hexDigit(std::string_view text) {
    if (text.size() != 1) return -1;
    const char c = text.front();
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// NMEA 4.10 puts the signal ID after the satellite blocks, as one field more
// than a whole number of four-field blocks.
int gsvSignal(const SentenceTokenizer& t) {
    const std::size_t n = t.dataFieldCount();
    if (n < 5 || (n - 4) % 4 != 1) return -1;
    return hexDigit(t.dataField(n - 1));
}

// The system ID of NMEA 4.11 follows PDOP, HDOP and VDOP as field 18.
std::optional<nmea::GnssSystem> gsaSystem(const SentenceTokenizer& t) {
    constexpr std::size_t kSystemIdField = 18;
    if (t.dataFieldCount() <= kSystemIdField || t.dataField(kSystemIdField).empty()) return std::nullopt;
    return nmea::systemOfNmeaId(readInteger(t.dataField(kSystemIdField)));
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
    const Sentence sentence = sentenceOf(tokens_.dataField(0));
    if (sentence == Sentence::other) return false;
    if (sentence != Sentence::gsa) sky_.endGsaRun();
    switch (sentence) {
        case Sentence::rmc:
            batchCounter_ = 0;
            parseRmc(record);
            return true;
        case Sentence::gsv:
            ++batchCounter_;
            return parseGsv(record);
        case Sentence::gga:
            ++batchCounter_;
            parseGga(record);
            return true;
        case Sentence::gsa:
            ++batchCounter_;
            parseGsa(record);
            return true;
        case Sentence::other:
            break;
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
// $GNGSA,A,3,05,13,15,,,,,,,,,,1.9,1.0,1.6,1*3C (NMEA 4.11: system ID last)
void FixParser::parseGsa(FixRecord& r) {
    r.fixMode = firstChar(tokens_.dataField(2));
    std::array<std::int32_t, FixRecord::kUsedFields> numbers{};
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        numbers[i] = readInteger(tokens_.dataField(3 + i));
        r.satellitesUsed[i] = static_cast<std::uint8_t>(numbers[i] & 0xFF);
    }
    r.pdop = readDecimal(tokens_.dataField(15));
    sky_.addGsa(tokens_.dataField(0).substr(0, 2), gsaSystem(tokens_), numbers);
    sky_.fill(r);
}

// $GPGSV,2,1,08,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45*75
// $GLGSV,3,3,09,80,10,015,,1*4C (NMEA 4.10: signal ID last)
bool FixParser::parseGsv(FixRecord& r) {
    GsvReport report;
    report.talker = tokens_.dataField(0).substr(0, 2);
    report.signal = gsvSignal(tokens_);
    report.total = low8(tokens_.dataField(1));
    report.number = low8(tokens_.dataField(2));
    report.inView = low8(tokens_.dataField(3));
    const std::size_t end = report.signal < 0 ? SentenceTokenizer::kMaxFields : tokens_.dataFieldCount() - 1;
    const auto field = [&](std::size_t i) { return i < end ? readInteger(tokens_.dataField(i)) : 0; };
    for (std::size_t j = 0; j < report.blocks.size(); ++j) {
        SatelliteEntry& s = report.blocks[j];
        s.prn = field(4 + 4 * j);
        s.elevation = field(5 + 4 * j);
        s.azimuth = field(6 + 4 * j);
        s.snr = field(7 + 4 * j);
    }
    const bool complete = sky_.addGsv(report);
    sky_.fill(r);
    return complete;
}

}  // namespace viewer
