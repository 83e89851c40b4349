#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace nmea {

// Field n of a sentence, field 0 being the address ("$GPGSV"). Fields are
// separated by "," and the last one ends at the first "*". An empty field, a
// field beyond the last one, or a field with no "," or "*" after it reads as
// "0". The view points into `text`, or at a static "0".
std::string_view sentenceField(std::string_view text, std::size_t n);

// The same fields, split once: handlers read many fields of one sentence.
// Holds the first kCapacity fields (more than any handled sentence has);
// later ones read as "0".
class Fields {
public:
    static constexpr std::size_t kCapacity = 32;
    explicit Fields(std::string_view text);
    std::string_view operator[](std::size_t n) const {
        const std::string_view field = raw(n);
        return field.empty() ? std::string_view("0") : field;
    }
    // The field as sent: empty when it is empty or missing.
    std::string_view raw(std::size_t n) const {
        if (n >= count_) return {};
        const std::size_t start = n == 0 ? 0 : std::size_t{ends_[n - 1]} + 1;
        return {text_ + start, ends_[n] - start};
    }
    // integerValue of field n, an empty or missing one 0.
    std::int32_t integer(std::size_t n) const;
    // Fields present, the address included.
    std::size_t size() const { return count_; }

private:
    // Records the fields of `text`; returns how many.
    std::size_t split(std::string_view text);
    // Where each field ends (its "," or "*"). Left uninitialised: only the
    // first count_ are ever read, and every sentence builds one of these.
    const char* text_;
    std::uint32_t ends_[kCapacity];
    std::size_t count_ = 0;
};

// A sentence whose fields after the address are all plain digits (GSV
// above all) is split and read in one pass, without a field table: field n
// holds what integerValue(Fields(text)[n]) gives, and 0 beyond the last.
struct NumericFields {
    std::array<std::int32_t, Fields::kCapacity> value;
    std::size_t count;       // as Fields::size()
    std::size_t lastLength;  // characters of the last field
};
// `from` is where the field after the address starts. False for anything
// else (a sign, a blank, a letter, ten digits or more in one field, no "*",
// more than Fields::kCapacity fields): the caller then reads it through
// Fields, which handles every case; the two agree wherever this succeeds.
bool readNumericFields(std::string_view text, std::size_t from, NumericFields& out);

// A GSA as its handler reads it: the fix mode (field 2) and the twelve
// satellite fields (3-14) as numbers, an empty or missing one 0; the three
// DOPs (15-17), as sent and as numbers, and the NMEA 4.11 system ID (18) as
// sent, empty when empty or missing. The selection mode (field 1) is not read.
struct GsaFields {
    static constexpr std::size_t kSatellites = 12;
    std::int32_t mode;
    std::array<std::int32_t, kSatellites> satellites;
    std::array<std::string_view, 3> dops;            // PDOP, HDOP, VDOP
    std::array<std::optional<double>, 3> dopValues;  // fieldNumber of each
    std::string_view systemId;
};
// From the field table: any GSA.
GsaFields gsaFieldsOf(const Fields& fields);
// In one pass from the text, without a field table; `from` is where field 1
// starts. False where the mode or a satellite field is not plain digits (a
// sign, a blank, ten digits or more) or the "*" lies more than 64
// characters on: the caller then reads it through Fields, and the two agree
// wherever this succeeds.
bool readGsaFields(std::string_view text, std::size_t from, GsaFields& out);

// Leading-digits rule: optional blanks, optional sign, digits; anything else
// ends the number, no digits read as 0. Saturates at the 32-bit range.
std::int32_t integerValueSlow(std::string_view field);
// Most fields are a few plain digits: those are read here, inline, as the
// parser reads several per sentence.
inline std::int32_t integerValue(std::string_view field) {
    const auto digitOf = [](char c) { return static_cast<unsigned char>(c) - unsigned{'0'}; };
    // Two digits above all: satellite numbers, elevations, signal levels.
    if (field.size() == 2 && digitOf(field[0]) <= 9 && digitOf(field[1]) <= 9)
        return static_cast<std::int32_t>(digitOf(field[0]) * 10 + digitOf(field[1]));
    if (!field.empty() && field.size() <= 9) {
        std::int32_t value = 0;
        for (const char c : field) {
            const unsigned digit = static_cast<unsigned char>(c) - unsigned{'0'};
            if (digit > 9) return integerValueSlow(field);
            value = value * 10 + static_cast<std::int32_t>(digit);
        }
        return value;
    }
    return integerValueSlow(field);
}

// Decimal rule: optional blanks, sign, digits, "." and fraction digits, an
// optional exponent. No digits read as 0; "inf" and "nan" are not numbers.
double realValue(std::string_view field);

// realValue of a field as sent; nothing for an empty field or a value that
// is not finite.
std::optional<double> fieldNumber(std::string_view raw);

// Truncates toward zero into 0..UINT32_MAX: negative and NaN give 0, larger
// values the maximum (a corrupted speed field must not make this undefined).
std::uint32_t truncatedUnsigned(double value);

// A ddmm.mmmm / dddmm.mmmm field in 1/10000 arc-minute: degrees are the text
// before the two digits ahead of the first ".", minutes the seven characters
// from there. A value beyond the 32-bit range (a corrupted field) gives 0.
std::int32_t coordinateValue(std::string_view field);

// The same field exactly, in ten-millionths of an arc-minute (digits beyond
// the seventh decimal of the minutes are dropped); nothing for a degrees
// part too large for any coordinate. No sign: the hemisphere gives it.
std::optional<std::int64_t> exactCoordinate(std::string_view field);

// Both readings of one coordinate field: coordinateValue(field, or "0" when
// empty) and exactCoordinate(field). A plain field, digits with one "." and
// at most five digits of degrees, is read once for both.
struct CoordinateReadings {
    std::int32_t shown;
    std::optional<std::int64_t> exact;
};
CoordinateReadings readCoordinate(std::string_view field);

inline std::int32_t Fields::integer(std::size_t n) const {
    const std::string_view field = raw(n);
    return field.empty() ? 0 : integerValue(field);
}

}  // namespace nmea
