#pragma once

#include <array>

#include "SentenceDialog.h"

// "$PKTVL101,": an aiding position in Earth-centred coordinates, with clock,
// time, week, channel count and the restart to perform.
class EcefAidingDialog : public SentenceDialog<EcefAidingSettings> {
    Q_OBJECT

public:
    EcefAidingDialog(CommandHost& host, QWidget* parent = nullptr);

private:
    EcefAidingSettings values() const override;

    std::array<QLineEdit*, 6> edits_{};  // ECEF_X, ECEF_Y, ECEF_Z, Clock, Time, Week
    QComboBox* channel_;
    QComboBox* reset_;
};
