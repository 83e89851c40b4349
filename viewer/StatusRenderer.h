#pragma once

#include <QFont>
#include <QImage>

#include "FixRecord.h"
#include "StatusReadouts.h"

namespace viewer {

// A font of `points` at the screen's vertical resolution (height = points x
// dpi / 72), normal weight or semi-bold, in the system's default face.
QFont viewerFont(int points, bool bold = false);

// The fixed 242 x 244 picture behind the status read-outs: globe with horizon
// and 45-degree rings, cross and compass letters, field labels and the guide
// lines of the signal bars. Drawn once, by code, at start-up.
QImage drawBackgroundPicture();

// Draws the whole status panel into `surface`: white, the background, and,
// when `record` is given, the read-outs, sky plot and signal bars.
void renderStatus(QImage& surface, const QImage& background, const FixRecord* record, const ClockFace& now);

}  // namespace viewer
