#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace analysis {

inline constexpr std::int64_t kMillisecondsPerDay = 86'400'000;

// "hh:mm:ss" or "hh:mm:ss.sss" (any number of decimals) as milliseconds of
// the day; nothing for a malformed text.
std::optional<std::int64_t> millisecondsOfDay(std::string_view utc);
// "YYYY-MM-DD" as days since 1970-01-01; nothing for a malformed text.
std::optional<std::int64_t> daysOfDate(std::string_view date);
// Milliseconds since 1970-01-01 as "YYYY-MM-DDThh:mm:ssZ", with ".sss"
// before the Z when the time has a fraction.
std::string isoTime(std::int64_t milliseconds);

}  // namespace analysis
