#include "ReceiverStatus.h"

namespace nmea {
namespace {
// The status reset leaves SBAS records 138 and 139 as they are (the first
// tables ended at 139).
constexpr int kSbasKeptFirst = 18;
constexpr int kSbasKeptLast = 19;
}  // namespace

void ReceiverStatus::clearSatellitePicture() {
    auto clear = [](SatelliteRecord& r) { r.snr = r.elevation = r.azimuth = 0; };
    for (auto& r : gpsSatellites) clear(r);
    for (int i = 0; i < kSbasRecords; ++i)
        if (i != kSbasKeptFirst && i != kSbasKeptLast) clear(sbasSatellites[static_cast<size_t>(i)]);
    inViewList.fill(0);
    sky.clear();
    satellitesInView = 12;
    sbasInUse = false;
}

void ReceiverStatus::startTtffMeasurement() {
    ttffSeconds = 0;
    ttffRunning = true;
}

void ReceiverStatus::resetForTtff() {
    clearSatellitePicture();
    startTtffMeasurement();
}

// Once an epoch, over 71 records: unrolled, as the loop was most of it.
void ReceiverStatus::clearUsedInFix() {
#pragma GCC unroll 8
    for (auto& r : gpsSatellites) r.usedInFix = false;
#pragma GCC unroll 8
    for (auto& r : sbasSatellites) r.usedInFix = false;
}

void ReceiverStatus::markUsedInFix(std::int32_t prn) {
    if (SatelliteRecord* r = sentenceRecordOf(prn)) r->usedInFix = true;
}

}  // namespace nmea
