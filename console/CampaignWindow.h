#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Campaign.h"
#include "Export.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace views {
class ProgramSettings;
}

namespace console {

// What the campaign window needs of the window that owns the port. The
// port is opened exclusively, so the campaign sends and receives through
// its owner.
class CampaignHost {
public:
    // Sends the restart exactly as the restart buttons do and shows it the
    // same way (status line, version "unknown", TTFF from 00:00:00). False
    // when it could not go out (no open port).
    virtual bool sendCampaignRestart(const campaign::RestartCommand& command) = 0;
    // The restart buttons are off while a campaign runs.
    virtual void setRestartButtonsEnabled(bool enabled) = 0;
    // The port the receiver is on: its name in the history.
    virtual std::string campaignPortName() const { return {}; }

protected:
    ~CampaignHost() = default;
};

// The non-modal "TTFF campaign" window: settings, Start/Stop, progress, a
// live table of the runs, statistics, a histogram, CSV and JSON export;
// a history database to save campaigns to, and its comparison of firmware
// versions for this receiver on the History tab.
class CampaignWindow : public QWidget, private campaign::RestartLink, private campaign::CampaignObserver {
    Q_OBJECT
public:
    // The run table's columns are the fields of a run, in the CSV's order.
    using Column = campaign::RunField;

    // clock: monotonic milliseconds (tests inject their own).
    // settings: where the last choices are kept (none: start values each time).
    explicit CampaignWindow(CampaignHost& host, QWidget* parent = nullptr,
                            campaign::Clock clock = campaign::steadyMilliseconds,
                            views::ProgramSettings* settings = nullptr);
    ~CampaignWindow() override;

    // The host's receive road: every byte read from the port, in order.
    void receive(std::string_view bytes);
    // The host's port opened or closed (a close during a run: the device is gone).
    void setPortOpen(bool open);

    void startCampaign();
    void stopCampaign();
    bool running() const { return campaign_ && campaign_->running(); }
    const campaign::Campaign* campaign() const { return campaign_.get(); }

    // Export without the file dialog; false (after telling the user) on failure.
    bool exportRuns(campaign::ExportFormat format, const QString& path);
    // Appends the campaign to a history database (created when new) and
    // shows that history; false (after telling the user) on failure.
    bool saveToHistory(const QString& path);
    // Shows the history of this window's receiver from `path` on the History tab.
    void showHistory(const QString& path);
    QString historyText() const;

    // The timer handler: time-outs and ends of pauses.
    void onTick();

    const QImage& histogramPicture() const { return histogramImage_; }
    campaign::CampaignSettings settingsFromControls() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool sendRestart(const campaign::RestartCommand& command) override;
    void runStarted(int number) override;
    void runFinished(const campaign::RunRecord& run) override;
    void campaignEnded(campaign::EndReason reason) override;

    void buildControls();
    // The controls' last choices (what the last campaign started with).
    std::vector<std::pair<const char*, QSpinBox*>> storedSpins() const;
    void restoreChoices();
    void storeChoices();
    void refreshControls();
    void schedule();
    void appendRow(const campaign::RunRecord& run);
    void showStatistics();
    void redrawHistogram();
    void chooseAndExport(campaign::ExportFormat format);
    void chooseAndSave();
    void chooseHistory();
    QWidget* buildHistoryPage();
    const std::vector<campaign::RunRecord>& runsSoFar() const;

    CampaignHost& host_;
    campaign::Clock clock_;
    views::ProgramSettings* settings_;
    std::unique_ptr<campaign::Campaign> campaign_;
    bool portOpen_ = true;
    QTimer tickTimer_;
    QImage histogramImage_;

    QComboBox* mode_ = nullptr;
    QSpinBox* flags_ = nullptr;
    QSpinBox* runs_ = nullptr;
    QSpinBox* timeout_ = nullptr;
    QSpinBox* pause_ = nullptr;
    QComboBox* criterion_ = nullptr;
    QSpinBox* hold_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* exportCsv_ = nullptr;
    QPushButton* exportJson_ = nullptr;
    QPushButton* saveHistory_ = nullptr;
    bool saved_ = false;  // the finished campaign is in the history already
    QString historyPath_;
    QLabel* historySource_ = nullptr;
    QPlainTextEdit* history_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* counts_ = nullptr;
    QLabel* statistics_ = nullptr;
    QLabel* histogram_ = nullptr;
};

}  // namespace console
