#pragma once

#include <QEvent>
#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "CommandSettings.h"
#include "HandheldLayout.h"
#include "PortOpener.h"
#include "ProgramSettings.h"
#include "ReceivePath.h"
#include "TrafficBox.h"
#include "WindowSerialPort.h"

namespace handheld {

// The handheld window's timer ids.
enum class TimerId { ttff = 2 };

// The pocket-device console: one window with the port choice, the read-outs,
// the sky grid, the signal bars, the restarts with time to first fix and the
// NMEA message dialog.
class HandheldWindow : public QWidget, private nmea::ReceiveSink {
    Q_OBJECT
public:
    // Shows a message box with `text`; tests record the text instead.
    using MessageBox = std::function<void(QWidget* parent, const QString& text)>;

    explicit HandheldWindow(QWidget* parent = nullptr);
    ~HandheldWindow() override;

    static QString caption();

    const HandheldControls& controls() const { return c_; }
    const nmea::ReceiverStatus& receiverStatus() const { return receive_.status(); }
    const MessageRates& messageRates() const { return rates_; }
    void setMessageBox(MessageBox box) { messageBox_ = std::move(box); }

    // Selects `name` in the port list: "COMn" or "COMn:" picks that entry,
    // anything else (a device path, a network source) is added to the list
    // when it is not there.
    void selectPort(const QString& name);
    // The name opened for the selection: "COM8:" or a device path.
    QString portName() const;
    bool portOpen() const { return portOpen_; }
    bool connecting() const { return opener_.connecting(); }

    // The "Open"/"Close" button.
    void openClose();
    // Hot, Warm, Cold and "Def.": the restart sentence, then a new measurement.
    void restart(const std::string& sentence);  // with its checksum
    void startTtff();
    // Carriage return and line feed, the text as the low byte of each
    // character, carriage return and line feed.
    void sendSentence(const QString& sentence);
    // The "NMEA" button: runs the message dialog; returns once it is closed.
    void runMessageDialog();

    // The port's notification: reads on 0x0001, closes after the device went away.
    int onSerialNotification(std::uint32_t first, std::uintptr_t second);
    void onTtffTick();  // timer 2
    // A lost network source's next attempt, with reconnecting on (the
    // setting vantel's COM dialog keeps).
    void onReconnectTimer();
    bool timerActive(TimerId id) const;

    // The pictures as the window shows them.
    const QImage& skyPicture();
    const QImage& barsPicture();
    int highestSnrSeen() const { return highestSnrSeen_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // nmea::ReceiveSink: the receive road.
    void echo(std::string_view text) override;
    void parsed(std::string_view sentence, nmea::Changes changes) override;

    void fillPortList();
    int addDevice(const QString& path);
    void connectControls();
    void onPortChanged();
    void openPort(const QString& failureText);
    void portOpened(std::int32_t rc, const QString& failureText);
    void closePort();
    void onPortLost();
    void enablePortCommands(bool enabled);
    void showPortOpenError(const QString& text, std::int32_t error);
    void readWaiting();
    void attachTrafficBox();
    void showReadOuts(nmea::Changes changes);
    void stopTtff();
    void showTtff();
    void redrawViews();
    void composeViews();

    HandheldControls c_;
    MessageBox messageBox_;
    views::ProgramSettings stored_{QStringLiteral("vantelce")};
    bool portOpen_ = false;
    std::uint32_t notifyMessage_ = 0;
    views::WindowSerialPort port_;
    views::PortOpener opener_{port_, this};

    nmea::ReceivePath receive_{*this, nmea::kHandheldProfile};
    std::optional<views::TrafficBox> traffic_;
    MessageRates rates_;

    QImage skyImage_;
    QImage barsImage_;
    bool viewsStale_ = true;
    int highestSnrSeen_;
    QTimer ttffTimer_;
    QTimer reconnectTimer_;
    int reconnectAttempt_ = 0;
    bool reconnecting_ = false;
};

}  // namespace handheld
