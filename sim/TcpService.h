#pragma once

#include <cstdint>
#include <string>

#include "Tty.h"

namespace sim {

// The simulated receiver served on 127.0.0.1 as well, the way a
// serial-to-network bridge or a receiver with an Ethernet port offers it:
// one client at a time gets the output and may send commands. Output for a
// client that does not read is dropped, as on the terminal.
class TcpService {
public:
    // port 0: the system picks one (see port()).
    bool open(std::uint16_t port, std::string& error);
    std::uint16_t port() const { return port_; }
    int listenFd() const { return listen_.get(); }
    int clientFd() const { return client_.get(); }
    bool clientPresent() const { return client_.valid(); }

    // Takes a waiting connection; one that comes while a client is there is
    // closed at once. True when a client arrived.
    bool accept();
    // What the client sent; a closed connection drops the client (`left`).
    std::string readAvailable(bool& left);
    // Writes what the connection takes; returns the number of bytes dropped.
    size_t write(const std::string& bytes);

private:
    serial::UniqueFd listen_;
    serial::UniqueFd client_;
    std::uint16_t port_ = 0;
};

}  // namespace sim
