// The command road: buttons -> sentence composed in commands/ -> sendSentence
// (framed by commands::framedForSending) -> port.
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include "Compose.h"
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
#include "Restart.h"
#include "SerialSettingsDialog.h"

namespace console {
namespace {

// How long the receiver is given to switch its baud rate before the tool
// follows.
constexpr int kBaudSwitchPauseMs = 1000;

// Waits with the event loop running, so the window keeps reading the port
// (and the dialog stays live) meanwhile.
void pauseLive(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

void MainWindow::connectCommands() {
    auto on = [this](QPushButton* b, auto action) { connect(b, &QPushButton::clicked, this, action); };
    // One table of restart texts and sentences (commands/Restart.h) serves
    // these buttons, the handheld's and the campaigns, so a campaign run is
    // exactly a button press.
    auto restartButton = [&](QPushButton* b, commands::StartMode::Kind kind) {
        on(b, [this, kind] {
            const commands::RestartCommand c = commands::restartCommandFor({kind});
            restart(c.statusText.c_str(), c.sentence.c_str());
        });
    };
    restartButton(c_.factoryButton, commands::StartMode::Kind::factory);
    restartButton(c_.hotButton, commands::StartMode::Kind::hot);
    restartButton(c_.warmButton, commands::StartMode::Kind::warm);
    restartButton(c_.coldButton, commands::StartMode::Kind::cold);
    on(c_.ttffButton, [this] { startTtff(); });
    on(c_.versionButton, [this] { query("Get Version", commands::composeVersionQuery()); });
    on(c_.settingsButton, [this] { query("Get Setting Report", commands::composeSettingReportQuery()); });
    on(c_.noiseButton, [this] { query("Noise Measure", commands::composeNoiseQuery()); });
    on(c_.enterIspButton, [this] { enterIsp(); });
    on(c_.exitIspButton, [this] { exitIsp(); });

    on(c_.setBaudButton, [this] { runSerialSettingsDialog(); });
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

void MainWindow::runSerialSettingsDialog() {
    SerialSettingsDialog dialog(*this, this);
    connect(&dialog, &SerialSettingsDialog::sendRequested, this, &MainWindow::changeReceiverBaud);
    dialog.exec();
}

// The receiver has switched once the pause is over, so the tool follows even
// if the dialog was closed meanwhile.
void MainWindow::changeReceiverBaud(const std::string& sentence, unsigned baud) {
    sendSentence(sentence);
    pauseLive(kBaudSwitchPauseMs);
    switchPortBaud(baud);
}

void MainWindow::sendSentence(const std::string& sentence) {
    const std::string framed = commands::framedForSending(sentence);
    port_.write(framed.data(), framed.size());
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
    storePortChoice();
    refreshSourceControls();
}

void MainWindow::restart(const char* statusText, const char* sentence) {
    showStatus(QString::fromLatin1(statusText));
    c_.version->setText(QStringLiteral("unknown"));
    sendSentence(commands::composeRestart(commands::RestartCommand{statusText, sentence}));
    startTtff();
}

void MainWindow::query(const char* statusText, const std::string& sentence) {
    showStatus(QString::fromLatin1(statusText));
    sendSentence(sentence);
}

// The receiver's loader wants the two tokens after fixed pauses; the window
// waits for them (received data stays queued in the driver meanwhile).
void MainWindow::enterIsp() {
    sendSentence(commands::composeEnterIsp());
    for (const commands::IspToken& token : commands::kIspTokens) {
        QThread::msleep(token.pauseMs);
        port_.write(token.bytes.data(), token.bytes.size());
    }
    showStatus(QStringLiteral("Enter ISP Mode"));
}

void MainWindow::exitIsp() {
    sendSentence(commands::composeExitIsp());
    showStatus(QStringLiteral("Exit ISP Mode"));
}

}  // namespace console
