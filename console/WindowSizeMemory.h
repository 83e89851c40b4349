#pragma once

#include <QSize>
#include <QVariant>

class QWidget;

namespace views {
class ProgramSettings;
}

namespace console {

// The window size kept between runs. What is read back is checked: a size
// that is missing, damaged or of another type gives `minimum`, and a stored
// size is kept within `minimum` and `available` (the screen may have shrunk).
QSize rememberedWindowSize(const QVariant& stored, QSize minimum, QSize available);

// The desktop tool's settings: the size `window` had, applied to it; and
// `size` (the window's own, without what a replay added to it), stored.
void restoreWindowSize(QWidget& window, const views::ProgramSettings& settings);
void storeWindowSize(QSize size, views::ProgramSettings& settings);

}  // namespace console
