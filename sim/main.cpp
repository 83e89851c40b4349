// receiver-sim: a simulated GNSS receiver module on a pseudo-terminal.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>

#include "CommandAssembler.h"
#include "CommandLine.h"
#include "CommandLog.h"
#include "FaultInjector.h"
#include "PtyDevice.h"
#include "Receiver.h"
#include "ReplaySource.h"
#include "SimOptions.h"
#include "TcpService.h"
#include "Tty.h"

namespace {

using namespace sim;

constexpr double kNever = std::numeric_limits<double>::infinity();
// Without inotify, how often to look whether a client has opened the terminal.
constexpr double kClientCheckSeconds = 0.25;
// Unread input on the slave is lost when the master closes; give the client time.
constexpr int kDrainMilliseconds = 200;

double wallClockNow() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

class SignalFd {
public:
    SignalFd() {
        sigset_t set;
        sigemptyset(&set);
        for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, s);
        sigprocmask(SIG_BLOCK, &set, nullptr);
        fd_.reset(signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC));
        signal(SIGPIPE, SIG_IGN);
    }
    int fd() const { return fd_.get(); }

private:
    serial::UniqueFd fd_;
};

class Simulation {
public:
    Simulation(const SimOptions& o, CommandLog& log, PtyDevice& dev, TcpService* tcp, ReplaySource& replay,
               double utcAtZero, double firstEpoch)
        : o_(o),
          log_(log),
          dev_(dev),
          tcp_(tcp),
          receiver_(o, utcAtZero, firstEpoch),
          faults_(o.faults, o.seed, o.lineEnd),
          replay_(replay) {}

    std::string run(int signalFd);
    void logNotes(const Step& step) {
        for (const auto& n : step.notes) {
            if (n.kind == "warning") std::fprintf(stderr, "receiver-sim: %s\n", n.text.c_str());
            log_.write(n);
        }
    }

private:
    OutputSource& source() { return o_.replayPath.empty() ? static_cast<OutputSource&>(receiver_) : replay_; }
    int pollTimeout(double deadline) const;
    bool clientPresent() const { return dev_.clientPresent() || (tcp_ && tcp_->clientPresent()); }
    void serveTcp(const pollfd& listening, const pollfd& client);
    void readCommands();
    void emit(const Step& step);

    const SimOptions& o_;
    CommandLog& log_;
    PtyDevice& dev_;
    TcpService* tcp_;  // null without --tcp
    Receiver receiver_;
    FaultInjector faults_;
    ReplaySource& replay_;
    CommandAssembler assembler_;
    CommandAssembler tcpAssembler_;  // the connection's lines are its own
    bool overflowing_ = false;
};

int Simulation::pollTimeout(double deadline) const {
    if (deadline == kNever) return -1;
    // Rounded up, so a wake-up never comes before the deadline and finds nothing due.
    const double ms = std::ceil((deadline - log_.now()) * 1000.0);
    return static_cast<int>(std::clamp(ms, 0.0, 60000.0));
}

void Simulation::serveTcp(const pollfd& listening, const pollfd& client) {
    if (!tcp_) return;
    if ((listening.revents & POLLIN) && tcp_->accept()) {
        tcpAssembler_ = CommandAssembler();
        log_.write("event", "tcp-client-connected");
    }
    if (!(client.revents & (POLLIN | POLLHUP | POLLERR))) return;
    bool left = false;
    const std::string bytes = tcp_->readAvailable(left);
    const double t = log_.now();
    for (const auto& line : tcpAssembler_.feed(bytes)) emit(receiver_.handleLine(line, t, !o_.replayPath.empty()));
    if (left) log_.write("event", "tcp-client-disconnected");
}

void Simulation::readCommands() {
    const std::string bytes = dev_.readAvailable();
    if (bytes.empty()) return;
    const double t = log_.now();
    for (const auto& line : assembler_.feed(bytes)) emit(receiver_.handleLine(line, t, !o_.replayPath.empty()));
}

void Simulation::emit(const Step& step) {
    std::string bytes;
    struct Written {
        const Emission* e;
        std::string damage;
    };
    std::vector<Written> milestones;
    for (const auto& e : step.out) {
        FaultInjector::Result r = faults_.render(e);
        bytes += r.bytes;
        if (!e.milestone.empty()) milestones.push_back({&e, r.damage});
    }
    const bool present = clientPresent();
    size_t dropped = 0;
    if (!bytes.empty()) {
        const size_t onTerminal = dev_.write(bytes);
        const size_t onTcp = tcp_ ? tcp_->write(bytes) : 0;
        dropped = std::max(dev_.clientPresent() ? onTerminal : 0, tcp_ && tcp_->clientPresent() ? onTcp : 0);
    }
    logNotes(step);
    for (const auto& m : milestones) {
        std::string text = m.e->milestone;
        if (!std::isnan(m.e->origin)) {
            char buf[48];
            std::snprintf(buf, sizeof buf, " after=%.3f", log_.now() - m.e->origin);
            text += buf;
        }
        if (!m.damage.empty()) text += " damaged=" + m.damage;
        if (!present) text += " no-client";
        log_.write("event", text);
    }
    if (present && dropped > 0 && !overflowing_)
        log_.write("event", "output-dropped " + std::to_string(dropped) + " bytes: the client is not reading");
    overflowing_ = present && dropped > 0;
}

