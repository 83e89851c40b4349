#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>
#include <string>

#include "CampaignWindow.h"
#include "SerialPort.h"

// Plays the main window for a campaign window: owns a port (a receiver-sim
// terminal), sends the restarts and hands every received byte to the window.
class PortHost : public QObject, public console::CampaignHost {
public:
    bool open(const std::string& path);
    void attach(console::CampaignWindow* window) { window_ = window; }
    // The receiver's name in the history (default: the port's path).
    void setPortName(const std::string& name) { path_ = name; }

    bool sendCampaignRestart(const campaign::RestartCommand& command) override;
    void setRestartButtonsEnabled(bool enabled) override { restartButtonsEnabled = enabled; }
    std::string campaignPortName() const override { return path_; }

    bool restartButtonsEnabled = true;

private:
    void readWaiting();

    serial::SerialPort port_;
    std::string path_;
    std::unique_ptr<QSocketNotifier> notifier_;
    console::CampaignWindow* window_ = nullptr;
};
