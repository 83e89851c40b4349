// The viewer when the receiver goes away, when another program holds the
// port, when the port floods it, when its scan waits are measured, and when
// another local user plants things where its single-instance channel lives.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "FaultSupport.h"
#include "PtyPair.h"
#include "ScanDialog.h"
#include "SetupPanel.h"
#include "SingleInstance.h"
#include "TrafficView.h"
#include "ViewerWindow.h"

namespace reliability {
namespace {

using namespace std::chrono_literals;

bool listHas(const viewer::TrafficView* list, const QString& prefix) {
    for (const QString& line : list->lines())
        if (line.startsWith(prefix)) return true;
    return false;
}

QStringList entries(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

const std::string kGsv = "$GPGSV,1,1,04,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45*7A\r\n";
// In the grid's quadrant, so the device passes it on; 23:59:59 marks it.
const std::string kLastRmc = "$GPRMC,235959,A,2500.0000,N,12100.0000,E,0.0,0.0,010105,,*1C\r\n";

class ViewerFaults : public ::testing::Test {
protected:
    void makeWindow(const std::string& port) {
        viewer::ViewerOptions options;
        options.extraPorts = [port] { return std::vector<std::string>{port}; };
        window = std::make_unique<viewer::ViewerWindow>(options);
        window->selectPort(port);
        setup = window->setupPanel();
    }
    // Opens through the panel, where a message box is expected; returns its text.
    QString openExpectingMessage() {
        QString shown;
        QTimer::singleShot(0, setup, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                detail = box->informativeText();
                box->accept();
            }
        });
        setup->toggleOpen();
        QTest::qWait(0);  // the timer has fired before `shown` goes
        return shown;
    }

    QString detail;  // the reason under the box's own text
    QTemporaryDir dir;
    std::unique_ptr<viewer::ViewerWindow> window;
    viewer::SetupPanel* setup = nullptr;
};

TEST_F(ViewerFaults, DeviceLossClosesTheLinkIdlesAndReopens) {
    const QString link = dir.filePath("gps0");
    SimReceiver sim;
    ASSERT_TRUE(sim.start(link, {"--rate", "5", "--hangup-after", "3"}));
    makeWindow(link.toStdString());
    setup->toggleOpen();
    ASSERT_TRUE(window->device().isOpen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return listHas(setup->trafficList(), "$GPRMC"); }, 10000));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->device().isOpen(); }, 20000)) << "the loss went unnoticed";
    EXPECT_EQ(setup->openButton()->text(), "Open GPS");
    const double idleCpu = cpuWhileIdle(2000);
    EXPECT_LT(idleCpu, 0.5) << "CPU keeps running after the device went away";
    RecordProperty("cpu_seconds_in_2s_after_loss", std::to_string(idleCpu));

    ASSERT_TRUE(sim.waitForExit(5000));
    SimReceiver again;
    ASSERT_TRUE(again.start(link, {"--rate", "5"}));
    setup->trafficList()->clear();
    setup->toggleOpen();
    ASSERT_TRUE(window->device().isOpen());
    EXPECT_TRUE(QTest::qWaitFor([&] { return listHas(setup->trafficList(), "$GPRMC"); }, 10000));
    setup->toggleOpen();
}

TEST_F(ViewerFaults, PortHeldByAnotherProgramFailsThenOpensOnceFree) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    PortHolder holder;
    ASSERT_TRUE(holder.hold(pty.slavePath()));
    makeWindow(pty.slavePath());
    EXPECT_EQ(openExpectingMessage(), "Can not open COMPORT.");
    EXPECT_EQ(detail, QString::fromStdString(pty.slavePath() + ": in use by another program"));
    EXPECT_FALSE(window->device().isOpen());
    EXPECT_EQ(setup->openButton()->text(), "Open GPS");
    EXPECT_TRUE(setup->scanButton()->isEnabled());

    holder.release();
    setup->toggleOpen();
    ASSERT_TRUE(window->device().isOpen());
    pty.send("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return listHas(setup->trafficList(), "$GPRMC"); }, 5000));
    setup->toggleOpen();
}

