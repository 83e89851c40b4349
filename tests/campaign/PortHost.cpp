#include "PortHost.h"

#include "Tty.h"

bool PortHost::open(const std::string& path) {
    if (port_.open(path, 2048, 2048) != serial::kOk) return false;
    if (path_.empty()) path_ = path;
    notifier_ = std::make_unique<QSocketNotifier>(port_.nativeHandle(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readWaiting(); });
    return true;
}

bool PortHost::sendCampaignRestart(const campaign::RestartCommand& command) {
    return port_.writeText(campaign::framedRestart(command)) == serial::kOk;
}

void PortHost::readWaiting() {
    char buffer[4096];
    const serial::IoResult r = serial::readWithTimeout(port_.nativeHandle(), buffer, sizeof buffer, 0);
    if (r.status == serial::IoResult::Done && window_) window_->receive(std::string_view(buffer, r.count));
    // A hung-up terminal stays readable forever: stop watching it.
    if (r.status == serial::IoResult::HungUp || r.status == serial::IoResult::Failed) {
        notifier_->setEnabled(false);
        if (window_) window_->setPortOpen(false);
    }
}
