#include "EpochWriter.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "Format.h"
#include "Satellites.h"
#include "TrackPoint.h"

namespace decode {
namespace {
constexpr std::string_view kCsvHeader = "utc,date,lat,lon,alt,fix,quality,hdop,pdop,vdop,speed_kmh,course\n";
constexpr std::string_view kNoFix = "none";
constexpr std::string_view kFix2D = "2D";
constexpr std::string_view kFix3D = "3D";
// knots x 1.852 in binary leaves tails like 22.862940000000002; knots come
// with at most three decimals, so six decimals of km/h keep every digit.
constexpr int kSpeedDecimals = 6;

std::string_view fixText(const nmea::Navigation& n) {
    switch (analysis::fixKindOf(n)) {
        case analysis::FixKind::fix3D:
            return kFix3D;
        case analysis::FixKind::fix2D:
            return kFix2D;
        case analysis::FixKind::none:
            break;
    }
    return kNoFix;
}

void trimZeros(char* begin, char*& end) {
    while (end > begin && end[-1] == '0') --end;
    if (end > begin && end[-1] == '.') --end;
}

// One line of fields: `"name":value` pairs in JSON, bare values in CSV.
class Line {
public:
    static constexpr std::size_t kMaxKey = 32;
    Line(std::string& out, Format format) : out_(out), json_(format == Format::json) {}

    // One append per key: a 35-satellite epoch writes some 250 of them.
    Line& key(std::string_view name) {
        char buf[kMaxKey + 4];
        std::size_t n = 0;
        if (!first_) buf[n++] = ',';
        first_ = false;
        if (json_) {
            buf[n++] = '"';
            n += name.copy(buf + n, kMaxKey);
            buf[n++] = '"';
            buf[n++] = ':';
        }
        out_.append(buf, n);
        return *this;
    }
    // Our own texts only (times, dates, names): nothing in them needs escaping.
    void text(std::string_view value) {
        if (value.empty()) return null();
        if (json_) out_ += '"';
        out_ += value;
        if (json_) out_ += '"';
    }
    void null() {
        if (json_) out_ += "null";
    }
    void integer(std::int64_t value) {
        char buf[24];
        out_.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
    }
    void integer(const std::optional<std::int32_t>& value) { value ? integer(*value) : null(); }
    // Shortest text that reads back as the same double: a field as the
    // receiver sent it, without its trailing zeros.
    void real(const std::optional<double>& value) {
        if (!value || !std::isfinite(*value)) return null();
        char buf[32];
        out_.append(buf, std::to_chars(buf, buf + sizeof buf, *value).ptr);
    }
    void fixed(const std::optional<double>& value, int decimals) {
        if (!value || !std::isfinite(*value)) return null();
        char buf[400];  // fixed notation of the largest double
        char* end = std::to_chars(buf, buf + sizeof buf, *value, std::chars_format::fixed, decimals).ptr;
        trimZeros(buf, end);
        out_.append(buf, end);
    }
    void degrees(std::int64_t units) { nmea::appendDegrees(out_, units); }

private:
    std::string& out_;
    bool json_;
    bool first_ = true;
};

void writeScalars(Line& line, const nmea::Navigation& n) {
    const bool located = n.positionFrom != nmea::Navigation::PositionFrom::none;
    line.key("utc").text(n.utc);
    line.key("date").text(n.date);
    located ? line.key("lat").degrees(n.latitude) : line.key("lat").null();
    located ? line.key("lon").degrees(n.longitude) : line.key("lon").null();
    line.key("alt").real(n.altitude);
    line.key("fix").text(fixText(n));
    line.key("quality").integer(n.quality);
    line.key("hdop").real(n.hdop);
    line.key("pdop").real(n.pdop);
    line.key("vdop").real(n.vdop);
    line.key("speed_kmh").fixed(n.speedKmh, kSpeedDecimals);
    line.key("course").real(n.course);
}

// A satellite object composed in one buffer and appended once: satellites
// are most of what the decoder writes.
class SatelliteText {
public:
    explicit SatelliteText(const nmea::Satellite& s) {
        put(R"({"id":")");
        const std::string_view svid = number(s.id.svid, 2);
        *at_++ = nmea::systemLetter(s.id.system);
        put(svid);
        put(R"(","system":")");
        put(nmea::systemName(s.id.system));
        put(R"(","svid":)");
        put(number(s.id.svid));
        put(R"(,"el":)");
        put(number(s.elevation));
        put(R"(,"az":)");
        put(number(s.azimuth));
        put(R"(,"snr":)");
        put(s.snr > 0 ? number(s.snr) : std::string_view("null"));
        put(s.used ? R"(,"used":true})" : R"(,"used":false})");
    }
    std::string_view text() const { return {buf_, static_cast<std::size_t>(at_ - buf_)}; }

private:
    void put(std::string_view piece) { at_ += piece.copy(at_, piece.size()); }
    // Digits of `value`, at least `width` of them, in the scratch space.
    std::string_view number(std::int32_t value, int width = 1) {
        char* end = std::to_chars(scratch_ + 1, scratch_ + sizeof scratch_, value).ptr;
        char* begin = scratch_ + 1;
        if (end - begin < width && value >= 0) *--begin = '0';
        return {begin, static_cast<std::size_t>(end - begin)};
    }

    char buf_[192];
    char scratch_[16];
    char* at_ = buf_;
};

void writeSatellite(const nmea::Satellite& s, std::string& out) {
    out += SatelliteText(s).text();
}

// {"GPS":12,"GLONASS":8}: one count per system, in the tools' system order;
// `count` below 0 leaves the system out.
template <typename Count>
void writeCounts(std::string& out, Count count) {
    out += '{';
    Line line(out, Format::json);
    for (int i = 0; i < nmea::kSystemCount; ++i) {
        const auto system = static_cast<nmea::GnssSystem>(i);
        const std::int32_t n = count(system);
        if (n >= 0) line.key(nmea::systemName(system)).integer(n);
    }
    out += '}';
}
}  // namespace

void EpochWriter::begin(std::string& out) const {
    if (format_ == Format::csv) out += kCsvHeader;
}

void EpochWriter::write(const nmea::Navigation& epoch, const nmea::SkyModel& sky, std::string& out) const {
    if (format_ == Format::csv)
        writeCsv(epoch, out);
    else
        writeJson(epoch, sky, out);
}

void EpochWriter::writeJson(const nmea::Navigation& epoch, const nmea::SkyModel& sky, std::string& out) const {
    out += '{';
    Line line(out, Format::json);
    writeScalars(line, epoch);
    line.key("satellites");
    out += '[';
    bool first = true;
    for (const nmea::Satellite& s : sky.satellites()) {
        if (!first) out += ',';
        first = false;
        writeSatellite(s, out);
    }
    out += ']';
    // GSV field 3 as each talker announced it, whatever systems it listed.
    line.key("in_view");
    writeCounts(out, [&sky](nmea::GnssSystem s) { return sky.announcedInView(s); });
    line.key("used");
    writeCounts(out, [&sky](nmea::GnssSystem s) { return sky.usedCount(s) > 0 ? sky.usedCount(s) : -1; });
    out += "}\n";
}

void EpochWriter::writeCsv(const nmea::Navigation& epoch, std::string& out) const {
    Line line(out, Format::csv);
    writeScalars(line, epoch);
    out += '\n';
}

}  // namespace decode
