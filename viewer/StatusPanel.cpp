#include "StatusPanel.h"

#include <QPainter>

#include "StatusRenderer.h"

namespace viewer {

StatusPanel::StatusPanel(ReceiverDevice& device, const QImage& background, QWidget* parent)
    : QWidget(parent), device_(device), background_(background) {
    setAttribute(Qt::WA_OpaquePaintEvent);  // every paint covers the whole panel
    device_.addObserver(this);
}

StatusPanel::~StatusPanel() {
    device_.removeObserver(this);
}

void StatusPanel::attach() {
    device_.addObserver(this);
    deviceOpen_ = device_.isOpen();
    record_ = device_.fixRecord();
    attached_ = true;
    update();
}

void StatusPanel::detach() {
    record_.reset();
    device_.removeObserver(this);
    attached_ = false;
    update();
}

void StatusPanel::statusChanged(std::uint8_t, const FixRecord* record) {
    if (!attached_) return;
    deviceOpen_ = device_.isOpen();
    if (record) {
        record_ = *record;
    } else {
        record_.reset();
    }
    update();
}

const QImage& StatusPanel::render() {
    if (surface_.size() != size()) surface_ = QImage(size(), QImage::Format_RGB32);
    const bool drawFix = attached_ && deviceOpen_ && record_.has_value();
    renderStatus(surface_, background_, drawFix ? &*record_ : nullptr, clock_());
    return surface_;
}

// Composed off-screen and copied in one step, so updates never flicker.
void StatusPanel::paintEvent(QPaintEvent*) {
    QPainter(this).drawImage(0, 0, render());
}

}  // namespace viewer
