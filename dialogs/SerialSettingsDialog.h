#pragma once

#include "SentenceDialog.h"

// "$PKTVL100": the receiver's protocol and baud rate. After sending, it waits
// a second for the receiver to switch, then moves the tool's own port.
class SerialSettingsDialog : public SentenceDialog<SerialSettings> {
    Q_OBJECT

public:
    // How long the receiver is given to switch before the tool follows.
    static constexpr int kSwitchPauseMs = 1000;

    SerialSettingsDialog(CommandHost& host, QWidget* parent = nullptr);

private:
    void send() override;
    SerialSettings values() const override;

    QComboBox* protocol_;
    QComboBox* baud_;
    QComboBox* parity_;
    QPushButton* sendButton_;
};
