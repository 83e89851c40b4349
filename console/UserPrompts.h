#pragma once

#include <QString>

class QWidget;

namespace console {

// The questions the window asks its user about files. The window uses the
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
};

class DialogPrompts : public UserPrompts {
public:
    QString logFileToSave(QWidget* parent) override;
    QString replayFileToOpen(QWidget* parent) override;
    bool confirmOverwrite(QWidget* parent, const QString& path) override;
    void reportLogOpenFailure(QWidget* parent, const QString& path) override;
    void reportLogStopped(QWidget* parent, const QString& path, const QString& why) override;
    // Also on stderr, for a file named on the command line.
    void reportReplayRefused(QWidget* parent, const QString& path, const QString& why) override;
};

}  // namespace console
