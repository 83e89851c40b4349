#include "SingleInstance.h"

#include <unistd.h>

#include <QDir>
#include <QLocalSocket>

namespace viewer {
namespace {

const char kRaiseRequest[] = "raise\n";
constexpr int kConnectMs = 1000;

}  // namespace

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains("raise")) emit activationRequested();
            });
        }
    });
}

QString SingleInstance::defaultName() {
    const QString base = QString("skyscope-%1").arg(getuid());
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(QString::fromLocal8Bit(runtime)).exists()) {
        return QDir(QString::fromLocal8Bit(runtime)).filePath(base);
    }
    return base;
}

bool SingleInstance::askRunningInstance() {
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(kConnectMs)) return false;
    socket.write(kRaiseRequest);
    socket.waitForBytesWritten(kConnectMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen() {
    return server_.listen(name_);
}

bool SingleInstance::claim() {
    if (askRunningInstance()) return false;
    if (listen()) return true;
    // Lost a race with another start, or a socket left by a crashed one.
    if (askRunningInstance()) return false;
    QLocalServer::removeServer(name_);
    return listen();
}

}  // namespace viewer
