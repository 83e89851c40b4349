#include "TrackPoint.h"

#include "UtcTime.h"

namespace analysis {

FixKind fixKindOf(const nmea::Navigation& n) {
    if (n.fixMode == 3) return FixKind::fix3D;
    if (n.fixMode == 2) return FixKind::fix2D;
    if (n.fixMode != 0 || !n.quality || *n.quality == 0) return FixKind::none;
    return n.altitude ? FixKind::fix3D : FixKind::fix2D;
}

std::optional<TrackPoint> trackPointOf(const nmea::Navigation& n, const nmea::SkyModel& sky) {
    const FixKind fix = fixKindOf(n);
    if (fix == FixKind::none || n.positionFrom == nmea::Navigation::PositionFrom::none) return std::nullopt;
    TrackPoint p;
    const auto days = daysOfDate(n.date);
    const auto ms = millisecondsOfDay(n.utc);
    p.dated = days && ms;
    if (p.dated) p.utcMs = *days * kMillisecondsPerDay + *ms;
    p.latitude = n.latitude;
    p.longitude = n.longitude;
    p.altitude = n.altitude;
    p.hdop = n.hdop;
    p.fix = fix;
    p.satellites = sky.usedTotal();
    return p;
}

}  // namespace analysis
