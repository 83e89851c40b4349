#pragma once

#include <QRect>
#include <QSize>
#include <utility>
#include <vector>

class QComboBox;
class QScrollBar;
class QLabel;
class QPushButton;
class QWidget;

namespace views {
class TrafficBoxView;
}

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

    views::TrafficBoxView* trafficBox = nullptr;
    // Under the bars while they are wider than their area.
    QScrollBar* barsScroll = nullptr;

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

    // Every control's place at the start size, which the places at any
    // other size are reckoned from.
    std::vector<std::pair<QWidget*, QRect>> startPlaces;
};

// Where things go in a window of `size` (never below mainWindowSize()): the
// views keep their proportions and scale with the window, the column of
// controls moves right beside them, and the traffic box takes the height
// and width that are left over. At the start size nothing moves.
struct WindowPlaces {
    QRect skyArea;
    QRect barsArea;
    int shiftRight = 0;  // the controls' column moves right
    int widen = 0;       // the traffic box and the status line widen
    int deepen = 0;      // the traffic box deepens; the rows below it move down
};
WindowPlaces windowPlaces(QSize size);

// Moves and sizes the controls for `places`, from their start places.
void placeControls(MainWindowControls& c, const WindowPlaces& places);

// The part of the bars area the bars picture takes: all of it, or all but
// the scroll bar's strip while that is shown.
QRect barsPictureArea(const MainWindowControls& c);

// Creates the controls on `window` at their fixed places, with their start-up
// captions, and returns them. The window size is mainWindowSize().
MainWindowControls buildMainWindowControls(QWidget* window);
QSize mainWindowSize();

}  // namespace console
