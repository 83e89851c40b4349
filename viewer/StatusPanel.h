#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

#include "ReceiverDevice.h"
#include "StatusReadouts.h"
#include "StatusRenderer.h"

namespace viewer {

// The right half of the window: draws the fix it was last handed, over the
// background picture. The device tells it of changes on the user-interface
// thread; the picture is brought up to date then, and only the part that
// changed is painted again.
class StatusPanel : public QWidget, public DeviceObserver {
    Q_OBJECT
public:
    StatusPanel(ReceiverDevice& device, const QImage& background, QWidget* parent = nullptr);
    ~StatusPanel() override;

    void attach();
    void detach();
    bool attached() const { return attached_; }

    void statusChanged(std::uint8_t stateCode, const FixRecord* record) override;

    // Brings the off-screen picture up to what the panel shows now.
    const QImage& render();
    void setClock(std::function<ClockFace()> clock) { clock_ = std::move(clock); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The picture brought up to date; the part that changed is scheduled
    // for painting.
    void refresh();
    QRegion updatePicture();

    ReceiverDevice& device_;
    const QImage& background_;
    std::function<ClockFace()> clock_ = currentLocalTime;
    bool attached_ = false;
    bool deviceOpen_ = false;
    std::optional<FixRecord> record_;
    StatusPicture picture_;
};

}  // namespace viewer
