#include "NetworkSource.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace serial {
namespace {

// gpsd's own protocol: enable the watch and ask for the NMEA stream; raw 1
// passes an NMEA device's sentences on as it sent them.
constexpr std::string_view kGpsdWatch = "?WATCH={\"enable\":true,\"nmea\":true,\"raw\":1};\n";

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool hostCharacter(char c, bool bracketed) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_') return true;
    return bracketed && (c == ':' || c == '%');
}

bool parsePort(std::string_view text, std::uint16_t& port) {
    if (text.empty() || text.size() > 5) return false;
    unsigned value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535) return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

// Splits "HOST:PORT", "[V6]:PORT", "HOST" or ":PORT".
bool splitAuthority(std::string_view authority, std::string& host, std::string_view& port, bool& havePort) {
    havePort = false;
    std::string_view h;
    bool bracketed = false;
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return false;
        h = authority.substr(1, close - 1);
        authority.remove_prefix(close + 1);
        bracketed = true;
        if (!authority.empty() && authority.front() != ':') return false;
    } else {
        const auto colon = authority.find(':');
        h = authority.substr(0, colon);
        authority.remove_prefix(colon == std::string_view::npos ? authority.size() : colon);
    }
    if (!authority.empty()) {
        havePort = true;
        port = authority.substr(1);
    }
    for (char c : h)
        if (!hostCharacter(c, bracketed)) return false;
    host = std::string(h);
    return true;
}

// One thread does the name lookups that are not plain addresses: the lookup
// cannot be interrupted, so a caller that gives up (time-out, cancel) leaves
// it to finish here instead of waiting for it. The thread is joined when the
// program ends.
class Resolver {
public:
    struct Lookup {
        std::string host;
        std::string service;
        addrinfo hints{};
        WakeFd done;
        int rc = 0;
        addrinfo* result = nullptr;
        ~Lookup() {
            if (result) freeaddrinfo(result);
        }
    };

    static Resolver& instance() {
        static Resolver resolver;
        return resolver;
    }

    ~Resolver() {
        {
            std::lock_guard guard(lock_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (worker_.joinable()) worker_.join();
    }

    bool submit(std::shared_ptr<Lookup> lookup) {
        std::lock_guard guard(lock_);
        if (!worker_.joinable()) {
            try {
                worker_ = std::thread([this] { run(); });
            } catch (const std::system_error&) {
                return false;
            }
        }
        queue_.push_back(std::move(lookup));
        wake_.notify_one();
        return true;
    }

private:
    void run() {
        for (;;) {
            std::shared_ptr<Lookup> next;
            {
                std::unique_lock guard(lock_);
                wake_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
                if (stopping_) return;
                next = std::move(queue_.front());
                queue_.pop_front();
            }
            next->rc = getaddrinfo(next->host.c_str(), next->service.c_str(), &next->hints, &next->result);
            next->done.signal();
        }
    }

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Lookup>> queue_;
    bool stopping_ = false;
    std::thread worker_;
};

// Waits for fd to become ready for `events`; 0, ETIMEDOUT or ECANCELED.
int waitReady(int fd, short events, const Deadline& deadline, int cancelFd) {
    for (;;) {
        pollfd p[2] = {{fd, events, 0}, {cancelFd, POLLIN, 0}};
        const int ready = poll(p, cancelFd >= 0 ? 2 : 1, deadline.pollMs());
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return errno;
        if (cancelFd >= 0 && (p[1].revents & POLLIN)) return ECANCELED;
        if (ready == 0) return ETIMEDOUT;
        return 0;
    }
}

struct Resolved {
    std::shared_ptr<Resolver::Lookup> lookup;
    int error = 0;
    std::string why;
};

Resolved resolve(const SourceAddress& a, const Deadline& deadline, int cancelFd) {
    Resolved r;
    auto lookup = std::make_shared<Resolver::Lookup>();
    lookup->host = a.host;
    lookup->service = std::to_string(a.port);
    lookup->hints.ai_socktype = a.kind == SourceKind::udp ? SOCK_DGRAM : SOCK_STREAM;
    lookup->hints.ai_flags = AI_NUMERICSERV | (a.kind == SourceKind::udp ? AI_PASSIVE : AI_ADDRCONFIG);
    const char* node = a.host.empty() ? nullptr : lookup->host.c_str();
    // Plain addresses (and the listening udp form) need no lookup at all.
    addrinfo numeric = lookup->hints;
    numeric.ai_flags |= AI_NUMERICHOST;
    int rc = getaddrinfo(node, lookup->service.c_str(), &numeric, &lookup->result);
    if (rc == EAI_NONAME && node != nullptr) {
        if (!Resolver::instance().submit(lookup)) {
            r.error = EAGAIN;
            r.why = "cannot resolve " + a.host + ": no thread for the lookup";
            return r;
        }
        if (int e = waitReady(lookup->done.fd(), POLLIN, deadline, cancelFd)) {
            r.error = e;
            r.why = e == ECANCELED ? "cancelled" : "no answer for " + a.host + " in time";
            return r;
        }
        rc = lookup->rc;
    }
    if (rc != 0) {
        r.error = rc == EAI_SYSTEM ? errno : EHOSTUNREACH;
        r.why = "cannot resolve " + a.host + ": " + gai_strerror(rc);
        return r;
    }
    r.lookup = std::move(lookup);
    return r;
}

int sendAll(int fd, std::string_view bytes, const Deadline& deadline, int cancelFd) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return errno;
        if (int e = waitReady(fd, POLLOUT, deadline, cancelFd)) return e;
    }
    return 0;
}

