#include "StatusReadouts.h"

#include "GridProjector.h"
#include "Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string_view>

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

std::string satelliteLabel(const FixRecord& r, const SatelliteEntry& s) {
    if (r.multiSystem && s.system != 0) return format("%c%02d", s.system, s.svid);
    return format("%2d", s.prn);
}

// A GPS-only receiver's panel draws its first twelve satellites, as it
// always has; the table behind it holds them all.
constexpr int kGpsOnlyMarks = 12;

std::vector<SatelliteMark> satelliteMarks(const FixRecord& r) {
    std::vector<SatelliteMark> marks;
    const int limit = r.multiSystem ? FixRecord::kMaxSatellites : kGpsOnlyMarks;
    const int count = std::min<int>(r.satellitesInView, limit);
    for (int i = 0; i < count; ++i) {
        const SatelliteEntry& s = r.satellites[i];
        if (s.prn == 0) continue;
        SatelliteMark m;
        m.column = i;
        m.label = satelliteLabel(r, s);
        if (r.multiSystem && s.system != 0) {
            m.system = s.system;
            m.number = format("%02d", s.svid);
        }
        // A lettered label fits its disc whole; a bare number shows its first two digits.
        m.discText = s.system != 0 && r.multiSystem ? m.label : m.label.substr(0, 2);
        m.sky = skyPoint(s.azimuth, s.elevation);
        m.used = isUsed(r, s);
        m.snr = s.snr;
        m.barHeight = s.snr != 0 ? barHeight(s.snr) : 0;
        m.snrText = format("%2d", s.snr);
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

bool overlaps(const SkyPoint& a, const SkyPoint& sa, const SkyPoint& b, const SkyPoint& sb) {
    // One pixel of air between two discs.
    return std::abs(a.x - b.x) * 2 < sa.x + sb.x + 2 && std::abs(a.y - b.y) * 2 < sa.y + sb.y + 2;
}

// Candidate offsets, nearest first: the place itself, then rings of sixteen
// directions every 2 pixels out to 48.
std::vector<SkyPoint> spreadOffsets() {
    std::vector<SkyPoint> offsets{{0, 0}};
    for (int radius = 2; radius <= 48; radius += 2)
        for (int k = 0; k < 16; ++k) {
            const double a = k * 22.5 * kRadiansPerDegree;
            offsets.push_back({static_cast<int>(std::lround(radius * std::sin(a))),
                               static_cast<int>(std::lround(-radius * std::cos(a)))});
        }
    return offsets;
}

// Group order on the bars: the systems in their usual order, unknown numbers last.
int systemRank(char system) {
    static constexpr std::string_view kOrder = "GSRECJI";
    const auto at = kOrder.find(system);
    return system != 0 && at != std::string_view::npos ? static_cast<int>(at) : static_cast<int>(kOrder.size());
}

// One try at a column width; false when some bar found no row.
bool placeBars(const std::vector<SatelliteMark>& marks, const std::vector<int>& labelWidth, const BarArea& area,
               int column, BarLayout& out) {
    std::vector<std::size_t> order(marks.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return systemRank(marks[a].system) < systemRank(marks[b].system); });
    out = {};
    int row = 0, x = 0;
    char group = -1;
    for (std::size_t i : order) {
        const int w = std::max(column, labelWidth[i] + area.labelGap);
        const bool newGroup = marks[i].system != group;
        const int lead = newGroup && x > 0 ? area.groupGap : 0;
        const int caption = newGroup && marks[i].system != 0 ? area.captionWidth : 0;
        if (x + lead + caption + w > area.width) {
            if (++row >= area.rows) return false;
            x = 0;
            group = -1;
        }
        if (marks[i].system != group) {
            if (x > 0) x += area.groupGap;
            if (marks[i].system != 0) {
                out.captions.push_back({marks[i].system, row, x});
                x += area.captionWidth;
            }
            group = marks[i].system;
        }
        out.bars.push_back({i, row, x, w});
        x += w;
    }
    out.rowsUsed = row + 1;
    return true;
}

}  // namespace

std::vector<SkyPoint> spreadDiscs(const std::vector<SkyPoint>& at, const std::vector<SkyPoint>& size,
                                  const SkyPoint& area) {
    static const std::vector<SkyPoint> offsets = spreadOffsets();
    std::vector<SkyPoint> placed;
    placed.reserve(at.size());
    for (std::size_t i = 0; i < at.size(); ++i) {
        SkyPoint chosen = at[i];
        for (const SkyPoint& o : offsets) {
            const SkyPoint c{at[i].x + o.x, at[i].y + o.y};
            const bool inside = c.x - size[i].x / 2 >= 0 && c.y - size[i].y / 2 >= 0 &&
                                c.x + (size[i].x + 1) / 2 <= area.x && c.y + (size[i].y + 1) / 2 <= area.y;
            if (!inside && (o.x != 0 || o.y != 0)) continue;
            bool clear = true;
            for (std::size_t j = 0; j < placed.size() && clear; ++j) clear = !overlaps(c, size[i], placed[j], size[j]);
            if (clear) {
                chosen = c;
                break;
            }
        }
        placed.push_back(chosen);
    }
    return placed;
}

BarLayout groupedBars(const std::vector<SatelliteMark>& marks, const std::vector<int>& labelWidth,
                      const BarArea& area) {
    BarLayout layout;
    for (int column = area.widest; column >= area.narrowest; --column)
        if (placeBars(marks, labelWidth, area, column, layout)) return layout;
    // Too many for the area even at the narrowest: draw those that fit.
    placeBars(marks, labelWidth, area, area.narrowest, layout);
    layout.rowsUsed = area.rows;
    return layout;
}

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
    if (r.satellitesInView != 0) out.satellites = satelliteMarks(r);
    return out;
}

}  // namespace viewer
