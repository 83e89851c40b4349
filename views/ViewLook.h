#pragma once

#include <QColor>
#include <QtGlobal>

#include "ViewGeometry.h"

namespace views {

// What the caller decides about a view's look: which tool draws it, the
// window's face colour (the desktop views' background) and the screen's
// device pixel ratio (the picture is composed in logical pixels either way),
// and the smallest label a user reads with ease: the pixel size of the
// window's traffic box font, which labels of many satellites never go below.
struct ViewLook {
    Variant variant = Variant::Desktop;
    QColor face = QColor(240, 240, 240);
    qreal devicePixelRatio = 1.0;
    int readablePixels = 11;
    friend bool operator==(const ViewLook&, const ViewLook&) = default;
};

}  // namespace views
