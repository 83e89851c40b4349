#pragma once

#include <QDialog>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "ReceiverLink.h"
#include "ViewerOptions.h"

class QListWidget;
class QPushButton;

namespace viewer {

// "GPS Scanning": tries each port once, in list order, and reports on which a
// GPRMC arrived within the wait. The waits are timers, so the window keeps
// painting and answering while a port is listened to.
class ScanDialog : public QDialog {
    Q_OBJECT
public:
    ScanDialog(std::vector<std::string> portNames, int baudRate, const ViewerOptions& options,
               QWidget* parent = nullptr);
    ~ScanDialog() override;

    // Index of the first port that answered, or -1 (also after Cancel).
    int foundIndex() const { return found_; }
    int currentIndex() const { return index_; }
    QString headerText() const;
    QListWidget* resultList() const { return list_; }
    QPushButton* okButton() const { return ok_; }

    // One scan step: the pause timer's handler.
    void step();
    // The wait timer's handler: decides on the clock, not on the timer, so a
    // timer that fires early only waits on for the rest.
    void waitElapsed();

    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onDetected();
    void finishWait(bool found);
    void stopScan();
    QString displayName(int index) const;
    void addResult(const QString& result);

    std::vector<std::string> names_;
    int baudRate_;
    ScanTimings timings_;
    ReceiverLink link_;
    std::atomic<bool> detected_{false};
    bool waiting_ = false;
    std::chrono::steady_clock::time_point waitEnd_;
    int index_ = -1;
    int found_ = -1;
    QTimer pauseTimer_;
    QTimer waitTimer_;
    QListWidget* list_ = nullptr;
    QPushButton* ok_ = nullptr;
};

}  // namespace viewer
