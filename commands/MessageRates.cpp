#include "MessageRates.h"

#include <algorithm>

#include "Checksum.h"

namespace commands {
namespace {

bool isMessage(int message) {
    return message >= 0 && message < static_cast<int>(kMessageNames.size());
}

std::string_view nameOf(int message) {
    return kMessageNames[static_cast<size_t>(message)];
}

int rateOf(const MessageRates& rates, int message) {
    return rates.rates[static_cast<size_t>(message)];
}

}  // namespace

bool selectMessage(MessageRates& rates, int message) {
    auto& selection = rates.selection;
    if (!isMessage(message) || selection.size() >= kMaxSelected) return false;
    if (std::find(selection.begin(), selection.end(), message) != selection.end()) return false;
    selection.push_back(message);
    return true;
}

void setRate(MessageRates& rates, int message, int rate, const RateStyle& style) {
    if (isMessage(message)) rates.rates[static_cast<size_t>(message)] = std::clamp(rate, 1, style.maxRate);
}

void resetRates(MessageRates& rates) {
    rates.rates.fill(1);
}

std::string rateSummary(const MessageRates& rates, const RateStyle& style) {
    std::string text;
    for (int message : rates.selection) {
        if (!isMessage(message)) continue;
        text += nameOf(message);
        text += style.separator;
        text += std::to_string(rateOf(rates, message));
        text += ' ';
    }
    return text;
}

std::string composeMessageList(const MessageRates& rates) {
    std::string text = "$PKTVL108";
    for (int message : rates.selection) {
        if (!isMessage(message)) continue;
        text += ',';
        text += nameOf(message);
    }
    return nmea::withChecksum(text);
}

std::string composeMessageRates(const MessageRates& rates) {
    std::string text = "$PKTVL103";
    for (int message : rates.selection) {
        if (!isMessage(message)) continue;
        text += ',';
        text += nameOf(message);
        text += ',';
        text += std::to_string(rateOf(rates, message));
    }
    return nmea::withChecksum(text);
}

}  // namespace commands
