// Network sources behind the port object: names, gpsd's report lines, and
// the bytes of a loopback connection read exactly as a device's.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "DrainWaiting.h"
#include "Loopback.h"
#include "NetworkSource.h"
#include "NotifyingSerialPort.h"

using namespace serial;

namespace {

TEST(SourceAddress, ParsesTheThreeFormsAndRefusesTheRest) {
    struct Row {
        const char* name;
        bool ok;
        SourceKind kind;
        const char* host;
        int port;
    };
    const Row rows[] = {
        {"tcp://127.0.0.1:4001", true, SourceKind::tcp, "127.0.0.1", 4001},
        {"TCP://bridge.local:23/", true, SourceKind::tcp, "bridge.local", 23},
        {"tcp://[::1]:4001", true, SourceKind::tcp, "::1", 4001},
        {"udp://:10110", true, SourceKind::udp, "", 10110},
        {"udp://0.0.0.0:10110", true, SourceKind::udp, "0.0.0.0", 10110},
        {"gpsd://localhost", true, SourceKind::gpsd, "localhost", 2947},
        {"gpsd://localhost:2948", true, SourceKind::gpsd, "localhost", 2948},
        {"tcp://host", false, {}, "", 0},   // a client needs a port
        {"tcp://:4001", false, {}, "", 0},  // and a host
        {"tcp://host:0", false, {}, "", 0},
        {"tcp://host:65536", false, {}, "", 0},
        {"tcp://host:40a1", false, {}, "", 0},
        {"udp://", false, {}, "", 0},
        {"tcp://ho;st:1", false, {}, "", 0},  // no host has a ';'
        {"tcp://$(reboot):1", false, {}, "", 0},
        {"tcp://host/path:1", false, {}, "", 0},
        {"tcp://[::1:1", false, {}, "", 0},
        {"http://host:80", false, {}, "", 0},
    };
    for (const Row& r : rows) {
        SourceAddress a;
        std::string error;
        EXPECT_EQ(parseSourceAddress(r.name, a, error), r.ok) << r.name << ": " << error;
        if (!r.ok) {
            EXPECT_FALSE(error.empty()) << r.name;
            continue;
        }
        EXPECT_EQ(a.kind, r.kind) << r.name;
        EXPECT_EQ(a.host, r.host) << r.name;
        EXPECT_EQ(a.port, r.port) << r.name;
        EXPECT_EQ(a.readOnly(), r.kind != SourceKind::tcp) << r.name;
    }
    for (const char* device : {"COM1", "/dev/ttyUSB0", "/tmp/a://b", "://x"}) EXPECT_FALSE(isNetworkSourceName(device));
}

TEST(GpsdStreamFilter, KeepsEverySentenceByteWhateverTheChunking) {
    const std::string stream =
        "{\"class\":\"VERSION\",\"release\":\"3.22\"}\r\n"
        "{\"class\":\"DEVICES\",\"devices\":[]}\r\n"
        "$GPGGA,212624.00,2500.0000,N,12100.0000,E,1,07,1.1,50.0,M,16.0,M,,*5D\r\n"
        "{\"class\":\"WATCH\",\"enable\":true}\r\n"
        "$GPRMC,212624.00,A,2500.0000,N,12100.0000,E,0.0,0.0,251226,,,A*5A\r\n"
        "\r\n"
        "$GPGSA,A,3,05,20,,,,,,,,,,,1.7,1.1,1.4*35";
    const std::string expected =
        "$GPGGA,212624.00,2500.0000,N,12100.0000,E,1,07,1.1,50.0,M,16.0,M,,*5D\r\n"
        "$GPRMC,212624.00,A,2500.0000,N,12100.0000,E,0.0,0.0,251226,,,A*5A\r\n"
        "\r\n"
        "$GPGSA,A,3,05,20,,,,,,,,,,,1.7,1.1,1.4*35";
    for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{17}, stream.size()}) {
        GpsdStreamFilter filter;
        std::string out;
        for (std::size_t at = 0; at < stream.size(); at += chunk) {
            std::string piece = stream.substr(at, chunk);
            piece.resize(filter.filter(piece.data(), piece.size()));
            out += piece;
        }
        EXPECT_EQ(out, expected) << "chunks of " << chunk;
    }
}

struct CountingSink : NotificationSink {
    void post(uint32_t, uint32_t first, uintptr_t) override {
        if (first & kEventError) losses.fetch_add(1);
        count.fetch_add(1);
    }
    std::atomic<int> losses{0};
    std::atomic<int> count{0};
};

std::string drain(SerialPort& port) {
    std::string got;
    drainWaiting(port, 100, 0, [&](std::string_view chunk) { got += chunk; });
    return got;
}

// Reads as a window does: on each notification until a short read; stops at
// the loss. Returns everything read.
std::string readUntilLoss(NotifyingSerialPort& port, CountingSink& sink) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int seen = 0;
    while (std::chrono::steady_clock::now() < deadline && sink.losses.load() == 0) {
        if (sink.count.load() == seen) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        seen = sink.count.load();
        got += drain(port);
    }
    got += drain(port);
    return got;
}

