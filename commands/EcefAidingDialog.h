#pragma once

#include <array>

#include "CommandDialog.h"

// "$PKTVL101,": an aiding position in Earth-centred coordinates, with clock,
// time, week, channel count and the restart to perform.
class EcefAidingDialog : public CommandDialog {
    Q_OBJECT

public:
    EcefAidingDialog(CommandHost& host, QWidget* parent = nullptr);

private:
    void compose() override;
    void send() override;
    EcefAidingSettings values() const;

    std::array<QLineEdit*, 6> edits_{};  // ECEF_X, ECEF_Y, ECEF_Z, Clock, Time, Week
    QComboBox* channel_;
    QComboBox* reset_;
    std::string sentence_;
};
