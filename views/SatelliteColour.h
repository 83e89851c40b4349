#pragma once

#include <optional>

#include <QColor>

#include <Satellites.h>

#include "ViewGeometry.h"

namespace views {

// What a satellite's colour paints: each program's marks kept the shades
// their users know, so the table has a row per mark.
enum class MarkStyle { DesktopMarker, DesktopBar, HandheldBar, ViewerDisc, ViewerBar };

// The one colour rule for sky markers and signal bars of all three programs.
// `system` is empty for a receiver that speaks for one constellation: its
// marks keep the classic shades by use. With several constellations each
// system has its own hue, full when the satellite is used in the fix and
// faded when it is only tracked or searched for.
QColor satelliteColour(MarkStyle mark, SatelliteUse use, std::optional<nmea::GnssSystem> system = std::nullopt);

// The hue of a constellation (the used shade), for legends.
QColor systemColour(nmea::GnssSystem system);

// Whether a use counts as "in the fix" for the shade (SBAS corrections in
// use light every SBAS satellite, as the classic marks do).
bool drawnAsUsed(SatelliteUse use);

}  // namespace views