int connectOne(const addrinfo& ai, const Deadline& deadline, int cancelFd, UniqueFd& out) {
    UniqueFd fd(::socket(ai.ai_family, ai.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai.ai_protocol));
    if (!fd.valid()) return errno;
    const int on = 1;
    setsockopt(fd.get(), SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    if (::connect(fd.get(), ai.ai_addr, ai.ai_addrlen) != 0) {
        if (errno != EINPROGRESS) return errno;
        if (int e = waitReady(fd.get(), POLLOUT, deadline, cancelFd)) return e;
        int soError = 0;
        socklen_t len = sizeof soError;
        if (getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &soError, &len) != 0) return errno;
        if (soError != 0) return soError;
    }
    out = std::move(fd);
    return 0;
}

int bindOne(const addrinfo& ai, UniqueFd& out) {
    UniqueFd fd(::socket(ai.ai_family, ai.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai.ai_protocol));
    if (!fd.valid()) return errno;
    // The IPv6 wildcard takes IPv4 senders too, so "udp://:PORT" hears both.
    const int off = 0;
    if (ai.ai_family == AF_INET6) setsockopt(fd.get(), IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    if (::bind(fd.get(), ai.ai_addr, ai.ai_addrlen) != 0) return errno;
    out = std::move(fd);
    return 0;
}

std::string endpoint(const SourceAddress& a) {
    const bool v6 = a.host.find(':') != std::string::npos;
    return (v6 ? "[" + a.host + "]" : a.host) + ":" + std::to_string(a.port);
}

}  // namespace

bool isNetworkSourceName(std::string_view name) {
    const auto sep = name.find("://");
    if (sep == std::string_view::npos || sep == 0) return false;
    return std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(sep),
                       [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

bool parseSourceAddress(std::string_view name, SourceAddress& out, std::string& error) {
    const auto sep = name.find("://");
    if (!isNetworkSourceName(name)) {
        error = "not a network source: " + std::string(name);
        return false;
    }
    const std::string scheme = lower(name.substr(0, sep));
    std::string_view authority = name.substr(sep + 3);
    if (!authority.empty() && authority.back() == '/') authority.remove_suffix(1);
    SourceAddress a;
    if (scheme == "tcp")
        a.kind = SourceKind::tcp;
    else if (scheme == "udp")
        a.kind = SourceKind::udp;
    else if (scheme == "gpsd")
        a.kind = SourceKind::gpsd;
    else {
        error = "unknown kind of source \"" + scheme + "\" (tcp://, udp:// or gpsd://)";
        return false;
    }
    std::string_view portText;
    bool havePort = false;
    if (!splitAuthority(authority, a.host, portText, havePort)) {
        error = "bad host in " + std::string(name);
        return false;
    }
    if (a.host.empty() && a.kind != SourceKind::udp) {
        error = "no host in " + std::string(name);
        return false;
    }
    if (!havePort && a.kind == SourceKind::gpsd) {
        a.port = kGpsdDefaultPort;
    } else if (!havePort || !parsePort(portText, a.port)) {
        error = "a port 1-65535 is needed in " + std::string(name);
        return false;
    }
    out = a;
    return true;
}

Connection connectSource(const SourceAddress& address, int timeoutMs, int cancelFd) {
    Connection c;
    const Deadline deadline(timeoutMs);
    Resolved r = resolve(address, deadline, cancelFd);
    if (r.error) {
        c.error = r.error;
        c.why = r.why;
        return c;
    }
    int last = EHOSTUNREACH;
    for (const addrinfo* ai = r.lookup->result; ai != nullptr && !c.fd.valid(); ai = ai->ai_next) {
        last = address.kind == SourceKind::udp ? bindOne(*ai, c.fd) : connectOne(*ai, deadline, cancelFd, c.fd);
        if (last == ECANCELED || last == ETIMEDOUT) break;
    }
    if (c.fd.valid() && address.kind == SourceKind::gpsd) {
        last = sendAll(c.fd.get(), kGpsdWatch, deadline, cancelFd);
        if (last != 0) c.fd.reset();
    }
    if (!c.fd.valid()) {
        c.error = last;
        const char* verb = address.kind == SourceKind::udp ? "cannot listen on " : "cannot connect to ";
        c.why = last == ECANCELED   ? "cancelled"
                : last == ETIMEDOUT ? std::string("no answer from ") + endpoint(address) + " in time"
                                    : verb + endpoint(address) + ": " + std::strerror(last);
    }
    return c;
}

std::size_t GpsdStreamFilter::filter(char* data, std::size_t n) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = data[i];
        if (state_ == State::lineStart && c != '\r' && c != '\n') state_ = c == '{' ? State::report : State::nmea;
        if (state_ != State::report) data[kept++] = c;
        if (c == '\n') state_ = State::lineStart;
    }
    return kept;
}

}  // namespace serial
