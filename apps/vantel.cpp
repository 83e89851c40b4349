// vantel: the desktop control and test tool for NMEA 0183 GPS receivers.
//   vantel [--port NAME] [--baud N] [--open] [--replay FILE]
//          [--replay-speed X1..X60|Max] [--replay-start HH:MM:SS]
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
    QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port to select (COM1, /dev/ttyUSB0, ...)."),
                            QStringLiteral("NAME"));
    QCommandLineOption baud(QStringLiteral("baud"), QStringLiteral("Baud rate of the port."), QStringLiteral("N"));
    QCommandLineOption open(QStringLiteral("open"), QStringLiteral("Open the port at start."));
    QCommandLineOption replay(QStringLiteral("replay"), QStringLiteral("Replay a recorded NMEA file at start."),
                              QStringLiteral("FILE"));
    QCommandLineOption replaySpeed(QStringLiteral("replay-speed"),
                                   QStringLiteral("Replay speed: X1 ... X60, or Max (as fast as it paints)."),
                                   QStringLiteral("SPEED"));
    QCommandLineOption replayStart(QStringLiteral("replay-start"),
                                   QStringLiteral("Start the replay at the first epoch of this UTC time."),
                                   QStringLiteral("HH:MM:SS"));
    options.addOptions({port, baud, open, replay, replaySpeed, replayStart});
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
    if (options.isSet(replaySpeed) && !window.setReplaySpeed(options.value(replaySpeed))) {
        std::fprintf(stderr, "vantel: invalid replay speed '%s' (X1 ... X60 or Max)\n",
                     qPrintable(options.value(replaySpeed)));
        return 2;
    }
    if (options.isSet(replayStart) && !window.setReplayStart(options.value(replayStart))) {
        std::fprintf(stderr, "vantel: invalid replay start '%s' (HH:MM:SS, UTC)\n",
                     qPrintable(options.value(replayStart)));
        return 2;
    }
    if (options.isSet(replay)) window.selectReplayFile(options.value(replay));
    window.show();
    if (options.isSet(open) || options.isSet(replay)) QTimer::singleShot(0, &window, &console::MainWindow::openClose);
    return app.exec();
}
