#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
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

// Bars of many satellites may be wider than their area: the caller keeps
// the part shown (`offset`, clamped by the drawing) and learns how wide the
// whole is (0 when everything fits).
struct BarsScroll {
    int offset = 0;
    int contentWidth = 0;
};

// The signal bars of an area of `size` logical pixels, ready to be copied
// onto the area in one step. Raises `highestSnrSeen` first (never lowers it).
QImage drawSignalBars(const nmea::ReceiverStatus& status, QSize size, const ViewLook& look, int& highestSnrSeen,
                      BarsScroll* scroll = nullptr);
// The same bars painted with `p`, whose origin is the area's corner and
// whose state is a fresh painter's: the desktop window paints them straight
// onto itself, the same pixels as the picture.
void paintSignalBars(QPainter& p, const nmea::ReceiverStatus& status, QSize size, const ViewLook& look,
                     int& highestSnrSeen, BarsScroll* scroll = nullptr);

}  // namespace views
