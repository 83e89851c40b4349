#include "Checksum.h"

#include <cstring>

namespace nmea {
namespace {
constexpr char kHex[] = "0123456789ABCDEF";
constexpr char kLowerHex[] = "0123456789abcdef";
}  // namespace

// XOR is the same whatever the grouping, so eight bytes are folded at a
// time and the word is folded down to one byte at the end.
std::uint8_t checksumOf(std::string_view text) {
    if (text.size() < 2) return 0;
    const char* at = text.data() + 1;
    std::size_t left = text.size() - 1;
    std::uint64_t words = 0;
    for (; left >= 8; left -= 8, at += 8) {
        std::uint64_t word;
        std::memcpy(&word, at, sizeof word);
        words ^= word;
    }
    words ^= words >> 32;
    words ^= words >> 16;
    words ^= words >> 8;
    auto sum = static_cast<std::uint8_t>(words);
    for (; left > 0; --left) sum ^= static_cast<std::uint8_t>(*at++);
    return sum;
}

std::string withChecksum(std::string_view text) {
    const std::uint8_t sum = checksumOf(text);
    std::string out(text);
    out += '*';
    out += kHex[sum >> 4];
    out += kHex[sum & 0x0F];
    return out;
}

bool checksumValid(std::string_view text) {
    if (text.empty() || text[0] != '$') return false;
    const size_t star = text.find('*');
    if (star == std::string_view::npos || text.size() < star + 3) return false;
    const std::uint8_t sum = checksumOf(text.substr(0, star));
    auto digitIs = [](char c, unsigned value) { return c == kHex[value] || c == kLowerHex[value]; };
    return digitIs(text[star + 1], sum >> 4) && digitIs(text[star + 2], sum & 0x0F);
}

}  // namespace nmea
