#pragma once

#include "TwoListDialog.h"

// "$PKTVL113,": switches the receiver's "FIX" and "EXTRACTION" settings.
class CorrectionDialog : public TwoListDialog {
    Q_OBJECT

public:
    CorrectionDialog(CommandHost& host, QWidget* parent = nullptr);

private:
    void compose() override;
    void send() override;
    CorrectionSettings values() const;

    std::string sentence_;
};
