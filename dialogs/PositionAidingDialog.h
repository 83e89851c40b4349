#pragma once

#include "SentenceDialog.h"

// "$PKTVL104,": an aiding position as latitude and longitude (degrees and
// minutes, comma-separated as typed), altitude, clock, time and channel count.
class PositionAidingDialog : public SentenceDialog<PositionAidingSettings> {
    Q_OBJECT

public:
    PositionAidingDialog(CommandHost& host, QWidget* parent = nullptr);

private:
    PositionAidingSettings values() const override;

    QComboBox* northSouth_;
    QLineEdit* latitude_;
    QComboBox* eastWest_;
    QLineEdit* longitude_;
    QLineEdit* clockOffset_;
    QLineEdit* timeOfWeek_;
    QLineEdit* weekNumber_;
    QLineEdit* altitude_;
    QComboBox* channel_;
};
