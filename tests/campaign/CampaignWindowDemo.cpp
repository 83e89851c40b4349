// Runs a short cold-start campaign in the campaign window against
// receiver-sim and keeps the window up afterwards, for a screenshot:
//   campaign_window_demo RUNS HOLD_SECONDS
// prints "finished" on standard output when the campaign has ended.
#include <QApplication>
#include <QComboBox>
#include <QSpinBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "CampaignWindow.h"
#include "PortHost.h"
#include "SimProcess.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 8;
    const int holdMs = (argc > 2 ? std::atoi(argv[2]) : 5) * 1000;
    SimProcess sim;
    if (!sim.start({"--ttff-cold", "2.5", "--ttff-jitter", "1.5", "--restart-pause", "0.5", "--seed", "11"})) return 1;
    PortHost host;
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
        std::puts("finished");
        std::fflush(stdout);
        QTimer::singleShot(holdMs, &app, &QApplication::quit);
    });
    poll.start(100);
    return app.exec();
}
