#pragma once

#include <QImage>
#include <QMainWindow>

#include "ProgramSettings.h"
#include "ReceiverDevice.h"
#include "ViewerOptions.h"

namespace viewer {

class SetupPanel;
class StatusPanel;

class ViewerWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ViewerWindow(ViewerOptions options = defaultViewerOptions(), QWidget* parent = nullptr);
    ~ViewerWindow() override;

    SetupPanel* setupPanel() const { return setup_; }
    StatusPanel* statusPanel() const { return status_; }
    ReceiverDevice& device() { return device_; }

    void showAbout();
    void bringToFront();
    // Selects the port list entry reading `name`, when there is one.
    void selectPort(const std::string& name);

private slots:
    void deliverReceived() { device_.deliverReceived(); }

private:
    void buildMenu();
    void restoreChoices();

    views::ProgramSettings stored_{QStringLiteral("skyscope")};
    ViewerOptions options_;
    ReceiverDevice device_;
    QImage background_;
    SetupPanel* setup_ = nullptr;
    StatusPanel* status_ = nullptr;
};

}  // namespace viewer
