#pragma once

#include <QString>
#include <QStringList>

namespace views {
class ProgramSettings;
}

namespace console {

// The recordings replayed last, newest first, kept in the desktop tool's
// settings.
inline constexpr int kRecentFiles = 8;

// `list` with `path` in front, once, and at most `most` entries.
QStringList withRecent(QStringList list, const QString& path, int most = kRecentFiles);

QStringList recentReplayFiles(const views::ProgramSettings& settings);
void rememberReplayFile(views::ProgramSettings& settings, const QString& path);

}  // namespace console
