#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "Checksum.h"
#include "Fields.h"
#include "Format.h"

namespace nmea {
namespace {

TEST(Checksum, FramesCommandWithUpperCaseHex) {
    EXPECT_EQ(withChecksum("$PKTVL111,HOT"), "$PKTVL111,HOT*1B");
}

TEST(Checksum, AcceptsOnlyTheExactSumInEitherCase) {
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"$PKTVL111,HOT*1B", true},  {"$PKTVL111,HOT*1B\r", true},
        {"$PKTVL111,HOT*1b", true},  // lower-case hex, as several receiver families write it
        {"$PKTVL111,HOT*1C", false}, {"$PKTVL111,HOT*1c", false},
        {"$PKTVL111,HOT*1", false},  {"$PKTVL111,HOT", false},
        {"PKTVL111,HOT*1B", false},  {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(checksumValid(c.text), c.valid) << c.text;
}

// The sum is folded sixteen bytes at a time with the last block overlapping
// the one before: every length and "*" position must give the byte-wise sum.
TEST(Checksum, FoldedSumEqualsTheByteWiseSumAtEveryLength) {
    std::mt19937_64 random(3);
    for (int n = 0; n < 20000; ++n) {
        std::string text = "$";
        const int length = static_cast<int>(random() % 90);
        for (int i = 0; i < length; ++i) text += static_cast<char>(random() % 8 == 0 ? '*' : 0x20 + random() % 95);
        std::uint8_t sum = 0;
        const std::size_t star = text.find('*');
        for (std::size_t i = 1; i < std::min(star, text.size()); ++i) sum ^= static_cast<std::uint8_t>(text[i]);
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", sum);
        // Whatever follows the first "*" is replaced by the right or a wrong sum.
        const bool right = random() % 2 == 0;
        if (star != std::string::npos) {
            text.resize(star + 1);
            text += right ? std::string(hex) : std::string(hex[0] == '0' ? "1" : "0") + hex[1];
            text.append(random() % 20, 'x');
        }
        ASSERT_EQ(checksumValid(text), star != std::string::npos && right) << text;
    }
}

TEST(SentenceField, CountsFromAddressAndReadsMissingAsZero) {
    struct Case {
        const char* text;
        size_t n;
        const char* field;
    } cases[] = {
        {"$GPGSV,3,1,10*75", 0, "$GPGSV"},
        {"$GPGSV,3,1,10*75", 1, "3"},
        {"$GPGSV,3,1,10*75", 3, "10"},
        {"$GPGSV,3,1,10*75", 4, "0"},  // beyond the last field
        {"$GPGGA,,x*00", 1, "0"},      // empty
        {"$GPGGA,,x*00", 2, "x"},
        {"$GPGGA,1,2", 1, "1"},
        {"$GPGGA,1,2", 2, "0"},  // no "," or "*" after it
        {"$GPGGA", 0, "0"},
        {"$A,1*2,3*00", 2, "0"},  // the first "*" ends the sentence
        {"$PKTV600 Talvoro TQ2250,Version 1.0*00", 0, "$PKTV600 Talvoro TQ2250"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sentenceField(c.text, c.n), c.field) << c.text << " field " << c.n;
        EXPECT_EQ(Fields(c.text)[c.n], c.field) << c.text << " field " << c.n;
    }
}

// The field table finds its separators sixteen bytes at a time, the last
// block overlapping the one before: at every length and place of "," and
// "*" it must split as the plain reader does.
TEST(SentenceField, FieldTableSplitsAsThePlainReader) {
    std::mt19937_64 random(5);
    for (int n = 0; n < 20000; ++n) {
        std::string text = "$";
        const int length = static_cast<int>(random() % 90);
        for (int i = 0; i < length; ++i) {
            const auto pick = random() % 16;
            text += pick < 4 ? ',' : pick == 4 && random() % 4 == 0 ? '*' : static_cast<char>('0' + random() % 10);
        }
        const Fields table(text);
        for (std::size_t f = 0; f < Fields::kCapacity; ++f)
            ASSERT_EQ(table[f], sentenceField(text, f)) << text << " field " << f;
    }
}

TEST(Numbers, IntegerValueReadsLeadingDigitsAndSaturates) {
    struct Case {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"12", 12},
        {"007", 7},
        {"-5", -5},
        {"+3", 3},
        {" 7x", 7},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"2147483647", 2147483647},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    for (const auto& c : cases) EXPECT_EQ(integerValue(c.text), c.value) << c.text;
}

TEST(Numbers, RealValueReadsDecimalsButNoSpecialWords) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"10.0", 10.0}, {"022.4", 22.4}, {".5", 0.5}, {"-1.5", -1.5}, {"1e3", 1000.0}, {"7.", 7.0},
        {"abc", 0.0},   {"", 0.0},       {".", 0.0},  {"inf", 0.0},   {"nan", 0.0},    {"--1", 0.0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(realValue(c.text), c.value) << c.text;
    EXPECT_TRUE(std::isinf(realValue("1e400")));
    EXPECT_EQ(realValue("1e-400"), 0.0);
}

