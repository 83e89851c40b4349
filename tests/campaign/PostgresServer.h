#pragma once

#include <string>

// A private PostgreSQL server for one test: its own data folder, a socket
// folder of its own and a port on loopback, a password made up at start.
// PostgreSQL refuses to run as root, so under root it runs as `nobody`.
class PostgresServer {
public:
    PostgresServer() = default;
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // False with the reason in `why` (no server installed, no way to run it
    // unprivileged): the caller skips.
    bool start(std::string& why);
    void stop();

    // libpq URL of the server's "postgres" database over loopback TCP,
    // without the password (that goes in PGPASSWORD).
    std::string url() const;
    const std::string& password() const { return password_; }

private:
    bool run(const std::string& program, const std::string& args, std::string& why);

    std::string root_;
    std::string runAs_;  // empty: as ourselves
    std::string password_;
    int port_ = 0;
    bool running_ = false;
};
