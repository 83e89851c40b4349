// vantel: the desktop control and test tool for NMEA 0183 GPS receivers.
//   vantel [--port NAME] [--baud N] [--open] [--replay FILE]
#include <QApplication>
#include <QTimer>
#include <charconv>

#include "CommandLine.h"
#include "DesktopLook.h"
#include "MainWindow.h"
#include "QuitOnSignal.h"

namespace {

const cli::Program kProgram{"vantel",
                            "[--port NAME] [--baud N] [--open] [--replay FILE]",
                            "Control and test tool for NMEA 0183 GPS receivers.",
                            {{"port", "NAME", "port to select (COM1, /dev/ttyUSB0, ...)"},
                             {"baud", "N", "baud rate of the port"},
                             {"open", nullptr, "open the port at start"},
                             {"replay", "FILE", "replay a recorded NMEA file at start"}}};

bool parseBaud(const std::string& text, unsigned& rate) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), rate);
    return ec == std::errc() && end == text.data() + text.size() && rate > 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Options first: --help, --version and errors need no display.
    const cli::Parsed options = cli::parse(kProgram, argc, argv);
    if (const auto status = cli::finishEarly(kProgram, options)) return *status;
    unsigned rate = 0;
    if (options.isSet("baud") && !parseBaud(options.value("baud"), rate))
        return cli::usageError(kProgram, "invalid baud rate '" + options.value("baud") + "'");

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
    if (options.isSet("replay")) window.selectReplayFile(QString::fromStdString(options.value("replay")));
    window.show();
    if (options.isSet("open") || options.isSet("replay"))
        QTimer::singleShot(0, &window, &console::MainWindow::openClose);
    return app.exec();
}
