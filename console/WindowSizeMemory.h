#pragma once

#include <QSize>
#include <memory>

class QSettings;
class QWidget;

namespace console {

// The window size kept between runs. What is read back is checked: a size
// that is missing, damaged or of another type gives `minimum`, and a stored
// size is kept within `minimum` and `available` (the screen may have shrunk).
QSize rememberedWindowSize(QSettings& settings, QSize minimum, QSize available);
void rememberWindowSize(QSettings& settings, QSize size);

// The desktop tool's own settings file: vantel/vantel.ini in the user's
// configuration folder, an INI file whatever the platform.
std::unique_ptr<QSettings> desktopSettings();

// The size `window` had, applied to it; and `size` (the window's own size
// without what a replay added to it), stored.
void restoreWindowSize(QWidget& window);
void storeWindowSize(QSize size);

}  // namespace console