std::string Simulation::run(int signalFd) {
    logNotes(receiver_.start());
    const double durationEnd = o_.durationSeconds > 0 ? o_.durationSeconds : kNever;
    const double hangupAt = o_.hangupAfterSeconds > 0 ? o_.hangupAfterSeconds : kNever;
    for (;;) {
        double deadline = std::min({source().nextDue(), durationEnd, hangupAt});
        if (!dev_.clientPresent() && dev_.watchFd() < 0)
            deadline = std::min(deadline, log_.now() + kClientCheckSeconds);
        pollfd fds[5] = {{signalFd, POLLIN, 0},
                         {dev_.watchFd(), POLLIN, 0},
                         {-1, POLLIN, 0},
                         {tcp_ ? tcp_->listenFd() : -1, POLLIN, 0},
                         {tcp_ ? tcp_->clientFd() : -1, POLLIN, 0}};
        // Without a client the master reports a hang-up all the time; it is
        // watched only while one is there, so the loop never spins.
        if (dev_.clientPresent()) fds[2].fd = dev_.masterFd();
        poll(fds, 5, pollTimeout(deadline));
        if (fds[0].revents & POLLIN) return "signal";
        if (fds[1].revents & POLLIN) dev_.drainWatch();
        if (dev_.refresh()) log_.write("event", dev_.clientPresent() ? "client-connected" : "client-disconnected");
        serveTcp(fds[3], fds[4]);
        // A recording is played to whoever listens, from its first line.
        if (clientPresent() && !replay_.begun()) replay_.begin(log_.now());
        readCommands();
        const double t = log_.now();
        if (t >= hangupAt) return "hangup";
        if (t >= durationEnd) return "duration";
        emit(source().advance(t));
        if (!o_.replayPath.empty() && replay_.finished()) return "replay-end";
    }
}

int runSim(const SimOptions& o) {
    SignalFd signals;
    CommandLog log(std::chrono::steady_clock::now());
    std::string error;
    // The recording is checked before the terminal exists, so a file that
    // cannot be played never leaves a terminal announced.
    ReplaySource replay(1.0 / o.rateHz, o.replayLoop);
    Step opening;
    if (!o.replayPath.empty() && !replay.open(o.replayPath, error, opening)) {
        std::fprintf(stderr, "receiver-sim: %s\n", error.c_str());
        return 1;
    }
    PtyDevice dev;
    DeviceLink link;
    std::optional<TcpService> tcp;
    if (o.tcpPort >= 0) tcp.emplace();
    if (!log.open(o.commandLogPath, error) || !dev.open(error) || (tcp && !tcp->open(o.tcpPort, error)) ||
        (!o.linkPath.empty() && !link.create(dev.slavePath(), o.linkPath, error))) {
        std::fprintf(stderr, "receiver-sim: %s\n", error.c_str());
        return 1;
    }
    const double wall = wallClockNow();
    // From the system clock the epochs fall on whole UTC seconds, as a module's do.
    const double utcAtZero = o.haveStartTime ? o.startTimeUtc : wall;
    const double firstEpoch = o.haveStartTime ? 0.0 : std::ceil(wall) - wall;
    Simulation simulation(o, log, dev, tcp ? &*tcp : nullptr, replay, utcAtZero, firstEpoch);
    simulation.logNotes(opening);
    std::printf("%s\n", dev.slavePath().c_str());
    if (tcp) std::printf("tcp 127.0.0.1:%u\n", static_cast<unsigned>(tcp->port()));
    std::fflush(stdout);
    log.write("event", "start " + dev.slavePath() + " seed " + std::to_string(o.seed));

    const std::string reason = simulation.run(signals.fd());
    log.write("event", "exit " + reason);
    if (reason != "hangup") poll(nullptr, 0, kDrainMilliseconds);
    dev.hangUp();
    link.remove();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    sim::SimOptions options;
    const sim::ParseOutcome parsed = sim::parseOptions(argc, argv, options);
    if (parsed.kind == sim::ParseOutcome::Help) {
        std::fputs(sim::usageText(), stdout);
        return 0;
    }
    if (parsed.kind == sim::ParseOutcome::Version) {
        std::fputs(cli::versionText("receiver-sim").c_str(), stdout);
        return 0;
    }
    if (parsed.kind == sim::ParseOutcome::Error) {
        std::fprintf(stderr, "%s (see --help)\n", parsed.message.c_str());  // the message names the program
        return cli::kExitUsage;
    }
    return runSim(options);
}
