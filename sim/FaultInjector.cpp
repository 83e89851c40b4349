#include "FaultInjector.h"

#include <cctype>
#include <utility>

namespace sim {
namespace {
constexpr int kMaxGarbage = 16;
constexpr char kHexUpper[] = "0123456789ABCDEF";
constexpr char kHexLower[] = "0123456789abcdef";
}  // namespace

FaultInjector::FaultInjector(const FaultRates& rates, std::uint64_t seed, std::string lineEnd)
    : rates_(rates), rng_(seed ^ 0xfa017ULL), lineEnd_(std::move(lineEnd)) {}

FaultInjector::Result FaultInjector::render(const Emission& e) {
    Result r;
    if (e.gsv && rng_.chance(rates_.dropGsv)) {
        r.damage = "dropped";
        return r;
    }
    if (rng_.chance(rates_.garbage)) {
        const int n = 1 + rng_.below(kMaxGarbage);
        for (int i = 0; i < n; ++i) r.bytes += static_cast<char>(rng_.below(256));
        r.damage = "garbage before";
    }
    if (rng_.chance(rates_.nul)) r.bytes += std::string(1 + static_cast<size_t>(rng_.below(3)), '\0');

    std::string text = e.text;
    const size_t star = text.rfind('*');
    const bool hasChecksum = star != std::string::npos && star + 3 == text.size();
    if (hasChecksum && rates_.lowerCaseChecksum)
        for (size_t i = star + 1; i < text.size(); ++i)
            text[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    if (hasChecksum && rng_.chance(rates_.badChecksum)) {
        char& digit = text.back();
        const char* hex = rates_.lowerCaseChecksum ? kHexLower : kHexUpper;
        const int value = std::isdigit(static_cast<unsigned char>(digit))
                              ? digit - '0'
                              : std::toupper(static_cast<unsigned char>(digit)) - 'A' + 10;
        digit = hex[(value + 1 + rng_.below(15)) % 16];
        r.damage = "bad checksum";
    }
    bool lineEnd = e.lineEnd;
    // A sentence cut off by the next "$": part of it, no line end.
    if (text.size() > 2 && rng_.chance(rates_.splice)) {
        text.resize(1 + static_cast<size_t>(rng_.below(static_cast<int>(text.size()) - 1)));
        lineEnd = false;
        r.damage = "cut off";
    }
    r.bytes += text;
    if (lineEnd) r.bytes += lineEnd_;
    return r;
}

}  // namespace sim
