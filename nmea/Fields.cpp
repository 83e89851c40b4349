#include "Fields.h"

#include <algorithm>
#include <charconv>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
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

// The same walk as FieldCursor in one pass: every sentence goes through
// here, so it is the receive path's hottest loop. Sixteen bytes are tested
// at once for "," and "*"; most blocks of a sentence hold two or three. A
// block holding the "*" keeps only the separators before it.
Fields::Fields(std::string_view text) : text_(text.data()), count_(split(text)) {}

std::size_t Fields::split(std::string_view text) {
    const char* const begin = text.data();
    // Beyond 4 GB (no line is ever that long) the rest is not split.
    const std::size_t size = std::min<std::size_t>(text.size(), std::numeric_limits<std::uint32_t>::max());
    std::size_t count = 0;
    const auto endField = [&](std::size_t end) {
        ends_[count++] = static_cast<std::uint32_t>(end);
        return count != kCapacity;
    };
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i star = _mm_set1_epi8('*');
    // The separators of the block at `at`, those below `skip` left out;
    // true once the fields have ended.
    const auto block = [&](std::size_t at, unsigned skip) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + at));
        const unsigned fresh = ~((1u << skip) - 1);
        auto commas = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, comma))) & fresh;
        const auto stars = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, star))) & fresh;
        if (stars != 0) commas &= (stars & -stars) - 1;
        for (; commas != 0; commas &= commas - 1)
            if (!endField(at + static_cast<std::size_t>(__builtin_ctz(commas)))) return true;
        if (stars == 0) return false;
        endField(at + static_cast<std::size_t>(__builtin_ctz(stars)));
        return true;
    };
    for (; i + 16 <= size; i += 16)
        if (block(i, 0)) return count;
    // The rest, fewer than sixteen bytes, as the last sixteen of the text
    // with those already passed masked off.
    if (i < size && size >= 16) {
        block(size - 16, static_cast<unsigned>(i - (size - 16)));
        return count;
    }
#endif
    for (; i < size; ++i) {
        const char c = begin[i];
        if (c != ',' && c != '*') continue;
        if (!endField(i) || c == '*') break;
    }
    return count;
}

namespace {
// The digits text[0, length) as a number, or -1 for more than nine; every
// character is a digit. Satellite fields are two or three digits.
inline std::int32_t digitsValue(const char* text, std::size_t length) {
    const auto digit = [text](std::size_t i) { return static_cast<std::int32_t>(text[i] - '0'); };
    if (length == 2) return digit(0) * 10 + digit(1);
    if (length == 1) return digit(0);
    if (length == 3) return digit(0) * 100 + digit(1) * 10 + digit(2);
    if (length > 9) return -1;
    std::int32_t value = 0;
    for (std::size_t i = 0; i < length; ++i) value = value * 10 + digit(i);
    return value;
}

#if defined(__SSE2__)
// Bit masks of the digits, commas and stars among sixteen characters.
struct Classes {
    unsigned digits, commas, stars;
};
inline Classes classesAt(const char* at) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    // Shifted so that '0'..'9' become the ten lowest signed values.
    const __m128i shifted = _mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(0x80 - '0')));
    const __m128i digits = _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(-128 + 10)), shifted);
    return {static_cast<unsigned>(_mm_movemask_epi8(digits)),
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(',')))),
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('*'))))};
}

// The four numbers of ",nn,ee,aaa,ss" (already known to be digits in those
// places) from the sixteen characters at `at`, which starts one character
// before that ",": each digit times its place value, summed first in pairs
// of characters and then in pairs of those, gives the four numbers in the
// four lanes. Separators drop out as zero.
inline void storeSatelliteBlock(const char* at, std::int32_t* values) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i digits = _mm_subs_epu8(bytes, _mm_set1_epi8('0'));
    const __m128i zero = _mm_setzero_si128();
    // Characters 2-3 "nn", 5-6 "ee", 8-10 "aaa", 12-13 "ss".
    const __m128i low = _mm_madd_epi16(_mm_unpacklo_epi8(digits, zero), _mm_setr_epi16(0, 0, 10, 1, 0, 10, 1, 0));
    const __m128i high = _mm_madd_epi16(_mm_unpackhi_epi8(digits, zero), _mm_setr_epi16(100, 10, 1, 0, 10, 1, 0, 0));
    const __m128i sums = _mm_madd_epi16(_mm_packs_epi32(low, high), _mm_set1_epi16(1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(values), sums);
}
#endif
}  // namespace

