#pragma once

#include <QIcon>

namespace console {

// Fonts of the desktop tool: the dialog font, and Debian faces in place of
// the two faces the views ask for by name ("System" for the sky plot labels,
// "NewsTimeRoman" for the bar labels), which do not exist here.
void installDesktopFonts();

// The window icon, drawn rather than shipped: a small sky plot.
QIcon vantelIcon();

}  // namespace console
