#include "PostgresServer.h"

#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "Processes.h"

namespace {

constexpr char kBin[] = "/usr/lib/postgresql/15/bin/";
constexpr char kRunUser[] = "/usr/sbin/runuser";
constexpr char kUser[] = "vantel";
constexpr int kStepTimeoutMs = 60000;

int freeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

std::string madeUpPassword() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    std::string text;
    for (int i = 0; i < 24; ++i) text += "abcdefghijkmnpqrstuvwxyz23456789"[random() % 32];
    return text;
}

}  // namespace

PostgresServer::~PostgresServer() {
    stop();
}

bool PostgresServer::run(const std::string& program, const std::string& args, std::string& why) {
    // runuser takes the command as one shell line; every piece of it is ours.
    const std::string line = std::string(kBin) + program + " " + args;
    const ProgramResult r = runAs_.empty()
                                ? runProgram("/bin/sh", {"-c", line}, kStepTimeoutMs)
                                : runProgram(kRunUser, {"-u", runAs_, "--", "/bin/sh", "-c", line}, kStepTimeoutMs);
    if (r.status == 0) return true;
    why = program + " failed: " + r.err + r.out;
    return false;
}

bool PostgresServer::start(std::string& why) {
    if (access((std::string(kBin) + "initdb").c_str(), X_OK) != 0) {
        why = "PostgreSQL 15 is not installed (" + std::string(kBin) + ")";
        return false;
    }
    const passwd* nobody = nullptr;
    if (geteuid() == 0) {
        nobody = getpwnam("nobody");
        if (!nobody || access(kRunUser, X_OK) != 0) {
            why = "running as root without a user nobody or runuser to start PostgreSQL as";
            return false;
        }
        runAs_ = "nobody";
    }
    char pattern[] = "/tmp/vantel-pg-XXXXXX";
    if (!mkdtemp(pattern)) {
        why = "cannot make a folder for the server";
        return false;
    }
    root_ = pattern;
    password_ = madeUpPassword();
    std::filesystem::create_directory(root_ + "/socket");
    std::ofstream(root_ + "/pwfile") << password_ << "\n";
    chmod((root_ + "/pwfile").c_str(), 0600);
    if (nobody) {
        for (const char* p : {"", "/socket", "/pwfile"})
            if (chown((root_ + p).c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
                why = "cannot hand the server's folder to nobody";
                return false;
            }
    }
    port_ = freeLoopbackPort();
    const std::string data = root_ + "/data";
    if (!run("initdb",
             "-D " + data + " -U " + kUser + " --auth=scram-sha-256 --pwfile=" + root_ +
                 "/pwfile --no-sync -E UTF8 >/dev/null",
             why))
        return false;
    std::filesystem::remove(root_ + "/pwfile");
    const std::string options = "-c listen_addresses=127.0.0.1 -c port=" + std::to_string(port_) +
                                " -c unix_socket_directories=" + root_ + "/socket -c fsync=off";
    if (!run("pg_ctl", "-D " + data + " -l " + root_ + "/log -w -t 30 -o '" + options + "' start", why)) return false;
    running_ = true;
    return true;
}

void PostgresServer::stop() {
    if (running_) {
        std::string why;
        run("pg_ctl", "-D " + root_ + "/data -m immediate -w -t 30 stop", why);
        running_ = false;
    }
    if (!root_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
        root_.clear();
    }
}

std::string PostgresServer::url() const {
    return "postgresql://" + std::string(kUser) + "@127.0.0.1:" + std::to_string(port_) + "/postgres";
}