bool readNumericFields(std::string_view text, std::size_t from, NumericFields& out) {
    out.value.fill(0);
    const char* const begin = text.data();
    const std::size_t size = text.size();
    std::size_t count = 1;  // the address reads as 0
    std::size_t start = from;
    // Ends the field before `end`; false when it cannot be read here.
    const auto endField = [&](std::size_t end) {
        const std::int32_t value = digitsValue(begin + start, end - start);
        if (value < 0 || count == Fields::kCapacity) return false;
        out.value[count++] = value;
        out.lastLength = end - start;
        start = end + 1;
        return true;
    };
    std::size_t i = from;
#if defined(__SSE2__)
    // The first three fields (a GSV's counts) from one block when it holds
    // them (a sentence of at least sixteen characters after the address).
    if (from + 16 <= size) {
        const Classes c = classesAt(begin + from);
        unsigned rest = c.commas;
        const unsigned first = rest & -rest;
        rest &= rest - 1;
        const unsigned second = rest & -rest;
        rest &= rest - 1;
        const unsigned third = rest & -rest;
        if (third != 0 && ((c.digits | c.commas) & (third * 2 - 1)) == third * 2 - 1) {
            for (const unsigned bit : {first, second, third})
                if (!endField(from + static_cast<std::size_t>(__builtin_ctz(bit)))) return false;
            i = start;
        }
    }
#endif
    // Or one character at a time.
    while (count < 4) {
        if (i >= size) return false;
        const char c = begin[i];
        if (static_cast<unsigned char>(c) - unsigned{'0'} > 9) {
            if ((c != ',' && c != '*') || !endField(i)) return false;
            if (c == '*') {
                out.count = count;
                return true;
            }
        }
        ++i;
    }
#if defined(__SSE2__)
    // Then satellites in the widths receivers send them, ",nn,ee,aaa,ss"
    // and the separator after it, read by position four fields at a time.
    // Anything else (an empty signal level, other widths) goes on below.
    constexpr unsigned kSeparators = 1u << 0 | 1u << 3 | 1u << 6 | 1u << 10 | 1u << 13;
    constexpr unsigned kDigits = 0x3FFFu & ~kSeparators;
    constexpr unsigned kLastStar = 1u << 13;
    while (start + 15 <= size && count + 4 <= Fields::kCapacity) {
        const char* const p = begin + start - 1;
        const auto [digits, commas, stars] = classesAt(p);
        if (((commas | stars) & 0x3FFFu) != kSeparators || (digits & kDigits) != kDigits ||
            (stars & (kLastStar - 1)) != 0)
            break;
        storeSatelliteBlock(p - 1, out.value.data() + count);
        count += 4;
        out.lastLength = 2;
        start += 13;
        if (stars & kLastStar) {
            out.count = count;
            return true;
        }
    }
    // NMEA 4.10 ends the message with its one-digit signal ID.
    if (start + 2 <= size && count < Fields::kCapacity && isDigit(begin[start]) && begin[start + 1] == '*') {
        out.value[count++] = begin[start] - '0';
        out.lastLength = 1;
        out.count = count;
        return true;
    }
    i = start;

    // Sixteen characters are classed at once: each must be a digit or a
    // separator up to the first "*"; what follows the "*" is not looked at.
    // The last block of a sentence overlaps the one before it, its bytes
    // already read masked off, so no character is read one at a time.
    enum class Block { goOn, done, refused };
    const auto block = [&](std::size_t at, unsigned fresh) {
        const auto [digits, commas, allStars] = classesAt(begin + at);
        const unsigned stars = allStars & fresh;
        const unsigned region = (stars != 0 ? (stars & -stars) * 2 - 1 : 0xFFFFu) & fresh;
        const unsigned ends = (commas | stars) & region;
        if (((digits | ends) & region) != region) return Block::refused;
        for (unsigned bits = ends; bits != 0; bits &= bits - 1)
            if (!endField(at + static_cast<std::size_t>(__builtin_ctz(bits)))) return Block::refused;
        return stars != 0 ? Block::done : Block::goOn;
    };
    for (; i + 16 <= size; i += 16) {
        if (const Block b = block(i, 0xFFFFu); b != Block::goOn) return b == Block::done && (out.count = count, true);
    }
    if (i < size && size >= from + 16) {
        const std::size_t at = size - 16;
        const Block b = block(at, 0xFFFFu & ~((1u << (i - at)) - 1));
        return b == Block::done && (out.count = count, true);
    }
#endif
    for (; i < size; ++i) {
        const char c = begin[i];
        if (static_cast<unsigned char>(c) - unsigned{'0'} <= 9) continue;
        if ((c != ',' && c != '*') || !endField(i)) return false;
        if (c == '*') {
            out.count = count;
            return true;
        }
    }
    return false;
}

