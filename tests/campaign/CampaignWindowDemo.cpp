// Runs a short cold-start campaign in the campaign window against
// receiver-sim and keeps the window up afterwards, for a screenshot:
//   campaign_window_demo RUNS HOLD_SECONDS [HISTORY_DB [FIRMWARE COLD_S]]
// prints "finished" on standard output when the campaign has ended; with a
// history database it saves the campaign there and shows the History tab.
#include <QApplication>
#include <QComboBox>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CampaignWindow.h"
#include "PortHost.h"
#include "SimProcess.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 8;
    const int holdMs = (argc > 2 ? std::atoi(argv[2]) : 5) * 1000;
    SimProcess sim;
    const std::string firmware = argc > 4 ? argv[4] : "1.2";
    const std::string cold = argc > 5 ? argv[5] : "2.5";
    if (!sim.start({"--ttff-cold", cold, "--ttff-jitter", "1.5", "--restart-pause", "0.5", "--seed", "11",
                    "--version-text", "Firmware Version " + firmware}))
        return 1;
    PortHost host;
    // One name across runs, so that each run's campaign joins the same receiver's history.
    if (argc > 3) host.setPortName("bay-1");
    if (!host.open(sim.slavePath())) return 1;
    console::CampaignWindow window(host);
    host.attach(&window);
    window.findChild<QSpinBox*>("runs")->setValue(runs);
    window.findChild<QSpinBox*>("pause")->setValue(0);
    window.findChild<QSpinBox*>("timeout")->setValue(20);
    window.resize(820, 660);
    window.show();
    window.startCampaign();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (window.running()) return;
        poll.stop();
        if (argc > 3 && window.saveToHistory(QString::fromLocal8Bit(argv[3])))
            window.findChild<QTabWidget*>("tabs")->setCurrentIndex(1);
        std::puts("finished");
        std::fflush(stdout);
        QTimer::singleShot(holdMs, &app, &QApplication::quit);
    });
    poll.start(100);
    return app.exec();
}
