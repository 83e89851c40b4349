#include "Fields.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace nmea {
namespace {
constexpr std::string_view kZero = "0";

// Walks the fields of a sentence. A field ends at "," (more follow) or at
// the first "*" (the last one); a field with neither after it does not count.
class FieldCursor {
public:
    explicit FieldCursor(std::string_view text) : text_(text) {}

    bool next(std::string_view& field) {
        if (done_) return false;
        for (size_t i = pos_; i < text_.size(); ++i) {
            const char c = text_[i];
            if (c != ',' && c != '*') continue;
            field = text_.substr(pos_, i - pos_);
            pos_ = i + 1;
            done_ = (c == '*');
            return true;
        }
        done_ = true;
        return false;
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
    bool done_ = false;
};

std::string_view orZero(std::string_view field) {
    return field.empty() ? kZero : field;
}

bool isBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Skips leading blanks and reads an optional sign.
std::string_view unsignedPart(std::string_view field, bool& negative) {
    size_t i = 0;
    while (i < field.size() && isBlank(field[i])) ++i;
    negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = (field[i++] == '-');
    return field.substr(i);
}
}  // namespace

std::string_view sentenceField(std::string_view text, std::size_t n) {
    FieldCursor cursor(text);
    std::string_view field;
    for (std::size_t i = 0; i <= n; ++i) {
        if (!cursor.next(field)) return kZero;
    }
    return orZero(field);
}

Fields::Fields(std::string_view text) {
    FieldCursor cursor(text);
    std::string_view field;
    while (count_ < kCapacity && cursor.next(field)) fields_[count_++] = field;
}

std::string_view Fields::operator[](std::size_t n) const {
    return n < count_ ? orZero(fields_[n]) : kZero;
}

std::int32_t integerValue(std::string_view field) {
    bool negative = false;
    const std::string_view digits = unsignedPart(field, negative);
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t value = 0;
    for (char c : digits) {
        if (!isDigit(c)) break;
        value = value * 10 + (c - '0');
        if (value > kLimit) value = kLimit;
    }
    if (negative) return static_cast<std::int32_t>(-value);
    return static_cast<std::int32_t>(value < kLimit ? value : kLimit - 1);
}

double realValue(std::string_view field) {
    bool negative = false;
    const std::string_view number = unsignedPart(field, negative);
    // from_chars would also take "inf", "nan" and a second sign.
    const bool startsNumber =
        !number.empty() && (isDigit(number[0]) || (number[0] == '.' && number.size() > 1 && isDigit(number[1])));
    if (!startsNumber) return 0.0;
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error == std::errc::result_out_of_range) {
        const std::string_view rest(number.data(), static_cast<size_t>(end - number.data()));
        const size_t e = rest.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < rest.size() && rest[e + 1] == '-';
        value = tiny ? 0.0 : HUGE_VAL;
    } else if (error != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

std::uint32_t truncatedUnsigned(double value) {
    constexpr double kMax = std::numeric_limits<std::uint32_t>::max();
    if (!(value > 0.0)) return 0;
    if (value >= kMax) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value);
}

std::int32_t coordinateValue(std::string_view field) {
    constexpr size_t kMinuteChars = 7;
    size_t dot = field.find('.');
    if (dot == std::string_view::npos) dot = field.size();
    const size_t minutesAt = dot >= 2 ? dot - 2 : 0;
    const double degrees = integerValue(field.substr(0, minutesAt));
    const double minutes = realValue(field.substr(minutesAt, kMinuteChars));
    const double value = (degrees * 60.0 + minutes) * 10000.0;
    if (!(std::fabs(value) <= std::numeric_limits<std::int32_t>::max())) return 0;
    return static_cast<std::int32_t>(value);
}

}  // namespace nmea
