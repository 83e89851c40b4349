#include "RecentFiles.h"

#include <QSettings>

#include "WindowSizeMemory.h"

namespace console {
namespace {

constexpr char kRecentKey[] = "replay/recent";

}  // namespace

QStringList withRecent(QStringList list, const QString& path, int most) {
    list.removeAll(path);
    list.prepend(path);
    while (list.size() > most) list.removeLast();
    return list;
}

QStringList recentReplayFiles() {
    QStringList list = desktopSettings()->value(QString::fromLatin1(kRecentKey)).toStringList();
    // A hand-edited file may hold anything: empty entries and too many.
    list.removeAll(QString());
    return list.mid(0, kRecentFiles);
}

void rememberReplayFile(const QString& path) {
    desktopSettings()->setValue(QString::fromLatin1(kRecentKey), withRecent(recentReplayFiles(), path));
}

}  // namespace console
