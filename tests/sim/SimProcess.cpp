#include "SimProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

constexpr char kSim[] = VANTEL_BIN_DIR "/receiver-sim";

std::vector<char*> argvOf(const std::vector<std::string>& args, std::vector<std::string>& store) {
    store.assign(1, kSim);
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : store) argv.push_back(s.data());
    argv.push_back(nullptr);
    return argv;
}

// Spawns the sim with its standard output (and error, when asked) on pipes.
pid_t spawnSim(const std::vector<std::string>& args, int& outFd, int* errFd) {
    int out[2], err[2];
    if (pipe(out) != 0) return -1;
    if (errFd && pipe(err) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (errFd) {
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        posix_spawn_file_actions_addclose(&actions, err[0]);
    }
    std::vector<std::string> store;
    auto argv = argvOf(args, store);
    pid_t pid = -1;
    if (posix_spawn(&pid, kSim, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    outFd = out[0];
    if (errFd) {
        ::close(err[1]);
        *errFd = err[0];
    }
    return pid;
}

std::string readAll(int fd) {
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    return text;
}

int waitPid(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r < 0 || std::chrono::steady_clock::now() > deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

SimProcess::~SimProcess() {
    closeClient();
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool SimProcess::start(const std::vector<std::string>& args) {
    int out = -1;
    pid_ = spawnSim(args, out, nullptr);
    if (pid_ < 0) return false;
    std::string line;
    pollfd p{out, POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 5000) > 0 && ::read(out, &c, 1) == 1 && c != '\n') line += c;
    ::close(out);
    slavePath_ = line;
    return !slavePath_.empty();
}

bool SimProcess::openClient() {
    client_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (client_ < 0) return false;
    termios tio{};
    tcgetattr(client_, &tio);
    cfmakeraw(&tio);
    return tcsetattr(client_, TCSANOW, &tio) == 0;
}

void SimProcess::closeClient() {
    if (client_ >= 0) ::close(client_);
    client_ = -1;
}

bool SimProcess::send(const std::string& bytes) {
    return ::write(client_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

bool SimProcess::readSome(ms timeout) {
    pollfd p{client_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(timeout.count())) <= 0 || !(p.revents & POLLIN)) return false;
    char buf[4096];
    const ssize_t n = ::read(client_, buf, sizeof buf);
    if (n <= 0) return false;
    received_.append(buf, static_cast<size_t>(n));
    return true;
}

bool SimProcess::readUntil(const std::string& text, ms timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (received_.find(text) == std::string::npos) {
        const auto left = std::chrono::duration_cast<ms>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        if (!readSome(left)) std::this_thread::sleep_for(ms(10));
    }
    return true;
}

void SimProcess::readFor(ms span) {
    const auto deadline = std::chrono::steady_clock::now() + span;
    for (;;) {
        const auto left = std::chrono::duration_cast<ms>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        if (!readSome(left)) std::this_thread::sleep_for(ms(10));
    }
}

std::string SimProcess::take() {
    std::string out;
    out.swap(received_);
    return out;
}

bool SimProcess::waitHangUp(ms timeout) {
    pollfd p{client_, POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (poll(&p, 1, 100) > 0 && (p.revents & POLLHUP)) return true;
        if (p.revents & POLLIN) {
            char buf[4096];
            if (::read(client_, buf, sizeof buf) < 0 && errno == EIO) return true;
        }
    }
    return false;
}

int SimProcess::stop(ms timeout) {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    return wait(timeout);
}

int SimProcess::wait(ms timeout) {
    const int status = waitPid(pid_, timeout);
    if (status != -1) pid_ = -1;
    return status;
}

std::vector<std::string> crlfLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t end; (end = bytes.find("\r\n", from)) != std::string::npos; from = end + 2)
        lines.push_back(bytes.substr(from, end - from));
    return lines;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string makeTempDir() {
    char name[] = "/tmp/sim-test-XXXXXX";
    return mkdtemp(name) ? name : "/tmp";
}

int runSimToEnd(const std::vector<std::string>& args, std::string& stdoutText, std::string& stderrText) {
    int out = -1, err = -1;
    const pid_t pid = spawnSim(args, out, &err);
    if (pid < 0) return -1;
    stdoutText = readAll(out);
    stderrText = readAll(err);
    ::close(out);
    ::close(err);
    return waitPid(pid, std::chrono::milliseconds(5000));
}
