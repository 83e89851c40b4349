#pragma once

#include <QTimer>
#include <QWidget>
#include <string>
#include <string_view>
#include <vector>

#include "CommandTable.h"
#include "CommandWriter.h"
#include "ReceiverDevice.h"
#include "ViewerOptions.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace viewer {

class TrafficView;

// The left half of the window: port and rate, open/close, scan, commands and
// the traffic list. Every append to the list happens on the user-interface
// thread; lines from the reader (handed over by the device) and "...Done"
// from the writer keep their order with what the panel appends itself.
class SetupPanel : public QWidget {
    Q_OBJECT
public:
    SetupPanel(ReceiverDevice& device, const ViewerOptions& options, QWidget* parent = nullptr);
    ~SetupPanel() override;

    void toggleOpen();
    void scan();
    void sendCommand(Command command);
    // A lost network source's next attempt, with reconnecting on (the
    // setting vantel's COM dialog keeps).
    void onReconnectTimer();

    QComboBox* portList() const { return ports_; }
    QComboBox* baudList() const { return bauds_; }
    QPushButton* scanButton() const { return scan_; }
    QPushButton* openButton() const { return open_; }
    QPushButton* hotButton() const { return hot_; }
    QPushButton* coldButton() const { return cold_; }
    QPushButton* warmButton() const { return warm_; }
    QCheckBox* powerSaveBox() const { return powerSave_; }
    QCheckBox* augmentationBox() const { return augmentation_; }
    TrafficView* trafficList() const { return traffic_; }

signals:
    void receiverAttached();
    void receiverDetached();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildControls();
    void refreshEnabled();
    void closeDevice();
    void openDevice();
    std::string selectedPort() const;
    void onLinkEnded();
    void appendTraffic(const QString& text);
    void echoLines(const std::vector<std::string>& lines);
    int selectedBaud() const;

    ReceiverDevice& device_;
    const ViewerOptions& options_;
    CommandWriter writer_;
    QComboBox* ports_ = nullptr;
    QComboBox* bauds_ = nullptr;
    QPushButton* scan_ = nullptr;
    QPushButton* open_ = nullptr;
    QCheckBox* powerSave_ = nullptr;
    QCheckBox* augmentation_ = nullptr;
    QPushButton* hot_ = nullptr;
    QPushButton* cold_ = nullptr;
    QPushButton* warm_ = nullptr;
    TrafficView* traffic_ = nullptr;
    QTimer reconnectTimer_;
    int reconnectAttempt_ = 0;
    bool reconnecting_ = false;
};

}  // namespace viewer
