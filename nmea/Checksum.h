#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nmea {

// XOR of every byte from index 1 (after the "$") to the end of `text`.
std::uint8_t checksumOf(std::string_view text);

// Appends "*hh" (upper-case hex) for the text so far, which has no "*" yet.
// Applied to whatever the text starts with.
std::string withChecksum(std::string_view text);

// True only for "$...*hh" whose two digits, in upper case, equal the XOR of
// the bytes between "$" and the first "*". Lower-case digits are rejected:
// the tool's receivers always send upper case, and a mismatch marks damage.
bool checksumValid(std::string_view text);

}  // namespace nmea
