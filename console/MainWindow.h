#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CampaignWindow.h"
#include "CommandHost.h"
#include "CommandSettings.h"
#include "MainWindowLayout.h"
#include "NmeaLog.h"
#include "PortOpener.h"
#include "ProgramSettings.h"
#include "ReceivePath.h"
#include "ReplayIndex.h"
#include "ReplayReader.h"
#include "SignalBars.h"
#include "SkyPlot.h"
#include "Stopwatch.h"
#include "TrafficBox.h"
#include "UserPrompts.h"
#include "WindowSerialPort.h"

class QAction;
class QPainter;
class QShortcut;

namespace console {

class AnalysisWindow;
class ReplayBar;

// What an errno means, in words the system gives.
QString systemError(int error);

// Which input the window reads: the serial port or a recorded file.
enum class Source { none = 0, port = 1, replay = 2 };

// The window's timers by their fixed ids.
enum class TimerId { flush = 1, ttff = 2, stopwatch = 3, replay = 4 };

// The desktop tool's only top-level window. It owns the port, the receive
// path, the receiver model, the command settings, the log, the stopwatch,
// the replay and the drawing state of the views, and wires them together.
class MainWindow : public QWidget,
                   public CommandHost,
                   public CampaignHost,
                   private nmea::ReceiveSink,
                   private views::ReplaySink {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    const MainWindowControls& controls() const { return c_; }
    const nmea::ReceiverStatus& receiverStatus() const { return receive_.status(); }
    void setPrompts(std::unique_ptr<UserPrompts> prompts) { prompts_ = std::move(prompts); }

    // The open/close operation of the OPEN/CLOSE button, for either source.
    void openClose();
    void refreshSourceControls();
    void refreshCommandButtons();
    void startTtff();

    // CommandHost: what the configuration dialogs use of the window.
    void sendSentence(const std::string& sentence) override;
    void appendToTrafficBox(const std::string& text) override;
    CommandSettings& commandSettings() override { return settings_; }

    // CampaignHost: the campaign window restarts the receiver through the
    // window's own port and restart road.
    bool sendCampaignRestart(const campaign::RestartCommand& command) override;
    std::string campaignPortName() const override { return portName_.toStdString(); }
    void setRestartButtonsEnabled(bool enabled) override;

    // The "TTFF campaign" window (context menu, Ctrl+T): opens only while
    // the port is the open source; made once, then shown again.
    void showCampaignWindow();
    CampaignWindow* campaignWindow() const { return campaignWindow_; }
    QAction* campaignAction() const { return campaignAction_; }

    // The "Analysis" window (context menu, Ctrl+Shift+A): opens while a port
    // is open or a replay runs.
    void showAnalysisWindow();
    AnalysisWindow* analysisWindow() const { return analysisWindow_; }
    QAction* analysisAction() const { return analysisAction_; }

    // Source choice without the dialogs (start options, tests). Like the
    // "COM" and "File" buttons, they close an open source and open the new
    // one; with nothing open the user presses OPEN.
    void selectPort(const QString& name, unsigned baud);
    void selectReplayFile(const QString& path);
    QString portName() const { return portName_; }
    unsigned portBaud() const { return portBaud_; }
    Source openSource() const { return openSource_; }
    Source selectedSource() const { return selectedSource_; }
    bool logging() const { return log_.isOpen(); }
    // The rate the open port's line runs at, read back from the device.
    std::int32_t lineBaudRate() { return port_.baudRate(); }

    // Handler of the port notification: events 0 flush, 0x0001 read, and a
    // line error after the device went away closes the port.
    int onSerialNotification(std::uint32_t first, std::uintptr_t second);

    // Timer handlers by id, public so tests can drive time.
    void onFlushTimer();     // 1
    void onTtffTick();       // 2
    void onStopwatchTick();  // 3
    void onReplayTick();     // 4
    // A lost network source's next attempt (with reconnecting on).
    void onReconnectTimer();
    bool connecting() const { return opener_.connecting(); }
    bool timerActive(TimerId id) const;
    int replayPeriodMs() const { return replayPeriodMs_; }

    // The replay's controls (ReplayBar), for start options, tests and the
    // bar's own buttons and keys. A recording dropped on the window or
    // chosen from the recent files is replayed at once, as "File" would.
    void replayFile(const QString& path);
    void pauseReplay(bool paused);
    bool replayPaused() const { return replayPaused_; }
    // One epoch on (+1) or back (-1); the replay pauses there.
    void stepReplay(int direction);
    // Plays epoch `epoch` (1..indexed epochs) after replaying the epochs
    // before it silently, so that read-outs and views are as they were.
    void seekReplay(std::size_t epoch);
    // Goes to the first epoch at the UTC time typed (see ReplayIndex); while
    // the index is still being built, as soon as it finds one. False when
    // the text is no time.
    bool jumpReplayTo(const QString& utc);
    // The item of the speed selector ("X10", "Max"); false when none is.
    bool setReplaySpeed(const QString& item);
    // Where the next replay starts: the first epoch at that UTC time.
    bool setReplayStart(const QString& utc);
    std::size_t replayEpoch() const { return replay_.epoch(); }
    const views::ReplayIndex& replayIndex() const { return replayIndex_; }
    ReplayBar* replayBar() const { return replayBar_; }
    // The index's progress, every 100 ms while it is being built.
    void onIndexTick();

    // The pictures the views last composed, as the window shows them.
    const QImage& skyPicture();
    const QImage& barsPicture();
    int highestSnrSeen() const { return highestSnrSeen_; }

    // The About box, from the context menu and F1. Returns once it is closed.
    void showAbout();

    static QString caption();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // nmea::ReceiveSink: the live receive road.
    void echo(std::string_view text) override;
    void parsed(std::string_view sentence, nmea::Changes changes) override;
    void armFlushTimer() override;
    void stopFlushTimer() override;
    // views::ReplaySink: the replay tick.
    void epochPassed() override;
    void parseLine(std::string_view line) override;
    void echoBlock(std::string_view block) override;

    void connectButtons();
    void connectCommands();
    void connectRecording();
    void connectCampaign();
    void connectAnalysis();
    void feedAnalysis();
    void connectBarsScroll();
    void onComButton();
    void onFileButton();
    void applyPortSettings(const QString& name, unsigned baud);
    void openPort();
    void portOpened(std::int32_t rc);
    void closePort();
    void onPortLost();
    void scheduleReconnect();
    void openReplay();
    void closeReplay();
    void readWaiting();
    void apply(nmea::Changes changes);
    void showReadOuts(nmea::Changes changes);
    void showStatus(const QString& text);
    void showTtff();
    void keepTraffic(std::string_view text);
    void showTraffic(std::string_view text);

    void redrawSky();
    void redrawBars();
    views::ViewLook viewLook() const;
    void composeViews();
    void checkSky();
    void composeBars(const views::ViewLook& look);
    void paintBars(QPainter& p, const views::ViewLook& look);
    void fillOwnBackground();
    bool followBarsScroll();

    // `sentence` without its checksum, as commands::RestartCommand holds it.
    void restart(const char* statusText, const char* sentence);
    void query(const char* statusText, const std::string& sentence);
    void enterIsp();
    void exitIsp();
    template <typename Dialog>
    void runDialog();
    // The serial-settings dialog's Send: the sentence, a second's live wait
    // for the receiver to switch, then the window's own port follows.
    void runSerialSettingsDialog();
    void changeReceiverBaud(const std::string& sentence, unsigned baud);
    void switchPortBaud(unsigned baud);

    void toggleLog();
    void stopLog();
    void keepInLog(std::string_view text);
    void flushLog();
    QString logLoss() const;
    void refuseReplay(views::ReplayReader::Opened refusal);
    void restorePortChoice();
    void storePortChoice();
    void reportReplayRefused(const QString& why);
    void connectReplayBar();
    void showReplayBar(bool shown);
    int replayBarHeight() const;
    void playReplayTick();
    void playAsFastAsItPaints();
    void afterReplayTick(views::ReplayReader::Tick result);
    void showReplayPosition();
    void rememberStartReadOuts();
    void showStartReadOuts();
    void resolvePendingJump();
    void toggleStopwatch();

    MainWindowControls c_;
    QAction* aboutAction_ = nullptr;
    QAction* campaignAction_ = nullptr;
    CampaignWindow* campaignWindow_ = nullptr;  // a child window: deleted with this one
    QAction* analysisAction_ = nullptr;
    AnalysisWindow* analysisWindow_ = nullptr;  // a child window too
    bool restartsLocked_ = false;               // a campaign owns the restarts
    // Before the prompts, which keep their folders in it.
    std::unique_ptr<views::ProgramSettings> stored_;
    std::unique_ptr<UserPrompts> prompts_;

    Source openSource_ = Source::none;
    Source selectedSource_ = Source::port;
    bool sourceOpen_ = false;
    QString portName_ = QStringLiteral("COM1");
    unsigned portBaud_ = 9600;
    std::uint32_t notifyMessage_ = 0;
    views::WindowSerialPort port_;
    views::PortOpener opener_{port_, this};
    int reconnectAttempt_ = 0;
    bool reconnecting_ = false;

    nmea::ReceivePath receive_{*this, nmea::kDesktopProfile};
    CommandSettings settings_;

    std::optional<views::TrafficBox> traffic_;
    views::NmeaLog log_;
    QString logPath_;
    views::Stopwatch stopwatch_;
    views::ReplayReader replay_;
    views::ReplayIndex replayIndex_;
    QString replayPath_;
    int replayPeriodMs_;
    ReplayBar* replayBar_ = nullptr;
    QShortcut* pauseKey_ = nullptr;
    QShortcut* backKey_ = nullptr;
    QShortcut* forwardKey_ = nullptr;
    bool replayPaused_ = false;
    // While a seek replays the epochs before its target: nothing is shown,
    // logged or counted, and what the sentences changed is shown after.
    bool replaySilent_ = false;
    nmea::Changes silentChanges_ = 0;
    std::optional<std::uint32_t> pendingJump_;
    std::optional<std::uint32_t> replayStart_;
    std::vector<QString> startReadOuts_;

    // Views: composed when the model asks, painted from these pictures.
    QImage skyImage_;
    QImage barsImage_;
    bool skyStale_ = true;
    // The sky on screen, when all of it shows one scene.
    std::optional<views::SkyScene> skyShown_;
    // The sky looked at last, and the status it was worked out from.
    struct LookedSky {
        views::SkyScene scene;
        std::uint64_t version = 0;
    };
    std::optional<LookedSky> skyLooked_;
    bool skyCheckQueued_ = false;
    views::BarsScroll barsScroll_;
    bool barsStale_ = true;
    int highestSnrSeen_;

    QTimer flushTimer_;
    QTimer ttffTimer_;
    QTimer stopwatchTimer_;
    QTimer replayTimer_;
    QTimer reconnectTimer_;
    QTimer indexTimer_;
};

}  // namespace console
