// Puts the viewer's windows on screen in a chosen state, for screenshots under
// xvfb:  viewer_screens main|scan|about [receiver-path]
// "main" opens the receiver at the path; "scan" scans with the path behind COM3.
#include <QApplication>
#include <QTimer>

#include "ViewerWindow.h"
#include "SetupPanel.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? argv[1] : "main";
    const std::string path = argc > 2 ? argv[2] : "";
    viewer::ViewerOptions options;
    options.extraPorts = [path] { return path.empty() ? std::vector<std::string>{} : std::vector{path}; };
    if (mode == "scan") {
        options.resolve = [path](std::string_view name) {
            return name == "COM3:" ? path : viewer::defaultPathResolver()(name);
        };
    }
    viewer::ViewerWindow window(options);
    window.show();
    if (mode == "main") {
        window.selectPort(path);
        QTimer::singleShot(200, &window, [&] { window.setupPanel()->toggleOpen(); });
    } else if (mode == "scan") {
        QTimer::singleShot(200, &window, [&] { window.setupPanel()->scan(); });
    } else {
        QTimer::singleShot(200, &window, [&] { window.showAbout(); });
    }
    return app.exec();
}
