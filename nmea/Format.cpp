#include "Format.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace nmea {
namespace {
constexpr char kDegreeSign[] = "\u00B0";
constexpr char kElapsedFormat[] = "%02d:%02d:%02d";
constexpr std::int64_t kPerDegree = 600000;  // 1/10000 arc-minute
constexpr std::int64_t kPerMinute = 10000;

struct PositionParts {
    char letter;
    int degrees, minutes, seconds, hundredths;
};

PositionParts partsOf(std::int32_t value, Axis axis) {
    const std::int64_t m = std::llabs(std::int64_t{value});
    const std::int64_t s = (m % kPerMinute) * 60;
    PositionParts p{};
    if (axis == Axis::latitude)
        p.letter = value < 0 ? 'S' : 'N';
    else
        p.letter = value < 0 ? 'W' : 'E';
    p.degrees = static_cast<int>(m / kPerDegree);
    p.minutes = static_cast<int>((m % kPerDegree) / kPerMinute);
    p.seconds = static_cast<int>(s / kPerMinute);
    p.hundredths = static_cast<int>((s % kPerMinute) / 100);
    return p;
}

template <typename... Args>
std::string printed(const char* format, Args... args) {
    char buffer[48];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    return std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

// The texts of one position, written into a small buffer and made a string
// once: they are rebuilt for every GGA of a moving receiver.
class Text {
public:
    // "%0*d" of a value that is never negative, without the printf machinery.
    Text& padded(int value, int width) {
        char digits[12];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0 && n < 12);
        for (int i = n; i < width; ++i) put('0');
        while (n > 0) put(digits[--n]);
        return *this;
    }
    Text& put(char c) {
        if (size_ < sizeof buffer_) buffer_[size_++] = c;
        return *this;
    }
    Text& put(std::string_view text) {
        for (const char c : text) put(c);
        return *this;
    }
    // "%02d" of 0..99: minutes, seconds and hundredths never reach 100.
    Text& twoDigits(int value) {
        return put(static_cast<char>('0' + value / 10)).put(static_cast<char>('0' + value % 10));
    }
    // "%02d'%02d.%02d\"" of the parts.
    Text& minutes(const PositionParts& p) {
        return twoDigits(p.minutes).put('\'').twoDigits(p.seconds).put('.').twoDigits(p.hundredths).put('"');
    }
    std::string str() const { return std::string(buffer_, size_); }
    void writeTo(std::string& out) const { out.assign(buffer_, size_); }

private:
    char buffer_[32];
    std::size_t size_ = 0;
};
}  // namespace

void formatHemisphereDegrees(std::int32_t value, Axis axis, std::string& out) {
    const PositionParts p = partsOf(value, axis);
    Text().put(p.letter).padded(p.degrees, 3).writeTo(out);
}

void formatMinutes(std::int32_t value, std::string& out) {
    Text().minutes(partsOf(value, Axis::latitude)).writeTo(out);
}

void formatPosition(std::int32_t value, Axis axis, std::string& out) {
    const PositionParts p = partsOf(value, axis);
    Text().put(p.letter).padded(p.degrees, 3).put(kDegreeSign).minutes(p).writeTo(out);
}

std::string formatHemisphereDegrees(std::int32_t value, Axis axis) {
    std::string out;
    formatHemisphereDegrees(value, axis, out);
    return out;
}

std::string formatMinutes(std::int32_t value) {
    std::string out;
    formatMinutes(value, out);
    return out;
}

std::string formatPosition(std::int32_t value, Axis axis) {
    std::string out;
    formatPosition(value, axis, out);
    return out;
}

std::string formatElapsed(std::uint32_t seconds) {
    return printed(kElapsedFormat, static_cast<int>(seconds / 3600 % 24), static_cast<int>(seconds / 60 % 60),
                   static_cast<int>(seconds % 60));
}

// One unit is 5/3 nanodegree, so the exact value is a third away from any
// rounding boundary and never half-way.
void appendDegrees(std::string& out, std::int64_t units) {
    constexpr std::uint64_t kNanodegreesPerDegree = 1'000'000'000;
    constexpr int kDecimals = 9;
    const bool negative = units < 0;
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
    const std::uint64_t nano = (magnitude * 10 + 3) / 6;
    if (negative && nano != 0) out += '-';
    char whole[24];
    out.append(whole, std::to_chars(whole, whole + sizeof whole, nano / kNanodegreesPerDegree).ptr);
    char digits[kDecimals + 1] = {'.'};
    std::uint64_t fraction = nano % kNanodegreesPerDegree;
    for (int i = kDecimals; i > 0; --i, fraction /= 10) digits[i] = static_cast<char>('0' + fraction % 10);
    int end = kDecimals + 1;
    while (end > 1 && digits[end - 1] == '0') --end;
    if (end == 1) end = 0;
    out.append(digits, static_cast<std::size_t>(end));
}

}  // namespace nmea
