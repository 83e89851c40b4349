#include "QuitOnSignal.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>

namespace views {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalExitBase = 128;  // the shells' exit status for a signal

int writeFd = -1;

extern "C" void onQuitSignal(int signal) {
    const unsigned char number = static_cast<unsigned char>(signal);
    // write() is async-signal-safe; a full pipe already holds a request.
    [[maybe_unused]] const ssize_t n = ::write(writeFd, &number, 1);
}

}  // namespace

QuitOnSignal::QuitOnSignal() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    readFd_ = fds[0];
    writeFd = fds[1];
    notifier_ = std::make_unique<QSocketNotifier>(readFd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { takeSignal(); });
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int s : kSignals) sigaction(s, &action, nullptr);
}

QuitOnSignal::~QuitOnSignal() {
    for (int s : kSignals) std::signal(s, SIG_DFL);
    notifier_.reset();
    if (readFd_ >= 0) ::close(readFd_);
    if (writeFd >= 0) ::close(writeFd);
    writeFd = -1;
}

void QuitOnSignal::takeSignal() {
    unsigned char number = 0;
    if (::read(readFd_, &number, 1) == 1) QCoreApplication::exit(kSignalExitBase + number);
}

}  // namespace views