TEST(NetworkPort, ADroppedConnectionIsALossReportedOnlyAfterEverythingThatArrived) {
    const LoopbackSocket bridge = loopbackSocket();
    std::string sent;
    for (int i = 0; sent.size() < 300000; ++i) sent += "$GPGGA,0000" + std::to_string(i) + ",,,,,0,00,,,M,,M,,*66\r\n";
    sent += "$GPRMC,12345";  // cut off mid-sentence
    std::thread peer([&] {
        UniqueFd c = acceptWithin(bridge.fd.get());
        ASSERT_TRUE(c.valid());
        ASSERT_EQ(::send(c.get(), sent.data(), sent.size(), MSG_NOSIGNAL), static_cast<ssize_t>(sent.size()));
    });  // closing the socket is the drop
    NotifyingSerialPort port;
    CountingSink sink;
    ASSERT_EQ(port.openWithOwner(bridge.url(), &sink, 0, 0, 2048, 2048), kOk) << port.networkProblem();
    EXPECT_TRUE(port.isNetwork());
    EXPECT_FALSE(port.readOnly());
    peer.join();
    const std::string got = readUntilLoss(port, sink);
    EXPECT_EQ(got.size(), sent.size());
    EXPECT_TRUE(got == sent);
    // The loss comes once, after the last byte was read: nothing follows it.
    EXPECT_EQ(sink.losses.load(), 1);
    EXPECT_TRUE(port.hungUp());
    EXPECT_EQ(port.close(), kOk);
}

TEST(NetworkPort, CommandsGoBackOverTheConnectionAndLineSettingsAreKept) {
    const LoopbackSocket bridge = loopbackSocket();
    SerialPort port;
    ASSERT_EQ(port.open(bridge.url(), 2048, 2048), kOk) << port.networkProblem();
    UniqueFd peer = acceptWithin(bridge.fd.get());
    ASSERT_TRUE(peer.valid());
    EXPECT_EQ(port.setup(115200, 8, 0, 0), kOk);
    EXPECT_EQ(port.baudRate(), 115200);
    EXPECT_EQ(port.setup(0, 8, 0, 0), EINVAL);
    EXPECT_EQ(port.purge(), kOk);
    EXPECT_EQ(port.writeText("$PSRF101,0,0,0,0,0,0,12,4*1C\r\n"), kOk);
    char buf[64] = {};
    const IoResult r = readWithTimeout(peer.get(), buf, sizeof buf, 5000);
    EXPECT_EQ(std::string(buf, r.count), "$PSRF101,0,0,0,0,0,0,12,4*1C\r\n");
    // Writing to a peer that has gone must not end the program (SIGPIPE).
    peer.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    int32_t rc = kOk;
    for (int i = 0; i < 50 && rc == kOk; ++i) rc = port.writeText(std::string(4096, 'x'));
    EXPECT_EQ(rc, EIO);
}

TEST(NetworkPort, UdpTakesWholeDatagramsAndRefusesToSend) {
    const std::uint16_t free = freeLoopbackPort(SOCK_DGRAM);
    SerialPort port;
    ASSERT_EQ(port.open("udp://127.0.0.1:" + std::to_string(free), 2048, 2048), kOk) << port.networkProblem();
    EXPECT_TRUE(port.readOnly());
    const LoopbackSocket sender = loopbackSocket(SOCK_DGRAM);
    const sockaddr_in to = loopbackAddress(free);
    std::string datagram;
    while (datagram.size() < 1000)
        datagram += "$GPGSV,3,1,12,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45*75\r\n";
    ::sendto(sender.fd.get(), datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    ASSERT_EQ(port.waitEvent(5000), kOk);
    EXPECT_EQ(port.takeEventType(), kEventRxChar);
    EXPECT_TRUE(drain(port) == datagram);
    EXPECT_EQ(port.writeText("$PSRF101*00\r\n"), EROFS);
}

TEST(NetworkConnect, RefusedUnansweredAndCancelledAttemptsEndWithAReason) {
    {
        SourceAddress a;
        std::string error;
        ASSERT_TRUE(parseSourceAddress("tcp://127.0.0.1:" + std::to_string(freeLoopbackPort()), a, error));
        const Connection c = connectSource(a, 5000);
        EXPECT_FALSE(c.fd.valid());
        EXPECT_EQ(c.error, ECONNREFUSED);
        EXPECT_NE(c.why.find("cannot connect to 127.0.0.1:"), std::string::npos) << c.why;
    }
    // A listener whose queue is full drops further handshakes unanswered.
    const LoopbackSocket full = loopbackSocket(SOCK_STREAM, 0);
    std::vector<UniqueFd> queued;
    for (int i = 0; i < 4; ++i) {
        UniqueFd s(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        const sockaddr_in to = loopbackAddress(full.port);
        ::connect(s.get(), reinterpret_cast<const sockaddr*>(&to), sizeof to);
        queued.push_back(std::move(s));
    }
    SourceAddress a;
    std::string error;
    ASSERT_TRUE(parseSourceAddress(full.url(), a, error));
    Connection c = connectSource(a, 300);
    EXPECT_FALSE(c.fd.valid());
    EXPECT_EQ(c.error, ETIMEDOUT);
    EXPECT_NE(c.why.find("in time"), std::string::npos) << c.why;

    WakeFd cancel;
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancel.signal();
    });
    c = connectSource(a, 60000, cancel.fd());
    canceller.join();
    EXPECT_EQ(c.error, ECANCELED);  // not the time-out a minute on
}

TEST(NetworkConnect, ABadNameIsRefusedBeforeAnyConnection) {
    SerialPort port;
    EXPECT_EQ(port.open("tcp://host;reboot:1", 2048, 2048), EINVAL);
    EXPECT_NE(port.networkProblem().find("bad host"), std::string::npos) << port.networkProblem();
    EXPECT_FALSE(port.isOpen());
}

}  // namespace
