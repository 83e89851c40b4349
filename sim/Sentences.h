#pragma once

#include <string>
#include <vector>

#include "EpochFix.h"

namespace sim {

// How the position sentences are written: the 2002 module's by default.
struct PositionStyle {
    std::string talker = "GP";
    int minuteDecimals = 4;
    int maxUsedShown = 99;   // GGA's satellites-used field
    bool navStatus = false;  // RMC's last field, from NMEA 4.10 on
};

// Each returns the whole sentence with "*hh", without line end.
std::string composeGga(const EpochFix& f, const PositionStyle& p = {});
std::string composeGsa(const EpochFix& f);
std::vector<std::string> composeGsv(const EpochFix& f);
std::string composeRmc(const EpochFix& f, const PositionStyle& p = {});
std::string composeGll(const EpochFix& f, const PositionStyle& p = {});
std::string composeVtg(const EpochFix& f, const PositionStyle& p = {});
std::string composeZda(const EpochFix& f, const PositionStyle& p = {});

std::string composeVersionReply(const std::string& text);
std::string composeSettingReport(int protocol, int baud, int noiseFloor);

}  // namespace sim
