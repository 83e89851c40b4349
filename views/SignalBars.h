#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

#include "ViewLook.h"

namespace nmea {
struct ReceiverStatus;
}

namespace views {

// Start value of the bars' scale; the caller keeps the scale for the life of
// its window and passes it to every drawing, which may raise it.
inline constexpr int kInitialHighestSnr = 20;

// Bar colour of a satellite in the signal bars.
QColor barColour(Variant variant, SatelliteUse use);

// The signal bars of an area of `size` logical pixels, ready to be copied
// onto the area in one step. Raises `highestSnrSeen` first (never lowers it).
QImage drawSignalBars(const nmea::ReceiverStatus& status, QSize size, const ViewLook& look, int& highestSnrSeen);

}  // namespace views
