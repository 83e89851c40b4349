#include "StatusReadouts.h"

#include "GridProjector.h"
#include "Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <utility>

namespace viewer {
namespace {

constexpr double kRadiansPerDegree = 0.017453333333333335;
constexpr int kSkyCentreX = 78;
constexpr int kSkyCentreY = 73;
constexpr double kPixelsPerDegree = 0.7;
constexpr double kKnotsToKmh = 1.86;

template <typename... Args>
std::string format(const char* fmt, Args... args) {
    char buf[96];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

// An empty hemisphere field is stored as 0: print nothing in its place rather
// than a NUL that would cut the text short.
std::string letter(char c) {
    return c ? std::string(1, c) : std::string();
}

std::string coordinate(char hemisphere, double degrees, double minutes, double seconds) {
    return letter(hemisphere) + format(" %3d'%2d'", truncateToInt32(degrees), truncateToInt32(minutes)) +
           format("%02.01f", seconds) + "\" ";
}

std::string fixModeText(char mode) {
    switch (mode) {
        case '1':
            return "Acquiring: No Fix";
        case '2':
            return "Acquiring: 2D";
        case '3':
            return "Acquiring: 3D";
        default:
            return "";
    }
}

bool isLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

bool validCalendar(const FixTime& t) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (t.year < 1601 || t.month < 1 || t.month > 12 || t.day < 1) return false;
    const int days = kDays[t.month - 1] + (t.month == 2 && isLeap(t.year) ? 1 : 0);
    return t.day <= days && t.hour < 24 && t.minute < 60 && t.second < 60;
}

ClockFace fromTm(const std::tm& tm) {
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// A GPS-only receiver's satellites keep the number it sent and its single
// GSA's list; beside other systems each carries its system letter and the
// used mark of the epoch's GSA sentences.
bool isUsed(const FixRecord& r, const SatelliteEntry& s) {
    if (r.multiSystem) return s.used;
    const auto prn8 = static_cast<std::uint8_t>(s.prn);
    return std::find(r.satellitesUsed.begin(), r.satellitesUsed.end(), prn8) != r.satellitesUsed.end();
}

std::optional<nmea::GnssSystem> systemOfLetter(char letter) {
    for (int i = 0; i < nmea::kSystemCount; ++i) {
        const auto system = static_cast<nmea::GnssSystem>(i);
        if (letter != 0 && nmea::systemLetter(system) == letter) return system;
    }
    return std::nullopt;
}

// A GPS-only receiver's panel draws its first twelve satellites, as it
// always has; the table behind it holds them all.
constexpr int kGpsOnlyMarks = 12;

SatelliteMark commonMark(const FixRecord& r, const SatelliteEntry& s, int column) {
    SatelliteMark m;
    m.column = column;
    m.sky = skyPoint(s.azimuth, s.elevation);
    m.used = isUsed(r, s);
    m.snr = s.snr;
    m.barHeight = s.snr != 0 ? barHeight(s.snr) : 0;
    m.snrText = format("%2d", s.snr);
    return m;
}

// A GPS-only receiver's number as it sent it; its disc shows the first two digits.
std::vector<SatelliteMark> gpsMarks(const FixRecord& r) {
    std::vector<SatelliteMark> marks;
    const int count = std::min<int>(r.satellitesInView, kGpsOnlyMarks);
    for (int i = 0; i < count; ++i) {
        const SatelliteEntry& s = r.satellites[i];
        if (s.prn == 0) continue;
        SatelliteMark m = commonMark(r, s, i);
        m.label = format("%2d", s.prn);
        m.discText = m.label.substr(0, 2);
        marks.push_back(m);
    }
    return marks;
}

// Every satellite with its identity (G05, R12, S133), in the order of the
// systems and their numbers. A number that fits no system's scheme names no
// satellite and is not drawn.
std::vector<SatelliteMark> everySystemMarks(const FixRecord& r) {
    std::vector<std::pair<nmea::SatelliteId, int>> ids;
    const int count = std::min<int>(r.satellitesInView, FixRecord::kMaxSatellites);
    for (int i = 0; i < count; ++i) {
        const SatelliteEntry& s = r.satellites[i];
        if (const auto system = systemOfLetter(s.system); s.prn != 0 && system) ids.push_back({{*system, s.svid}, i});
    }
    std::stable_sort(ids.begin(), ids.end(), [](const auto& a, const auto& b) {
        if (a.first.system != b.first.system) return nmea::indexOf(a.first.system) < nmea::indexOf(b.first.system);
        return a.first.svid < b.first.svid;
    });
    std::vector<SatelliteMark> marks;
    for (const auto& [id, i] : ids) {
        SatelliteMark m = commonMark(r, r.satellites[i], i);
        m.system = id.system;
        m.label = nmea::idText(id);
        m.number = m.label.substr(1);
        m.discText = m.label;
        marks.push_back(m);
    }
    return marks;
}

std::string gridText(const FixRecord& r) {
    if (r.status != 'A') return "";
    const GridPoint g = projectFix(r);
    if (!insideGrid(r, g)) return "outside grid";
    return format("E %d  N %d", g.easting, g.northing);
}

}  // namespace

SkyPoint skyPoint(int azimuth, int elevation) {
    const double r = 90.0 - elevation;
    const double a = azimuth * kRadiansPerDegree;
    return {truncateToInt32(r * std::sin(a) * kPixelsPerDegree + kSkyCentreX),
            truncateToInt32(kSkyCentreY - r * std::cos(a) * kPixelsPerDegree)};
}

int barHeight(int snr) {
    return (snr <= 43 ? snr : 50) * 30 / 43;
}

ClockFace currentLocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return fromTm(tm);
}

ClockFace localFixTime(const FixTime& fix, const ClockFace& fallback) {
    if (!validCalendar(fix)) return fallback;
    std::tm utc{};
    utc.tm_year = fix.year - 1900;
    utc.tm_mon = fix.month - 1;
    utc.tm_mday = fix.day;
    utc.tm_hour = fix.hour;
    utc.tm_min = fix.minute;
    utc.tm_sec = fix.second;
    const std::time_t t = timegm(&utc);
    std::tm local{};
    if (!localtime_r(&t, &local)) return fallback;
    return fromTm(local);
}

StatusReadouts describeFix(const FixRecord& r, const ClockFace& now) {
    StatusReadouts out;
    const ClockFace shown = localFixTime(r.fixTime, now);
    out.date = format("%02d/%02d/%02d", shown.year, shown.month, shown.day);
    out.time = format("%02d:%02d:%02d", shown.hour, shown.minute, shown.second);
    out.longitude = coordinate(r.eastWest, r.lonDegrees, r.lonMinutes, r.lonSeconds);
    out.latitude = coordinate(r.northSouth, r.latDegrees, r.latMinutes, r.latSeconds);
    out.hdop = format("%02.01f ", r.hdop);
    out.fixMode = fixModeText(r.fixMode);
    out.direction = letter(r.northSouth) + letter(r.eastWest) + format("%2d", r.course);
    out.speed = format("%d km/hr", truncateToInt32(r.speed * kKnotsToKmh));
    out.altitude = format("%d m", truncateToInt32(r.altitude));
    out.pdop = format("%02.01f ", r.pdop);
    out.grid = gridText(r);
    out.multiSystem = r.multiSystem;
    if (r.satellitesInView != 0) out.satellites = r.multiSystem ? everySystemMarks(r) : gpsMarks(r);
    return out;
}

}  // namespace viewer
