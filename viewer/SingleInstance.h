#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace viewer {

// Where the instance channel lives, or why there is none.
struct InstancePlace {
    QString name;     // the socket's path; empty when there is no safe place
    QString problem;  // why not, for the user
};

// One viewer per user: the first start listens on a local socket in a folder
// only the user can enter (the user's runtime folder, else a private folder
// of the viewer's in the temporary folder); a later start asks it to come to
// the front and ends. Without a safe place the viewer still starts, alone.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        Owner,        // this start owns the channel and goes on
        Raised,       // a running instance was asked to come forward
        Unavailable,  // no channel could be made: go on without one (problem())
    };

    explicit SingleInstance(InstancePlace place = defaultPlace(), QObject* parent = nullptr);

    Claim claim();
    const QString& problem() const { return problem_; }

    // The runtime folder when it is the user's own and private, else the
    // private folder "skyscope-UID" made (or found) in `tempDir`.
    static InstancePlace placeFor(const QString& runtimeDir, const QString& tempDir);
    static InstancePlace defaultPlace();

signals:
    void activationRequested();

private:
    bool askRunningInstance();
    bool listen();

    QString name_;
    QString problem_;
    QLocalServer server_;
};

}  // namespace viewer
