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

// True only for "$...*hh" whose two hex digits equal the XOR of the bytes
// between "$" and the first "*". Several receiver families write the digits
// in lower case; a correct sum is correct in either case.
bool checksumValid(std::string_view text);

}  // namespace nmea
