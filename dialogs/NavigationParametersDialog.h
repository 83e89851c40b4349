#pragma once

#include "SentenceDialog.h"

// "$PKTVL110,0,": numbered navigation limits and modes, all eight always sent.
class NavigationParametersDialog : public SentenceDialog<NavigationSettings> {
    Q_OBJECT

public:
    NavigationParametersDialog(CommandHost& host, QWidget* parent = nullptr);

private:
    NavigationSettings values() const override;

    QLineEdit* elevation_;
    QLineEdit* minSnr_;
    QLineEdit* maxDop_;
    QLineEdit* localTime_;
    QLineEdit* maxAltitude_;
    QLineEdit* altitude2d_;
    QComboBox* altitudeMode_;
    QComboBox* navigation_;
};