// A burst far faster than a list widget takes lines: the reader gathers while
// the window is busy and asks for it once; what the window then gets is the
// newest lines and the newest fix, never a queue of the whole burst.
TEST(ViewerFlood, BurstCostsOneHandOverAndDeliversOnlyTheNewest) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    viewer::ReceiverDevice device([&](std::string_view) { return pty.slavePath(); });
    int wakes = 0;
    std::mutex wakesMutex;
    device.setHandOver([&] {
        std::lock_guard lock(wakesMutex);
        ++wakes;
    });
    std::vector<std::string> echoed;
    device.setEchoSink([&](const std::vector<std::string>& lines) { echoed.insert(echoed.end(), lines.begin(), lines.end()); });
    ASSERT_EQ(device.open("COM1:", 4800), 1);

    std::string burst;
    for (int i = 0; i < 20000; ++i) burst += kGsv;
    ASSERT_TRUE(pty.send(burst + kLastRmc));
    ASSERT_TRUE(QTest::qWaitFor([&] { return device.fixRecord()->fixTime.hour == 23; }, 30000));
    {
        std::lock_guard lock(wakesMutex);
        EXPECT_EQ(wakes, 1) << "one hand-over stands for everything until it is taken";
    }
    device.deliverReceived();
    ASSERT_EQ(echoed.size(), viewer::ReceivedQueue::kKeptLines);
    EXPECT_EQ(echoed.back() + "\n", kLastRmc);
    EXPECT_EQ(echoed.front() + "\n", kGsv);
    device.close();
}

TEST(ViewerFlood, WindowShowsTheNewestLinesAndFixAfterABurst) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    viewer::ViewerOptions options;
    options.extraPorts = [&] { return std::vector<std::string>{pty.slavePath()}; };
    viewer::ViewerWindow window(options);
    window.selectPort(pty.slavePath());
    viewer::SetupPanel* setup = window.setupPanel();
    setup->toggleOpen();
    ASSERT_TRUE(window.device().isOpen());

    std::string burst;
    for (int i = 0; i < 20000; ++i) burst += kGsv;
    std::thread feeder([&] { pty.send(burst + kLastRmc); });
    const QString last = QString::fromStdString(kLastRmc).trimmed();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !setup->trafficList()->lines().isEmpty() && setup->trafficList()->lines().back() == last; },
        60000));
    feeder.join();
    EXPECT_LE(setup->trafficList()->count(), 102);  // "GPS Open..." and the kept lines
    EXPECT_EQ(window.device().stateCode(), viewer::ReceiverDevice::kValidFix);
    setup->toggleOpen();
}

// The scan decides on the clock, not on when its timer fires: a coarse timer
// fires up to 5 % early, which made a receiver answering 4.8 s after the
// open "(None)". The wait timer's handler is called by hand at set times.
TEST(ScanWait, DecidesOnTheClockWhereverTheTimerFires) {
    const struct {
        const char* name;
        std::vector<std::chrono::milliseconds> handlerAt;  // after the open
        bool rmcAfter;  // a GPRMC arrives after the handler calls
        const char* listed;
    } cases[] = {
        {"early timer, GPRMC at 4.8 s", {4750ms}, true, "Scan COM1...Found GPS!"},
        {"early timer, then silent to 5 s", {4750ms, 5000ms}, false, "Scan COM1...(None)"},
        {"on time, silent", {5000ms}, false, "Scan COM1...(None)"},
    };
    for (const auto& c : cases) {
        PtyPair pty;
        ASSERT_TRUE(pty.ok());
        const auto opened = std::chrono::steady_clock::now();
        auto now = opened;
        viewer::ViewerOptions options;
        options.resolve = [&](std::string_view) { return pty.slavePath(); };
        options.scan.pause = std::chrono::hours(1);  // steps are run by hand
        options.scan.now = [&] { return now; };
        viewer::ScanDialog dialog({"COM1:"}, 4800, options);
        dialog.step();
        for (const auto at : c.handlerAt) {
            now = opened + at;
            dialog.waitElapsed();
        }
        if (c.rmcAfter) {
            EXPECT_TRUE(entries(dialog.resultList()).isEmpty()) << c.name << ": decided before the wait was over";
            pty.send(kLastRmc);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !entries(dialog.resultList()).isEmpty(); }, 10000)) << c.name;
        }
        EXPECT_EQ(entries(dialog.resultList()), QStringList{c.listed}) << c.name;
    }
}

// With no runtime folder the channel used to be a fixed name in the shared
// temporary folder: whatever another user planted there made the viewer end
// at once, silently (a listening socket even heard each start).
class InstancePlaces : public ::testing::Test {
protected:
    QString folder() const { return tmp.filePath(QString("skyscope-%1").arg(getuid())); }
    QTemporaryDir tmp;
};

