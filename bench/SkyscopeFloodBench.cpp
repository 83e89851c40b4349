// The viewer's window, offscreen, flooded through a pseudo-terminal: a burst
// of GSV sentences written as fast as the pty takes them, then one GPRMC as a
// marker. Prints memory before, at the peak and after, how long the window
// needs after the last write to show the marker, and the longest gap between
// ticks of a 50 ms probe timer on the window's thread (whether it answers).
//   skyscope_flood_bench [LINES]...    default: 100000 1000000
#include <poll.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "FaultSupport.h"
#include "PtyPair.h"
#include "SetupPanel.h"
#include "TrafficView.h"
#include "ViewerWindow.h"

namespace {

const char kGsv[] = "$GPGSV,1,1,04,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45*7A\r\n";
const char kMarker[] = "$GPRMC,235959,A,2500.0000,N,12100.0000,E,0.0,0.0,010105,,*1C";
constexpr int kProbeMs = 50;
constexpr int kGiveUpSeconds = 900;

double megabytes(std::size_t bytes) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// Writes without blocking for long, so that it can always be told to stop.
bool writeAll(int fd, const std::string& bytes, const std::atomic<bool>& stop) {
    std::size_t done = 0;
    while (done < bytes.size() && !stop) {
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = ::write(fd, bytes.data() + done, std::min<std::size_t>(bytes.size() - done, 65536));
        if (n > 0) done += static_cast<std::size_t>(n);
    }
    return done == bytes.size();
}

bool lastEntryIs(const viewer::TrafficView* list, const QString& text) {
    const QStringList lines = list->lines();
    return !lines.isEmpty() && lines.back() == text;
}

void flood(long lines) {
    PtyPair pty;
    viewer::ViewerOptions options;
    options.extraPorts = [&] { return std::vector<std::string>{pty.slavePath()}; };
    viewer::ViewerWindow window(options);
    window.selectPort(pty.slavePath());
    window.show();
    viewer::SetupPanel* setup = window.setupPanel();
    setup->toggleOpen();
    if (!window.device().isOpen()) {
        std::printf("could not open %s\n", pty.slavePath().c_str());
        return;
    }
    QApplication::processEvents();
    const std::size_t before = reliability::residentBytes();
    std::size_t peak = before;

    // Written in slices, so that the burst itself does not count in the
    // process's memory.
    constexpr long kSliceLines = 1000;
    std::string slice;
    for (long i = 0; i < kSliceLines; ++i) slice += kGsv;
    const std::size_t burstBytes = static_cast<std::size_t>(lines) * (sizeof kGsv - 1) + sizeof kMarker + 1;

    QElapsedTimer clock;
    std::atomic<bool> stop{false};
    std::atomic<qint64> writtenAt{-1};
    clock.start();
    std::thread feeder([&] {
        for (long left = lines; left > 0 && !stop; left -= kSliceLines) {
            const std::size_t n = static_cast<std::size_t>(std::min(left, kSliceLines)) * (sizeof kGsv - 1);
            if (!writeAll(pty.masterFd(), slice.substr(0, n), stop)) return;
        }
        if (writeAll(pty.masterFd(), std::string(kMarker) + "\r\n", stop)) writtenAt = clock.elapsed();
    });

    qint64 lastTick = clock.elapsed();
    qint64 longestGap = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 t = clock.elapsed();
        longestGap = std::max(longestGap, t - lastTick);
        lastTick = t;
        peak = std::max(peak, reliability::residentBytes());
    });
    probe.start(kProbeMs);

    const QString marker(kMarker);
    bool shown = false;
    while (!(shown = lastEntryIs(setup->trafficList(), marker)) && clock.elapsed() < kGiveUpSeconds * 1000) {
        QApplication::processEvents(QEventLoop::AllEvents, kProbeMs);
    }
    const qint64 shownAt = clock.elapsed();
    probe.stop();
    stop = true;
    feeder.join();
    peak = std::max(peak, reliability::residentBytes());

    std::printf("skyscope flood: %ld GSV lines (%.1f MB)\n", lines, megabytes(burstBytes));
    if (writtenAt >= 0) {
        std::printf("  written in          %8.2f s\n", writtenAt / 1000.0);
    } else {
        std::printf("  written             not all (gave up)\n");
    }
    if (shown && writtenAt >= 0) {
        std::printf("  caught up           %8.2f s after the last write\n", (shownAt - writtenAt) / 1000.0);
    } else {
        std::printf("  caught up           not within %d s\n", kGiveUpSeconds);
    }
    std::printf("  RSS                 %8.1f MB before, %.1f MB peak, %.1f MB after\n", megabytes(before),
                megabytes(peak), megabytes(reliability::residentBytes()));
    std::printf("  window answering    longest gap between %d ms probe ticks: %lld ms\n", kProbeMs,
                static_cast<long long>(longestGap));
    std::printf("  traffic list        %d entries\n", setup->trafficList()->count());
    setup->toggleOpen();
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QApplication app(argc, argv);
    std::vector<long> sizes;
    for (int i = 1; i < argc; ++i) {
        char* end = nullptr;
        const long n = std::strtol(argv[i], &end, 10);
        if (end && *end == '\0' && n > 0) sizes.push_back(n);  // other options (of run-benchmarks) are ignored
    }
    if (sizes.empty()) sizes = {100000, 1000000};
    for (long n : sizes) flood(n);
    return 0;
}
