#pragma once

#include <array>
#include <string>
#include <string_view>

#include "CommandSettings.h"

// The message-rate command shared by the desktop and the handheld tool: an
// ordered selection of standard messages, a rate for each, and the pair of
// sentences "$PKTVL108" (the list) and "$PKTVL103" (each message and rate).

namespace commands {

inline constexpr std::array<std::string_view, 7> kMessageNames{"GGA", "GLL", "GSA", "GSV", "RMC", "VTG", "ZDA"};
inline constexpr size_t kMaxSelected = kMessageNames.size();

// How a tool shows the selection and which rates its lists offer.
struct RateStyle {
    std::string_view separator;  // between name and rate in the summary
    int maxRate;                 // lists offer 1..maxRate
};
inline constexpr RateStyle kDesktopRateStyle{"-", 10};  // "GGA-1 "
inline constexpr RateStyle kHandheldRateStyle{"", 8};   // "GGA1 "

// Appends the message unless it is already selected, the selection is full,
// or the index is not a message; returns whether the selection changed.
bool selectMessage(MessageRates& rates, int message);

// Sets the rate of one message, held to 1..style.maxRate.
void setRate(MessageRates& rates, int message, int rate, const RateStyle& style);

void resetRates(MessageRates& rates);

// Each selected message as name, separator, rate and one blank.
std::string rateSummary(const MessageRates& rates, const RateStyle& style);

std::string composeMessageList(const MessageRates& rates);
std::string composeMessageRates(const MessageRates& rates);

}  // namespace commands
