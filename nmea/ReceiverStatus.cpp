#include "ReceiverStatus.h"

namespace nmea {
namespace {
// The status reset leaves SBAS records 138 and 139 as they are (the first
// tables ended at 139).
constexpr int kSbasKeptFirst = 18;
constexpr int kSbasKeptLast = 19;
}  // namespace

// GPS PRN 32 is a real satellite (in orbit since 2016): it gets its record
// like the other 31, or it would be listed in view with an empty bar.
SatelliteRecord* ReceiverStatus::sentenceRecordOf(std::int32_t prn) {
    if (prn >= 1 && prn <= kGpsRecords) return &gpsSatellites[static_cast<size_t>(prn - 1)];
    if (prn >= kFirstSbas && prn <= kLastSbas) return &sbasSatellites[static_cast<size_t>(prn - kFirstSbas)];
    return nullptr;
}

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

void ReceiverStatus::storeInView(std::int64_t ordinal, std::int32_t prn, std::size_t slots) {
    const std::int64_t limit = static_cast<std::int64_t>(slots < inViewList.size() ? slots : inViewList.size());
    if (ordinal >= 0 && ordinal < limit) inViewList[static_cast<size_t>(ordinal)] = prn;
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
