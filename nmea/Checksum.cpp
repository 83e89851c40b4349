#include "Checksum.h"

namespace nmea {
namespace {
constexpr char kHex[] = "0123456789ABCDEF";
constexpr char kLowerHex[] = "0123456789abcdef";
}  // namespace

std::uint8_t checksumOf(std::string_view text) {
    std::uint8_t sum = 0;
    for (size_t i = 1; i < text.size(); ++i) sum ^= static_cast<std::uint8_t>(text[i]);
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
