// Skyscope: finds a GPS receiver on a serial port and shows its fix.
//   skyscope [--port PATH|URL]...   added to the port list and selected
#include <QApplication>
#include <QCommandLineParser>

#include "QuitOnSignal.h"
#include "SingleInstance.h"
#include "ViewerWindow.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName("Skyscope");
    QCommandLineParser options;
    options.addHelpOption();
    options.addOption({"port",
                       "Add a serial device (e.g. a pseudo-terminal) or a network source (tcp://HOST:PORT, "
                       "udp://:PORT, gpsd://HOST[:PORT]) to the port list and select it.",
                       "path"});
    options.process(app);

    // Declared before the window, so the window closes its port first.
    views::QuitOnSignal quitOnSignal;
    viewer::SingleInstance instance;
    if (!instance.claim()) return 0;  // the running viewer came to the front

    viewer::ViewerOptions viewerOptions = viewer::defaultViewerOptions();
    const QStringList extra = options.values("port");
    viewerOptions.extraPorts = [extra] {
        std::vector<std::string> ports = viewer::systemSerialPorts();
        for (const QString& p : extra) ports.push_back(p.toStdString());
        return ports;
    };
    viewer::ViewerWindow window(viewerOptions);
    if (!extra.isEmpty()) window.selectPort(extra.last().toStdString());
    QObject::connect(&instance, &viewer::SingleInstance::activationRequested, &window,
                     &viewer::ViewerWindow::bringToFront);
    window.show();
    return app.exec();
}
