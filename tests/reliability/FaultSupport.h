#pragma once

// Helpers for the fault and load tests: a simulated receiver behind a fixed
// device name, a second program holding a port, and the process's own CPU
// time and memory.

#include <sys/types.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <string>

namespace reliability {

// Under the sanitizers freed memory is held back on purpose, so memory
// figures are only checked in the plain build.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

// receiver-sim behind the symbolic link `link`, so a device that goes away
// can come back under the same name, as a USB receiver plugged in again.
// Started with fork and exec, which ThreadSanitizer follows (it cannot see
// into the way QProcess starts children, and then misreads later locking).
class SimReceiver {
public:
    ~SimReceiver();
    bool start(const QString& link, const QStringList& options);
    // Waits for the sim to end by itself (after its hang-up); true if it did.
    bool waitForExit(int timeoutMs);
    void stop();

private:
    bool reap();
    pid_t pid_ = -1;
};

// Another program holding a serial device open and locked, as a terminal
// program would. The child opens it with TIOCEXCL and flock(LOCK_EX), which
// also keeps out root.
class PortHolder {
public:
    ~PortHolder() { release(); }
    bool hold(const std::string& path);
    void release();

private:
    pid_t child_ = -1;
    int releaseFd_ = -1;
};

// CPU seconds this process (all its threads) has used so far.
double processCpuSeconds();
// Resident memory of this process in bytes.
std::size_t residentBytes();
// CPU seconds used while the event loop runs idle for `ms`.
double cpuWhileIdle(int ms);

std::string fileBytes(const QString& path);
void writeBytes(const QString& path, const std::string& bytes);

// A recording of `epochs` one-fifth-second epochs (GGA first, with valid
// checksums, CR LF line ends), as receiver-sim replays it.
std::string recordedEpochs(int epochs);

}  // namespace reliability
