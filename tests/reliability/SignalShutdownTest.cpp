// The windows ended from outside (a kill, Ctrl+C in their terminal, a closed
// session) while they hold a port, and the next program's open after them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "OrdinaryOpen.h"
#include "PtyPair.h"
#include "Tty.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kStartWait = std::chrono::seconds(60);  // a window's start on a loaded machine

std::string privateDir() {
    char pattern[] = "/tmp/vantel-signal-XXXXXX";
    return mkdtemp(pattern) ? pattern : "";
}

pid_t startProgram(const std::string& program, const std::string& port, const std::string& home) {
    const std::string bin = std::string(VANTEL_BIN_DIR) + "/" + program;
    std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "HOME=" + home, "XDG_RUNTIME_DIR=" + home};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "HOME=", 5) != 0 && std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0 &&
            std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0)
            env.push_back(*e);
    std::vector<std::string> args = {bin, "--port", port, "--open"};
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    for (auto& e : env) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    pid_t pid = -1;
    return posix_spawn(&pid, bin.c_str(), nullptr, nullptr, argv.data(), envp.data()) == 0 ? pid : -1;
}

// Waits (bounded) until process `pid` has the device behind `probe` open.
bool waitUntilHolding(int probe, pid_t pid) {
    const auto deadline = Clock::now() + kStartWait;
    while (Clock::now() < deadline) {
        const auto others = serial::otherOpeners(probe);
        if (std::any_of(others.begin(), others.end(), [&](const auto& o) { return o.pid == pid; })) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The exit status, or 1000 + the signal for a death by signal, or -1 on a time-out.
int waitForEnd(pid_t pid) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

struct Case {
    const char* program;
    int signal;
    int status;  // what the program's end looks like to its parent
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.program << " SIG" << sigabbrev_np(c.signal);
}

class SignalShutdown : public ::testing::TestWithParam<Case> {};

TEST_P(SignalShutdown, TheWindowLetsGoOfThePortAndTheNextProgramOpensIt) {
    const Case& c = GetParam();
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    // Opened plainly: the window's exclusive open cannot keep out an earlier opener.
    serial::UniqueFd probe(::open(pty.slavePath().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_TRUE(probe.valid());
    const std::string home = privateDir();
    const pid_t pid = startProgram(c.program, pty.slavePath(), home);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waitUntilHolding(probe.get(), pid)) << c.program << " did not open " << pty.slavePath();
    EXPECT_NE(flock(probe.get(), LOCK_EX | LOCK_NB), 0) << "the window holds the lock";

    kill(pid, c.signal);
    EXPECT_EQ(waitForEnd(pid), c.status) << "128 + the signal: the event loop ended and the window closed";
    probe.reset();
    EXPECT_EQ(openAsOrdinaryUser(pty.slavePath()), 0) << "neither the lock nor the exclusive flag is left";
    std::filesystem::remove_all(home);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, SignalShutdown,
    ::testing::Values(Case{"vantel", SIGTERM, 128 + SIGTERM}, Case{"vantel", SIGINT, 128 + SIGINT},
                      Case{"vantel", SIGHUP, 128 + SIGHUP}, Case{"vantel", SIGKILL, 1000 + SIGKILL},
                      Case{"vantelce", SIGTERM, 128 + SIGTERM}, Case{"vantelce", SIGHUP, 128 + SIGHUP},
                      Case{"vantelce", SIGKILL, 1000 + SIGKILL}),
    [](const auto& info) { return std::string(info.param.program) + "_" + sigabbrev_np(info.param.signal); });

}  // namespace