GsaFields gsaFieldsOf(const Fields& fields) {
    constexpr std::size_t kModeField = 2, kFirstSatellite = 3, kFirstDop = 15, kSystemIdField = 18;
    GsaFields out;
    out.mode = fields.integer(kModeField);
    for (std::size_t k = 0; k < GsaFields::kSatellites; ++k) out.satellites[k] = fields.integer(kFirstSatellite + k);
    for (std::size_t k = 0; k < out.dops.size(); ++k) out.dops[k] = fields.raw(kFirstDop + k);
    out.systemId = fields.raw(kSystemIdField);
    for (std::size_t k = 0; k < out.dops.size(); ++k) out.dopValues[k] = fieldNumber(out.dops[k]);
    return out;
}

bool readGsaFields(std::string_view text, std::size_t from, GsaFields& out) {
#if defined(__SSE2__)
    // Sixty-four characters cover every GSA of two-digit satellite numbers.
    constexpr std::size_t kWindow = 64;
    const std::size_t size = text.size();
    if (size < 16 || from >= size) return false;
    // Bit i of each mask stands for text[from + i]; the last block overlaps
    // the one before it and is moved down, so nothing past the text counts.
    std::uint64_t digits = 0, ends = 0, stars = 0;
    for (std::size_t k = 0; k < kWindow && from + k < size; k += 16) {
        const std::size_t at = std::min(from + k, size - 16);
        const std::size_t skip = from + k - at;
        const Classes c = classesAt(text.data() + at);
        digits |= std::uint64_t{c.digits >> skip} << k;
        ends |= std::uint64_t{(c.commas | c.stars) >> skip} << k;
        stars |= std::uint64_t{c.stars >> skip} << k;
    }
    // The first "*" ends the last field; without one in the window the
    // fields could go on past it.
    if (stars != 0)
        ends &= (stars & -stars) * 2 - 1;
    else if (size - from > kWindow)
        return false;
    const char* const begin = text.data() + from;
    std::size_t start = 0;
    // The next field's start and length; a field without a separator after
    // it is missing, as in the field table, and reads as empty.
    const auto next = [&](std::size_t& length) {
        if (ends == 0) {
            length = 0;
            return start;
        }
        const auto end = static_cast<std::size_t>(__builtin_ctzll(ends));
        ends &= ends - 1;
        const std::size_t at = start;
        length = end - at;
        start = end + 1;
        return at;
    };
    std::size_t length = 0;
    // -1 for ten digits or more; characters other than digits are
    // refused below, all at once.
    const auto number = [&] {
        const std::size_t at = next(length);
        return length == 0 ? 0 : digitsValue(begin + at, length);
    };
    const std::uint64_t separators = ends;
    next(length);
    const std::size_t numbersFrom = start;
    out.mode = number();
    bool plain = out.mode >= 0;
    for (std::int32_t& satellite : out.satellites) {
        satellite = number();
        plain = plain && satellite >= 0;
    }
    const auto below = [](std::size_t n) { return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1; };
    const std::uint64_t numbers = below(start) & ~below(numbersFrom);
    if (!plain || ((digits | separators) & numbers) != numbers) return false;
    for (std::size_t k = 0; k < out.dops.size(); ++k) {
        const std::size_t at = next(length);
        out.dops[k] = {begin + at, length};
        out.dopValues[k] = fieldNumber(out.dops[k]);
    }
    const std::size_t at = next(length);
    out.systemId = {begin + at, length};
    return true;
#else
    (void)text;
    (void)from;
    (void)out;
    return false;
#endif
}

