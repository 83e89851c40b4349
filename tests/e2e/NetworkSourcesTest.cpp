// Receivers behind a network, with the real peers users put there: gpsd
// owning receiver-sim's terminal, ser2net bridging it to TCP, receiver-sim's
// own TCP service, and a bridge that drops the connection mid-stream.
// Daemons run on loopback, on ports picked now, and are stopped by the test.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <map>
#include <string>
#include <thread>

#include "Checksum.h"
#include "FakePrompts.h"
#include "Loopback.h"
#include "MainWindow.h"
#include "PortOpener.h"
#include "SimProcess.h"
#include "Tty.h"

using console::MainWindow;
using console::Source;

namespace {

const QString kBin = QStringLiteral(VANTEL_BIN_DIR);
const char* const kGpsd = "/usr/sbin/gpsd";
const char* const kSer2net = "/usr/sbin/ser2net";
const QStringList kSky = {"--start-time", "2024-05-01T08:30:00Z", "--lat", "48.1173", "--lon", "-121.5", "--seed", "3"};

bool accepting(std::uint16_t port, int timeoutMs) {
    return QTest::qWaitFor(
        [port] {
            serial::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
            const sockaddr_in a = loopbackAddress(port);
            return ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
        },
        timeoutMs);
}

// A program of the test's, ended (TERM, then KILL) when the test ends.
struct Daemon {
    ~Daemon() { stop(); }
    bool start(const QString& program, const QStringList& args) {
        p.setProgram(program);
        p.setArguments(args);
        p.start();
        return p.waitForStarted(5000);
    }
    // The next line of its standard output.
    QString line() {
        while (!p.canReadLine() && p.waitForReadyRead(5000)) {
        }
        return QString::fromLocal8Bit(p.readLine()).trimmed();
    }
    void stop() {
        if (p.state() == QProcess::NotRunning) return;
        p.terminate();
        if (!p.waitForFinished(3000)) {
            p.kill();
            p.waitForFinished(3000);
        }
    }
    QProcess p;
};

QString utcOf(const QString& epoch) {
    static const QRegularExpression re(QStringLiteral("\"utc\":\"([^\"]+)\""));
    return re.match(epoch).captured(1);
}

std::map<QString, QString> epochsByUtc(const QStringList& lines) {
    std::map<QString, QString> out;
    for (const QString& l : lines)
        if (!utcOf(l).isEmpty()) out[utcOf(l)] = l;
    return out;
}

QStringList decodeFile(const QString& path) {
    QProcess decode;
    decode.start(kBin + "/vantel-decode", {path});
    decode.waitForFinished(10000);
    return QString::fromUtf8(decode.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

void openAndWait(MainWindow& w, const QString& source) {
    w.selectPort(source, 9600);
    w.openClose();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.connecting(); }, 15000));
    ASSERT_EQ(w.openSource(), Source::port)
        << w.controls().statusLine->text().toStdString() << " " << w.controls().statusLine->toolTip().toStdString();
}

QString simulatorLog(const QTemporaryDir& dir) {
    QFile log(dir.filePath("commands.log"));
    return log.open(QIODevice::ReadOnly) ? QString::fromLatin1(log.readAll()) : QString();
}

