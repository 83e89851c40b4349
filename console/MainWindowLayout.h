#pragma once

#include <QRect>
#include <QSize>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace console {

// Every control of the main window. The window keeps the pointers; Qt's
// parent-child ownership frees the widgets with it.
struct MainWindowControls {
    QRect skyArea;  // drawing areas of the two views, window-client pixels
    QRect barsArea;

    QPushButton* openButton = nullptr;
    QLabel* portLabel = nullptr;
    QLabel* fileLabel = nullptr;
    QComboBox* speedSelector = nullptr;
    QPushButton* fileButton = nullptr;
    QPushButton* comButton = nullptr;

    QLabel* latHemisphere = nullptr;
    QLabel* latMinutes = nullptr;
    QLabel* lonHemisphere = nullptr;
    QLabel* lonMinutes = nullptr;
    QLabel* altitude = nullptr;
    QLabel* speed = nullptr;
    QLabel* course = nullptr;

    QPushButton* logButton = nullptr;
    QPushButton* setBaudButton = nullptr;
    QPushButton* setNmeaButton = nullptr;
    QPushButton* datumButton = nullptr;
    QPushButton* lowPowerButton = nullptr;

    QLabel* pdop = nullptr;
    QLabel* hdop = nullptr;
    QLabel* vdop = nullptr;
    QLabel* usedCount = nullptr;
    QLabel* inViewCount = nullptr;
    QLabel* fix = nullptr;

    QPushButton* ttffButton = nullptr;
    QLabel* ttffField = nullptr;
    QPushButton* timerButton = nullptr;
    QLabel* stopwatchField = nullptr;
    QLabel* version = nullptr;
    QLabel* date = nullptr;
    QLabel* utcTime = nullptr;

    QPlainTextEdit* trafficBox = nullptr;

    QPushButton* factoryButton = nullptr;
    QPushButton* hotButton = nullptr;
    QPushButton* warmButton = nullptr;
    QPushButton* coldButton = nullptr;
    QLabel* statusLine = nullptr;
    QPushButton* noiseButton = nullptr;

    // Present, wired and enabled like the others, but never shown.
    QPushButton* pktv101Button = nullptr;
    QPushButton* pktv104Button = nullptr;
    QPushButton* pktv107Button = nullptr;
    QPushButton* pktv110Button = nullptr;
    QPushButton* pktv111Button = nullptr;
    QPushButton* pktv113Button = nullptr;
    QPushButton* pktv300Button = nullptr;
    QPushButton* enterIspButton = nullptr;
    QPushButton* exitIspButton = nullptr;
    QPushButton* versionButton = nullptr;
    QPushButton* settingsButton = nullptr;
    QPushButton* closeButton = nullptr;
};

// Creates the controls on `window` at their fixed places, with their start-up
// captions, and returns them. The window size is mainWindowSize().
MainWindowControls buildMainWindowControls(QWidget* window);
QSize mainWindowSize();

}  // namespace console
