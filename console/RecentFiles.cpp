#include "RecentFiles.h"

#include "ProgramSettings.h"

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

QStringList recentReplayFiles(const views::ProgramSettings& settings) {
    QStringList list = settings.value(kRecentKey).toStringList();
    // A hand-edited file may hold anything: empty entries and too many.
    list.removeAll(QString());
    return list.mid(0, kRecentFiles);
}

void rememberReplayFile(views::ProgramSettings& settings, const QString& path) {
    settings.setValue(kRecentKey, withRecent(recentReplayFiles(settings), path));
}

}  // namespace console