TEST(GpsdSource, DecoderAndWindowSeeExactlyWhatTheSimulatorSent) {
    if (access(kGpsd, X_OK) != 0) GTEST_SKIP() << "gpsd is not installed (scripts/bootstrap)";
    // The same sky twice: one receiver behind gpsd, one read directly.
    Daemon sim;
    ASSERT_TRUE(sim.start(kBin + "/receiver-sim", kSky));
    const QString pty = sim.line();
    ASSERT_FALSE(pty.isEmpty());
    SimProcess reference;
    std::vector<std::string> args;
    for (const QString& a : kSky) args.push_back(a.toStdString());
    ASSERT_TRUE(reference.start(args));
    ASSERT_TRUE(reference.openClient());
    // Read all along: a terminal nobody reads fills, and the simulator drops.
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done.load()) reference.readFor(SimProcess::ms(100));
    });
    struct Join {
        std::atomic<bool>& done;
        std::thread& t;
        ~Join() {
            done = true;
            if (t.joinable()) t.join();
        }
    } join{done, reader};

    const std::uint16_t port = freeLoopbackPort();
    Daemon gpsd;
    // -n: open the receiver at once; gpsd probes it with a few drivers'
    // queries and settings first, which the simulator ignores.
    ASSERT_TRUE(gpsd.start(kGpsd, {"-N", "-n", "-S", QString::number(port), pty}));
    ASSERT_TRUE(accepting(port, 10000)) << "gpsd did not listen";
    const QString source = QStringLiteral("gpsd://127.0.0.1:%1").arg(port);

    MainWindow w;
    openAndWait(w, source);
    EXPECT_FALSE(w.controls().coldButton->isEnabled()) << "a read-only source takes no commands";
    // gpsd probes the line for a few seconds before it passes sentences on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.controls().latHemisphere->text() == "N048"; }, 20000));

    QProcess decode;
    decode.start(kBin + "/vantel-decode", {"--port", source});
    ASSERT_TRUE(decode.waitForStarted(5000));
    QTest::qWait(5000);
    decode.terminate();  // stops like Ctrl+C: the epoch under way is written too
    ASSERT_TRUE(QTest::qWaitFor([&] { return decode.state() == QProcess::NotRunning; }, 5000));
    EXPECT_EQ(decode.exitCode(), 0) << decode.readAllStandardError().toStdString();
    QStringList viaGpsd = QString::fromUtf8(decode.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);

    QTest::qWait(1500);
    done = true;
    reader.join();
    QTemporaryDir dir;
    QFile direct(dir.filePath("direct.nmea"));
    ASSERT_TRUE(direct.open(QIODevice::WriteOnly));
    direct.write(reference.received().data(), static_cast<qint64>(reference.received().size()));
    direct.close();
    const std::map<QString, QString> sent = epochsByUtc(decodeFile(direct.fileName()));

    // The first and last epochs of either side may be cut by its start or end.
    ASSERT_GE(viaGpsd.size(), 4) << "gpsd passed on too little";
    viaGpsd = viaGpsd.mid(1, viaGpsd.size() - 2);
    int compared = 0;
    for (const QString& epoch : viaGpsd) {
        const auto it = sent.find(utcOf(epoch));
        if (it == sent.end() || it == sent.begin() || std::next(it) == sent.end()) continue;
        EXPECT_EQ(epoch.toStdString(), it->second.toStdString());
        ++compared;
    }
    EXPECT_GE(compared, 3);
    ASSERT_FALSE(viaGpsd.isEmpty());
    EXPECT_NE(viaGpsd.last().indexOf("\"lat\":48.1173"), -1) << viaGpsd.last().toStdString();

    const auto& c = w.controls();
    EXPECT_EQ(c.latHemisphere->text(), "N048");
    EXPECT_EQ(c.lonHemisphere->text(), "W121");
    EXPECT_EQ(c.inViewCount->text().toInt(), viaGpsd.last().count("\"svid\""));
    EXPECT_EQ(c.fix->text(), "3D");
}

TEST(Ser2netBridge, ColdStartReachesTheReceiverAndTheWindowTimesTheFix) {
    if (access(kSer2net, X_OK) != 0) GTEST_SKIP() << "ser2net is not installed (scripts/bootstrap)";
    QTemporaryDir dir;
    Daemon sim;
    ASSERT_TRUE(sim.start(kBin + "/receiver-sim",
                          kSky + QStringList{"--ttff-cold", "3", "--command-log", dir.filePath("commands.log")}));
    const QString pty = sim.line();
    ASSERT_FALSE(pty.isEmpty());
    const std::uint16_t port = freeLoopbackPort();
    // A private configuration: raw TCP on loopback to the terminal.
    QFile config(dir.filePath("ser2net.yaml"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral("connection: &sim\n"
                                "  accepter: tcp,127.0.0.1,%1\n"
                                "  connector: serialdev,%2,9600n81,local\n"
                                "  options:\n"
                                "    kickolduser: true\n")
                     .arg(port)
                     .arg(pty)
                     .toUtf8());
    config.close();
    Daemon ser2net;
    ASSERT_TRUE(ser2net.start(kSer2net, {"-n", "-d", "-c", config.fileName()}));
    ASSERT_TRUE(accepting(port, 10000)) << "ser2net did not listen";
    // The probe above was a client too; ser2net hands the line to the next one.
    QTest::qWait(200);

    MainWindow w;
    openAndWait(w, QStringLiteral("tcp://127.0.0.1:%1").arg(port));
    const auto& c = w.controls();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.fix->text() == "3D"; }, 10000));
    ASSERT_TRUE(c.coldButton->isEnabled());
    c.coldButton->click();
    EXPECT_EQ(c.statusLine->text(), "TTFF Cold Start");
    ASSERT_TRUE(QTest::qWaitFor([&] { return simulatorLog(dir).contains("restart-received COLD"); }, 5000))
        << simulatorLog(dir).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.receiverStatus().ttffRunning; }, 20000));
    EXPECT_NE(c.fix->text(), "NA");
    // Counted from the receiver's version announcement after the restart,
    // in whole seconds of a one-second tick.
    const auto moment = [&](const char* event) {
        const QRegularExpression re(QStringLiteral("event %1 after=([0-9.]+)").arg(QLatin1String(event)));
        const QRegularExpressionMatch m = re.match(simulatorLog(dir));
        return m.hasMatch() ? m.captured(1).toDouble() : -1.0;
    };
    const double fix = moment("first-2d-fix-sent");
    const double announced = moment("version-reply-sent");
    ASSERT_GT(fix, 0);
    ASSERT_GE(announced, 0);
    EXPECT_NEAR(static_cast<double>(w.receiverStatus().ttffSeconds), fix - announced, 1.1);
    EXPECT_EQ(
        c.ttffField->text(),
        QStringLiteral("00:00:%1").arg(static_cast<int>(w.receiverStatus().ttffSeconds), 2, 10, QLatin1Char('0')));
}

