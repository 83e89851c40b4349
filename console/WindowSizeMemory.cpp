#include "WindowSizeMemory.h"

#include <QScreen>
#include <QWidget>

#include "ProgramSettings.h"

namespace console {
namespace {

constexpr char kSizeKey[] = "window/size";

}  // namespace

QSize rememberedWindowSize(const QVariant& stored, QSize minimum, QSize available) {
    if (!stored.canConvert<QSize>()) return minimum;
    const QSize size = stored.toSize();
    if (!size.isValid()) return minimum;
    const QSize upper = available.isValid() ? available.expandedTo(minimum) : size.expandedTo(minimum);
    return size.expandedTo(minimum).boundedTo(upper);
}

void restoreWindowSize(QWidget& window, const views::ProgramSettings& settings) {
    const QScreen* screen = window.screen();
    const QSize available = screen ? screen->availableGeometry().size() : QSize();
    window.resize(rememberedWindowSize(settings.value(kSizeKey), window.minimumSize(), available));
}

void storeWindowSize(QSize size, views::ProgramSettings& settings) {
    settings.setValue(kSizeKey, size);
}

}  // namespace console
