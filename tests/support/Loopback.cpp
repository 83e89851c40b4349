#include "Loopback.h"

#include <arpa/inet.h>
#include <poll.h>

LoopbackSocket loopbackSocket(int type, int backlog) {
    LoopbackSocket s;
    s.fd.reset(::socket(AF_INET, type | SOCK_CLOEXEC, 0));
    sockaddr_in a = loopbackAddress(0);
    if (::bind(s.fd.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return LoopbackSocket{};
    if (type == SOCK_STREAM && ::listen(s.fd.get(), backlog) != 0) return LoopbackSocket{};
    socklen_t len = sizeof a;
    getsockname(s.fd.get(), reinterpret_cast<sockaddr*>(&a), &len);
    s.port = ntohs(a.sin_port);
    return s;
}

std::string LoopbackSocket::url(const char* scheme) const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port);
}

sockaddr_in loopbackAddress(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

std::uint16_t freeLoopbackPort(int type) {
    return loopbackSocket(type).port;
}

serial::UniqueFd acceptWithin(int listener, int timeoutMs) {
    pollfd p{listener, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) != 1) return serial::UniqueFd();
    return serial::UniqueFd(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
}
