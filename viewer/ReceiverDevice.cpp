#include "ReceiverDevice.h"

#include <algorithm>
#include <cmath>

#include "GridProjector.h"
#include "OpenFailure.h"

namespace viewer {

ReceiverDevice::ReceiverDevice(PathResolver resolve) : resolve_(std::move(resolve)) {}

ReceiverDevice::~ReceiverDevice() {
    close();
}

int ReceiverDevice::open(const std::string& portName, int baudRate) {
    if (isOpen()) return 0;
    auto link = std::make_unique<ReceiverLink>(resolve_);
    if (!portName.empty()) link->setPortName(portName);
    link->setBaudRate(baudRate);
    link->setEchoSink([this](std::string_view line) { received_.addLine(line); });
    link->setStatusUpdate([this](const FixRecord& record) { updateStatus(record); });
    link->setReadDone([this] { received_.readDone(); });
    link->setEndedHandler([this] {
        if (linkEnded_) linkEnded_();
    });
    if (!link->open()) {
        // A network source says what went wrong itself (a malformed address).
        const std::string problem = link->connectProblem();
        openFailure_ = !problem.empty()
                           ? link->portName() + ": " + problem
                           : serial::openFailureText(link->portName(), resolve_(link->portName()), link->openError());
        return -1;
    }
    openFailure_.clear();
    link_ = std::move(link);
    stateCode_ = kJustOpened;
    const FixRecord record = link_->fixRecord();
    notify(&record);
    return 1;
}

void ReceiverDevice::close() {
    if (!link_) return;
    // The reader is joined before the observers hear of the close, so no fix
    // update from it can arrive after the closing notification or overwrite
    // the closed state. Lines it left still reach the echo sink, ahead of
    // whatever the caller appends after the close.
    link_->close();
    stateCode_ = kClosed;
    ReceivedQueue::Taken left = received_.take();
    echo(left.lines);
    notify(nullptr);
    link_.reset();
    std::lock_guard lock(observerMutex_);
    observers_.clear();
}

bool ReceiverDevice::isOpen() const {
    return link_ && link_->isOpen();
}

void ReceiverDevice::deliverReceived() {
    ReceivedQueue::Taken taken = received_.take();
    echo(taken.lines);
    if (taken.status) notify(taken.status->stateCode, &taken.status->record);
}

void ReceiverDevice::echo(const std::vector<std::string>& lines) {
    if (echo_ && !lines.empty()) echo_(lines);
}

std::optional<FixRecord> ReceiverDevice::fixRecord() const {
    if (!link_) return std::nullopt;
    return link_->fixRecord();
}

bool ReceiverDevice::addObserver(DeviceObserver* observer) {
    std::lock_guard lock(observerMutex_);
    if (observers_.size() >= kMaxObservers) return false;
    if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) return false;
    observers_.push_back(observer);
    return true;
}

bool ReceiverDevice::removeObserver(DeviceObserver* observer) {
    std::lock_guard lock(observerMutex_);
    const auto it = std::find(observers_.begin(), observers_.end(), observer);
    if (it == observers_.end()) return false;
    observers_.erase(it);
    return true;
}

void ReceiverDevice::notify(const FixRecord* record) {
    notify(stateCode_, record);
}

// Observers are called under the lock so that one removed on the UI thread
// is never called again once removeObserver has returned.
void ReceiverDevice::notify(std::uint8_t code, const FixRecord* record) {
    std::lock_guard lock(observerMutex_);
    for (DeviceObserver* o : observers_) o->statusChanged(code, record);
}

// Fixes with an implausible speed are dropped whole. Every other fix reaches
// the observers, wherever it lies: the grid position is a read-out, not a
// condition for showing the fix (the panel used to keep a stale picture for
// any fix outside the grid's positive quadrant).
void ReceiverDevice::updateStatus(const FixRecord& r) {
    if (r.speed < 0 || r.speed > kMaxSpeedKnots) return;
    if (r.status == 'A') {
        stateCode_ = kValidFix;
        const GridPoint g = projectFix(r);
        gridEasting_ = g.easting;
        gridNorthing_ = g.northing;
    } else {
        stateCode_ = kNoFix;
    }
    received_.setStatus(stateCode_, r);
}

}  // namespace viewer
