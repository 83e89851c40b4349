#include "UtcTime.h"

#include <cctype>
#include <cstdio>

namespace analysis {
namespace {

constexpr int kFractionDigits = 3;

bool digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
    if (at + count > text.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// Days from a proleptic Gregorian date and back (Howard Hinnant's
// well-known civil-day algorithms).
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

}  // namespace

std::optional<std::int64_t> millisecondsOfDay(std::string_view utc) {
    int h = 0, m = 0, s = 0;
    if (!digits(utc, 0, 2, h) || !digits(utc, 3, 2, m) || !digits(utc, 6, 2, s)) return std::nullopt;
    if (utc[2] != ':' || utc[5] != ':' || h > 23 || m > 59 || s > 60) return std::nullopt;
    std::int64_t ms = ((h * 60 + m) * 60 + s) * 1000LL;
    if (utc.size() > 8) {
        if (utc[8] != '.') return std::nullopt;
        int scale = 100;
        for (std::size_t i = 9; i < utc.size(); ++i, scale /= 10) {
            if (!std::isdigit(static_cast<unsigned char>(utc[i]))) return std::nullopt;
            ms += (utc[i] - '0') * scale;
        }
    }
    return ms;
}

std::optional<std::int64_t> daysOfDate(std::string_view date) {
    int y = 0, m = 0, d = 0;
    if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
    if (!digits(date, 0, 4, y) || !digits(date, 5, 2, m) || !digits(date, 8, 2, d)) return std::nullopt;
    if (m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    return daysFromCivil(y, m, d);
}

std::string isoTime(std::int64_t milliseconds) {
    std::int64_t days = milliseconds / kMillisecondsPerDay;
    std::int64_t ms = milliseconds % kMillisecondsPerDay;
    if (ms < 0) {
        ms += kMillisecondsPerDay;
        --days;
    }
    std::int64_t y = 0;
    int mo = 0, d = 0;
    civilFromDays(days, y, mo, d);
    const auto s = static_cast<int>(ms / 1000);
    char text[40];
    int n = std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02d:%02d:%02d", static_cast<long long>(y), mo, d,
                          s / 3600, s / 60 % 60, s % 60);
    if (ms % 1000 != 0)
        n += std::snprintf(text + n, sizeof text - n, ".%0*d", kFractionDigits, static_cast<int>(ms % 1000));
    return std::string(text, static_cast<std::size_t>(n)) + 'Z';
}

}  // namespace analysis