TEST(SimulatorTcp, ServesTheReceiverAndTakesCommandsFromTheConnection) {
    QTemporaryDir dir;
    Daemon sim;
    ASSERT_TRUE(sim.start(kBin + "/receiver-sim", {"--tcp", "0", "--command-log", dir.filePath("commands.log")}));
    ASSERT_FALSE(sim.line().isEmpty());
    const QString served = sim.line();
    ASSERT_TRUE(served.startsWith("tcp 127.0.0.1:")) << served.toStdString();
    MainWindow w;
    openAndWait(w, "tcp://" + served.mid(4));
    w.controls().versionButton->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.controls().version->text() == "1.2"; }, 10000));
    EXPECT_TRUE(simulatorLog(dir).contains("tcp-client-connected"));
    EXPECT_TRUE(simulatorLog(dir).contains("PKTVL600"));
}

// A bridge the test plays: it sends, then drops the connection mid-sentence.
class DroppingBridge : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(listener.fd.valid());
        source = QString::fromStdString(listener.url());
        auto fake = std::make_unique<FakePrompts>();
        prompts = fake.get();
        w.setPrompts(std::move(fake));
    }
    serial::UniqueFd acceptOne() { return acceptWithin(listener.fd.get()); }

    QTemporaryDir dir;
    LoopbackSocket listener = loopbackSocket();
    QString source;
    MainWindow w;
    FakePrompts* prompts = nullptr;
};

TEST_F(DroppingBridge, LosesNothingThatArrivedAndLeavesTheWindowUsable) {
    std::string sent;
    for (int i = 0; sent.size() < 200000; ++i)
        sent += nmea::withChecksum("$GPGGA,0830" + std::to_string(10 + i % 50) +
                                   ".00,4807.0380,N,12130.0000,W,1,08,0.9,545.4,M,46.9,M,,") +
                "\r\n";
    sent += "$GPRMC,083059.00,A,4807.0";  // cut off by the drop
    openAndWait(w, source);
    serial::UniqueFd peer = acceptOne();
    ASSERT_TRUE(peer.valid());
    prompts->savePath = dir.filePath("log.nmea");
    w.controls().logButton->click();
    ASSERT_TRUE(w.logging());
    std::thread bridge([&] {
        ASSERT_EQ(::send(peer.get(), sent.data(), sent.size(), MSG_NOSIGNAL), static_cast<ssize_t>(sent.size()));
        peer.reset();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.openSource() == Source::none; }, 10000));
    bridge.join();
    EXPECT_EQ(w.controls().statusLine->text(), source + " closed!\r\n");
    EXPECT_EQ(w.controls().openButton->text(), "OPEN");
    w.controls().logButton->click();
    QFile log(prompts->savePath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    EXPECT_EQ(logged.size(), static_cast<qsizetype>(sent.size()));
    EXPECT_TRUE(logged == QByteArray::fromStdString(sent));

    // Usable: the same source opens again and reads on.
    openAndWait(w, source);
    peer = acceptOne();
    ASSERT_TRUE(peer.valid());
    const std::string more =
        nmea::withChecksum("$GPGGA,083100.00,4807.0380,N,12130.0000,W,1,08,0.9,545.4,M,46.9,M,,") + "\r\n";
    ::send(peer.get(), more.data(), more.size(), MSG_NOSIGNAL);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.controls().latHemisphere->text() == "N048"; }, 5000));
}

