#include "StatusPanel.h"

#include <QPaintEvent>
#include <QPainter>

namespace viewer {

StatusPanel::StatusPanel(ReceiverDevice& device, const QImage& background, QWidget* parent)
    : QWidget(parent), device_(device), background_(background) {
    setAttribute(Qt::WA_OpaquePaintEvent);  // every paint covers what it was asked for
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
    refresh();
}

void StatusPanel::detach() {
    record_.reset();
    device_.removeObserver(this);
    attached_ = false;
    refresh();
}

void StatusPanel::statusChanged(std::uint8_t, const FixRecord* record) {
    if (!attached_) return;
    deviceOpen_ = device_.isOpen();
    if (record) {
        record_ = *record;
    } else {
        record_.reset();
    }
    refresh();
}

QRegion StatusPanel::updatePicture() {
    const bool drawFix = attached_ && deviceOpen_ && record_.has_value();
    return picture_.update(size(), QImage::Format_RGB32, background_, drawFix ? &*record_ : nullptr, clock_());
}

void StatusPanel::refresh() {
    const QRegion changed = updatePicture();
    if (!changed.isEmpty()) update(changed);
}

const QImage& StatusPanel::render() {
    refresh();
    return picture_.image();
}

void StatusPanel::resizeEvent(QResizeEvent*) {
    refresh();
}

// Composed off-screen and copied in one step, so updates never flicker.
void StatusPanel::paintEvent(QPaintEvent* event) {
    if (picture_.image().size() != size()) updatePicture();
    QPainter p(this);
    for (const QRect& r : event->region()) p.drawImage(r.topLeft(), picture_.image(), r);
}

}  // namespace viewer
