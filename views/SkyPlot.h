#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <vector>

#include <Satellites.h>

#include "ViewGeometry.h"

class QPainter;

#include "ViewLook.h"

namespace nmea {
struct ReceiverStatus;
}

namespace views {

// Marker colour of a satellite in the sky plot.
QColor markerColour(SatelliteUse use);

// What a sky plot of a receiver's status shows: its area, and its marks,
// each where it stands, in its colour, with its number or identity, in the
// order they are drawn; for a sky of every system the legend's systems too.
// The plot is painted from the scene alone, so two equal scenes paint the
// same picture: a window shown the scene it shows already need not paint.
struct SkyScene {
    struct Mark {
        nmea::SatelliteId id;  // a classic receiver's: the PRN as svid
        Point at;
        QRgb colour = 0;
        friend bool operator==(const Mark&, const Mark&) = default;
    };
    QSize size;
    ViewLook look;
    bool everySystem = false;
    std::vector<Mark> marks;
    std::vector<nmea::GnssSystem> systems;
    friend bool operator==(const SkyScene&, const SkyScene&) = default;
};
SkyScene skyScene(const nmea::ReceiverStatus& status, QSize size, const ViewLook& look);
// The scene painted straight onto `p`, the area's top left at the origin.
void paintSkyScene(QPainter& p, const SkyScene& scene);

// The sky plot (desktop) or sky grid (handheld) of an area of `size` logical
// pixels, ready to be copied onto the area in one step. Only reads `status`.
QImage drawSkyPlot(const nmea::ReceiverStatus& status, QSize size, const ViewLook& look);
// The same picture painted straight onto `p`, the area's top left at the
// origin, clipped to the area by the caller: a window repainting the plot
// at every epoch saves composing and copying it.
void paintSkyPlot(QPainter& p, const nmea::ReceiverStatus& status, QSize size, const ViewLook& look);

}  // namespace views
