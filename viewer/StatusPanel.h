#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

#include "ReceiverDevice.h"
#include "StatusReadouts.h"

namespace viewer {

// The right half of the window: draws the fix it was last handed, over the
// background picture. The device tells it of changes on the user-interface
// thread, so a change is drawn at the next paint without another hand-over.
class StatusPanel : public QWidget, public DeviceObserver {
    Q_OBJECT
public:
    StatusPanel(ReceiverDevice& device, const QImage& background, QWidget* parent = nullptr);
    ~StatusPanel() override;

    void attach();
    void detach();
    bool attached() const { return attached_; }

    void statusChanged(std::uint8_t stateCode, const FixRecord* record) override;

    // Renders what the panel shows now into its off-screen surface.
    const QImage& render();
    void setClock(std::function<ClockFace()> clock) { clock_ = std::move(clock); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ReceiverDevice& device_;
    const QImage& background_;
    std::function<ClockFace()> clock_ = currentLocalTime;
    bool attached_ = false;
    bool deviceOpen_ = false;
    std::optional<FixRecord> record_;
    QImage surface_;
};

}  // namespace viewer
