#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

#include "ViewLook.h"

namespace nmea {
struct ReceiverStatus;
}

namespace views {

// Marker colour of a satellite in the sky plot.
QColor markerColour(SatelliteUse use);

// The sky plot (desktop) or sky grid (handheld) of an area of `size` logical
// pixels, ready to be copied onto the area in one step. Only reads `status`.
QImage drawSkyPlot(const nmea::ReceiverStatus& status, QSize size, const ViewLook& look);

}  // namespace views
