#pragma once

#include "TwoListDialog.h"

// "$PKTVL112,": the receiver's operating mode and its off period.
class LowPowerDialog : public TwoListDialog {
    Q_OBJECT

public:
    LowPowerDialog(CommandHost& host, QWidget* parent = nullptr);

private:
    void compose() override;
    void send() override;
    LowPowerSettings values() const;

    std::string sentence_;
};
