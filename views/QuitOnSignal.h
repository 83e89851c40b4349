#pragma once

#include <memory>

class QSocketNotifier;

namespace views {

// Turns SIGINT, SIGTERM and SIGHUP into a normal end of the event loop:
// the handler only writes the signal's number into a pipe, and a socket
// notifier on the user-interface thread leaves exec() with 128 + the
// number. main() then returns, so the windows' destructors close the port
// (clearing its exclusive flag and lock) and the log as a Close would. A
// second signal of the same kind ends the program at once, for a window
// that no longer answers. Create one, after the application object and
// before the window.
class QuitOnSignal {
public:
    QuitOnSignal();
    ~QuitOnSignal();
    QuitOnSignal(const QuitOnSignal&) = delete;
    QuitOnSignal& operator=(const QuitOnSignal&) = delete;

private:
    void takeSignal();

    int readFd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace views
