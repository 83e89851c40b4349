#pragma once

#include <QString>
#include <QStringList>

namespace console {

// The recordings replayed last, newest first, kept in the desktop tool's
// settings file.
inline constexpr int kRecentFiles = 8;

// `list` with `path` in front, once, and at most `most` entries.
QStringList withRecent(QStringList list, const QString& path, int most = kRecentFiles);

QStringList recentReplayFiles();
void rememberReplayFile(const QString& path);

}  // namespace console
