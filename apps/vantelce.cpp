// vantelce: the pocket-device console for NMEA 0183 GPS receivers.
//   vantelce [--port NAME] [--open]
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include "HandheldWindow.h"
#include "QuitOnSignal.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vantelce"));

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Pocket-device console for NMEA 0183 GPS receivers."));
    options.addHelpOption();
    QCommandLineOption port(
        QStringLiteral("port"),
        QStringLiteral("Port to select (COM8, /dev/ttyUSB0, tcp://HOST:PORT, udp://:PORT, gpsd://HOST[:PORT], ...)."),
        QStringLiteral("NAME"));
    QCommandLineOption open(QStringLiteral("open"), QStringLiteral("Open the port at start."));
    options.addOptions({port, open});
    options.process(app);

    // Declared before the window, so the window closes its port first.
    views::QuitOnSignal quitOnSignal;
    handheld::HandheldWindow window;
    if (options.isSet(port)) window.selectPort(options.value(port));
    window.show();
    if (options.isSet(open)) QTimer::singleShot(0, &window, &handheld::HandheldWindow::openClose);
    return app.exec();
}