std::int32_t integerValueSlow(std::string_view field) {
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

namespace {
// "1.25", "0.9", "50.3": up to 15 digits with at most one ".". The digits
// and the power of ten are both exact doubles, so their quotient is the
// correctly rounded value, the same one from_chars gives.
std::optional<double> plainDecimal(std::string_view field) {
    static constexpr double kPowerOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    constexpr int kMaxDigits = 15;
    const char* at = field.data();
    const char* const end = at + field.size();
    std::int64_t digits = 0;
    int count = 0;
    // The whole part, then the fraction: one test a character in each.
    const auto readDigits = [&] {
        for (; at < end; ++at) {
            const unsigned digit = static_cast<unsigned char>(*at) - unsigned{'0'};
            if (digit > 9) return true;
            if (++count > kMaxDigits) return false;
            digits = digits * 10 + digit;
        }
        return true;
    };
    if (!readDigits()) return std::nullopt;
    const int whole = count;
    if (at < end && *at == '.') {
        ++at;
        if (!readDigits()) return std::nullopt;
    }
    if (at != end || count == 0) return std::nullopt;
    return static_cast<double>(digits) / kPowerOfTen[count - whole];
}

}  // namespace

double realValue(std::string_view field) {
    if (const std::optional<double> plain = plainDecimal(field)) return *plain;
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

std::optional<double> fieldNumber(std::string_view raw) {
    if (raw.empty()) return std::nullopt;
    if (const std::optional<double> plain = plainDecimal(raw)) return plain;  // always finite
    const double v = realValue(raw);
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

std::uint32_t truncatedUnsigned(double value) {
    constexpr double kMax = std::numeric_limits<std::uint32_t>::max();
    if (!(value > 0.0)) return 0;
    if (value >= kMax) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value);
}

namespace {
// The leading digits of `text` as a fraction in units of 10^-places: at
// most `places` digits are read, the rest dropped ("75" of 4 places: 7500).
std::int64_t fractionDigits(std::string_view text, std::size_t places) {
    static constexpr std::int64_t kPowerOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    std::int64_t value = 0;
    std::size_t read = 0;
    for (; read < places && read < text.size() && isDigit(text[read]); ++read) value = value * 10 + (text[read] - '0');
    return value * kPowerOfTen[places - read];
}
}  // namespace

std::optional<std::int64_t> exactCoordinate(std::string_view field) {
    constexpr std::int64_t kScale = 10'000'000;  // ten-millionths of a minute
    constexpr std::int64_t kMaxDegrees = 100'000;
    std::size_t dot = field.find('.');
    if (dot == std::string_view::npos) dot = field.size();
    const std::size_t minutesAt = dot >= 2 ? dot - 2 : 0;
    bool negative = false;
    const std::string_view degreeDigits = unsignedPart(field.substr(0, minutesAt), negative);
    std::int64_t degrees = 0;
    for (char c : degreeDigits) {
        if (!isDigit(c)) break;
        degrees = degrees * 10 + (c - '0');
        if (degrees > kMaxDegrees) return std::nullopt;
    }
    std::int64_t minutes = 0;
    std::size_t i = minutesAt;
    for (; i < dot && isDigit(field[i]); ++i) minutes = minutes * 10 + (field[i] - '0');
    const bool wholeMinutesRead = i == dot;
    minutes *= kScale;
    if (wholeMinutesRead && dot < field.size()) minutes += fractionDigits(field.substr(dot + 1), 7);
    return degrees * 60 * kScale + minutes;
}

// Read from the digits, not through a binary fraction: "5547.82145" is
// 55 degrees and 478214 ten-thousandths of a minute, never one less.
std::int32_t coordinateValue(std::string_view field) {
    constexpr size_t kMinuteChars = 7;
    size_t dot = field.find('.');
    if (dot == std::string_view::npos) dot = field.size();
    const size_t minutesAt = dot >= 2 ? dot - 2 : 0;
    const std::int64_t degrees = integerValue(field.substr(0, minutesAt));
    const std::string_view minutesText = field.substr(minutesAt, kMinuteChars);
    bool negative = false;
    const std::string_view m = unsignedPart(minutesText, negative);
    std::int64_t minutes = 0;
    size_t i = 0;
    for (; i < m.size() && isDigit(m[i]); ++i) minutes = minutes * 10 + (m[i] - '0');
    minutes *= 10000;
    if (i < m.size() && m[i] == '.') minutes += fractionDigits(m.substr(i + 1), 4);
    if (negative) minutes = -minutes;
    const std::int64_t value = degrees * 600000 + minutes;
    if (value > std::numeric_limits<std::int32_t>::max() || value < -std::numeric_limits<std::int32_t>::max()) return 0;
    return static_cast<std::int32_t>(value);
}

CoordinateReadings readCoordinate(std::string_view field) {
    constexpr std::int64_t kScale = 10'000'000;
    constexpr std::size_t kMaxDotAt = 5 + 2;  // degrees digits, then two of minutes
    constexpr std::size_t kPlaces = 7;
    static constexpr std::int64_t kPowerOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    // ddmm.mmmm in one pass: all digits but one ".", with two to seven
    // before it.
    std::int64_t whole = 0;  // degrees and minutes as written, ddmm
    std::size_t i = 0;
    for (; i < field.size() && i <= kMaxDotAt && isDigit(field[i]); ++i) whole = whole * 10 + (field[i] - '0');
    bool plain = i >= 2 && i <= kMaxDotAt && i < field.size() && field[i] == '.';
    std::int64_t fraction = 0;
    std::size_t places = 0;
    if (plain) {
        for (++i; i < field.size() && isDigit(field[i]); ++i)
            if (places < kPlaces) fraction = fraction * 10 + (field[i] - '0'), ++places;
        plain = i == field.size();
    }
    if (!plain) return {coordinateValue(field.empty() ? std::string_view("0") : field), exactCoordinate(field)};
    const std::int64_t exact = (whole / 100 * 60 + whole % 100) * kScale + fraction * kPowerOfTen[kPlaces - places];
    // The shown value has four decimals of minutes: the exact one truncated.
    const std::int64_t shown = exact / 1000;
    const bool fits = shown <= std::numeric_limits<std::int32_t>::max();
    return {fits ? static_cast<std::int32_t>(shown) : 0, exact};
}

}  // namespace nmea
