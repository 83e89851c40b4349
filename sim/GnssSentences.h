#pragma once

#include <string>
#include <vector>

#include "EpochFix.h"
#include "Sentences.h"
#include "SimOptions.h"

namespace sim {

// The sentences of a multi-constellation receiver: GN position sentences,
// one GSA per system, GSV per talker.
struct NmeaFormat {
    NmeaVersion version = NmeaVersion::V4_11;
    GsvNumbering gsvNumbering = GsvNumbering::PerSignal;
};

// The position sentences' style in this format (GN talker, five decimals of minutes in 4.x).
PositionStyle combinedStyle(const NmeaFormat& n);

// Each returns whole sentences with "*hh", without line end.
std::string composeGns(const EpochFix& f, const NmeaFormat& n);
std::vector<std::string> composeSystemGsa(const EpochFix& f, const NmeaFormat& n);
std::vector<std::string> composeTalkerGsv(const EpochFix& f, const NmeaFormat& n);

}  // namespace sim
