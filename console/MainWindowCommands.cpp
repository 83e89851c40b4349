// The command road: buttons -> sentence with checksum -> sendSentence -> port.
#include <QLabel>
#include <QPushButton>
#include <QThread>

#include "Checksum.h"
#include "CorrectionDialog.h"
#include "DataMessageDialog.h"
#include "DatumDialog.h"
#include "EcefAidingDialog.h"
#include "LowPowerDialog.h"
#include "MainWindow.h"
#include "MessageRateDialog.h"
#include "NavigationParametersDialog.h"
#include "PositionAidingDialog.h"
#include "ResetOptionsDialog.h"
#include "SerialSettingsDialog.h"
#include "StartMode.h"

namespace console {
namespace {

constexpr char kLineEnd[] = "\r\n";
// Always 9600: the receiver's loader speed, not the port's current rate.
constexpr char kEnterIspSentence[] = "$PKTVL601,9600";
constexpr char kIspToken1[] = "XJ";
constexpr char kIspToken2[] = "QJ";
constexpr unsigned long kIspPause1Ms = 200;
constexpr unsigned long kIspPause2Ms = 100;
constexpr char kExitIspWord[] = "ABORT";

}  // namespace

void MainWindow::connectCommands() {
    auto on = [this](QPushButton* b, auto action) { connect(b, &QPushButton::clicked, this, action); };
    // One table of restart texts and sentences serves these buttons and the
    // campaigns, so a campaign run is exactly a button press.
    auto restartButton = [&](QPushButton* b, campaign::StartMode::Kind kind) {
        on(b, [this, kind] {
            const campaign::RestartCommand c = campaign::restartCommandFor({kind});
            restart(c.statusText.c_str(), c.sentence.c_str());
        });
    };
    restartButton(c_.factoryButton, campaign::StartMode::Kind::factory);
    restartButton(c_.hotButton, campaign::StartMode::Kind::hot);
    restartButton(c_.warmButton, campaign::StartMode::Kind::warm);
    restartButton(c_.coldButton, campaign::StartMode::Kind::cold);
    on(c_.ttffButton, [this] { startTtff(); });
    on(c_.versionButton, [this] { query("Get Version", "$PKTVL600"); });
    on(c_.settingsButton, [this] { query("Get Setting Report", "$PKTVL603"); });
    on(c_.noiseButton, [this] { query("Noise Measure", "$PKTVL603"); });
    on(c_.enterIspButton, [this] { enterIsp(); });
    on(c_.exitIspButton, [this] { exitIsp(); });

    on(c_.setBaudButton, [this] { runDialog<SerialSettingsDialog>(); });
    on(c_.setNmeaButton, [this] { runDialog<MessageRateDialog>(); });
    on(c_.datumButton, [this] { runDialog<DatumDialog>(); });
    on(c_.lowPowerButton, [this] { runDialog<LowPowerDialog>(); });
    on(c_.pktv101Button, [this] { runDialog<EcefAidingDialog>(); });
    on(c_.pktv104Button, [this] { runDialog<PositionAidingDialog>(); });
    on(c_.pktv107Button, [this] { runDialog<DataMessageDialog>(); });
    on(c_.pktv110Button, [this] { runDialog<NavigationParametersDialog>(); });
    on(c_.pktv111Button, [this] { runDialog<ResetOptionsDialog>(); });
    on(c_.pktv113Button, [this] { runDialog<CorrectionDialog>(); });
}

// Modal: the window takes no input meanwhile but goes on receiving.
template <typename Dialog>
void MainWindow::runDialog() {
    Dialog dialog(*this, this);
    dialog.exec();
}

void MainWindow::sendSentence(const std::string& sentence) {
    port_.write(kLineEnd, 2);
    port_.write(sentence.data(), sentence.size());
    port_.write(kLineEnd, 2);
}

void MainWindow::startTtff() {
    c_.ttffField->setText(QStringLiteral("00:00:00"));
    // During a replay the measurement advances by replayed epochs instead.
    if (selectedSource_ == Source::port)
        ttffTimer_.start();
    else
        ttffTimer_.stop();
    receive_.status().resetForTtff();
    redrawBars();
    redrawSky();
}

void MainWindow::switchPortBaud(unsigned baud) {
    portBaud_ = baud;
    port_.setup(baud, 8, 0, 0);
    refreshSourceControls();
}

void MainWindow::restart(const char* statusText, const char* sentence) {
    showStatus(QString::fromLatin1(statusText));
    c_.version->setText(QStringLiteral("unknown"));
    sendSentence(nmea::withChecksum(sentence));
    startTtff();
}

void MainWindow::query(const char* statusText, const char* sentence) {
    showStatus(QString::fromLatin1(statusText));
    sendSentence(nmea::withChecksum(sentence));
}

// The receiver's loader wants the two tokens after fixed pauses; the window
// waits for them (received data stays queued in the driver meanwhile).
void MainWindow::enterIsp() {
    sendSentence(nmea::withChecksum(kEnterIspSentence));
    QThread::msleep(kIspPause1Ms);
    port_.write(kIspToken1, 2);
    QThread::msleep(kIspPause2Ms);
    port_.write(kIspToken2, 2);
    showStatus(QStringLiteral("Enter ISP Mode"));
}

void MainWindow::exitIsp() {
    sendSentence(kExitIspWord);
    showStatus(QStringLiteral("Exit ISP Mode"));
}

}  // namespace console
