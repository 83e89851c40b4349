#pragma once

#include <span>
#include <string>

#include "History.h"

namespace analysis {

// The accuracy figures as "statistic,value" rows, a blank line, then one
// row per satellite: identity, system, min/mean/max C/N0, seconds tracked
// and used.
std::string statisticsCsv(const AccuracyMap& map, std::span<const SatelliteSummary> satellites);
// The same as one JSON object.
std::string statisticsJson(const AccuracyMap& map, std::span<const SatelliteSummary> satellites);

}  // namespace analysis
