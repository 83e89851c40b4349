#include "SingleInstance.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QLocalSocket>
#include <cerrno>
#include <cstring>

namespace viewer {
namespace {

const char kRaiseRequest[] = "raise\n";
const char kSocketName[] = "instance";
constexpr int kConnectMs = 1000;
constexpr mode_t kPrivateMode = 0700;

QString systemError(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

// Empty when `path` is a folder (not a link to one) that this user owns and
// nobody else may enter or list.
QString privateFolderProblem(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == ELOOP || err == ENOTDIR) return QString("%1 is not a folder (or is a link)").arg(path);
        return QString("%1: %2").arg(path, systemError(err));
    }
    struct stat st {};
    const int statResult = ::fstat(fd, &st);
    ::close(fd);
    if (statResult != 0) return QString("%1: %2").arg(path, systemError(errno));
    if (st.st_uid != ::getuid()) return QString("%1 belongs to another user").arg(path);
    if ((st.st_mode & 0777) != kPrivateMode) {
        return QString("%1 is open to others (mode %2, not 700)").arg(path).arg(st.st_mode & 0777, 3, 8, QChar('0'));
    }
    return {};
}

}  // namespace

SingleInstance::SingleInstance(InstancePlace place, QObject* parent)
    : QObject(parent), name_(std::move(place.name)), problem_(std::move(place.problem)) {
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

// /tmp is shared: another user may have made the folder's name first (a
// file, a link, a folder of theirs). Then there is no safe channel; a fixed
// socket name in /tmp itself would let them answer for us or block the name.
InstancePlace SingleInstance::placeFor(const QString& runtimeDir, const QString& tempDir) {
    if (!runtimeDir.isEmpty() && privateFolderProblem(runtimeDir).isEmpty()) {
        return {QDir(runtimeDir).filePath(QString("skyscope-%1").arg(::getuid())), {}};
    }
    const QString folder = QDir(tempDir).filePath(QString("skyscope-%1").arg(::getuid()));
    if (::mkdir(QFile::encodeName(folder).constData(), kPrivateMode) != 0 && errno != EEXIST) {
        return {{}, QString("cannot make %1: %2").arg(folder, systemError(errno))};
    }
    if (QString problem = privateFolderProblem(folder); !problem.isEmpty()) return {{}, problem};
    return {QDir(folder).filePath(kSocketName), {}};
}

InstancePlace SingleInstance::defaultPlace() {
    return placeFor(QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")), QDir::tempPath());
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

SingleInstance::Claim SingleInstance::claim() {
    if (name_.isEmpty()) return Claim::Unavailable;
    if (askRunningInstance()) return Claim::Raised;
    if (listen()) return Claim::Owner;
    // Lost a race with another start, or a socket left by a crashed one.
    if (askRunningInstance()) return Claim::Raised;
    QLocalServer::removeServer(name_);
    if (listen()) return Claim::Owner;
    problem_ = QString("cannot listen on %1: %2").arg(name_, server_.errorString());
    return Claim::Unavailable;
}

}  // namespace viewer
