// Skyscope: finds a GPS receiver on a serial port and shows its fix.
//   skyscope [--port PATH|URL]...   added to the port list and selected
#include <QApplication>
#include <cstdio>

#include "CommandLine.h"
#include "QuitOnSignal.h"
#include "SingleInstance.h"
#include "ViewerWindow.h"

namespace {

const cli::Program kProgram{"skyscope",
                            "[--port PATH|URL]...",
                            "Finds a GPS receiver on a serial port and shows its fix.",
                            {{"port", "PATH|URL",
                              "add a serial device (e.g. a pseudo-terminal) or a network source\n"
                              "(tcp://HOST:PORT, udp://:PORT, gpsd://HOST[:PORT]) to the port list\n"
                              "and select it; may be repeated"}}};

}  // namespace

int main(int argc, char** argv) {
    // Options first: --help, --version and errors need no display.
    const cli::Parsed options = cli::parse(kProgram, argc, argv);
    if (const auto status = cli::finishEarly(kProgram, options)) return *status;

    // Qt sees only the program name: every argument was ours.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    app.setApplicationName("Skyscope");

    // Declared before the window, so the window closes its port first.
    views::QuitOnSignal quitOnSignal;
    viewer::SingleInstance instance;
    switch (instance.claim()) {
        case viewer::SingleInstance::Claim::Raised:
            std::fprintf(stderr, "skyscope: already running; its window was asked to come to the front\n");
            return 0;
        case viewer::SingleInstance::Claim::Unavailable:
            std::fprintf(stderr, "skyscope: starting without the single-instance check: %s\n",
                         qPrintable(instance.problem()));
            break;
        case viewer::SingleInstance::Claim::Owner:
            break;
    }

    viewer::ViewerOptions viewerOptions = viewer::defaultViewerOptions();
    const std::vector<std::string> extra = options.values("port");
    viewerOptions.extraPorts = [extra] {
        std::vector<std::string> ports = viewer::systemSerialPorts();
        ports.insert(ports.end(), extra.begin(), extra.end());
        return ports;
    };
    viewer::ViewerWindow window(viewerOptions);
    if (!extra.empty()) window.selectPort(extra.back());
    QObject::connect(&instance, &viewer::SingleInstance::activationRequested, &window,
                     &viewer::ViewerWindow::bringToFront);
    window.show();
    return app.exec();
}
