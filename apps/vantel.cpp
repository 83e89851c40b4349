// vantel: the desktop control and test tool for NMEA 0183 GPS receivers.
//   vantel [--port NAME] [--baud N] [--open] [--replay FILE]
//          [--replay-speed X1..X60|Max] [--replay-start HH:MM:SS]
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <charconv>

#include "CommandLine.h"
#include "DesktopLook.h"
#include "MainWindow.h"
#include "QuitOnSignal.h"
#include "ReplayIndex.h"
#include "ReplaySpeed.h"

namespace {

const cli::Program kProgram{"vantel",
                            "[--port NAME] [--baud N] [--open] [--replay FILE] [--replay-speed SPEED] "
                            "[--replay-start HH:MM:SS]",
                            "Control and test tool for NMEA 0183 GPS receivers.",
                            {{"port", "NAME",
                              "port to select (COM1, /dev/ttyUSB0, ...) or a network source:\n"
                              "tcp://HOST:PORT, udp://:PORT, gpsd://HOST[:PORT]"},
                             {"baud", "N", "baud rate of the port"},
                             {"open", nullptr, "open the port at start"},
                             {"replay", "FILE", "replay a recorded NMEA file at start"},
                             {"replay-speed", "SPEED", "replay speed: X1 ... X60, or Max (as fast as it paints)"},
                             {"replay-start", "HH:MM:SS", "start the replay at the first epoch of this UTC time"}}};

bool parseBaud(const std::string& text, unsigned& rate) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), rate);
    return ec == std::errc() && end == text.data() + text.size() && rate > 0;
}

// A speed selector item, in any case ("x10", "max").
bool isReplaySpeed(const std::string& text) {
    const auto same = [&](const views::ReplaySpeed& speed) {
        return std::equal(text.begin(), text.end(), speed.item.begin(), speed.item.end(), [](char a, char b) {
            return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
        });
    };
    return std::any_of(views::kReplaySpeeds.begin(), views::kReplaySpeeds.end(), same);
}

}  // namespace

int main(int argc, char** argv) {
    // Options first: --help, --version and errors need no display.
    const cli::Parsed options = cli::parse(kProgram, argc, argv);
    if (const auto status = cli::finishEarly(kProgram, options)) return *status;
    unsigned rate = 0;
    if (options.isSet("baud") && !parseBaud(options.value("baud"), rate))
        return cli::usageError(kProgram, "invalid baud rate '" + options.value("baud") + "'");
    if (options.isSet("replay-speed") && !isReplaySpeed(options.value("replay-speed")))
        return cli::usageError(kProgram, "invalid replay speed '" + options.value("replay-speed") + "'");
    if (options.isSet("replay-start") &&
        views::typedTimeOfDay(options.value("replay-start")) == views::ReplayIndex::kNoTime)
        return cli::usageError(kProgram, "invalid replay start '" + options.value("replay-start") + "'");

    // Qt sees only the program name: every argument was ours.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("vantel"));
    console::installDesktopFonts();

    // Declared before the window, so the window closes its port first.
    views::QuitOnSignal quitOnSignal;
    console::MainWindow window;
    if (options.isSet("port") || options.isSet("baud")) {
        const QString port = options.isSet("port") ? QString::fromStdString(options.value("port")) : window.portName();
        window.selectPort(port, options.isSet("baud") ? rate : window.portBaud());
    }
    if (options.isSet("replay-speed")) window.setReplaySpeed(QString::fromStdString(options.value("replay-speed")));
    if (options.isSet("replay-start")) window.setReplayStart(QString::fromStdString(options.value("replay-start")));
    if (options.isSet("replay")) window.selectReplayFile(QString::fromStdString(options.value("replay")));
    window.show();
    if (options.isSet("open") || options.isSet("replay"))
        QTimer::singleShot(0, &window, &console::MainWindow::openClose);
    return app.exec();
}
