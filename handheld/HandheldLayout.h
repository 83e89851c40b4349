#pragma once

#include <QFont>
#include <QRect>
#include <array>

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace views {
class TrafficBoxView;
}

namespace handheld {

// The controls of the handheld window, created at their fixed places.
struct HandheldControls {
    QLabel* latitude = nullptr;
    QLabel* longitude = nullptr;
    QComboBox* portList = nullptr;
    QPushButton* openButton = nullptr;
    QLabel* version = nullptr;
    QLabel* ttff = nullptr;
    QLabel* fix = nullptr;
    QPushButton* nmeaButton = nullptr;
    QLabel* hdop = nullptr;
    QLabel* pdop = nullptr;
    QLabel* vdop = nullptr;
    QPushButton* hotButton = nullptr;
    QPushButton* warmButton = nullptr;
    QPushButton* coldButton = nullptr;
    QPushButton* defaultButton = nullptr;
    QLabel* speed = nullptr;
    QLabel* course = nullptr;
    QLabel* altitude = nullptr;
    QLabel* utcTime = nullptr;
    views::TrafficBoxView* trafficBox = nullptr;
    QLabel* inView = nullptr;
    QLabel* used = nullptr;
    QRect skyArea;  // window pixels; the views draw their own frames
    QRect barsArea;

    // The buttons that need an open port: Hot, Warm, Cold, "Def." and "NMEA".
    std::array<QPushButton*, 5> portCommands() const {
        return {hotButton, warmButton, coldButton, defaultButton, nmeaButton};
    }
};

// The pocket device's dialog font, for the window and its dialog (a dialog
// is a window of its own and does not take its parent's font).
QFont handheldFont();

// Creates every control on `window` and sizes the window.
HandheldControls buildHandheldControls(QWidget* window);

}  // namespace handheld
