#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

class QPainter;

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
// The same picture painted straight onto `p`, the area's top left at the
// origin, clipped to the area by the caller: a window repainting the plot
// at every epoch saves composing and copying it.
void paintSkyPlot(QPainter& p, const nmea::ReceiverStatus& status, QSize size, const ViewLook& look);

}  // namespace views
