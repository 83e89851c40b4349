#include "PortOpener.h"

#include <QObject>
#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include "ProgramSettings.h"

namespace views {
namespace {

constexpr int kFirstReconnectMs = 1000;
constexpr int kLongestReconnectMs = 30000;
constexpr int kRememberedSources = 8;
constexpr char kSourcesKey[] = "network/sources";
constexpr char kReconnectKey[] = "network/reconnect";

// One file for every program: a source opened in one is offered in the others.
ProgramSettings sourceSettings() {
    return ProgramSettings(QStringLiteral("vantel"), QStringLiteral("network-sources"));
}

}  // namespace

PortOpener::~PortOpener() {
    cancel();
}

bool PortOpener::open(const std::string& name, std::uint32_t message, std::uint32_t queueSize, Done done) {
    cancel();
    if (!serial::isNetworkSourceName(name)) {
        done(port_.openWithOwnerWindow(name, window_, message, 0, queueSize, queueSize));
        return true;
    }
    std::string why;
    if (!serial::parseSourceAddress(name, address_, why)) {
        // Refused before anything is tried: the port says why, as for a failed connect.
        serial::Connection refused;
        refused.error = EINVAL;
        refused.why = why;
        done(port_.openWithOwnerWindow(serial::SourceAddress{}, std::move(refused), window_, message));
        return true;
    }
    cancel_.clear();
    connecting_ = true;
    const std::uint64_t attempt = ++attempt_;
    auto result = std::make_shared<serial::Connection>();
    result_ = result;
    message_ = message;
    done_ = std::move(done);
    const serial::SourceAddress address = address_;
    const int cancelFd = cancel_.fd();
    // The thread sees only copies and the result it fills; the rest stays
    // with the window's thread.
    worker_ = std::thread([this, address, cancelFd, result, attempt] {
        *result = serial::connectSource(address, serial::kConnectTimeoutMs, cancelFd);
        // The window's thread takes it from here; a cancelled attempt is
        // recognised there by its number and dropped.
        QMetaObject::invokeMethod(
            window_, [this, attempt] { finish(attempt); }, Qt::QueuedConnection);
    });
    return false;
}

void PortOpener::finish(std::uint64_t attempt) {
    if (attempt != attempt_ || !connecting_) return;
    if (worker_.joinable()) worker_.join();
    connecting_ = false;
    std::shared_ptr<serial::Connection> result = std::move(result_);
    const Done done = std::exchange(done_, {});
    done(port_.openWithOwnerWindow(address_, std::move(*result), window_, message_));
}

void PortOpener::cancel() {
    connecting_ = false;
    ++attempt_;
    if (worker_.joinable()) {
        cancel_.signal();
        worker_.join();
    }
    result_.reset();
    done_ = {};
}

int PortOpener::reconnectDelayMs(int attempt) {
    const int shift = std::clamp(attempt, 0, 5);
    return std::min(kFirstReconnectMs << shift, kLongestReconnectMs);
}

QStringList rememberedSources() {
    const QVariant stored = sourceSettings().value(kSourcesKey);
    if (!stored.isValid()) return {};
    // A list of one is read back from the file as a plain string.
    const bool names = stored.typeId() == QMetaType::QStringList || stored.typeId() == QMetaType::QString;
    if (!names) return {};
    QStringList list = stored.toStringList();
    list.removeAll(QString());
    while (list.size() > kRememberedSources) list.removeLast();
    return list;
}

void rememberSource(const QString& name) {
    QStringList names = rememberedSources();
    names.removeAll(name);
    names.prepend(name);
    while (names.size() > kRememberedSources) names.removeLast();
    sourceSettings().setValue(kSourcesKey, names);
}

bool reconnectEnabled() {
    return sourceSettings().number(kReconnectKey, 0, 1).value_or(0) == 1;
}

void setReconnectEnabled(bool on) {
    sourceSettings().setValue(kReconnectKey, on ? 1 : 0);
}

}  // namespace views
