#pragma once

#include "SentenceDialog.h"

// "$PKTVL112,": the receiver's operating mode and its off period.
class LowPowerDialog : public TwoListDialog<LowPowerSettings> {
    Q_OBJECT

public:
    LowPowerDialog(CommandHost& host, QWidget* parent = nullptr);

private:
    void reflect(const LowPowerSettings& values) override;
};