TEST_F(InstancePlaces, APrivateFolderIsMadeAndUsed) {
    const viewer::InstancePlace place = viewer::SingleInstance::placeFor({}, tmp.path());
    ASSERT_TRUE(place.problem.isEmpty()) << place.problem.toStdString();
    EXPECT_TRUE(place.name.startsWith(folder() + "/"));
    struct stat st {};
    ASSERT_EQ(lstat(QFile::encodeName(folder()).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    viewer::SingleInstance instance(place);
    EXPECT_EQ(instance.claim(), viewer::SingleInstance::Claim::Owner);
}

TEST_F(InstancePlaces, WhatOthersPlantedIsRefusedAndTheViewerStartsAnyway) {
    const auto plantSocket = [&](QLocalServer& server) {
        server.setSocketOptions(QLocalServer::WorldAccessOption);
        return server.listen(folder());
    };
    const auto plantFile = [&] { return QFile(folder()).open(QIODevice::WriteOnly); };
    const auto plantLink = [&] {
        return QDir(tmp.path()).mkdir("mine") &&
               symlink(QFile::encodeName(tmp.filePath("mine")).constData(), QFile::encodeName(folder()).constData()) == 0;
    };
    const auto plantOpenFolder = [&] { return mkdir(QFile::encodeName(folder()).constData(), 0755) == 0 && chmod(QFile::encodeName(folder()).constData(), 0755) == 0; };
    const auto plantForeignFolder = [&] {
        return mkdir(QFile::encodeName(folder()).constData(), 0700) == 0 &&
               chown(QFile::encodeName(folder()).constData(), 65534, 65534) == 0;
    };
    const struct {
        const char* name;
        std::function<bool(QLocalServer&)> plant;
        bool needsRoot;
    } cases[] = {
        {"listening socket", plantSocket, false},
        {"plain file", [&](QLocalServer&) { return plantFile(); }, false},
        {"link to a folder", [&](QLocalServer&) { return plantLink(); }, false},
        {"folder open to others", [&](QLocalServer&) { return plantOpenFolder(); }, false},
        {"folder of another user", [&](QLocalServer&) { return plantForeignFolder(); }, true},
    };
    for (const auto& c : cases) {
        if (c.needsRoot && geteuid() != 0) continue;
        QDir(folder()).removeRecursively();
        QFile::remove(folder());
        QDir(tmp.filePath("mine")).removeRecursively();
        QLocalServer planter;
        ASSERT_TRUE(c.plant(planter)) << c.name;
        bool heard = false;
        QObject::connect(&planter, &QLocalServer::newConnection, [&] { heard = true; });

        viewer::SingleInstance instance(viewer::SingleInstance::placeFor({}, tmp.path()));
        EXPECT_EQ(instance.claim(), viewer::SingleInstance::Claim::Unavailable) << c.name;
        EXPECT_FALSE(instance.problem().isEmpty()) << c.name;
        QCoreApplication::processEvents();
        EXPECT_FALSE(heard) << c.name << ": the planter heard the start";
    }
}

TEST_F(InstancePlaces, RuntimeFolderOnlyWhenPrivate) {
    QTemporaryDir runtime;
    ASSERT_EQ(chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
    EXPECT_TRUE(viewer::SingleInstance::placeFor(runtime.path(), tmp.path()).name.startsWith(runtime.path() + "/"));
    ASSERT_EQ(chmod(QFile::encodeName(runtime.path()).constData(), 0755), 0);
    EXPECT_TRUE(viewer::SingleInstance::placeFor(runtime.path(), tmp.path()).name.startsWith(folder() + "/"));
}

// The program itself: a second start says on stderr that it only raised the
// first; a start without a safe channel says why and runs.
TEST_F(InstancePlaces, ProgramSaysWhatItDidOnStderr) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("XDG_RUNTIME_DIR");
    env.insert("TMPDIR", tmp.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", tmp.path());
    const QString program = VANTEL_BIN_DIR "/skyscope";

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted());
    const QString socket = folder() + "/instance";
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(socket); }, 20000));
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program, {});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardError().contains("already running")) << "a silent exit";
    first.terminate();
    first.waitForFinished(10000);

    QDir(folder()).removeRecursively();
    ASSERT_TRUE(QFile(folder()).open(QIODevice::WriteOnly));  // planted by someone else
    QProcess alone;
    alone.setProcessEnvironment(env);
    alone.start(program, {});
    ASSERT_TRUE(alone.waitForStarted());
    // Qt's own platform notes may come first on stderr: wait for ours.
    QByteArray said;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            said += alone.readAllStandardError();
            return said.contains("single-instance") || alone.state() == QProcess::NotRunning;
        },
        20000));
    EXPECT_TRUE(said.contains("starting without the single-instance check")) << said.toStdString();
    EXPECT_EQ(alone.state(), QProcess::Running) << "it ended instead of starting";
    alone.terminate();
    alone.waitForFinished(10000);
}

}  // namespace
}  // namespace reliability
