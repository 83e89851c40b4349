#include "WindowSizeMemory.h"

#include <QScreen>
#include <QSettings>
#include <QVariant>
#include <QWidget>
#include <memory>

namespace console {
namespace {

constexpr char kSizeKey[] = "window/size";
constexpr char kOwner[] = "vantel";

// An INI file, readable and mendable by hand, whatever the platform.
std::unique_ptr<QSettings> desktopSettings() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QString::fromLatin1(kOwner),
                                       QString::fromLatin1(kOwner));
}

}  // namespace

QSize rememberedWindowSize(QSettings& settings, QSize minimum, QSize available) {
    const QVariant stored = settings.value(QString::fromLatin1(kSizeKey));
    if (!stored.canConvert<QSize>()) return minimum;
    const QSize size = stored.toSize();
    if (!size.isValid()) return minimum;
    const QSize upper = available.isValid() ? available.expandedTo(minimum) : size.expandedTo(minimum);
    return size.expandedTo(minimum).boundedTo(upper);
}

void rememberWindowSize(QSettings& settings, QSize size) {
    settings.setValue(QString::fromLatin1(kSizeKey), size);
}

void restoreWindowSize(QWidget& window) {
    const auto settings = desktopSettings();
    const QScreen* screen = window.screen();
    const QSize available = screen ? screen->availableGeometry().size() : QSize();
    window.resize(rememberedWindowSize(*settings, window.minimumSize(), available));
}

void storeWindowSize(const QWidget& window) {
    const auto settings = desktopSettings();
    rememberWindowSize(*settings, window.size());
}

}  // namespace console
