#pragma once

// Receivers behind a network: a serial-to-network bridge or a receiver with
// an Ethernet port (tcp), a phone app sending datagrams (udp), or a gpsd
// that already owns the receiver (gpsd). Their names are URLs; everything
// else names a serial device.
//
//   tcp://HOST:PORT       client; commands go back over the same connection
//   udp://:PORT           listens on every local address (udp://HOST:PORT: on one); read-only
//   gpsd://HOST[:PORT]    gpsd's raw NMEA watch, port 2947 by default; read-only
//
// A name picks a host and a port and nothing else: it is never handed to a
// shell or to another program.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Tty.h"

namespace serial {

enum class SourceKind { device, tcp, udp, gpsd };

inline constexpr std::uint16_t kGpsdDefaultPort = 2947;
// Resolution and connection together; a receiver on a network that does not
// answer in this time is reported as unreachable.
inline constexpr int kConnectTimeoutMs = 10000;

struct SourceAddress {
    SourceKind kind = SourceKind::device;
    std::string host;  // without brackets for an IPv6 literal; may be empty for udp
    std::uint16_t port = 0;

    bool isNetwork() const { return kind != SourceKind::device; }
    // Nothing can be sent to the receiver: no commands, no restarts.
    bool readOnly() const { return kind == SourceKind::udp || kind == SourceKind::gpsd; }
};

// True when `name` has the form "scheme://..." (any scheme: an unknown one is
// then refused by parseSourceAddress rather than opened as a file name).
bool isNetworkSourceName(std::string_view name);

// Parses a source URL. False, with `error` saying what is wrong, for an
// unknown scheme, a missing or bad port, or a host with characters that no
// host name or address has.
bool parseSourceAddress(std::string_view name, SourceAddress& out, std::string& error);

struct Connection {
    UniqueFd fd;      // the connected (tcp, gpsd) or bound (udp) socket
    int error = 0;    // 0, or an errno value (ECANCELED when cancelled)
    std::string why;  // for a window or a terminal: "cannot resolve gps.local: Name or service not known"
};

// Resolves the host and connects (tcp, gpsd: then asks gpsd for its NMEA
// watch) or binds (udp), within timeoutMs in total. cancelFd (optional, a
// WakeFd) ends the attempt early. Runs on any thread; a slow name lookup is
// waited for with the same bounds, so the caller is never held longer.
Connection connectSource(const SourceAddress& address, int timeoutMs, int cancelFd = -1);

// gpsd answers in JSON reports, one per line beginning with '{'; with the
// raw watch the NMEA sentences come between them as received. The filter
// keeps every byte of every other line, across any chunking.
class GpsdStreamFilter {
public:
    // Removes the report lines from data[0..n) in place; returns what is left.
    std::size_t filter(char* data, std::size_t n);

private:
    enum class State { lineStart, report, nmea };
    State state_ = State::lineStart;
};

}  // namespace serial