// Plain decimals take a short road; it must give the very double the
// correctly rounding reader gives, for every length and dot position.
TEST(Numbers, RealValueOfPlainDecimalsIsCorrectlyRounded) {
    std::mt19937_64 random(5);
    for (int n = 0; n < 20000; ++n) {
        const int length = 1 + static_cast<int>(random() % 16);
        std::string text;
        for (int i = 0; i < length; ++i) text += static_cast<char>('0' + random() % 10);
        text.insert(random() % (text.size() + 1), ".");
        double expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        ASSERT_EQ(realValue(text), expected) << text;
    }
}

// GSV is read in one pass when its fields are plain digits; wherever that
// pass accepts a sentence it must read what the field table reads, and it
// must refuse (leaving it to the table) whatever it cannot read exactly.
// Seeded sentences of digits and separators, with now and then a sign, a
// blank, a letter, a long field, a missing "*" or too many fields.
TEST(Numbers, NumericFieldsReadWhatTheFieldTableReads) {
    std::mt19937_64 random(11);
    const std::string odd = "+- A.x";
    int accepted = 0;
    for (int n = 0; n < 20000; ++n) {
        std::string text = "$GPGSV,";
        const int fields = 1 + static_cast<int>(random() % 36);
        // Half of them in the widths receivers send: counts, then ",nn,ee,aaa,ss".
        const bool usual = random() % 2 == 0;
        for (int f = 0; f < fields; ++f) {
            const int usualLength = f < 3 ? 1 + f / 2 : ((f - 3) % 4 == 2 ? 3 : 2);
            const int length = usual && random() % 30 != 0 ? usualLength
                               : random() % 8 == 0         ? static_cast<int>(random() % 12)
                                                           : static_cast<int>(random() % 4);
            for (int i = 0; i < length; ++i) text += static_cast<char>('0' + random() % 10);
            if (random() % 40 == 0) text.insert(text.size() - (length > 0 ? 1 : 0), 1, odd[random() % odd.size()]);
            if (f + 1 < fields) text += ',';
        }
        if (random() % 20 != 0) text += "*4F\r";
        NumericFields numbers;
        if (!readNumericFields(text, 7, numbers)) continue;
        ++accepted;
        const Fields table(text);
        ASSERT_EQ(numbers.count, table.size()) << text;
        ASSERT_EQ(numbers.lastLength, table.raw(table.size() - 1).size()) << text;
        for (std::size_t i = 0; i < Fields::kCapacity; ++i) ASSERT_EQ(numbers.value[i], integerValue(table[i])) << text;
    }
    // Most sentences are plain and must take the short road.
    EXPECT_GT(accepted, 5000);
}

// GSA is read in one pass when its mode and satellite fields are plain
// digits; wherever that pass accepts a sentence it must read what the field
// table reads. Seeded sentences in the shapes receivers send (NMEA 2.3 and
// 4.11, two- and three-digit numbers), with now and then a sign, a blank, a
// letter, a long or missing field, fields beyond the system ID, no "*", or
// the sentence cut short.
TEST(Numbers, GsaFieldsReadWhatTheFieldTableReads) {
    std::mt19937_64 random(13);
    const std::string odd = "+- A.x*";
    const auto digits = [&](int length) {
        std::string text;
        for (int i = 0; i < length; ++i) text += static_cast<char>('0' + random() % 10);
        return text;
    };
    int accepted = 0;
    for (int n = 0; n < 20000; ++n) {
        std::string text = "$GNGSA," + std::string(1, "AM"[random() % 2]) + "," + digits(random() % 8 == 0 ? 0 : 1);
        const int used = static_cast<int>(random() % 13);
        for (int k = 0; k < 12; ++k) text += "," + (k < used ? digits(random() % 10 == 0 ? 3 : 2) : std::string());
        for (int k = 0; k < 3; ++k) text += "," + (random() % 10 == 0 ? std::string() : digits(1) + "." + digits(1));
        if (random() % 2 == 0) text += "," + digits(1);
        if (random() % 20 == 0) text += "," + digits(static_cast<int>(random() % 12));
        if (random() % 10 == 0) text.insert(7 + random() % (text.size() - 7), 1, odd[random() % odd.size()]);
        if (random() % 20 == 0) text.resize(7 + random() % (text.size() - 6));
        if (random() % 20 != 0) text += "*4F\r";
        GsaFields fast;
        if (!readGsaFields(text, 7, fast)) continue;
        ++accepted;
        const GsaFields table = gsaFieldsOf(Fields(text));
        ASSERT_EQ(fast.mode, table.mode) << text;
        ASSERT_EQ(fast.satellites, table.satellites) << text;
        ASSERT_EQ(fast.dops, table.dops) << text;
        ASSERT_EQ(fast.dopValues, table.dopValues) << text;
        ASSERT_EQ(fast.systemId, table.systemId) << text;
    }
    EXPECT_GT(accepted, 10000);
}

