#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;

namespace console {

// The controls of a running replay, in a bar under the window's own
// controls: pause/resume, one epoch back or on, the position in the
// recording, a jump to a UTC time, and the progress of the epoch index.
// It only shows and asks; the main window does the replaying.
class ReplayBar : public QWidget {
    Q_OBJECT
public:
    explicit ReplayBar(QWidget* parent);

    static int barHeight();

    // The position: epoch `epoch` of `epochs` known so far (`complete` once
    // the whole file is indexed), stamped `utc` ("" when it has no time).
    void showPosition(std::size_t epoch, std::size_t epochs, bool complete, const QString& utc);
    // How much of the file the index has read, in percent; hidden at 100.
    void showIndexProgress(int percent);
    void showPaused(bool paused);

    QPushButton* pauseButton = nullptr;
    QPushButton* backButton = nullptr;
    QPushButton* forwardButton = nullptr;
    QSlider* slider = nullptr;
    QLabel* position = nullptr;
    QLineEdit* utcEdit = nullptr;
    QProgressBar* indexProgress = nullptr;
};

}  // namespace console
