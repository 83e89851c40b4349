#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

class QSettings;
class QWidget;

namespace views {

// What one program keeps between runs: an INI file named after it in the
// user's configuration folder (~/.config/PROGRAM/PROGRAM.ini), readable and
// mendable by hand. Reading is checked, never trusted: a file that cannot be
// read is ignored as a whole and a value of the wrong kind on its own, each
// with one note on stderr, so the window shows its start values instead.
class ProgramSettings {
public:
    explicit ProgramSettings(const QString& program);
    // A second file in the program's folder (~/.config/PROGRAM/FILE.ini),
    // for what several programs share.
    ProgramSettings(const QString& program, const QString& file);
    ~ProgramSettings();
    ProgramSettings(const ProgramSettings&) = delete;
    ProgramSettings& operator=(const ProgramSettings&) = delete;

    QString fileName() const;
    // False when the file could not be read: nothing is read or written.
    bool usable() const { return usable_; }

    // The stored value, or nothing when it is absent or not of that kind.
    std::optional<QString> text(const char* key) const;
    std::optional<int> number(const char* key, int lo, int hi) const;
    // Raw, for callers that check the value themselves (invalid when absent).
    QVariant value(const char* key) const;

    void setValue(const char* key, const QVariant& value);

private:
    void noteDamaged(const char* key) const;

    QString program_;
    std::unique_ptr<QSettings> settings_;
    bool usable_ = false;
};

// The window's place on the desktop: a stored position is used only where a
// screen still shows the window's top left corner (a monitor may be gone).
void restoreWindowPosition(QWidget& window, const ProgramSettings& settings);
void storeWindowPosition(const QWidget& window, ProgramSettings& settings);

}  // namespace views