TEST(Numbers, TruncatedUnsignedIsDefinedForEveryDouble) {
    EXPECT_EQ(truncatedUnsigned(18.518518), 18u);
    EXPECT_EQ(truncatedUnsigned(-0.5), 0u);
    EXPECT_EQ(truncatedUnsigned(-1e30), 0u);
    EXPECT_EQ(truncatedUnsigned(std::nan("")), 0u);
    EXPECT_EQ(truncatedUnsigned(1e30), 4294967295u);
    EXPECT_EQ(truncatedUnsigned(HUGE_VAL), 4294967295u);
}

TEST(Coordinates, ConvertsToTenThousandthsOfArcMinute) {
    struct Case {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"4807.038", 28870380},
        {"12100.000", 72600000},
        {"4807.03800", 28870380},  // five decimals: 7 chars kept
        {"8960.0000", 54000000},   // minutes of exactly 60
        {"4807", 28870000},        // no "."
        {"7.5", 75000},            // "." too early for degrees
        {"", 0},
        {"0", 0},
        {"99999999.99", 0},  // does not fit 32 bits
        {"3579999.9999", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(coordinateValue(c.text), c.value) << c.text;
}

// A plain coordinate is read once for both of its readings; every field,
// plain or not, must give what the two readers give.
TEST(Coordinates, OneReadingOfAPlainFieldEqualsBothReaders) {
    std::mt19937_64 random(9);
    const std::string alphabet = "0123456789012345678901234567890123456789..+- x";
    for (int n = 0; n < 20000; ++n) {
        std::string text;
        if (random() % 2 == 0) {  // the usual shape: ddmm.mmmm, dddmm.mmmmm, more or fewer digits
            text = std::to_string(random() % 10000000);
            text.insert(0, random() % 3, '0');
            text += '.';
            for (int i = static_cast<int>(random() % 11); i > 0; --i) text += static_cast<char>('0' + random() % 10);
        } else {
            for (int i = static_cast<int>(random() % 14); i > 0; --i) text += alphabet[random() % alphabet.size()];
        }
        const CoordinateReadings read = readCoordinate(text);
        ASSERT_EQ(read.shown, coordinateValue(text.empty() ? "0" : text)) << text;
        ASSERT_EQ(read.exact, exactCoordinate(text)) << text;
    }
}

TEST(Format, PositionFields) {
    struct Case {
        std::int32_t value;
        Axis axis;
        const char* degrees;
        const char* minutes;
        const char* oneText;
    } cases[] = {
        {28870380, Axis::latitude, "N048", "07'02.28\"",
         "N048\xC2\xB0"
         "07'02.28\""},
        {-28870380, Axis::latitude, "S048", "07'02.28\"",
         "S048\xC2\xB0"
         "07'02.28\""},
        {-72600000, Axis::longitude, "W121", "00'00.00\"",
         "W121\xC2\xB0"
         "00'00.00\""},
        {6910000, Axis::longitude, "E011", "31'00.00\"",
         "E011\xC2\xB0"
         "31'00.00\""},
        {0, Axis::latitude, "N000", "00'00.00\"",
         "N000\xC2\xB0"
         "00'00.00\""},
        {std::numeric_limits<std::int32_t>::min(), Axis::longitude, "W3579", "08'21.88\"",
         "W3579\xC2\xB0"
         "08'21.88\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatHemisphereDegrees(c.value, c.axis), c.degrees) << c.value;
        EXPECT_EQ(formatMinutes(c.value), c.minutes) << c.value;
        EXPECT_EQ(formatPosition(c.value, c.axis), c.oneText) << c.value;
    }
}

TEST(Format, ElapsedTimeWrapsHoursAtOneDay) {
    EXPECT_EQ(formatElapsed(0), "00:00:00");
    EXPECT_EQ(formatElapsed(3661), "01:01:01");
    EXPECT_EQ(formatElapsed(86459), "00:00:59");
    EXPECT_EQ(formatElapsed(4294967295u), "06:28:15");
}

}  // namespace
}  // namespace nmea
