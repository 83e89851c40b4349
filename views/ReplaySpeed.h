#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace views {

// The replay speed selector: each item replays one epoch per period; the
// last, period 0, replays as many epochs as fit between two paints.
struct ReplaySpeed {
    std::string_view item;
    int periodMs;
};

inline constexpr std::array<ReplaySpeed, 11> kReplaySpeeds{{
    {"X1", 1000},
    {"X2", 500},
    {"X3", 333},
    {"X4", 250},
    {"X5", 200},
    {"X8", 125},
    {"X10", 100},
    {"X20", 50},
    {"X40", 25},
    {"X60", 16},
    {"Max", 0},
}};

inline constexpr int kAsFastAsItPaints = 0;

inline constexpr int kDefaultReplaySpeed = 6;  // "X10"

// Period of the selector's item `index`; an index outside the list (no
// selection) keeps the default speed.
constexpr int replayPeriodMs(int index) {
    if (index < 0 || index >= static_cast<int>(kReplaySpeeds.size())) index = kDefaultReplaySpeed;
    return kReplaySpeeds[static_cast<std::size_t>(index)].periodMs;
}

}  // namespace views
