// vantelce: the pocket-device console for NMEA 0183 GPS receivers.
//   vantelce [--port NAME] [--open]
#include <QApplication>
#include <QTimer>

#include "CommandLine.h"
#include "HandheldWindow.h"
#include "QuitOnSignal.h"

namespace {

const cli::Program kProgram{"vantelce",
                            "[--port NAME] [--open]",
                            "Pocket-device console for NMEA 0183 GPS receivers.",
                            {{"port", "NAME",
                              "port to select (COM8, /dev/ttyUSB0, ...) or a network source:\n"
                              "tcp://HOST:PORT, udp://:PORT, gpsd://HOST[:PORT]"},
                             {"open", nullptr, "open the port at start"}}};

}  // namespace

int main(int argc, char** argv) {
    // Options first: --help, --version and errors need no display.
    const cli::Parsed options = cli::parse(kProgram, argc, argv);
    if (const auto status = cli::finishEarly(kProgram, options)) return *status;

    // Qt sees only the program name: every argument was ours.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("vantelce"));

    // Declared before the window, so the window closes its port first.
    views::QuitOnSignal quitOnSignal;
    handheld::HandheldWindow window;
    if (options.isSet("port")) window.selectPort(QString::fromStdString(options.value("port")));
    window.show();
    if (options.isSet("open")) QTimer::singleShot(0, &window, &handheld::HandheldWindow::openClose);
    return app.exec();
}