TEST_F(DroppingBridge, ReconnectsWithGrowingPausesWhenAskedTo) {
    views::setReconnectEnabled(true);
    openAndWait(w, source);
    serial::UniqueFd peer = acceptOne();
    ASSERT_TRUE(peer.valid());
    peer.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.openSource() == Source::none; }, 5000));
    // The pause is the timer's; the test does not sit through it.
    w.onReconnectTimer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.openSource() == Source::port; }, 5000));
    EXPECT_TRUE(acceptOne().valid());
    views::setReconnectEnabled(false);
    EXPECT_EQ(views::PortOpener::reconnectDelayMs(0), 1000);
    EXPECT_EQ(views::PortOpener::reconnectDelayMs(3), 8000);
    EXPECT_EQ(views::PortOpener::reconnectDelayMs(40), 30000);
}

TEST_F(DroppingBridge, AnUnansweredConnectKeepsTheWindowFreeAndCloseEndsIt) {
    // A full accept queue leaves later handshakes unanswered.
    LoopbackSocket full = loopbackSocket(SOCK_STREAM, 0);
    const sockaddr_in a = loopbackAddress(full.port);
    std::vector<serial::UniqueFd> queued;
    for (int i = 0; i < 4; ++i) {
        queued.emplace_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        ::connect(queued.back().get(), reinterpret_cast<const sockaddr*>(&a), sizeof a);
    }
    const QString blackHole = QString::fromStdString(full.url());
    w.selectPort(blackHole, 9600);
    // Back from OPEN while the handshake hangs: the window was never held.
    w.openClose();
    EXPECT_TRUE(w.connecting());
    EXPECT_EQ(w.controls().statusLine->text(), blackHole + " connecting...\r\n");
    EXPECT_EQ(w.controls().openButton->text(), "CLOSE");
    w.openClose();
    EXPECT_FALSE(w.connecting());
    EXPECT_EQ(w.openSource(), Source::none);
    EXPECT_EQ(w.controls().openButton->text(), "OPEN");

    // A refused connection says so, with the reason for those who look.
    full.fd.reset();
    w.openClose();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.connecting(); }, 5000));
    EXPECT_EQ(w.controls().statusLine->text(), blackHole + " open ERR!");
    EXPECT_TRUE(w.controls().statusLine->toolTip().contains("cannot connect"))
        << w.controls().statusLine->toolTip().toStdString();
}

TEST(TtffOnNetwork, ACampaignRunsOverTheSimulatorsTcpService) {
    QTemporaryDir dir;
    Daemon sim;
    ASSERT_TRUE(sim.start(kBin + "/receiver-sim", {"--tcp", "0", "--ttff-hot", "1", "--restart-pause", "0.2",
                                                   "--command-log", dir.filePath("commands.log")}));
    ASSERT_FALSE(sim.line().isEmpty());
    const QString served = sim.line();
    QProcess ttff;
    ttff.start(kBin + "/vantel-ttff",
               {"--port", "tcp://" + served.mid(4), "--mode", "hot", "--runs", "2", "--pause", "0", "--timeout", "10"});
    ASSERT_TRUE(ttff.waitForFinished(30000));
    EXPECT_EQ(ttff.exitCode(), 0) << ttff.readAllStandardError().toStdString();
    EXPECT_TRUE(QString::fromLocal8Bit(ttff.readAllStandardOutput()).contains("runs 2, fixes 2"));
    EXPECT_EQ(simulatorLog(dir).count("restart-received HOT"), 2);
}

TEST(TtffOnNetwork, ReadOnlySourcesAreRefusedBeforeAnyRestart) {
    for (const char* source : {"udp://:10110", "gpsd://127.0.0.1"}) {
        QProcess ttff;
        ttff.start(kBin + "/vantel-ttff", {"--port", source, "--mode", "cold", "--runs", "1"});
        ASSERT_TRUE(ttff.waitForFinished(10000));
        EXPECT_EQ(ttff.exitCode(), 2) << source;
        EXPECT_TRUE(QString::fromLocal8Bit(ttff.readAllStandardError()).contains("read-only")) << source;
    }
}

}  // namespace
