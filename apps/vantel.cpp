// vantel: the desktop control and test tool for NMEA 0183 GPS receivers.
//   vantel [--port NAME] [--baud N] [--open] [--replay FILE]
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>

#include "DesktopLook.h"
#include "MainWindow.h"
#include "QuitOnSignal.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vantel"));
    console::installDesktopFonts();

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Control and test tool for NMEA 0183 GPS receivers."));
    options.addHelpOption();
    QCommandLineOption port(
        QStringLiteral("port"),
        QStringLiteral("Port to select (COM1, /dev/ttyUSB0, tcp://HOST:PORT, udp://:PORT, gpsd://HOST[:PORT], ...)."),
        QStringLiteral("NAME"));
    QCommandLineOption baud(QStringLiteral("baud"), QStringLiteral("Baud rate of the port."), QStringLiteral("N"));
    QCommandLineOption open(QStringLiteral("open"), QStringLiteral("Open the port at start."));
    QCommandLineOption replay(QStringLiteral("replay"), QStringLiteral("Replay a recorded NMEA file at start."),
                              QStringLiteral("FILE"));
    options.addOptions({port, baud, open, replay});
    options.process(app);

    // Declared before the window, so the window closes its port first.
    views::QuitOnSignal quitOnSignal;
    console::MainWindow window;
    if (options.isSet(port) || options.isSet(baud)) {
        bool ok = true;
        unsigned rate = options.isSet(baud) ? options.value(baud).toUInt(&ok) : window.portBaud();
        if (!ok || rate == 0) {
            std::fprintf(stderr, "vantel: invalid baud rate '%s'\n", qPrintable(options.value(baud)));
            return 2;
        }
        window.selectPort(options.isSet(port) ? options.value(port) : window.portName(), rate);
    }
    if (options.isSet(replay)) window.selectReplayFile(options.value(replay));
    window.show();
    if (options.isSet(open) || options.isSet(replay)) QTimer::singleShot(0, &window, &console::MainWindow::openClose);
    return app.exec();
}
