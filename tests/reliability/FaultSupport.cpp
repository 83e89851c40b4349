#include "FaultSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <QFile>
#include <QTest>
#include <cstdio>
#include <string>
#include <vector>

#include "Checksum.h"

namespace reliability {

SimReceiver::~SimReceiver() {
    stop();
}

bool SimReceiver::start(const QString& link, const QStringList& options) {
    std::vector<std::string> args{VANTEL_BIN_DIR "/receiver-sim", "--link", link.toStdString()};
    for (const QString& o : options) args.push_back(o.toStdString());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // The terminal's path on standard output is not needed: the link names it.
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDOUT_FILENO);
        // Nothing of the test (a pseudo-terminal master above all) may stay
        // open in the sim, or a hang-up the test makes would not be one.
        close_range(3, ~0U, 0);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0) return false;
    pid_ = pid;
    return QTest::qWaitFor([&] { return QFile::exists(link) || reap(); }, 5000) && pid_ > 0;
}

// True once the child has ended (and is reaped).
bool SimReceiver::reap() {
    if (pid_ <= 0) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    pid_ = -1;
    return true;
}

bool SimReceiver::waitForExit(int timeoutMs) {
    return QTest::qWaitFor([&] { return reap(); }, timeoutMs);
}

void SimReceiver::stop() {
    if (reap()) return;
    kill(pid_, SIGTERM);
    if (waitForExit(5000)) return;
    kill(pid_, SIGKILL);
    waitForExit(5000);
}

bool PortHolder::hold(const std::string& path) {
    int ready[2];
    int gate[2];
    if (pipe(ready) != 0) return false;
    if (pipe(gate) != 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return false;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls here: the parent has threads.
        ::close(ready[0]);
        ::close(gate[1]);
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        char ok = (fd >= 0 && ioctl(fd, TIOCEXCL) == 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) ? '1' : '0';
        if (::write(ready[1], &ok, 1) != 1) _exit(1);
        char c;
        while (::read(gate[0], &c, 1) < 0 && errno == EINTR) {
        }
        if (fd >= 0) ioctl(fd, TIOCNXCL);
        _exit(0);
    }
    ::close(ready[1]);
    ::close(gate[0]);
    if (pid < 0) {
        ::close(ready[0]);
        ::close(gate[1]);
        return false;
    }
    child_ = pid;
    releaseFd_ = gate[1];
    char ok = '0';
    const bool answered = ::read(ready[0], &ok, 1) == 1;
    ::close(ready[0]);
    return answered && ok == '1';
}

void PortHolder::release() {
    if (child_ < 0) return;
    ::close(releaseFd_);  // the child's read returns 0: it lets go and ends
    int status = 0;
    waitpid(child_, &status, 0);
    child_ = -1;
    releaseFd_ = -1;
}

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::size_t residentBytes() {
    long pages = 0;
    long resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

double cpuWhileIdle(int ms) {
    const double before = processCpuSeconds();
    QTest::qWait(ms);
    return processCpuSeconds() - before;
}

std::string fileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<cannot read " + path.toStdString() + ">";
    const QByteArray bytes = f.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void writeBytes(const QString& path, const std::string& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

std::string recordedEpochs(int epochs) {
    std::string out;
    char body[160];
    for (int i = 0; i < epochs; ++i) {
        const int tenths = 2 * i;
        const int hhmmss = 120000 + tenths / 10;  // well below a minute
        std::snprintf(body, sizeof body, "$GPGGA,%06d.%d0,2500.%04d,N,12100.0000,E,1,08,0.9,50.0,M,16.0,M,,", hhmmss,
                      tenths % 10, i);
        out += nmea::withChecksum(body) + "\r\n";
        out += nmea::withChecksum("$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1") + "\r\n";
        std::snprintf(body, sizeof body, "$GPRMC,%06d.%d0,A,2500.%04d,N,12100.0000,E,000.0,000.0,010524,,", hhmmss,
                      tenths % 10, i);
        out += nmea::withChecksum(body) + "\r\n";
    }
    return out;
}

}  // namespace reliability
