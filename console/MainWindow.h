#pragma once

#include <QWidget>
#include <string_view>

#include "MainWindowLayout.h"

class QAction;
class QMessageBox;

namespace console {

// Which input the window reads: the serial port or a recorded file.
enum class Source { none = 0, port = 1, replay = 2 };

// The desktop tool's only top-level window. It owns the port, the receive
// path, the receiver model, the command settings, the log, the stopwatch,
// the replay and the drawing state of the views, and wires them together.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    const MainWindowControls& controls() const { return c_; }

    // The open/close operation of the OPEN/CLOSE button.
    void openClose();
    void refreshSourceControls();
    void refreshCommandButtons();
    void appendToTrafficBox(std::string_view text);

    // Port choice without the dialog (start options, tests).
    void selectPort(const QString& name, unsigned baud);
    QString portName() const { return portName_; }
    unsigned portBaud() const { return portBaud_; }
    Source openSource() const { return openSource_; }
    Source selectedSource() const { return selectedSource_; }

    // The About box, from the context menu and F1. Returns once it is closed.
    void showAbout();

    static QString caption();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void connectButtons();
    void onComButton();
    void applyPortSettings(const QString& name, unsigned baud);
    bool openPort();
    void closePort();
    void showStatus(const QString& text);

    MainWindowControls c_;
    QAction* aboutAction_ = nullptr;

    Source openSource_ = Source::none;
    Source selectedSource_ = Source::port;
    bool sourceOpen_ = false;
    QString portName_ = QStringLiteral("COM1");
    unsigned portBaud_ = 9600;
};

}  // namespace console
