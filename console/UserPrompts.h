#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>

class QWidget;

namespace views {
class ProgramSettings;
}

namespace console {

// The questions the window asks its user about files and ports. The window uses the
// dialogs below; tests answer with a fake.
class UserPrompts {
public:
    virtual ~UserPrompts() = default;
    // The file to log to, or empty when the user cancels.
    virtual QString logFileToSave(QWidget* parent) = 0;
    // The recording to replay, or empty when the user cancels.
    virtual QString replayFileToOpen(QWidget* parent) = 0;
    virtual bool confirmOverwrite(QWidget* parent, const QString& path) = 0;
    virtual void reportLogOpenFailure(QWidget* parent, const QString& path) = 0;
    // The log at `path` stopped because a write failed; `why` says what is
    // missing from it.
    virtual void reportLogStopped(QWidget* parent, const QString& path, const QString& why) = 0;
    // The recording at `path` is not replayed, for the reason `why`.
    virtual void reportReplayRefused(QWidget* parent, const QString& path, const QString& why) = 0;
    // The port did not open; `why` names it, its device and the reason.
    virtual void reportPortOpenFailure(QWidget* parent, const QString& why) = 0;
};

// The file dialogs start in the folder last used for logs or for replays
// (kept in `settings` when given).
class DialogPrompts : public UserPrompts {
public:
    explicit DialogPrompts(views::ProgramSettings* settings = nullptr) : settings_(settings) {}
    QString logFileToSave(QWidget* parent) override;
    QString replayFileToOpen(QWidget* parent) override;
    bool confirmOverwrite(QWidget* parent, const QString& path) override;
    void reportLogOpenFailure(QWidget* parent, const QString& path) override;
    void reportLogStopped(QWidget* parent, const QString& path, const QString& why) override;
    // Also on stderr, for a file named on the command line.
    void reportReplayRefused(QWidget* parent, const QString& path, const QString& why) override;
    // Also on stderr, for a port named on the command line.
    void reportPortOpenFailure(QWidget* parent, const QString& why) override;

private:
    views::ProgramSettings* settings_;
    QPointer<QMessageBox> portFailureBox_;
};

}  // namespace console
