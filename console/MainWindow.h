#pragma once

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <string>
#include <string_view>

#include "LineAssembler.h"
#include "MainWindowLayout.h"
#include "ReceiverStatus.h"
#include "SentenceParser.h"
#include "WindowSerialPort.h"

class QAction;

namespace console {

// Which input the window reads: the serial port or a recorded file.
enum class Source { none = 0, port = 1, replay = 2 };

// The window's timers by their fixed ids.
enum class TimerId { flush = 1, ttff = 2, stopwatch = 3, replay = 4 };

// The desktop tool's only top-level window. It owns the port, the receive
// path, the receiver model, the command settings, the log, the stopwatch,
// the replay and the drawing state of the views, and wires them together.
class MainWindow : public QWidget, private nmea::LineSink {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    const MainWindowControls& controls() const { return c_; }
    const nmea::ReceiverStatus& receiverStatus() const { return status_; }

    // The open/close operation of the OPEN/CLOSE button.
    void openClose();
    void refreshSourceControls();
    void refreshCommandButtons();
    void appendToTrafficBox(std::string_view text);
    // CR LF, the sentence, CR LF to the open port; results are not examined.
    void sendSentence(std::string_view sentence);
    // Clears the satellite picture and starts a time-to-first-fix measurement.
    void startTtff();

    // Port choice without the dialog (start options, tests): closes an open
    // source and opens the port with the new settings, like the "COM" button.
    void selectPort(const QString& name, unsigned baud);
    QString portName() const { return portName_; }
    unsigned portBaud() const { return portBaud_; }
    Source openSource() const { return openSource_; }
    Source selectedSource() const { return selectedSource_; }

    // Handler of the port notification: events 0 flush, 0x0001 read, and a
    // line error after the device went away closes the port.
    int onSerialNotification(std::uint32_t first, std::uintptr_t second);

    // Timer handlers, public so tests can drive time.
    void onFlushTimer();
    void onTtffTick();
    bool timerActive(TimerId id) const;

    // The About box, from the context menu and F1. Returns once it is closed.
    void showAbout();

    static QString caption();

protected:
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // nmea::LineSink
    void echo(std::string_view text) override;
    void sentence(std::string_view text) override;
    void armFlushTimer() override;
    void stopFlushTimer() override;

    void connectButtons();
    void connectCommands();
    void onComButton();
    void applyPortSettings(const QString& name, unsigned baud);
    void openPort();
    void closePort();
    void readWaiting();
    void parse(std::string_view sentence);
    void showReadOuts(nmea::Changes changes);
    void showStatus(const QString& text);

    void restart(const char* statusText, const char* sentence);
    void query(const char* statusText, const char* sentence);
    void enterIsp();
    void exitIsp();

    MainWindowControls c_;
    QAction* aboutAction_ = nullptr;

    Source openSource_ = Source::none;
    Source selectedSource_ = Source::port;
    bool sourceOpen_ = false;
    QString portName_ = QStringLiteral("COM1");
    unsigned portBaud_ = 9600;
    std::uint32_t notifyMessage_ = 0;
    WindowSerialPort port_;

    nmea::LineAssembler assembler_;
    nmea::ReceiverStatus status_;
    nmea::ReadOuts readOuts_;
    nmea::SentenceParser parser_{status_, readOuts_};

    QTimer flushTimer_;
    QTimer ttffTimer_;
};

}  // namespace console
