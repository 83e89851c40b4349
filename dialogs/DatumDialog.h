#pragma once

#include "CommandDialog.h"

// "$PKTVL106": the geodetic datum, chosen from the datum table or defined by
// the user. The one dialog whose Send also writes to the traffic box.
class DatumDialog : public CommandDialog {
    Q_OBJECT

public:
    DatumDialog(CommandHost& host, QWidget* parent = nullptr);

private:
    void compose() override;
    void send() override;
    void applyRow();
    int currentCode() const;

    QComboBox* datum_;
    QLineEdit* dx_;
    QLineEdit* dy_;
    QLineEdit* dz_;
    QLineEdit* iflat_;
    QLineEdit* majora_;
    QComboBox* correctionMode_;
    std::string sentence_;
};
