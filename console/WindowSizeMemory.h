#pragma once

#include <QSize>

class QSettings;
class QWidget;

namespace console {

// The window size kept between runs. What is read back is checked: a size
// that is missing, damaged or of another type gives `minimum`, and a stored
// size is kept within `minimum` and `available` (the screen may have shrunk).
QSize rememberedWindowSize(QSettings& settings, QSize minimum, QSize available);
void rememberWindowSize(QSettings& settings, QSize size);

// The desktop tool's own settings file (vantel/vantel.ini in the user's
// configuration folder): the size `window` had, applied to it; and its
// size now, stored.
void restoreWindowSize(QWidget& window);
void storeWindowSize(const QWidget& window);

}  // namespace console
