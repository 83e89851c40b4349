#pragma once

#include "CommandDialog.h"

// "$PKTVL110,0,": numbered navigation limits and modes, all eight always sent.
class NavigationParametersDialog : public CommandDialog {
    Q_OBJECT

public:
    NavigationParametersDialog(CommandHost& host, QWidget* parent = nullptr);

private:
    void compose() override;
    void send() override;
    NavigationSettings values() const;

    QLineEdit* elevation_;
    QLineEdit* minSnr_;
    QLineEdit* maxDop_;
    QLineEdit* localTime_;
    QLineEdit* maxAltitude_;
    QLineEdit* altitude2d_;
    QComboBox* altitudeMode_;
    QComboBox* navigation_;
    std::string sentence_;
};
