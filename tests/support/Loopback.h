#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <string>

#include "Tty.h"

// Loopback sockets for tests that play a serial-to-network bridge, a
// receiver with an Ethernet port or a sender of datagrams.
struct LoopbackSocket {
    serial::UniqueFd fd;
    std::uint16_t port = 0;
    std::string url(const char* scheme = "tcp") const;  // "tcp://127.0.0.1:PORT"
};

// Bound to 127.0.0.1 on a port the system picks; a stream socket listens
// with `backlog` (0: the queue is full after one waiting connection, and
// further handshakes go unanswered).
LoopbackSocket loopbackSocket(int type = SOCK_STREAM, int backlog = 4);
sockaddr_in loopbackAddress(std::uint16_t port);
// A port nobody uses right now, for a daemon or an open to take.
std::uint16_t freeLoopbackPort(int type = SOCK_STREAM);
// A connection waiting on `listener` within timeoutMs, or an invalid fd.
serial::UniqueFd acceptWithin(int listener, int timeoutMs = 5000);
