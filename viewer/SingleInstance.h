#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace viewer {

// One viewer per user: the first start listens on a local socket named with
// the user id (in the user's runtime folder when there is one, and readable
// only by the user); a later start asks it to come to the front and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString name = defaultName(), QObject* parent = nullptr);

    // True when this start may go on (it now owns the name); false when a
    // running instance was asked to come forward instead.
    bool claim();

    static QString defaultName();

signals:
    void activationRequested();

private:
    bool askRunningInstance();
    bool listen();

    QString name_;
    QLocalServer server_;
};

}  // namespace viewer
