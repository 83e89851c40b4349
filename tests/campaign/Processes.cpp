#include "Processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

pid_t spawn(const std::string& program, const std::vector<std::string>& args, int out, int err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
    std::vector<std::string> store{program};
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : store) argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int waitFor(pid_t pid, Clock::time_point deadline) {
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r < 0) return -1;
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args, int timeoutMs,
                         int interruptAfterMs, int interruptSignal, bool interruptOnErrorLine) {
    ProgramResult result;
    int out[2], err[2];
    // Close-on-exec: a grandchild left running (a server the program starts)
    // must not hold the pipes open after the program itself has ended.
    if (pipe2(out, O_CLOEXEC) != 0) return result;
    if (pipe2(err, O_CLOEXEC) != 0) return result;
    const Clock::time_point started = Clock::now();
    const pid_t pid = spawn(program, args, out[1], err[1]);
    ::close(out[1]);
    ::close(err[1]);
    pollfd p[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* text[2] = {&result.out, &result.err};
    int open = pid > 0 ? 2 : 0;
    bool interrupted = false;
    const auto deadline = started + std::chrono::milliseconds(timeoutMs);
    while (open > 0 && Clock::now() < deadline) {
        const bool errorLine = interruptOnErrorLine && result.err.find('\n') != std::string::npos;
        if (!interrupted && (errorLine || (interruptAfterMs >= 0 &&
                                           Clock::now() >= started + std::chrono::milliseconds(interruptAfterMs)))) {
            kill(pid, interruptSignal);
            interrupted = true;
        }
        if (poll(p, 2, 20) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (!(p[i].revents & (POLLIN | POLLHUP))) continue;
            char buf[4096];
            const ssize_t n = ::read(p[i].fd, buf, sizeof buf);
            if (n > 0) {
                text[i]->append(buf, static_cast<size_t>(n));
            } else {
                p[i].fd = -1;
                --open;
            }
        }
    }
    ::close(out[0]);
    ::close(err[0]);
    if (pid > 0) result.status = waitFor(pid, deadline);
    return result;
}
